// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"

#include <strings.h>

#include <cstdio>

#include "app/OnlineNames.h"
#include "platform/store/Registry.h"
#include "toolkit/Application.h"
#include "toolkit/Messages.h"
#include "toolkit/Translate.h"

namespace {

// What came back of the catalogue: the disc keys below the player's key
// (the naming dialog's scratch entry aside), those that hold names, and
// the player's own settings.
struct Counted {
  std::size_t discs = 0;
  std::size_t named = 0;
  std::size_t settings = 0;
};

Counted CountBack(store::Store& settings) {
  Counted counted;
  const auto player = settings.OpenKey(store::Store::kRoot, "Quorvane\\CD Player");
  if (!player) return counted;
  for (const std::string& name : settings.SubKeyNames(*player)) {
    if (::strcasecmp(name.c_str(), "TEMPDISC") == 0) continue;
    ++counted.discs;
    const auto disc = settings.OpenKey(*player, name);
    if (disc && !settings.ValueNames(*disc).empty()) ++counted.named;
  }
  counted.settings = settings.ValueNames(*player).size();
  return counted;
}

// A switch that cannot be read back is set to its privacy-safe side: names
// are not looked up online (disc IDs sent out) until the user says so again.
// True when it was missing and is now off.
bool LookupsOffUnlessKept(store::Store& settings) {
  const store::KeyId player = settings.CreateKey(store::Store::kRoot, "Quorvane\\CD Player");
  if (settings.GetValue(player, TOnlineNames::kSwitch)) return false;
  settings.SetValue(player, TOnlineNames::kSwitch, {store::ValueType::String, "0"});
  return true;
}

std::string DamagedText(const store::Recovery& recovery, const Counted& back, bool lookups_off) {
  std::string text =
      tk::Args(tk::Tr("OpenSettings", "The settings file was damaged.\rIt was moved to %1\r"),
               {recovery.moved_to});
  if (back.discs + back.settings == 0 && recovery.keys + recovery.values == 0) {
    text +=
        tk::Tr("OpenSettings", "and nothing could be read back from it; a fresh one was started.");
  } else {
    text += recovery.backup.empty()
                ? tk::Tr("OpenSettings",
                         "and a fresh one was started with what could still be read from it:\r")
                : tk::Args(tk::Tr("OpenSettings",
                                  "and a fresh one was started from the backup %1 and what "
                                  "could still be read from the damaged file:\r"),
                           {recovery.backup});
    const std::string discs = std::to_string(back.discs);
    const std::string named = std::to_string(back.named);
    text += tk::Args(back.discs == 1
                         ? tk::Tr("OpenSettings", "%1 disc came back, %2 with names, and ")
                         : tk::Tr("OpenSettings", "%1 discs came back, %2 with names, and "),
                     {discs, named});
    text += tk::Args(back.settings == 1 ? tk::Tr("OpenSettings", "%1 setting.")
                                        : tk::Tr("OpenSettings", "%1 settings."),
                     {std::to_string(back.settings)});
  }
  if (lookups_off)
    text += tk::Args(tk::Tr("OpenSettings",
                            "\r\"%1\" could not be read back and is off: no disc is looked up "
                            "online until it is set to 1 again."),
                     {TOnlineNames::kSwitch});
  return text;
}

}  // namespace

namespace {
bool lock_told = false;  // the user knows the store is held: one box for a lock
}  // namespace

void ShowSettingsFailure(const std::exception& e) {
  const auto* registry = dynamic_cast<const store::ERegistryException*>(&e);
  if (registry != nullptr && registry->Locked() && lock_told) {
    std::fprintf(stderr, "quorvane-cdplayer: %s: the settings file is locked\n", e.what());
    return;
  }
  if (registry != nullptr && registry->Locked()) lock_told = true;
  tk::Application->ShowException(e);
}

void TellRecovery(store::Store& settings) {
  auto recovery = settings.TakeRecovery();
  if (!recovery) return;
  Counted back;
  bool lookups_off = false;
  try {
    back = CountBack(settings);  // what came back, not what is set below
    lookups_off = LookupsOffUnlessKept(settings);
  } catch (const store::Error&) {
    // The count only words the box; the box goes out all the same.
  }
  tk::MessageBox(nullptr, DamagedText(*recovery, back, lookups_off), "Quorvane CD Player",
                 tk::MB_OK | tk::MB_ICONWARNING);
}

void CheckSettings(store::Store& settings) {
  try {
    settings.CheckIntegrity();
  } catch (const store::Error& e) {
    // Held by another program: the open said so already, and the next
    // start checks again.
    if (e.Locked()) return;
    tk::MessageBox(
        nullptr,
        tk::Args(tk::Tr("OpenSettings", "The settings cannot be checked:\r%1"), {e.what()}),
        tk::Tr("OpenSettings", "Quorvane CD Player Error"), tk::MB_OK | tk::MB_ICONERROR);
    return;
  }
  TellRecovery(settings);
}

void CheckSettingsWhenIdle(std::shared_ptr<store::Store> settings) {
  static const char key = 0;
  tk::MessageQueue::Instance().DeferIdle(
      &key, [settings = std::move(settings)] { CheckSettings(*settings); });
}

TSettingsBackups::TSettingsBackups(timing::Scheduler& scheduler,
                                   std::shared_ptr<store::Store> settings)
    : scheduler_(scheduler), settings_(std::move(settings)) {
  try {
    written_at_ = settings_->Revision();
  } catch (const store::Error&) {
  }
  timer_ = scheduler_.StartTimer(kEvery, [this] { Write(false); });
}

TSettingsBackups::~TSettingsBackups() {
  scheduler_.StopTimer(timer_);
}

void TSettingsBackups::AtCleanClose() {
  Write(true);
}

void TSettingsBackups::Write(bool closing) {
  try {
    // Nothing new since the last backup: the one there is as good.
    const std::uint64_t now = settings_->Revision();
    if (!closing && now == written_at_) return;
    if (settings_->WriteBackup()) written_at_ = settings_->Revision();
  } catch (const store::Error&) {
    // A locked or failing file is backed up next time.
  }
}

std::shared_ptr<store::Store> OpenSettings(const std::string& path) {
  std::shared_ptr<store::Store> settings;
  try {
    settings = path.empty() ? store::DefaultStore() : store::Store::Open(path);
  } catch (const std::exception& e) {
    tk::MessageBox(
        nullptr, tk::Args(tk::Tr("OpenSettings", "The settings cannot be opened:\r%1"), {e.what()}),
        tk::Tr("OpenSettings", "Quorvane CD Player Error"), tk::MB_OK | tk::MB_ICONERROR);
    return nullptr;
  }
  TellRecovery(*settings);
  if (settings->TakeLockedAtOpen()) {
    lock_told = true;
    // A backup, a sync or the catalogue tool may hold the file for a while:
    // the player goes on, and what it cannot save meanwhile says so.
    tk::MessageBox(
        nullptr,
        tk::Args(tk::Tr("OpenSettings",
                        "The settings file %1\ris locked by another program, which did not let go "
                        "of it within %2 seconds.\rThe player starts with its default settings; "
                        "what cannot be saved while the lock lasts is named on standard error."),
                 {settings->Path(), std::to_string(store::Store::kLockWaitMs / 1000)}),
        "Quorvane CD Player", tk::MB_OK | tk::MB_ICONWARNING);
  }
  return settings;
}
