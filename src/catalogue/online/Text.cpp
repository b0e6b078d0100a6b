// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/Text.h"

#include <cstdint>

namespace online {

namespace {

// The code point at text[i] and its length; length 0 for an invalid
// sequence (overlong, surrogate, beyond U+10FFFF, cut short).
std::pair<char32_t, std::size_t> Decode(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return std::uint8_t(text[i + k]); };
  const std::uint8_t lead = b(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t len;
  char32_t cp;
  if ((lead & 0xE0) == 0xC0) {
    len = 2;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return {0, 0};
  }
  if (i + len > text.size()) return {0, 0};
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, len};
}

bool IsBreakOrControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

bool IsSpace(char32_t cp) {
  return cp == ' ' || cp == 0xA0 || cp == 0x3000;
}

}  // namespace

std::string CleanName(std::string_view raw) {
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < raw.size();) {
    auto [cp, len] = Decode(raw, i);
    std::string_view piece = raw.substr(i, len);
    if (len == 0) {
      piece = "\xEF\xBF\xBD";  // U+FFFD for the one bad byte
      len = 1;
      cp = 0xFFFD;
    }
    i += len;
    if (IsBreakOrControl(cp) || IsSpace(cp)) {
      pending_space = !out.empty();
      continue;
    }
    const std::size_t need = piece.size() + (pending_space ? 1 : 0);
    if (out.size() + need > kMaxNameBytes) break;
    if (pending_space) out += ' ';
    pending_space = false;
    out += piece;
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = Decode(text, i).second;
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char ch : text) {
    const auto c = std::uint8_t(ch);
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = std::uint8_t(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace online
