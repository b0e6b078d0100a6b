// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/catalogue/Text.h"

#include "platform/text/Utf8.h"

namespace cattool {

namespace {

using text::AppendUtf8;
using text::NextUtf8;

// Converts between UTF-8 and the two encodings of registry export files, Windows-1252 and UTF-16
// little-endian. Decoding to UTF-16 units and encoding to Windows-1252 stop at the first fault,
// while encoding to UTF-16 replaces bad bytes and goes on. Encoding to Windows-1252 searches the
// decoder's own table for bytes 80 to 9F, so the two directions cannot drift apart.
std::optional<unsigned char> ToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned b = 0x80; b < 0xA0; ++b)
    if (text::FromCp1252(static_cast<unsigned char>(b), text::Cp1252Gaps::kControls) == c)
      return static_cast<unsigned char>(b);
  return std::nullopt;
}

// Low byte first. Callers split characters above FFFF beforehand, as only 16 bits fit.
void AppendUnit(std::string& out, char32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  return text::Cp1252ToUtf8(bytes, text::Cp1252Gaps::kControls);
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto c = NextUtf8(utf8, at);
    if (!c) return std::nullopt;
    const auto b = ToCp1252(*c);
    if (!b) return std::nullopt;
    out += static_cast<char>(*b);
  }
  return out;
}

bool Utf16LeToUtf8(std::string_view bytes, std::string& out, std::size_t& bad_byte) {
  out.clear();
  out.reserve(bytes.size() / 2);
  const auto unit = [&](std::size_t i) {
    return char32_t(static_cast<unsigned char>(bytes[i])) |
           char32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xDC00 && u <= 0xDFFF) break;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A pair needs four bytes. Breaking here or below leaves `i` on the high surrogate, which
      // becomes `bad_byte`.
      if (i + 3 >= bytes.size()) break;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) break;
      // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in hex.
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      i += 2;
      continue;
    }
    AppendUtf8(out, u);
  }
  bad_byte = i;
  // A leftover odd byte ends the loop with `i` one short of the size, so it counts as a fault.
  return i == bytes.size();
}

std::string Utf8ToUtf16Le(std::string_view utf8, bool* lossy) {
  std::string out;
  out.reserve(utf8.size() * 2);
  for (std::size_t at = 0; at < utf8.size();) {
    auto c = NextUtf8(utf8, at);
    if (!c) {
      c = 0xFFFD;
      ++at;
      if (lossy) *lossy = true;
    }
    if (*c >= 0x10000) {
      AppendUnit(out, 0xD800 + ((*c - 0x10000) >> 10));
      AppendUnit(out, 0xDC00 + ((*c - 0x10000) & 0x3FF));
    } else {
      AppendUnit(out, *c);
    }
  }
  return out;
}

}  // namespace cattool
