// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/NameText.h"

#include <optional>

#include "platform/text/Utf8.h"

namespace text {

namespace {

bool IsBreakOrControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

bool IsBidiControl(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

bool IsSpace(char32_t cp) {
  return cp == ' ' || cp == 0xA0 || cp == 0x3000;
}

}  // namespace

std::string CleanName(std::string_view raw, NameSpacing spacing) {
  const bool tidy = spacing == NameSpacing::kTidy;
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t from = i;
    const std::optional<char32_t> next = NextUtf8(raw, i);
    std::string_view piece = raw.substr(from, i - from);
    const char32_t cp = next.value_or(0xFFFD);
    if (!next) {
      piece = "\xEF\xBF\xBD";  // U+FFFD for the one bad byte
      // NextUtf8 leaves i where it was on a bad byte, so without this step the loop would never
      // end.
      ++i;
    }
    if (IsBidiControl(cp)) continue;
    if (IsBreakOrControl(cp) || (tidy && IsSpace(cp))) {
      // Held back until another character follows, so blanks at either end leave nothing: " a  b "
      // becomes "a b".
      if (tidy) pending_space = !out.empty();
      continue;
    }
    // The held space and its character are counted together: at 4095 bytes, a space plus "b" needs
    // 2, so both are left out and no held space ends the name.
    const std::size_t need = piece.size() + (pending_space ? 1 : 0);
    if (out.size() + need > kMaxNameBytes) break;
    if (pending_space) out += ' ';
    pending_space = false;
    out += piece;
  }
  return out;
}

}  // namespace text
