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

namespace {

// The highest sample of each channel in samples [from, to) of a buffer of
// 16-bit stereo read where it lies (bytes, so every load is a memcpy, which
// the compiler makes a plain load). `from` is even: the first channel.
void Highest(const std::uint8_t* bytes, int from, int to, std::int16_t& first,
             std::int16_t& second) {
  // Eight samples at a time in eight lanes, which the compiler turns into
  // one vector maximum: even lanes hold the first channel, odd the second.
  std::int16_t lanes[8] = {};
  int p = from;
  for (; p + 8 <= to; p += 8) {
    std::int16_t s[8];
    std::memcpy(s, bytes + 2 * p, sizeof s);
    for (int j = 0; j < 8; ++j)
      lanes[j] = std::max(lanes[j], s[j]);
  }
  first = std::max(std::max(lanes[0], lanes[2]), std::max(lanes[4], lanes[6]));
  second = std::max(std::max(lanes[1], lanes[3]), std::max(lanes[5], lanes[7]));
  for (; p < to; ++p) {
    std::int16_t s;
    std::memcpy(&s, bytes + 2 * p, sizeof s);
    std::int16_t& m = p % 2 == 0 ? first : second;
    m = std::max(m, s);
  }
}

}  // namespace

TMeterLevels MeterLevels(const void* Buffer, std::int32_t Size) {
  const int count = std::clamp(Size / 2, 0, kMeterSamples);
  const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
  TMeterLevels levels;
  for (std::size_t k = 0; k < 8; ++k) {
    // Every stretch starts on an even sample, the first channel of a frame.
    const int from = kMeterStretches[k];
    const int to = std::min(kMeterStretches[k + 1], count);
    std::int16_t first = 0;
    std::int16_t second = 0;
    if (from < to) Highest(bytes, from, to, first, second);
    levels.RBar[k] = std::uint8_t(MeterLevel(first));
    levels.LBar[k] = std::uint8_t(MeterLevel(second));
  }
  return levels;
}
