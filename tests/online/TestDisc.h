// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "catalogue/online/Disc.h"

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
