// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/discid/DiscId.h"

#include <discid/discid.h>

#include <memory>

namespace discid {

namespace {

using Handle = std::unique_ptr<DiscId, void (*)(DiscId*)>;

// libdiscid's view of tracks [0, count) ending at `end` (program-area
// sectors); null when it refuses them.
Handle Put(const cdaudio::Toc& toc, std::size_t count, std::int32_t end) {
  Handle disc(discid_new(), discid_free);
  // The lead-out at [0], each track at its own number.
  int offsets[100] = {};
  offsets[0] = end + cdaudio::kLeadInSectors;
  for (std::size_t i = 0; i < count; ++i)
    offsets[toc.tracks[i].number] = toc.tracks[i].start + cdaudio::kLeadInSectors;
  if (!disc ||
      !discid_put(disc.get(), toc.tracks.front().number, toc.tracks[count - 1].number, offsets))
    return Handle(nullptr, discid_free);
  return disc;
}

}  // namespace

std::optional<Identifiers> FromToc(const cdaudio::Toc& toc) {
  if (!toc.Problem().empty() || !toc.HasAudio()) return std::nullopt;
  std::size_t audio = toc.tracks.size();
  while (!toc.tracks[audio - 1].audio)
    --audio;
  const std::int32_t audioEnd =
      audio < toc.tracks.size() ? toc.tracks[audio].start - kSessionGap : toc.leadout;
  if (audioEnd <= toc.tracks[audio - 1].start) return std::nullopt;

  const Handle session = Put(toc, audio, audioEnd);
  const Handle whole = Put(toc, toc.tracks.size(), toc.leadout);
  if (!session || !whole) return std::nullopt;
  Identifiers ids;
  ids.musicbrainz = discid_get_id(session.get());
  ids.toc = discid_get_toc_string(session.get());
  ids.submission = discid_get_submission_url(session.get());
  ids.freedb = discid_get_freedb_id(whole.get());
  for (const cdaudio::Track& t : toc.tracks)
    ids.cddbOffsets.push_back(t.start + cdaudio::kLeadInSectors);
  ids.cddbSeconds = (toc.leadout + cdaudio::kLeadInSectors) / cdaudio::kSectorsPerSecond;
  return ids;
}

}  // namespace discid
