// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/DiscNames.h"

#include <utility>

namespace cdaudio {

// Builds a disc's names from its CD-Text, adding a performer only to a titled track whose
// performer differs from the album's.
DiscNames NamesFromCdText(std::string album_performer, std::string album_title,
                          const std::vector<TrackText>& tracks) {
  DiscNames names;
  names.artist = std::move(album_performer);
  names.title = std::move(album_title);
  for (const TrackText& t : tracks) {
    std::string name = t.title;
    // Compared with names.artist because album_performer has been moved from.
    if (!name.empty() && !t.performer.empty() && t.performer != names.artist)
      name += " (" + t.performer + ")";
    // Pushed even when empty, so that the index stays in step with the track number.
    names.tracks.push_back(std::move(name));
  }
  return names;
}

}  // namespace cdaudio
