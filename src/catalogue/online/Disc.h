// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/cdaudio/Toc.h"
#include "platform/discid/DiscId.h"

namespace online {

// A disc as the databases are asked about it.
struct Disc {
  discid::Identifiers ids;
  int track_count = 0;  // every track, as the catalogue numbers them
  // The audio tracks (those the databases name), in disc order: their
  // numbers and their lengths in sectors.
  std::vector<int> audio_numbers;
  std::vector<std::int32_t> audio_lengths;
};

// Nothing for a table the databases cannot be asked about (no audio, or
// libdiscid refuses it).
std::optional<Disc> DescribeDisc(const cdaudio::Toc& toc);

}  // namespace online
