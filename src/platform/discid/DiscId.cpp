// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/discid/DiscId.h"

#include <discid/discid.h>

#include <memory>

#include "platform/modules/SystemLibrary.h"

namespace discid {

namespace {

// libdiscid is called only for a disc's lookups and its submission page,
// after the panel has shown: it is loaded then, not at every start.
struct Library {
  decltype(::discid_new)* make = nullptr;
  decltype(::discid_free)* free = nullptr;
  decltype(::discid_put)* put = nullptr;
  decltype(::discid_get_id)* id = nullptr;
  decltype(::discid_get_toc_string)* toc = nullptr;
  decltype(::discid_get_submission_url)* submission = nullptr;
  decltype(::discid_get_freedb_id)* freedb = nullptr;
};

// Null when libdiscid or one of its functions is not there.
const Library* Loaded() {
  static const Library library = [] {
    void* lib = modules::SystemLibrary("libdiscid.so.0");
    Library l;
    l.make = QV_LIBRARY_FUNCTION(lib, discid_new);
    l.free = QV_LIBRARY_FUNCTION(lib, discid_free);
    l.put = QV_LIBRARY_FUNCTION(lib, discid_put);
    l.id = QV_LIBRARY_FUNCTION(lib, discid_get_id);
    l.toc = QV_LIBRARY_FUNCTION(lib, discid_get_toc_string);
    l.submission = QV_LIBRARY_FUNCTION(lib, discid_get_submission_url);
    l.freedb = QV_LIBRARY_FUNCTION(lib, discid_get_freedb_id);
    return l;
  }();
  const bool whole = library.make && library.free && library.put && library.id && library.toc &&
                     library.submission && library.freedb;
  return whole ? &library : nullptr;
}

using Handle = std::unique_ptr<DiscId, void (*)(DiscId*)>;

// libdiscid's view of tracks [0, count) ending at `end` (program-area
// sectors); null when it refuses them.
Handle Put(const Library& lib, const cdaudio::Toc& toc, std::size_t count, std::int32_t end) {
  Handle disc(lib.make(), lib.free);
  // The lead-out at [0], each track at its own number.
  int offsets[100] = {};
  offsets[0] = end + cdaudio::kLeadInSectors;
  for (std::size_t i = 0; i < count; ++i)
    offsets[toc.tracks[i].number] = toc.tracks[i].start + cdaudio::kLeadInSectors;
  if (!disc ||
      !lib.put(disc.get(), toc.tracks.front().number, toc.tracks[count - 1].number, offsets))
    return Handle(nullptr, lib.free);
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
  const Library* lib = Loaded();
  if (lib == nullptr) return std::nullopt;

  const Handle session = Put(*lib, toc, audio, audioEnd);
  const Handle whole = Put(*lib, toc, toc.tracks.size(), toc.leadout);
  if (!session || !whole) return std::nullopt;
  Identifiers ids;
  ids.musicbrainz = lib->id(session.get());
  ids.toc = lib->toc(session.get());
  ids.submission = lib->submission(session.get());
  ids.freedb = lib->freedb(whole.get());
  for (const cdaudio::Track& t : toc.tracks)
    ids.cddbOffsets.push_back(t.start + cdaudio::kLeadInSectors);
  ids.cddbSeconds = (toc.leadout + cdaudio::kLeadInSectors) / cdaudio::kSectorsPerSecond;
  return ids;
}

}  // namespace discid
