// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/Utf8.h"

#include <array>

namespace text {

namespace {

// What 0x80 to 0x9F stand for in Windows-1252; 0 for the gaps.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// `at` must be below text.size(), as the first byte is read unchecked. The lead byte gives the
// number of continuation bytes, the top bits of the character and the smallest value that length
// may encode; E2 82 AC goes 0x2, 0x82, 0x20AC.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t extra;
  char32_t c;
  char32_t min;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07, min = 0x10000;
  } else {
    // Continuation bytes, C0 and C1 (which could only begin overlong forms) and F5 upwards (past
    // U+10FFFF) cannot lead.
    return std::nullopt;
  }
  // The difference counts the lead byte too, so equality already means a cut-off sequence; the
  // loop below relies on this to stay inside the text.
  if (text.size() - at <= extra) return std::nullopt;
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + k) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, ED A0 80 to 0xD800 and F4
  // 90 80 80 to 0x110000.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += 1 + extra;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (!NextUtf8(text, at)) return false;
  return true;
}

std::string ToValidUtf8(std::string_view text, bool* changed) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    // Tests whether there is a character, not its value, so a NUL byte is kept as valid.
    if (NextUtf8(text, at)) {
      out.append(text.substr(from, at - from));
    } else {
      AppendUtf8(out, 0xFFFD);
      // Stepping one byte lets decoding resume at the next possible lead: E2 82 41 gives two
      // U+FFFD, then "A".
      ++at;
      // Never reset to false here, so the caller sets the starting value and may share one flag
      // between calls.
      if (changed) *changed = true;
    }
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Where char is signed, E9 would widen to a huge number without the cast; with it, the result is
  // C3 A9.
  for (const char b : bytes)
    AppendUtf8(out, static_cast<unsigned char>(b));
  return out;
}

char32_t FromCp1252(unsigned char byte, Cp1252Gaps gaps) {
  // Also keeps the table index within 0 to 31.
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t c = kCp1252High[byte - 0x80];
  if (c != 0) return c;
  // For example, 0x81 becomes U+0081 with kControls, otherwise U+FFFD.
  return gaps == Cp1252Gaps::kControls ? char32_t(byte) : char32_t(0xFFFD);
}

std::string Cp1252ToUtf8(std::string_view bytes, Cp1252Gaps gaps) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes)
    AppendUtf8(out, FromCp1252(static_cast<unsigned char>(b), gaps));
  return out;
}

}  // namespace text
