// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/time/StartTrace.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace timing {

void TraceStartStep(const char* step) {
  // Read once, at the first call; later changes to the variable have no effect. "startup" may
  // stand anywhere in its value.
  static const bool traced = [] {
    const char* trace = std::getenv("QUORVANE_TRACE");
    return trace != nullptr && std::strstr(trace, "startup") != nullptr;
  }();
  if (!traced) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Nanoseconds are zero-padded to nine digits: 5 ms prints as .005000000.
  std::fprintf(stderr, "startup %s %lld.%09ld\n", step, static_cast<long long>(now.tv_sec),
               now.tv_nsec);
}

}  // namespace timing
