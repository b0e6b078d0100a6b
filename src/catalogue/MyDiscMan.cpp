// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/MyDiscMan.h"

#include <cstdio>
#include <string_view>

#include "platform/cdaudio/Mci.h"
#include "toolkit/Translate.h"

TMyDiscMan::TMyDiscMan(tk::TComponent* owner, std::shared_ptr<store::Store> store)
    : tk::TComponent(owner),
      FStore(store),
      FRegIni(store ? std::make_unique<store::TRegIniFile>(std::move(store), "Quorvane")
                    : std::make_unique<store::TRegIniFile>("Quorvane")) {
  FRegIni->OpenKey("CD Player", true);
}

TMyDiscMan::~TMyDiscMan() = default;

std::string TMyDiscMan::TrackValueName(std::uint8_t track) {
  return "Track " + std::to_string(unsigned(track));
}

bool TMyDiscMan::IsPlaceholder(TNameKind kind, const std::string& name) {
  if (name.find_first_not_of(" \t") == std::string::npos || name == kNotYetSet) return true;
  switch (kind) {
    case TNameKind::Artist:
      return name == kNewArtist;
    case TNameKind::Title:
      return name == kNewTitle;
    case TNameKind::Track:
      return name == kNewTrackName;
  }
  return false;
}

namespace {

// The stand-ins, marked for translation where they are defined.
constexpr const char* kStandIns[] = {
    tk::TrNoop("TMyDiscMan", "Not yet set"),
    tk::TrNoop("TMyDiscMan", "Unknown"),
    tk::TrNoop("TMyDiscMan", "No Title"),
    tk::TrNoop("TMyDiscMan", "No Name"),
};
static_assert(std::string_view(kStandIns[0]) == TMyDiscMan::kNotYetSet &&
              std::string_view(kStandIns[1]) == TMyDiscMan::kNewArtist &&
              std::string_view(kStandIns[2]) == TMyDiscMan::kNewTitle &&
              std::string_view(kStandIns[3]) == TMyDiscMan::kNewTrackName);

}  // namespace

std::string TMyDiscMan::Shown(const std::string& name) {
  for (const char* stand_in : kStandIns)
    if (name == stand_in) return tk::Tr("TMyDiscMan", stand_in);
  return name;
}

std::string TMyDiscMan::Stored(const std::string& name) {
  for (const char* stand_in : kStandIns)
    if (name == tk::Tr("TMyDiscMan", stand_in)) return stand_in;
  return name;
}

void TMyDiscMan::OpenDisc(const std::string& serial, std::uint8_t trackCount) {
  FSerial = serial.substr(0, 8);
  // Open before touching the store, so a failed write below still leaves the
  // entry selected.
  FActive = true;
  FNewEntry = false;
  if (FRegIni->KeyExists(FSerial)) return;
  FRegIni->CreateKey(FSerial);
  FNewEntry = true;
  FNewTracks = trackCount;
  FRegIni->WriteString(FSerial, "Artist", kNewArtist);
  FRegIni->WriteString(FSerial, "Title", kNewTitle);
  for (unsigned i = 1; i <= trackCount; ++i)
    FRegIni->WriteString(FSerial, TrackValueName(std::uint8_t(i)), kNewTrackName);
}

void TMyDiscMan::CloseDisc() {
  FActive = false;
  FNewEntry = false;
}

bool TMyDiscMan::TakeFirstSightNames(const cdaudio::DiscNames& names) {
  if (!FActive || !FNewEntry || names.Empty()) return false;
  if (!names.artist.empty()) FRegIni->WriteString(FSerial, "Artist", names.artist);
  if (!names.title.empty()) FRegIni->WriteString(FSerial, "Title", names.title);
  // Only the disc's own tracks, for which the entry has a value each.
  for (std::size_t i = 0; i < names.tracks.size() && i < FNewTracks; ++i) {
    if (!names.tracks[i].empty())
      FRegIni->WriteString(FSerial, TrackValueName(std::uint8_t(i + 1)), names.tracks[i]);
  }
  FNewEntry = false;
  return true;
}

std::string TMyDiscMan::Artist() {
  return FRegIni->ReadString(FSerial, "Artist", kNotYetSet);
}
std::string TMyDiscMan::Title() {
  return FRegIni->ReadString(FSerial, "Title", kNotYetSet);
}
std::string TMyDiscMan::TrackName(std::uint8_t track) {
  return FRegIni->ReadString(FSerial, TrackValueName(track), kNotYetSet);
}

std::string TMyDiscMan::TrackTitle(std::uint8_t track) {
  std::string name = TrackName(track);
  if (IsPlaceholder(TNameKind::Track, name))
    return tk::Args(tk::Tr("TMyDiscMan", "Track %1"), {std::to_string(unsigned(track))});
  return name;
}

void TMyDiscMan::SetArtist(const std::string& text) {
  FNewEntry = false;
  if (FActive) FRegIni->WriteString(FSerial, "Artist", text);
}

void TMyDiscMan::SetTitle(const std::string& text) {
  FNewEntry = false;
  if (FActive) FRegIni->WriteString(FSerial, "Title", text);
}

void TMyDiscMan::SetTrackName(std::uint8_t track, const std::string& text) {
  FNewEntry = false;
  FRegIni->WriteString(FSerial, TrackValueName(track), text);
}

std::optional<std::uint32_t> TMyDiscMan::LastPosition() {
  if (!FActive) return std::nullopt;
  std::string text;
  try {
    text = FRegIni->ReadString(FSerial, kLastPosition, "");
  } catch (const store::EInvalidDataType&) {
    return std::nullopt;
  }
  unsigned t = 0, m = 0, s = 0, f = 0;
  int used = 0;
  if (text.size() > 12 ||
      std::sscanf(text.c_str(), "%2u:%2u:%2u:%2u%n", &t, &m, &s, &f, &used) != 4 ||
      used != int(text.size()) || text.find_first_of("+- ") != std::string::npos)
    return std::nullopt;
  if (t < 1 || t > 99 || s > 59 || f > 74) return std::nullopt;
  return cdaudio::MakeTmsf(std::uint8_t(t), std::uint8_t(m), std::uint8_t(s), std::uint8_t(f));
}

void TMyDiscMan::SetLastPosition(std::uint32_t tmsf) {
  if (!FActive) return;
  char text[16];
  std::snprintf(text, sizeof text, "%u:%02u:%02u:%02u", unsigned(cdaudio::TmsfTrack(tmsf)),
                unsigned(cdaudio::TmsfMinutes(tmsf)), unsigned(cdaudio::TmsfSeconds(tmsf)),
                unsigned(cdaudio::TmsfFrames(tmsf)));
  FRegIni->WriteString(FSerial, kLastPosition, text);
}

void TMyDiscMan::ForgetLastPosition() {
  if (FActive) FRegIni->DeleteValue(FSerial, kLastPosition);
}
