// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/cdaudio/Toc.h"

namespace cdaudio {

// The volume serial number Windows gives an audio CD, from its table of
// contents alone, so that a disc keeps its identifier across systems and
// runs:
//  - the sum, over every track (data tracks too), of its absolute start time
//    packed as minutes << 16 | seconds << 8 | frames;
//  - plus, on a disc of fewer than three tracks, the disc's length in
//    sectors (lead-out minus the first track's start);
// all in unsigned 32-bit arithmetic.
std::uint32_t VolumeSerial(const Toc& toc);

}  // namespace cdaudio
