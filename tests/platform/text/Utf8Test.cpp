// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// NextUtf8 moves the position past a character only when it is well formed; on failure the
// position stays where it was, so callers must step over the bad byte themselves.
TEST(Utf8, OnlyWellFormedSequencesAreCharacters) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"\x7F", true},
      {"\xC2\x80", true},
      {"\xEF\xBF\xBD", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC0\x80", false},          // overlong NUL
      {"\xC1\xBF", false},          // overlong, a lead byte that never starts one
      {"\xE0\x80\x80", false},      // overlong
      {"\xF0\x80\x80\x80", false},  // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},  // a lead byte past U+10FFFF
      {"\xE2\x82", false},          // cut short
      {"\xE2\x82z", false},         // cut short before another character
      {"\x80", false},              // a continuation byte alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    std::size_t at = 0;
    EXPECT_EQ(text::NextUtf8(c.bytes, at).has_value(), c.valid);
    EXPECT_EQ(at, c.valid ? c.bytes.size() : 0u);
    // The letters around the bytes make the scan reach them in the middle of a string. A sequence
    // cut short then meets an "o" instead of the end.
    EXPECT_EQ(text::IsUtf8("ok" + c.bytes + "ok"), c.valid);
  }
  EXPECT_TRUE(text::IsUtf8(""));
}

TEST(Utf8, EncodingAndDecodingMeetAtEveryLength) {
  // The values sit on the edges of the encoded lengths: U+07FF is the last to take two bytes,
  // U+0800 the first to take three and U+10000 the first to take four. U+0000 becomes one zero
  // byte, not an empty string.
  for (const char32_t c : {U'\0', U'A', U'\u00E9', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000',
                           U'\U0001F600', U'\U0010FFFF'}) {
    SCOPED_TRACE(std::uint32_t(c));
    std::string bytes;
    text::AppendUtf8(bytes, c);
    std::size_t at = 0;
    EXPECT_EQ(text::NextUtf8(bytes, at), c);
    EXPECT_EQ(at, bytes.size());
  }
}

TEST(Utf8, EachBadByteBecomesOneReplacement) {
  bool changed = false;
  // E2 82 starts a three-byte character that never ends. Its two bytes are replaced one by one,
  // giving two replacement characters before the "!".
  EXPECT_EQ(text::ToValidUtf8("ok\xE2\x82!", &changed), "ok\uFFFD\uFFFD!");
  EXPECT_TRUE(changed);
  changed = false;
  EXPECT_EQ(text::ToValidUtf8("Caf\u00E9", &changed), "Caf\u00E9");
  EXPECT_FALSE(changed);
}

TEST(Utf8, EightBitCodePages) {
  struct Case {
    std::string byte;
    std::string latin1;
    std::string cp1252_controls;
    std::string cp1252_shown;
  };
  // The third and fourth columns differ only for 81 and 9D, bytes without a Windows-1252
  // character: one mode keeps the control code of the same number, the other gives U+FFFD. The s
  // suffix keeps the NUL, which a plain literal would drop.
  const Case cases[] = {
      {"A", "A", "A", "A"},
      {"\0"s, "\0"s, "\0"s, "\0"s},
      {"\x80", "\xC2\x80", "\u20AC", "\u20AC"},    // the euro sign in Windows-1252
      {"\x81", "\xC2\x81", "\xC2\x81", "\uFFFD"},  // a byte Windows-1252 leaves out
      {"\x8A", "\xC2\x8A", "\u0160", "\u0160"},
      {"\x9D", "\xC2\x9D", "\xC2\x9D", "\uFFFD"},
      {"\x9F", "\xC2\x9F", "\u0178", "\u0178"},
      {"\xA0", "\u00A0", "\u00A0", "\u00A0"},
      {"\xE9", "\u00E9", "\u00E9", "\u00E9"},
      {"\xFF", "\u00FF", "\u00FF", "\u00FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.byte));
    EXPECT_EQ(text::Latin1ToUtf8(c.byte), c.latin1);
    EXPECT_EQ(text::Cp1252ToUtf8(c.byte, text::Cp1252Gaps::kControls), c.cp1252_controls);
    EXPECT_EQ(text::Cp1252ToUtf8(c.byte, text::Cp1252Gaps::kReplacement), c.cp1252_shown);
  }
  std::string all;
  // The counter is an int because a char could not reach 256 to end the loop.
  for (int b = 0; b < 256; ++b)
    all += char(b);
  EXPECT_TRUE(text::IsUtf8(text::Latin1ToUtf8(all)));
  EXPECT_TRUE(text::IsUtf8(text::Cp1252ToUtf8(all, text::Cp1252Gaps::kReplacement)));
}

}  // namespace
