// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/Text.h"

#include <cstdint>

namespace online {

// Works byte by byte, so a two-byte UTF-8 character becomes two escapes, and a space (0x20)
// becomes %20.
std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Unsigned, because a negative char would index before the start of kHex.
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
