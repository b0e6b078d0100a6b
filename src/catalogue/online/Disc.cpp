// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/Disc.h"

namespace online {

std::optional<Disc> DescribeDisc(const cdaudio::Toc& toc) {
  auto ids = discid::FromToc(toc);
  if (!ids) return std::nullopt;
  Disc disc;
  disc.ids = std::move(*ids);
  disc.track_count = toc.Count();
  // The databases' own view of where the audio ends: the session gap of an
  // enhanced CD is not part of its last audio track.
  for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
    const cdaudio::Track& t = toc.tracks[i];
    if (!t.audio) continue;
    std::int32_t end = toc.leadout;
    if (i + 1 < toc.tracks.size())
      end = toc.tracks[i + 1].start - (toc.tracks[i + 1].audio ? 0 : discid::kSessionGap);
    disc.audio_numbers.push_back(t.number);
    disc.audio_lengths.push_back(end - t.start);
  }
  return disc;
}

}  // namespace online
