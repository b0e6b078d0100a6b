// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fstream>
#include <string>

namespace modules::testing {

// Whether this process maps a file whose path holds `part` now: a library
// loaded at its first call shows here once that call was made.
inline bool Mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace modules::testing
