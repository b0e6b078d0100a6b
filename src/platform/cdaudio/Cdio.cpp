// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/Cdio.h"

#include <cdio/cdtext.h>
#include <cdio/logging.h>

#include <mutex>

namespace cdaudio {

namespace {

thread_local std::string first_message;

// The first complaint names the cause ("could not retrieve file info for
// x.bin: ..."); what follows only says that something failed.
void Keep(cdio_log_level_t level, const char* message) {
  if (level >= CDIO_LOG_WARN && message != nullptr && first_message.empty()) {
    first_message = message;
  }
}

}  // namespace

void QuietCdio() {
  static std::once_flag once;
  std::call_once(once, [] { cdio_log_set_handler(Keep); });
}

std::string TakeCdioMessage() {
  std::string m = std::move(first_message);
  first_message.clear();
  // libcdio's messages sometimes end in a newline of their own.
  while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
    m.pop_back();
  for (char& c : m) {
    if (c == '\n') c = ' ';
  }
  return m;
}

bool ReadCdioToc(CdIo_t* cdio, Toc* toc) {
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
  toc->tracks.clear();
  for (int n = first; n < first + count; ++n) {
    const lsn_t start = cdio_get_track_lsn(cdio, track_t(n));
    if (start == CDIO_INVALID_LSN) return false;
    toc->tracks.push_back(
        {n, start, cdio_get_track_format(cdio, track_t(n)) == TRACK_FORMAT_AUDIO});
  }
  toc->leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  return toc->leadout != CDIO_INVALID_LSN;
}

DiscNames NamesFromCdio(const cdtext_t* cdtext, const Toc& toc) {
  if (cdtext == nullptr) return {};
  const auto get = [cdtext](cdtext_field_t field, int track) {
    const char* s = cdtext_get_const(cdtext, field, track_t(track));
    return s == nullptr ? std::string() : std::string(s);
  };
  std::vector<TrackText> tracks;
  for (const Track& t : toc.tracks)
    tracks.push_back({get(CDTEXT_FIELD_TITLE, t.number), get(CDTEXT_FIELD_PERFORMER, t.number)});
  return NamesFromCdText(get(CDTEXT_FIELD_PERFORMER, 0), get(CDTEXT_FIELD_TITLE, 0), tracks);
}

DiscNames ReadCdioNames(CdIo_t* cdio, const Toc& toc) {
  // libcdio selects the first language block when it reads the CD-Text.
  return NamesFromCdio(cdio_get_cdtext(cdio), toc);
}

}  // namespace cdaudio
