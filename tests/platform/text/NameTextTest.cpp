// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/NameText.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf8.h"

namespace {

using text::CleanName;
using text::NameSpacing;

// Names as sheets, tables, drives, servers and export files bring them:
// what each spacing keeps of them.
TEST(NameText, EveryNameIsCleanedTheSameWayWhereverItComesFrom) {
  const struct {
    const char* what;
    std::string raw;
    std::string tidy;   // CD-Text and answers
    std::string given;  // imports
  } cases[] = {
      {"plain", "Gl\xC3\xB3s\xC3\xB3li", "Gl\xC3\xB3s\xC3\xB3li", "Gl\xC3\xB3s\xC3\xB3li"},
      {"spacing", "  Two   Spaces ", "Two Spaces", "  Two   Spaces "},
      {"a NUL, as a .toc's CD-Text may hold", std::string("a\0b", 3), "a b", "ab"},
      {"an escape sequence", "\x1B[2Jtitle", "[2Jtitle", "[2Jtitle"},
      {"line breaks", "one\r\ntwo", "one two", "onetwo"},
      {"C1 control",
       "a\xC2\x9B"
       "b",
       "a b", "ab"},
      {"right-to-left override",
       "abc\xE2\x80\xAE"
       "def",
       "abcdef", "abcdef"},
      {"embeddings and the pop",
       "\xE2\x80\xAA"
       "a\xE2\x80\xAB"
       "b\xE2\x80\xAC"
       "c\xE2\x80\xAD",
       "abc", "abc"},
      {"isolates",
       "\xE2\x81\xA6"
       "x\xE2\x81\xA7"
       "y\xE2\x81\xA8"
       "z\xE2\x81\xA9",
       "xyz", "xyz"},
      {"the marks next to them stay (U+200F, U+2065)",
       "a\xE2\x80\x8F"
       "b\xE2\x81\xA5",
       "a\xE2\x80\x8F"
       "b\xE2\x81\xA5",
       "a\xE2\x80\x8F"
       "b\xE2\x81\xA5"},
      {"an override between spaces leaves one space", "a \xE2\x80\xAE b", "a b", "a  b"},
      {"broken UTF-8",
       "a\xFF"
       "b\xC3",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"kana and Cyrillic as they are", "\xE6\x9D\xB1\xE4\xBA\xAC \xD0\x96",
       "\xE6\x9D\xB1\xE4\xBA\xAC \xD0\x96", "\xE6\x9D\xB1\xE4\xBA\xAC \xD0\x96"},
      {"nothing but controls", "\x01\xE2\x80\xAE\n", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CleanName(c.raw), c.tidy);
    EXPECT_EQ(CleanName(c.raw, NameSpacing::kAsGiven), c.given);
    // Cleaning twice changes nothing more.
    EXPECT_EQ(CleanName(c.tidy), c.tidy);
    EXPECT_EQ(CleanName(c.given, NameSpacing::kAsGiven), c.given);
  }
}

// The 200,000-byte title of a hostile table: cut at a character, never
// inside one, in either spacing.
TEST(NameText, ARunawayNameIsCutAtTheCapOnACharactersEdge) {
  std::string huge;
  while (huge.size() < 200000)
    huge += "\xE6\x9D\xB1";  // three bytes each: 4096 is no multiple of them
  for (const NameSpacing spacing : {NameSpacing::kTidy, NameSpacing::kAsGiven}) {
    const std::string cut = CleanName(huge, spacing);
    EXPECT_EQ(cut.size(), 4095u);
    EXPECT_TRUE(text::IsUtf8(cut));
  }
  const std::string exact(text::kMaxNameBytes, 'x');
  EXPECT_EQ(CleanName(exact), exact);
  EXPECT_EQ(CleanName(exact + "y"), exact);
}

}  // namespace
