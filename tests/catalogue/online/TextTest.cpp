// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/Text.h"

#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

namespace {

// Holds what the online text helpers must return: names from outside pass through CleanName, which
// collapses controls and spaces and repairs broken UTF-8, while PercentEncode turns text into
// URL-ready escapes. A bad byte costs one U+FFFD (EF BF BD) each, so the three-byte surrogate
// yields three of them.
TEST(OnlineText, NamesFromAServerAreMadeSafeToStoreAndShow) {
  const struct {
    const char* what;
    // A std::string because the NUL row must carry its length, 5. That row also splits its
    // literal, or the c would be read as another hex digit of \x7F.
    std::string raw;
    std::string clean;
  } cases[] = {
      {"plain", "Blue in Green", "Blue in Green"},
      {"accents kept", "Caf\xC3\xA9 M\xC3\xBCller", "Caf\xC3\xA9 M\xC3\xBCller"},
      {"ends trimmed, runs of spaces one", "  Two   Spaces \t", "Two Spaces"},
      {"line breaks and tabs become spaces", "First\r\nSecond\tThird", "First Second Third"},
      {"NUL and DEL",
       std::string("a\0b\x7F"
                   "c",
                   5),
       "a b c"},
      {"C1 control (U+0085)", "a\xC2\x85z", "a z"},
      {"line separator U+2028", "a\xE2\x80\xA8z", "a z"},
      {"no-break space is a space", "a\xC2\xA0\xC2\xA0z", "a z"},
      {"a stray byte", "a\xFFz", "a\xEF\xBF\xBDz"},
      {"an overlong slash", "a\xC0\xAFz", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
      {"a surrogate", "a\xED\xA0\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
      {"cut short at the end", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"only controls", "\x01\x02\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(online::CleanName(c.raw), c.clean);
  }
}

TEST(OnlineText, ALongNameIsKeptWholeAndOnlyARunawayOneIsCutAtACharacter) {
  const std::string long_name(300, 'x');  // far wider than the strip
  EXPECT_EQ(online::CleanName(long_name), long_name);

  std::string runaway;
  while (runaway.size() < online::kMaxNameBytes + 10)
    runaway += "\xC3\xA9";  // two bytes each
  const std::string cut = online::CleanName(runaway);
  EXPECT_LE(cut.size(), online::kMaxNameBytes);
  // With two-byte characters a cut at a boundary loses at most one byte, and only when the limit
  // is odd.
  EXPECT_GE(cut.size(), online::kMaxNameBytes - 1);
  EXPECT_TRUE(text::IsUtf8(cut));
}

TEST(OnlineText, PercentEncoding) {
  EXPECT_EQ(online::PercentEncode("a b+c&d=e/f~g.h_i-j@k"), "a%20b%2Bc%26d%3De%2Ff~g.h_i-j%40k");
  EXPECT_EQ(online::PercentEncode("\xC3\xA9"), "%C3%A9");
}

}  // namespace
