// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/AsciiLetters.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiLetters, NamesInOtherScriptsComeOutInLatinLettersWithoutAccents) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\xB8"
  // followed directly by "bing" would swallow the b.
  const struct {
    const char* what;
    const char* in;
    const char* out;
  } cases[] = {
      {"umlaut", "Bj\xC3\xB6rk", "Bjork"},
      {"two", "Mot\xC3\xB6rhead", "Motorhead"},
      {"acute", "Sigur R\xC3\xB3s", "Sigur Ros"},
      {"ligatures",
       "\xC3\x86r\xC3\xB8sk\xC3\xB8"
       "bing Stra\xC3\x9F"
       "e",
       "AEroskobing Strasse"},
      {"Cyrillic", "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "Kino"},
      {"Greek", "\xCE\x98\xCE\xB5\xCE\xBF\xCE\xB4\xCF\x89\xCF\x81\xCE\xAC\xCE\xBA\xCE\xB7\xCF\x82",
       "Theodorakes"},
      {"katakana", "\xE3\x83\x88\xE3\x82\xA6\xE3\x82\xAD\xE3\x83\xA7\xE3\x82\xA6", "toukyou"},
      {"Han", "\xE6\x9D\xB1\xE4\xBA\xAC", "dong jing"},
      {"no letters in it: as it is", "\xE2\x99\xAA \xE2\x82\xAC", "\xE2\x99\xAA \xE2\x82\xAC"},
      {"ASCII, controls and all, untouched", "AC/DC \t\x01 (Live) & 2", "AC/DC \t\x01 (Live) & 2"},
      {"empty", "", ""},
  };
  // One letter may become several, as the sharp s turns into "ss", and a small kana joins the one
  // before it to give "kyo". Han characters become syllables parted by a space, while symbols with
  // no Latin reading keep their bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text::AsciiLetters(c.in), c.out);
  }
}

}  // namespace
