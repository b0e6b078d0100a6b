// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OnlineNames.h"

#include <algorithm>
#include <cstdio>
#include <exception>

// Decides when names found online for a disc reach the store. Answers come in through OnNames to
// Arrived, which parks them in held_ while the naming dialog is open and otherwise passes them to
// Apply; SetNamingOpen(false) sends the parked ones on to Apply. Apply then writes the names,
// hands them to OnReview or drops them. The store pointer is copied into store_ before it is moved
// into settings_, which relies on store_ being declared first.
TOnlineNames::TOnlineNames(online::Lookups* lookup, std::shared_ptr<store::Store> store)
    : lookup_(lookup), store_(store), settings_(std::move(store), "Quorvane") {
  settings_.OpenKey("CD Player", true);
  if (lookup_ != nullptr)
    lookup_->OnNames = [this](const std::string& serial, const online::Found& found) {
      Arrived(serial, found);
    };
}

TOnlineNames::~TOnlineNames() {
  if (lookup_ != nullptr) {
    // The callback captures this, and the lookups outlive this object, so it is detached before
    // the cancelling.
    lookup_->OnNames = nullptr;
    lookup_->CancelAll();
  }
}

std::string TOnlineNames::Setting(const char* name, const std::string& fallback) {
  try {
    return settings_.ReadString("", name, fallback);
  } catch (const store::EInvalidDataType& e) {
    // Stored as another type (an imported number): taken as missing, as
    // the window's other settings are.
    std::fprintf(stderr, "quorvane-cdplayer: %s; read as missing\n", e.what());
    return fallback;
  }
}

bool TOnlineNames::Enabled() {
  // Only a parsed zero switches lookups off: "0" gives false, "2" gives true, and text that yields
  // no number gives true.
  const auto number = store::ParseWholeNumber(Setting(kSwitch, "1"));
  return !number || *number != 0;
}

void TOnlineNames::SetEnabled(bool on) {
  settings_.WriteBool("", kSwitch, on);
  if (on) return;
  held_.clear();
  if (lookup_ != nullptr) lookup_->CancelAll();
}

online::Servers TOnlineNames::ServersSet() {
  online::Servers servers;
  servers.musicbrainz = Setting(kMusicBrainzServer, kDefaultMusicBrainz);
  servers.cddb = Setting(kCddbServer, kDefaultCddb);
  servers.cddb_email = Setting(kCddbEmail, "");
  return servers;
}

void TOnlineNames::DiscSeen(TMyDiscMan& names, std::uint8_t trackCount, const cdaudio::Toc& toc) {
  if (lookup_ == nullptr || !names.Active() || !Enabled()) return;
  if (!HoldsOnlyDefaults(names, trackCount)) return;
  lookup_->Look(names.Serial(), toc, ServersSet());
}

bool TOnlineNames::AskAgain(TMyDiscMan& names, const cdaudio::Toc& toc) {
  if (lookup_ == nullptr || !names.Active() || !Enabled()) return false;
  return lookup_->Look(names.Serial(), toc, ServersSet(), /*again=*/true);
}

void TOnlineNames::SetNamingOpen(bool open) {
  naming_open_ = open;
  if (open) return;
  // Apply can call OnReview, whose handler may open the dialog and re-enter this method, so the
  // loop walks a local map that no callback can change.
  std::map<std::string, online::Found> held;
  held.swap(held_);
  for (const auto& [serial, found] : held)
    Apply(serial, found);
}

void TOnlineNames::Arrived(const std::string& serial, const online::Found& found) {
  if (naming_open_) {
    held_[serial] = found;
    return;
  }
  Apply(serial, found);
}

void TOnlineNames::Apply(const std::string& serial, const online::Found& found) {
  // Switched off while the answer was on its way: nothing is written.
  if (!Enabled()) return;
  bool wrote = false;
  try {
    // Capped before narrowing: 300 tracks become 99, where the bare cast would wrap to 44.
    const auto count = std::uint8_t(std::min<std::size_t>(found.names.tracks.size(), 99));
    if (found.again) {
      TMyDiscMan entry(nullptr, store_);
      entry.OpenDisc(serial, count);
      const bool typed = !entry.AutomaticNames(count);
      entry.CloseDisc();
      if (typed) {
        if (OnReview) OnReview(serial, CleanNames(found.names));
        return;
      }
    }
    wrote = WriteFoundNames(store_, serial, count, found.names, found.from,
                            found.again ? TReplace::kAutomatic : TReplace::kDefaults);
  } catch (const std::exception& e) {
    // The store refused: the defaults stay, and the disc is asked about
    // again when it is next seen.
    std::fprintf(stderr, "quorvane-cdplayer: the names found for disc %s cannot be stored: %s\n",
                 serial.c_str(), e.what());
  }
  // Kept outside the try, so an exception from the handler is not reported as a storage failure.
  if (wrote && OnFilled) OnFilled(serial);
}
