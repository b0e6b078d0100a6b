// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/MyDiscMan.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/cdaudio/Mci.h"
#include "platform/text/NameText.h"
#include "toolkit/Translate.h"

namespace {

// A missing value reads as "Not yet set"; an entry made before every track
// had its value still counts as untouched.
bool IsDefault(const std::string& value, const char* first_sight) {
  return value == first_sight || value == TMyDiscMan::kNotYetSet;
}

}  // namespace

TMyDiscMan::TMyDiscMan(tk::TComponent* owner, std::shared_ptr<store::Store> store)
    : tk::TComponent(owner),
      FStore(store),
      FRegIni(store ? std::make_unique<store::TRegIniFile>(std::move(store), "Quorvane")
                    : std::make_unique<store::TRegIniFile>("Quorvane")) {
  // Later paths are relative to this key, so a serial alone names a disc's entry.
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
// Shown and Stored search this table, while new entries are filled from the class constants. If
// the two differed, a default would no longer be translated, so a mismatch stops the build.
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
  // The key is at most the first eight characters of the serial; OpenDiscHeld cuts it the same
  // way, so both reach the same entry.
  FSerial = serial.substr(0, 8);
  // Open before touching the store, so a failed write below still leaves the
  // entry selected.
  FActive = true;
  FNewEntry = false;
  FHeld.reset();
  // An existing entry is not topped up: a track without a value reads as "Not yet set".
  if (FRegIni->KeyExists(FSerial)) return;
  FNewEntry = true;
  Write("Failed to create key " + FSerial, [&] {
    FRegIni->CreateKey(FSerial);
    FRegIni->WriteString(FSerial, "Artist", kNewArtist);
    FRegIni->WriteString(FSerial, "Title", kNewTitle);
    // The counter is wider than trackCount, so even a count of 255 ends the loop.
    for (unsigned i = 1; i <= trackCount; ++i)
      FRegIni->WriteString(FSerial, TrackValueName(std::uint8_t(i)), kNewTrackName);
  });
}

// Builds a complete set in memory, with a default wherever the disc gives no name or cleaning
// leaves none. Three tracks and the single name "Intro" give "Intro", "No Name", "No Name".
TMyDiscMan::THeld TMyDiscMan::Automatic(std::uint8_t trackCount,
                                        const cdaudio::DiscNames& disc) const {
  const auto clean = [](const std::string& name, const char* fallback) {
    std::string cleaned = text::CleanName(name);
    return cleaned.empty() ? std::string(fallback) : cleaned;
  };
  THeld held;
  held.Artist = clean(disc.artist, kNewArtist);
  held.Title = clean(disc.title, kNewTitle);
  for (std::size_t i = 0; i < trackCount; ++i)
    held.Tracks.push_back(clean(i < disc.tracks.size() ? disc.tracks[i] : "", kNewTrackName));
  // Only defaults came: nothing to say where from.
  const bool defaults = held.Artist == kNewArtist && held.Title == kNewTitle &&
                        std::all_of(held.Tracks.begin(), held.Tracks.end(),
                                    [](const std::string& t) { return t == kNewTrackName; });
  held.From = defaults ? "" : kFromCdText;
  return held;
}

// Compares through the getters, which prefer FHeld, so FHeld must be empty for this to test the
// stored names.
bool TMyDiscMan::Matches(const THeld& held) {
  if (Artist() != held.Artist || Title() != held.Title) return false;
  for (std::size_t i = 0; i < held.Tracks.size(); ++i)
    if (TrackName(std::uint8_t(i + 1)) != held.Tracks[i]) return false;
  return true;
}

// Selects a disc as OpenDisc does, but keeps its new names in FHeld instead of writing them. The
// getters show them at once; WriteHeld stores them later.
void TMyDiscMan::OpenDiscHeld(const std::string& serial, std::uint8_t trackCount,
                              const cdaudio::DiscNames& disc) {
  // Another disc's held names are stored before they are let go.
  if (FHeld && serial.substr(0, 8) != FSerial) WriteHeld();
  FSerial = serial.substr(0, 8);
  FActive = true;
  FNewEntry = false;
  FHeld.reset();
  if (!FRegIni->KeyExists(FSerial)) {
    FNewEntry = true;
    FHeld = Automatic(trackCount, disc);
    FHeld->New = true;
    return;
  }
  // Names taken from the disc follow it (a sheet's TITLE corrected since);
  // typed names, and those of a database, stay.
  THeld next = Automatic(trackCount, disc);
  // A disc that brings no names of its own leaves the stored ones alone.
  if (next.From.empty()) return;
  const std::string from = NamesFrom();
  // Goes on only for an entry named by CD-Text, or one with no source that still holds nothing but
  // defaults. Real names without a source stay, as nothing shows that they came from the disc.
  if (from != kFromCdText && !(from.empty() && OnlyDefaults(trackCount))) return;
  if (Matches(next)) return;
  // Noted before FHeld is set, since NamesFrom then answers with the held source. WriteHeld
  // compares it with the store to notice another writer.
  next.StoredFrom = from;
  FHeld = std::move(next);
}

// Stores the held names as a whole and does nothing when there are none. The name setters call it
// first, so a single edit lands in a complete entry.
void TMyDiscMan::WriteHeld() {
  if (!FHeld) return;
  THeld held = std::move(*FHeld);
  FHeld.reset();  // reads go to the store from here on
  try {
    Write(held.New ? "Failed to create key " + FSerial : "Failed to set data for '" + FSerial + "'",
          [&] {
            // Written by another meanwhile (an answer from a database, another
            // player): that is newer than what is held here.
            if (held.New ? FRegIni->KeyExists(FSerial) : NamesFrom() != held.StoredFrom) return;
            FRegIni->CreateKey(FSerial);
            FRegIni->WriteString(FSerial, "Artist", held.Artist);
            FRegIni->WriteString(FSerial, "Title", held.Title);
            for (std::size_t i = 0; i < held.Tracks.size(); ++i)
              FRegIni->WriteString(FSerial, TrackValueName(std::uint8_t(i + 1)), held.Tracks[i]);
            if (!held.From.empty()) FRegIni->WriteString(FSerial, kNamesFrom, held.From);
          });
  } catch (...) {
    FHeld = std::move(held);  // refused: the panel still shows them
    throw;
  }
}

// Held names are dropped here, not stored; a caller that wants to keep them calls WriteHeld first.
void TMyDiscMan::CloseDisc() {
  FActive = false;
  FNewEntry = false;
  FHeld.reset();
}

// Reads through the getters, so held names are judged in place of stored ones. With a trackCount
// of 0 only artist and title decide.
bool TMyDiscMan::OnlyDefaults(std::uint8_t trackCount) {
  if (!IsDefault(Artist(), kNewArtist) || !IsDefault(Title(), kNewTitle)) return false;
  for (unsigned t = 1; t <= trackCount; ++t)
    if (!IsDefault(TrackName(std::uint8_t(t)), kNewTrackName)) return false;
  return true;
}

// A source other than the user settles the answer without reading the names. An entry with no
// source qualifies only while it holds nothing but defaults.
bool TMyDiscMan::AutomaticNames(std::uint8_t trackCount) {
  const std::string from = NamesFrom();
  if (!from.empty() && from != kFromTyped) return true;
  return OnlyDefaults(trackCount);
}

std::string TMyDiscMan::NamesFrom() {
  if (FHeld) return FHeld->From;
  const std::string from = Read(kNamesFrom);
  return from == kNotYetSet ? std::string() : from;
}

void TMyDiscMan::SetNamesFrom(const std::string& from) {
  // If the held names stayed, NamesFrom would go on giving their source, and a later WriteHeld
  // could take the new one for another writer's and drop them.
  WriteHeld();
  if (FActive) FRegIni->WriteString(FSerial, kNamesFrom, from);
}

void TMyDiscMan::Batch(const std::function<void()>& work) {
  Write("Failed to set data for '" + FSerial + "'", work);
}

void TMyDiscMan::Write(const std::string& failure, const std::function<void()>& work) {
  // Without a store of its own, the object asks for the default one at each call. The local
  // pointer keeps the store alive until the batch ends.
  const std::shared_ptr<store::Store> store = FStore ? FStore : store::DefaultStore();
  try {
    store->Batch(work);
  } catch (const store::Error& e) {
    // The transaction itself could not begin or end: said in the registry
    // layer's words, as a failed write is.
    throw store::ERegistryException(failure, e.what(), e.Locked());
  }
}

std::string TMyDiscMan::Read(const std::string& ident) {
  return FRegIni->ReadString(FSerial, ident, kNotYetSet);
}

std::string TMyDiscMan::Artist() {
  return FHeld ? FHeld->Artist : Read("Artist");
}
std::string TMyDiscMan::Title() {
  return FHeld ? FHeld->Title : Read("Title");
}
std::string TMyDiscMan::TrackName(std::uint8_t track) {
  // Tracks count from 1 and the vector from 0. Track 0, or one past the held list, is looked up in
  // the store instead.
  if (FHeld && track >= 1 && track <= FHeld->Tracks.size()) return FHeld->Tracks[track - 1];
  return Read(TrackValueName(track));
}

// Gives a placeholder its number instead: track 3 stored as "No Name" becomes "Track 3",
// translated.
std::string TMyDiscMan::TrackTitle(std::uint8_t track) {
  std::string name = TrackName(track);
  if (IsPlaceholder(TNameKind::Track, name))
    return tk::Args(tk::Tr("TMyDiscMan", "Track %1"), {std::to_string(unsigned(track))});
  return name;
}

void TMyDiscMan::SetArtist(const std::string& text) {
  FNewEntry = false;
  // Held names go to the store before the new text; written after it, they could put the held
  // artist back.
  WriteHeld();
  if (FActive) FRegIni->WriteString(FSerial, "Artist", text);
}

void TMyDiscMan::SetTitle(const std::string& text) {
  FNewEntry = false;
  WriteHeld();
  if (FActive) FRegIni->WriteString(FSerial, "Title", text);
}

void TMyDiscMan::SetTrackName(std::uint8_t track, const std::string& text) {
  FNewEntry = false;
  WriteHeld();
  FRegIni->WriteString(FSerial, TrackValueName(track), text);
}

std::optional<std::uint32_t> TMyDiscMan::LastPosition() {
  if (!FActive) return std::nullopt;
  std::string text;
  try {
    text = FRegIni->ReadString(FSerial, kLastPosition, "");
  } catch (const store::EInvalidDataType&) {
    // A value of another type counts as no position, like a missing or malformed one.
    return std::nullopt;
  }
  unsigned t = 0, m = 0, s = 0, f = 0;
  int used = 0;
  // sscanf alone skips blanks, takes signs and ignores what follows the last number, so the length
  // and the characters are checked too. "3:04:05:10" uses all 10 characters and passes;
  // "3:04:05:10x" uses 10 of 11 and is refused.
  if (text.size() > 12 ||
      std::sscanf(text.c_str(), "%2u:%2u:%2u:%2u%n", &t, &m, &s, &f, &used) != 4 ||
      used != int(text.size()) || text.find_first_of("+- ") != std::string::npos)
    return std::nullopt;
  // A CD second has 75 frames, so they run from 0 to 74. Minutes need no test, as two digits
  // cannot exceed 99.
  if (t < 1 || t > 99 || s > 59 || f > 74) return std::nullopt;
  return cdaudio::MakeTmsf(std::uint8_t(t), std::uint8_t(m), std::uint8_t(s), std::uint8_t(f));
}

void TMyDiscMan::SetLastPosition(std::uint32_t tmsf) {
  if (!FActive) return;
  char text[16];
  // Writes the form LastPosition reads, with only the track unpadded: track 3 at 4 minutes, 5
  // seconds and 10 frames becomes "3:04:05:10".
  std::snprintf(text, sizeof text, "%u:%02u:%02u:%02u", unsigned(cdaudio::TmsfTrack(tmsf)),
                unsigned(cdaudio::TmsfMinutes(tmsf)), unsigned(cdaudio::TmsfSeconds(tmsf)),
                unsigned(cdaudio::TmsfFrames(tmsf)));
  FRegIni->WriteString(FSerial, kLastPosition, text);
}

void TMyDiscMan::ForgetLastPosition() {
  if (FActive) FRegIni->DeleteValue(FSerial, kLastPosition);
}
