// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cdaudio/DiscNames.h"
#include "platform/store/Store.h"

class TMyDiscMan;

// Names for a disc that come from somewhere other than the user (the disc's
// CD-Text, an online database). An empty text means "this source has no
// name for it" and leaves the stored one as it is.
using TDiscNames = cdaudio::DiscNames;

// The names a disc's entry gets the first time it is seen.
inline constexpr char kDefaultArtist[] = "Unknown";
inline constexpr char kDefaultTitle[] = "No Title";
inline constexpr char kDefaultTrackName[] = "No Name";

// Whether the open disc's artist, title and tracks 1..trackCount all still
// hold the first-sight defaults (a missing value counts as one), i.e. no
// name was typed, imported or taken from the disc itself.
bool HoldsOnlyDefaults(TMyDiscMan& names, std::uint8_t trackCount);

// Writes `names` into the entry of disc `serial` when, and only when, every
// name there is still a default; the values are the ones the naming dialog
// writes. Names a user gave are never replaced: precedence is stored names,
// then the disc's own, then the databases'. Returns whether anything was
// written. `store` as for TMyDiscMan (null: the process-wide one).
bool FillDefaults(const std::shared_ptr<store::Store>& store, const std::string& serial,
                  std::uint8_t trackCount, const TDiscNames& names);
