// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/cdaudio/DiscNames.h"
#include "platform/store/Registry.h"
#include "toolkit/Component.h"

// The names the player remembers for every disc: an artist, an album title
// and one name per track, in one key per disc below
// HKEY_CURRENT_USER\Quorvane\CD Player, named by the disc's identifier.
// Reads and writes go straight to the store; nothing is kept in memory.
class TMyDiscMan : public tk::TComponent {
 public:
  static constexpr char kNotYetSet[] = "Not yet set";
  // What a disc seen for the first time is given until it has names.
  static constexpr char kNewArtist[] = "Unknown";
  static constexpr char kNewTitle[] = "No Title";
  static constexpr char kNewTrackName[] = "No Name";

  // Whether `name`, read as the artist, the title or a track's name, is the
  // stand-in above or "Not yet set", or blank: no real name, not to be shown
  // to others as one.
  enum class TNameKind { Artist, Title, Track };
  static bool IsPlaceholder(TNameKind kind, const std::string& name);
  // A name as a person reads it: "Not yet set" and the stand-ins above in the
  // user's language, every other name as stored.
  static std::string Shown(const std::string& name);
  // What to store for a name a person saw or typed: the translation of a
  // stand-in goes back to the stand-in, so the catalogue reads the same in
  // every language.
  static std::string Stored(const std::string& name);

  // On the process-wide store, or on `store` when given.
  explicit TMyDiscMan(tk::TComponent* owner, std::shared_ptr<store::Store> store = nullptr);
  ~TMyDiscMan() override;

  // Selects the disc's entry, creating it with "Unknown", "No Title" and
  // "No Name" for each track when it is new. An existing entry is left as it
  // is, whatever the count.
  virtual void OpenDisc(const std::string& serial, std::uint8_t trackCount);
  virtual void CloseDisc();
  // Whether the entry the last OpenDisc selected was created by it (the
  // disc is seen for the first time) and nothing has named it since.
  bool NewEntry() const { return FNewEntry; }
  // A new entry's names from what the disc (its CD-Text) or a service says
  // about it, in place of the defaults; a name not given keeps its default.
  // Does nothing for an entry that was stored before, or that was named
  // since: stored names are never replaced. True when it wrote.
  bool TakeFirstSightNames(const cdaudio::DiscNames& names);
  bool Active() const { return FActive; }
  const std::string& Serial() const { return FSerial; }

  // "Not yet set" when the entry or the value is missing.
  std::string Artist();
  std::string Title();
  std::string TrackName(std::uint8_t track);
  // What to call the track where others see it: its name, or "Track n" while
  // that is a stand-in.
  std::string TrackTitle(std::uint8_t track);
  // Artist and title are only written while open (a form loading its stored
  // "Not yet set" must not write it anywhere).
  void SetArtist(const std::string& text);
  void SetTitle(const std::string& text);
  void SetTrackName(std::uint8_t track, const std::string& text);

  // Where the disc was last heard, for a disc that comes back: a packed
  // position (track, minutes, seconds, frames), kept as "Last Position" in
  // the form "3:01:25:40". Nothing when missing or not of that form; a value
  // of another type reads as missing too.
  std::optional<std::uint32_t> LastPosition();
  void SetLastPosition(std::uint32_t tmsf);
  void ForgetLastPosition();
  static constexpr char kLastPosition[] = "Last Position";

  // The value name of a track: "Track " and the number without leading zeros.
  static std::string TrackValueName(std::uint8_t track);

  // The store given at construction; null for the process-wide one. Other
  // entries kept next to this one (the naming dialog's) use the same.
  const std::shared_ptr<store::Store>& StoreInUse() const { return FStore; }

 private:
  std::shared_ptr<store::Store> FStore;
  std::unique_ptr<store::TRegIniFile> FRegIni;
  bool FActive = false;
  bool FNewEntry = false;
  std::size_t FNewTracks = 0;
  std::string FSerial;
};
