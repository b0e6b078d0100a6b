// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/Text.h"

#include <cstdint>
#include <optional>

#include "platform/text/Utf8.h"

namespace online {

namespace {

// Turns text of unknown quality into a name fit for one line, and bytes into URL-ready text.
// CleanName decodes one character at a time and lets the two predicates decide what collapses into
// a space; PercentEncode works byte by byte and shares nothing with it.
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
    const std::size_t from = i;
    const std::optional<char32_t> next = text::NextUtf8(raw, i);
    std::string_view piece = raw.substr(from, i - from);
    char32_t cp = next.value_or(0xFFFD);
    if (!next) {
      piece = "\xEF\xBF\xBD";  // U+FFFD for the one bad byte
      ++i;
    }
    if (IsBreakOrControl(cp) || IsSpace(cp)) {
      // The space is only owed here and written before the next visible character, so leading and
      // trailing runs vanish.
      pending_space = !out.empty();
      continue;
    }
    // Space and character are counted together, so a cut never leaves a trailing space: at 4095
    // bytes, a space plus one letter would make 4097, and both are dropped.
    const std::size_t need = piece.size() + (pending_space ? 1 : 0);
    if (out.size() + need > kMaxNameBytes) break;
    if (pending_space) out += ' ';
    pending_space = false;
    out += piece;
  }
  return out;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Unsigned, so bytes from 0x80 up give table indexes 0 to 15: 0xC3 becomes %C3.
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
