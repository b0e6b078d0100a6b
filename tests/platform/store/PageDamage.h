// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace store::testing {

// A store file's bytes with page `page` (counted from 0) overwritten with
// 0x5A, or, when `cut`, cut off before that page. For the damaged-store
// tests and the damaged-store table of the benchmarks.
inline std::string DamagedPage(std::string bytes, std::size_t page, bool cut,
                               std::size_t page_size = 4096) {
  const std::size_t from = std::min(bytes.size(), page * page_size);
  if (cut) {
    bytes.resize(from);
  } else {
    const std::size_t to = std::min(bytes.size(), from + page_size);
    std::fill(bytes.begin() + long(from), bytes.begin() + long(to), '\x5a');
  }
  return bytes;
}

}  // namespace store::testing
