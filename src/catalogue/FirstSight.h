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

// Every name cleaned as a stored name is (text/NameText.h).
TDiscNames CleanNames(const TDiscNames& names);

// Which stored names found names may replace.
enum class TReplace {
  kDefaults,   // only an entry that holds nothing but defaults
  kAutomatic,  // also one named by its CD-Text or a database, never a typed one
};

// Writes `names` (cleaned) into the entry of disc `serial`, with `from` as
// its "Names From", in one transaction, when the entry's names are what
// `replace` allows; checked again here, so an answer that arrives late
// never overwrites what the user typed meanwhile. Returns whether anything
// was written. `store` as for TMyDiscMan (null: the process-wide one).
bool WriteFoundNames(const std::shared_ptr<store::Store>& store, const std::string& serial,
                     std::uint8_t trackCount, const TDiscNames& names, const std::string& from,
                     TReplace replace);

// WriteFoundNames over defaults only, from a database not named.
bool FillDefaults(const std::shared_ptr<store::Store>& store, const std::string& serial,
                  std::uint8_t trackCount, const TDiscNames& names);
