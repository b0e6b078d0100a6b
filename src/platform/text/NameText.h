// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one cleaning every disc name gets before it is stored, wherever it
// comes from: CD-Text (sheets, tables, drives), database answers, imports.
namespace text {

// Longer than any real artist, album or track name, so a long one is kept
// whole (the strip scrolls it); only a runaway one is cut, at a character
// boundary.
inline constexpr std::size_t kMaxNameBytes = 4096;

enum class NameSpacing {
  // Control characters (C0, DEL, C1, line and paragraph separators) and
  // every kind of blank become one space; the ends are trimmed.
  kTidy,
  // The text's own spacing stays (an import keeps what the user's file
  // says); control characters are dropped.
  kAsGiven,
};

// `raw` (UTF-8) as a name: each byte that is not part of valid UTF-8 becomes
// U+FFFD, the bidirectional embeddings, overrides and isolates (U+202A to
// U+202E, U+2066 to U+2069) are dropped, so that no name can turn the text
// around it, control characters as `spacing` says, and the whole is cut at
// kMaxNameBytes.
std::string CleanName(std::string_view raw, NameSpacing spacing = NameSpacing::kTidy);

}  // namespace text
