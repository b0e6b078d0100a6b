// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/FirstSight.h"

#include <algorithm>

#include "catalogue/MyDiscMan.h"
#include "platform/text/NameText.h"

// Puts names found by a source other than the user into a disc's stored entry. WriteFoundNames
// cleans them, then opens the entry, tests what it holds and writes, all inside one Batch, so the
// test and the writes belong together. FillDefaults takes the same path with the stricter rule and
// no source.
bool HoldsOnlyDefaults(TMyDiscMan& names, std::uint8_t trackCount) {
  return names.OnlyDefaults(trackCount);
}

TDiscNames CleanNames(const TDiscNames& names) {
  TDiscNames clean;
  clean.artist = text::CleanName(names.artist);
  clean.title = text::CleanName(names.title);
  for (const std::string& track : names.tracks)
    clean.tracks.push_back(text::CleanName(track));
  return clean;
}

bool WriteFoundNames(const std::shared_ptr<store::Store>& store, const std::string& serial,
                     std::uint8_t trackCount, const TDiscNames& found, const std::string& from,
                     TReplace replace) {
  const TDiscNames names = CleanNames(found);
  // Tested after cleaning, which can leave a name empty; returning here also keeps OpenDisc from
  // creating an entry.
  if (names.Empty()) return false;
  TMyDiscMan entry(nullptr, store);
  bool wrote = false;
  entry.Batch([&] {
    entry.OpenDisc(serial, trackCount);
    const bool may = replace == TReplace::kDefaults ? entry.OnlyDefaults(trackCount)
                                                    : entry.AutomaticNames(trackCount);
    if (!may) return;
    if (!names.artist.empty()) entry.SetArtist(names.artist);
    if (!names.title.empty()) entry.SetTitle(names.title);
    // With 12 tracks and 15 names found, the last three are ignored; with 10 names, tracks 11 and
    // 12 stay as stored.
    const std::size_t count = std::min<std::size_t>(trackCount, names.tracks.size());
    for (std::size_t i = 0; i < count; ++i)
      if (!names.tracks[i].empty()) entry.SetTrackName(std::uint8_t(i + 1), names.tracks[i]);
    if (!from.empty()) entry.SetNamesFrom(from);
    wrote = true;
  });
  entry.CloseDisc();
  return wrote;
}

bool FillDefaults(const std::shared_ptr<store::Store>& store, const std::string& serial,
                  std::uint8_t trackCount, const TDiscNames& names) {
  return WriteFoundNames(store, serial, trackCount, names, "", TReplace::kDefaults);
}
