// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

// The level meter's reading of one captured buffer (16-bit stereo).
//
// The first 4000 samples are cut into eight stretches of growing length; the
// highest sample of each stretch, per channel, sets one column. The second
// channel of each frame drives LBar1 ... LBar8, the first RBar1 ... RBar8.
struct TMeterLevels {
  std::array<std::uint8_t, 8> LBar{};
  std::array<std::uint8_t, 8> RBar{};
  friend bool operator==(const TMeterLevels&, const TMeterLevels&) = default;
};

// Samples read from each buffer; later ones are never looked at.
constexpr int kMeterSamples = 4000;
// Where each stretch begins, in samples; the last entry ends the last one.
constexpr std::array<int, 9> kMeterStretches = {0, 32, 64, 130, 260, 500, 1000, 2000, 4000};

// Lit lines for a stretch's highest sample: m x 8 / 36768, to nearest, halves
// to even. Full scale gives 7, so a column's eighth line never lights; no
// positive sample gives 0.
int MeterLevel(int maximum);

// Reads at most `Size` bytes, so a short buffer is read only as far as it goes.
TMeterLevels MeterLevels(const void* Buffer, std::int32_t Size);

// Puts a reading on the columns (anything with SetPeak, such as TMBar), in the
// order LBar1 ... LBar8, RBar1 ... RBar8. A column only repaints when its
// peak changes.
template <class Column>
void ShowMeterLevels(const TMeterLevels& levels, Column* const (&LBars)[8],
                     Column* const (&RBars)[8]) {
  for (int k = 0; k < 8; ++k)
    LBars[k]->SetPeak(levels.LBar[std::size_t(k)]);
  for (int k = 0; k < 8; ++k)
    RBars[k]->SetPeak(levels.RBar[std::size_t(k)]);
}
