// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's translation hook: the English text until a back end is
// installed, the back end's answer with the unit's context after, and the
// arguments put where a translation moved them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/Translate.h"

namespace {

TEST(Translate, IsTheTextItselfUntilABackEndIsInstalled) {
  tk::SetTranslator({});
  EXPECT_EQ(tk::Tr("TMainForm", "&Look up names"), "&Look up names");
  EXPECT_EQ(tk::Tr("TMainForm", "Ünïcödé\r"), "Ünïcödé\r");  // bytes as they are
  EXPECT_STREQ(tk::TrNoop("TMainForm", "Hide"), "Hide");
}

TEST(Translate, AsksTheBackEndWithTheContextThenGoesBackToTheText) {
  std::vector<std::string> asked;
  tk::SetTranslator([&asked](const char* context, const char* text) {
    asked.push_back(std::string(context) + "/" + text);
    return std::string(text) == "Hide" ? std::string("Ausblenden") : std::string(text);
  });
  EXPECT_EQ(tk::Tr("TMainForm", "Hide"), "Ausblenden");
  EXPECT_EQ(tk::Tr("TSetNameForm", "Cancel"), "Cancel");
  EXPECT_EQ(asked, (std::vector<std::string>{"TMainForm/Hide", "TSetNameForm/Cancel"}));
  tk::SetTranslator({});
  EXPECT_EQ(tk::Tr("TMainForm", "Hide"), "Hide");
  EXPECT_EQ(asked.size(), 2u);
}

TEST(Translate, ArgsFillThePlacesInAnyOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
    const char* want;
  };
  const Case cases[] = {
      {"Track %1, %2", {"3", "1:05"}, "Track 3, 1:05"},
      {"%2 : piste %1", {"3", "1:05"}, "1:05 : piste 3"},  // a translation that turns them round
      {"Drive %1: cannot be opened.", {"D"}, "Drive D: cannot be opened."},
      {"%1%1", {"ab"}, "abab"},
      {"no places", {"x"}, "no places"},
      {"100% sure, %3 missing", {"a"}, "100% sure, %3 missing"},  // no such argument: kept
      {"ends in %", {"a"}, "ends in %"},
      {"%0 and %a", {"a"}, "%0 and %a"},
      {"%1 then %2", {"%2", "b"}, "%2 then b"},  // an argument's own "%2" stays
      {"", {"a"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> views(c.args.begin(), c.args.end());
    std::string got;
    if (views.size() == 1) got = tk::Args(c.text, {views[0]});
    if (views.size() == 2) got = tk::Args(c.text, {views[0], views[1]});
    EXPECT_EQ(got, c.want) << c.text;
  }
}

}  // namespace
