// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "catalogue/online/Disc.h"
#include "catalogue/online/NameLookup.h"

// A disc for the lookups' tests: tracks of these lengths in seconds, the
// first at the start of the program area; `data` makes the last one an
// enhanced CD's data session.
inline cdaudio::Toc TestToc(const std::vector<int>& seconds, bool data = false) {
  cdaudio::Toc toc;
  std::int32_t at = 0;
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    if (data && i + 1 == seconds.size()) at += discid::kSessionGap;
    toc.tracks.push_back({int(i) + 1, at, !(data && i + 1 == seconds.size())});
    at += seconds[i] * cdaudio::kSectorsPerSecond;
  }
  toc.leadout = at;
  return toc;
}

inline online::Disc TestDisc(const std::vector<int>& seconds, bool data = false) {
  return *online::DescribeDisc(TestToc(seconds, data));
}

// A wall clock for the lookups' cache that runs with the virtual clock from
// a fixed day; `offset` (seconds) jumps it to the days after.
constexpr std::int64_t kTestEpoch = 1'800'000'000;
inline online::NameLookup::WallClock WallClockOn(const timing::Scheduler& clock,
                                                 const std::int64_t& offset) {
  return [&clock, &offset] {
    return kTestEpoch + offset +
           std::chrono::duration_cast<std::chrono::seconds>(clock.Now()).count();
  };
}
