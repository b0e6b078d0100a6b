// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/Cdio.h"
#include "platform/cdaudio/CdTextFile.h"

#include <cstdint>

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

const CdioLibrary* LibCdio() {
  static const CdioLibrary* const loaded =
      modules::LoadTable<CdioLibrary>("libcdio.so.19", [](void* lib, CdioLibrary& table) {
        bool whole = true;
        QV_CDIO_FUNCTIONS(QV_LIBRARY_LOAD)
        if (whole) table.cdio_log_set_handler(Keep);
        return whole;
      });
  return loaded;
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
  // A handle means the library is loaded.
  const CdioLibrary& lib = *LibCdio();
  const track_t first = lib.cdio_get_first_track_num(cdio);
  const track_t count = lib.cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
  toc->tracks.clear();
  for (int n = first; n < first + count; ++n) {
    const lsn_t start = lib.cdio_get_track_lsn(cdio, track_t(n));
    if (start == CDIO_INVALID_LSN) return false;
    toc->tracks.push_back(
        {n, start, lib.cdio_get_track_format(cdio, track_t(n)) == TRACK_FORMAT_AUDIO});
  }
  toc->leadout = lib.cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  return toc->leadout != CDIO_INVALID_LSN;
}

DiscNames NamesFromCdio(const cdtext_t* cdtext, const Toc& toc) {
  if (cdtext == nullptr) return {};
  const auto get = [cdtext](cdtext_field_t field, int track) {
    const char* s = LibCdio()->cdtext_get_const(cdtext, field, track_t(track));
    return s == nullptr ? std::string() : std::string(s);
  };
  std::vector<TrackText> tracks;
  for (const Track& t : toc.tracks)
    tracks.push_back({get(CDTEXT_FIELD_TITLE, t.number), get(CDTEXT_FIELD_PERFORMER, t.number)});
  return NamesFromCdText(get(CDTEXT_FIELD_PERFORMER, 0), get(CDTEXT_FIELD_TITLE, 0), tracks);
}

bool NamesFromCdTextFile(std::string bytes, const Toc& toc, DiscNames* names, std::string* why) {
  constexpr std::size_t kPack = 18;
  // A file saved from a drive keeps its header (the length, two reserved
  // bytes); some tools end it with a NUL.
  const std::size_t extra = bytes.size() % kPack;
  if ((extra == 1 || extra == 5) && bytes.back() == '\0') bytes.pop_back();
  if (bytes.size() % kPack == 4) bytes.erase(0, 4);
  if (bytes.empty() || bytes.size() % kPack != 0) {
    *why = "not CD-Text (not a whole number of 18-byte packs)";
    return false;
  }
  const CdioLibrary* cdio = LibCdio();
  if (cdio == nullptr) {
    *why = "libcdio.so.19 cannot be loaded";
    return false;
  }
  cdtext_t* cdtext = cdio->cdtext_init();
  if (cdtext == nullptr) {
    *why = "no memory for its CD-Text";
    return false;
  }
  // libcdio's warnings about damaged packs stay off the terminal.
  const bool read = cdio->cdtext_data_init(cdtext, reinterpret_cast<std::uint8_t*>(bytes.data()),
                                           bytes.size()) == 0;
  TakeCdioMessage();
  if (read) *names = NamesFromCdio(cdtext, toc);
  cdio->cdtext_destroy(cdtext);
  if (!read) *why = "not CD-Text that can be read";
  return read;
}

DiscNames ReadCdioNames(CdIo_t* cdio, const Toc& toc) {
  // libcdio selects the first language block when it reads the CD-Text.
  return NamesFromCdio(LibCdio()->cdio_get_cdtext(cdio), toc);
}

}  // namespace cdaudio
