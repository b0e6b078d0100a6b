// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "tools/catalogue/Text.h"

namespace cattool {
namespace {

using namespace std::string_literals;

TEST(CatalogueCp1252, DecodesTheCodePageIncludingItsGaps) {
  struct Case {
    std::string byte;
    std::string utf8;
  };
  const Case cases[] = {
      {"A", "A"},           {"\x80", "\u20AC"},  // euro sign
      {"\x81", "\xC2\x81"},                      // a gap: its C1 control, as Windows reads it
      {"\x8A", "\u0160"},                        // S with caron
      {"\x9F", "\u0178"},                        // Y with diaeresis
      {"\xA0", "\u00A0"},                        // the Latin-1 half maps to itself
      {"\xE9", "\u00E9"},   {"\xFF", "\u00FF"}, {"\0"s, "\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp1252ToUtf8(c.byte), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.byte);
  }
}

TEST(CatalogueCp1252, EveryByteComesBackAsItWas) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    all += char(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CatalogueCp1252, TextOutsideTheCodePageOrNotUtf8HasNoEncoding) {
  for (const std::string& text : {"\u65E5"s, "ok \u0100"s, "\xC3"s, "\xC0\x80"s, "\xFF"s}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Utf8ToCp1252(text));
  }
}

TEST(CatalogueUtf16, DecodesPairsAndTellsWhereItStops) {
  std::string out;
  std::size_t bad = 99;
  // "a", U+00E9, U+1F600 as a surrogate pair.
  ASSERT_TRUE(Utf16LeToUtf8("a\0\xE9\0\x3D\xD8\x00\xDE"s, out, bad));
  EXPECT_EQ(out, "a\u00E9\U0001F600");

  struct Case {
    std::string bytes;
    std::size_t bad;
    std::string before;
  };
  const Case faults[] = {
      {"a\0b"s, 2, "a"},             // half a unit at the end
      {"a\0\x00\xDC"s, 2, "a"},      // a low surrogate alone
      {"a\0\x3D\xD8"s, 2, "a"},      // a high surrogate at the end
      {"\x3D\xD8\x41\x00"s, 0, ""},  // a high surrogate before a plain unit
  };
  for (const Case& f : faults) {
    SCOPED_TRACE(f.bad);
    EXPECT_FALSE(Utf16LeToUtf8(f.bytes, out, bad));
    EXPECT_EQ(bad, f.bad);
    EXPECT_EQ(out, f.before);
  }
}

TEST(CatalogueUtf16, EncodesAndMarksBadBytes) {
  bool lossy = false;
  EXPECT_EQ(Utf8ToUtf16Le("a\u00E9\U0001F600", &lossy), "a\0\xE9\0\x3D\xD8\x00\xDE"s);
  EXPECT_FALSE(lossy);
  EXPECT_EQ(Utf8ToUtf16Le("a\xFF", &lossy), "a\0\xFD\xFF"s);
  EXPECT_TRUE(lossy);
}

}  // namespace
}  // namespace cattool
