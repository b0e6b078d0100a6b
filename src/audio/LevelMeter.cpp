// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/LevelMeter.h"

#include <algorithm>
#include <cstring>

namespace {
// 36768 / 8: one line's worth of sample value.
constexpr int kLine = 4596;
}  // namespace

int MeterLevel(int maximum) {
  if (maximum <= 0) return 0;
  const int whole = maximum / kLine;
  const int rest = maximum % kLine;
  if (2 * rest > kLine || (2 * rest == kLine && whole % 2 == 1)) return whole + 1;
  return whole;
}

TMeterLevels MeterLevels(const void* Buffer, std::int32_t Size) {
  const int count = std::clamp(Size / 2, 0, kMeterSamples);
  // Read where it lies: the buffer is bytes, so each sample is loaded
  // through memcpy, which the compiler makes a plain load.
  const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
  auto sample = [bytes](int p) {
    std::int16_t s;
    std::memcpy(&s, bytes + 2 * p, sizeof s);
    return s;
  };

  TMeterLevels levels;
  for (std::size_t k = 0; k < 8; ++k) {
    // Every stretch starts on an even sample, the first channel of a frame.
    const int from = kMeterStretches[k];
    const int to = std::min(kMeterStretches[k + 1], count);
    std::int16_t first = 0;
    std::int16_t second = 0;
    int p = from;
    for (; p + 1 < to; p += 2) {
      first = std::max(first, sample(p));
      second = std::max(second, sample(p + 1));
    }
    if (p < to) first = std::max(first, sample(p));
    levels.RBar[k] = std::uint8_t(MeterLevel(first));
    levels.LBar[k] = std::uint8_t(MeterLevel(second));
  }
  return levels;
}
