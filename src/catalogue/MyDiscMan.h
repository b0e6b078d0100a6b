// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

  // Where a disc's names came from, one value in its key: kFromTyped, a
  // disc's own kFromCdText, or the database entry ("MusicBrainz release
  // <id>", "CDDB <category> <id>"). An entry without it counts as typed,
  // unless every name in it is still a default.
  static constexpr char kNamesFrom[] = "Names From";
  static constexpr char kFromTyped[] = "typed";
  static constexpr char kFromCdText[] = "CD-Text";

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
  // A new entry is written in one transaction.
  virtual void OpenDisc(const std::string& serial, std::uint8_t trackCount);
  virtual void CloseDisc();
  // As OpenDisc, with `disc` the names the disc gives about itself (its
  // CD-Text, cleaned here), but what the entry is to get is only held: a new
  // entry's defaults overlaid with those names, or, for an entry whose names
  // came from the CD-Text (or are all defaults) when that text now differs,
  // the new text's names. Reads see the held names at once; WriteHeld()
  // stores them in one transaction, and so does the first write. Nothing
  // touches the disk here, so a panel can show a new disc before anything
  // is synced.
  void OpenDiscHeld(const std::string& serial, std::uint8_t trackCount,
                    const cdaudio::DiscNames& disc);
  bool Holding() const { return FHeld.has_value(); }
  void WriteHeld();
  // Whether the entry the last OpenDisc or OpenDiscHeld selected is new
  // (the disc is seen for the first time) and nothing has named it since.
  bool NewEntry() const { return FNewEntry; }
  bool Active() const { return FActive; }
  const std::string& Serial() const { return FSerial; }

  // Whether the open entry's artist, title and tracks 1..trackCount all
  // still hold the first-sight defaults (a missing value counts as one).
  bool OnlyDefaults(std::uint8_t trackCount);
  // Whether the names came from the disc or a database, not from the user:
  // "Names From" says so, or every name is still a default.
  bool AutomaticNames(std::uint8_t trackCount);
  std::string NamesFrom();  // empty when the entry has no such value
  void SetNamesFrom(const std::string& from);

  // Runs `work` as one transaction of the store in use: every write in it
  // reaches the disk together or, when it throws, none does.
  void Batch(const std::function<void()>& work);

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
  // What OpenDiscHeld holds for the entry until it is written.
  struct THeld {
    std::string Artist, Title, From;
    std::vector<std::string> Tracks;  // [0] is track 1
    // What the store held when these were taken: no entry, or the entry's
    // "Names From". Written only while that is still so.
    bool New = false;
    std::string StoredFrom;
  };
  THeld Automatic(std::uint8_t trackCount, const cdaudio::DiscNames& disc) const;
  bool Matches(const THeld& held);
  std::string Read(const std::string& ident);
  // Batch, with a store that fails saying `failure`.
  void Write(const std::string& failure, const std::function<void()>& work);

  std::optional<THeld> FHeld;
  std::shared_ptr<store::Store> FStore;
  std::unique_ptr<store::TRegIniFile> FRegIni;
  bool FActive = false;
  bool FNewEntry = false;
  std::string FSerial;
};
