// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/FirstSight.h"

#include <algorithm>

#include "catalogue/MyDiscMan.h"

namespace {

// A missing value reads as "Not yet set"; an entry made before every track
// had its value still counts as untouched.
bool IsDefault(const std::string& value, const char* first_sight) {
  return value == first_sight || value == TMyDiscMan::kNotYetSet;
}

}  // namespace

bool HoldsOnlyDefaults(TMyDiscMan& names, std::uint8_t trackCount) {
  if (!IsDefault(names.Artist(), kDefaultArtist) || !IsDefault(names.Title(), kDefaultTitle))
    return false;
  // The counter is wider than `trackCount`: with 255 tracks a byte would wrap to 0 and the loop
  // would never end.
  for (unsigned t = 1; t <= trackCount; ++t)
    if (!IsDefault(names.TrackName(std::uint8_t(t)), kDefaultTrackName)) return false;
  return true;
}

bool FillDefaults(const std::shared_ptr<store::Store>& store, const std::string& serial,
                  std::uint8_t trackCount, const TDiscNames& names) {
  TMyDiscMan entry(nullptr, store);
  entry.OpenDisc(serial, trackCount);
  // OpenDisc has just given an unknown disc its defaults, so it passes here; a single real name,
  // even one track's, blocks the whole fill.
  if (!HoldsOnlyDefaults(entry, trackCount)) return false;
  bool wrote = false;
  if (!names.artist.empty()) {
    entry.SetArtist(names.artist);
    wrote = true;
  }
  if (!names.title.empty()) {
    entry.SetTitle(names.title);
    wrote = true;
  }
  // With 10 tracks, 12 names write at most 10, and 8 names leave tracks 9 and 10 alone.
  const std::size_t count = std::min<std::size_t>(trackCount, names.tracks.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (names.tracks[i].empty()) continue;
    entry.SetTrackName(std::uint8_t(i + 1), names.tracks[i]);
    wrote = true;
  }
  entry.CloseDisc();
  // False can still follow the creation of the entry by OpenDisc.
  return wrote;
}
