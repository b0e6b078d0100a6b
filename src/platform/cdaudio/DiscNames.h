// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace cdaudio {

// The names a disc carries about itself (CD-Text, or a sheet's TITLE and
// PERFORMER lines), in UTF-8. An empty string is a name the disc does not
// give.
struct DiscNames {
  std::string artist;
  std::string title;
  std::vector<std::string> tracks;  // [0] is track 1; may be shorter than the disc

  bool Empty() const {
    if (!artist.empty() || !title.empty()) return false;
    for (const std::string& t : tracks)
      if (!t.empty()) return false;
    return true;
  }
  friend bool operator==(const DiscNames&, const DiscNames&) = default;
};

// One track's CD-Text as a disc gives it.
struct TrackText {
  std::string title;
  std::string performer;
};

// The names from CD-Text: the album's performer and title; each track its
// title, followed by " (performer)" when the track's performer is given and
// differs from the album's (a compilation). A performer without a title
// names no track.
DiscNames NamesFromCdText(std::string album_performer, std::string album_title,
                          const std::vector<TrackText>& tracks);

// `over` with each name it does not give taken from `under` (a sheet's own
// CD-Text over that of the CD-Text file beside it).
DiscNames NamesOver(DiscNames over, const DiscNames& under);

}  // namespace cdaudio
