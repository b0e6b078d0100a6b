// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace sound {

// Everything the player plays is CD audio: 44.1 kHz, two channels, signed
// 16-bit samples in host byte order, interleaved left then right. A frame is
// one sample for each channel.
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr std::size_t kBytesPerFrame = kChannels * sizeof(std::int16_t);

}  // namespace sound
