// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/DiscNames.h"

#include <utility>

namespace cdaudio {

// Builds a disc's names from CD-Text and fills the gaps in one set of names from another, keeping
// a blank entry for each untitled track so that indexes still match track numbers when NamesOver
// merges by position.
DiscNames NamesFromCdText(std::string album_performer, std::string album_title,
                          const std::vector<TrackText>& tracks) {
  DiscNames names;
  names.artist = std::move(album_performer);
  names.title = std::move(album_title);
  for (const TrackText& t : tracks) {
    std::string name = t.title;
    if (!name.empty() && !t.performer.empty() && t.performer != names.artist)
      name += " (" + t.performer + ")";
    names.tracks.push_back(std::move(name));
  }
  return names;
}

DiscNames NamesOver(DiscNames over, const DiscNames& under) {
  if (over.artist.empty()) over.artist = under.artist;
  if (over.title.empty()) over.title = under.title;
  // Only ever grows the list, so the loop below can index it and longer lists keep their tail.
  if (over.tracks.size() < under.tracks.size()) over.tracks.resize(under.tracks.size());
  for (std::size_t i = 0; i < under.tracks.size(); ++i)
    if (over.tracks[i].empty()) over.tracks[i] = under.tracks[i];
  return over;
}

}  // namespace cdaudio
