// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text that comes from a database server: made safe to store and show.
namespace online {

// Longer than any real artist, album or track name, so a long one is kept
// whole (the strip scrolls it); only a runaway answer is cut, at a character
// boundary.
inline constexpr std::size_t kMaxNameBytes = 4096;

// `raw` (UTF-8) as a name: control characters (C0, DEL, C1, line and
// paragraph separators) become spaces, runs of white space one space, the
// ends trimmed, a byte that is not part of valid UTF-8 becomes U+FFFD, and
// the whole is cut at kMaxNameBytes.
std::string CleanName(std::string_view raw);

// For a URL's query or path: everything but A-Z a-z 0-9 - . _ ~ as %XX.
std::string PercentEncode(std::string_view text);

}  // namespace online
