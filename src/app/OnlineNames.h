// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "catalogue/FirstSight.h"
#include "catalogue/MyDiscMan.h"
#include "catalogue/online/Lookups.h"
#include "platform/cdaudio/Toc.h"
#include "platform/store/Registry.h"

// The main window's side of the name lookups: the switch and the servers in
// the settings, which discs to ask about, and when an answer may be written.
// A disc is asked about only while every name stored for it is a first-sight
// default; the answer is written only if that still holds when it arrives,
// and while the naming dialog is open it waits until the dialog closes.
// Asked again by the user, a disc's automatic names (its CD-Text, an earlier
// answer) are replaced by the answer; typed ones go to the user for review.
class TOnlineNames {
 public:
  // Values in the settings' root key.
  static constexpr char kSwitch[] = "Look Up Names";  // "1" / "0"
  static constexpr char kMusicBrainzServer[] = "MusicBrainz Server";
  static constexpr char kCddbServer[] = "CDDB Server";
  static constexpr char kCddbEmail[] = "CDDB Email";
  static constexpr char kDefaultMusicBrainz[] = "https://musicbrainz.org";
  static constexpr char kDefaultCddb[] = "https://gnudb.gnudb.org/~cddb/cddb.cgi";

  // `lookup` may be null (no lookups at all); it must outlive this.
  TOnlineNames(online::Lookups* lookup, std::shared_ptr<store::Store> store);
  ~TOnlineNames();
  TOnlineNames(const TOnlineNames&) = delete;
  TOnlineNames& operator=(const TOnlineNames&) = delete;

  // The switch, as stored: on unless it is a number that is 0 (so a missing
  // or unreadable value leaves it on). Turning it off drops what is asked
  // and what is held.
  bool Enabled();
  void SetEnabled(bool on);

  // A disc was read: `names` is open on it.
  void DiscSeen(TMyDiscMan& names, std::uint8_t trackCount, const cdaudio::Toc& toc);
  // "Look Up This Disc Again": asks now, past what the lookups remember.
  // False when the disc cannot be asked about (lookups off or missing, a
  // table the databases do not take).
  bool AskAgain(TMyDiscMan& names, const cdaudio::Toc& toc);

  // While the naming dialog is open, answers wait; closing it applies them.
  void SetNamingOpen(bool open);

  // Names were written for disc `serial`.
  std::function<void(const std::string& serial)> OnFilled;
  // Asked again, the answer for disc `serial`, whose names were typed: for
  // the user to review; nothing has been written.
  std::function<void(const std::string& serial, const TDiscNames& names)> OnReview;

 private:
  std::string Setting(const char* name, const std::string& fallback);
  online::Servers ServersSet();
  void Arrived(const std::string& serial, const online::Found& found);
  void Apply(const std::string& serial, const online::Found& found);

  online::Lookups* lookup_;
  std::shared_ptr<store::Store> store_;
  store::TRegIniFile settings_;
  bool naming_open_ = false;
  std::map<std::string, online::Found> held_;
};
