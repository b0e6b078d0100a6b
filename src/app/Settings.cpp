// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"

#include <strings.h>

#include "toolkit/Application.h"
#include "toolkit/Translate.h"

namespace {

// The discs in the catalogue: the subkeys of the player's key, but for the
// naming dialog's scratch entry.
std::size_t DiscCount(store::Store& settings) {
  const auto player = settings.OpenKey(store::Store::kRoot, "Quorvane\\CD Player");
  if (!player) return 0;
  std::size_t discs = 0;
  for (const std::string& name : settings.SubKeyNames(*player))
    discs += ::strcasecmp(name.c_str(), "TEMPDISC") != 0;
  return discs;
}

std::string DamagedText(const store::Recovery& recovery, std::size_t discs) {
  std::string text =
      tk::Args(tk::Tr("OpenSettings", "The settings file was damaged.\rIt was moved to %1\r"),
               {recovery.moved_to});
  if (recovery.keys + recovery.values == 0)
    return text + tk::Tr("OpenSettings",
                         "and nothing could be read back from it; a fresh one was started.");
  text += tk::Tr("OpenSettings",
                 "and a fresh one was started with what could still be read from it:\r");
  if (discs == 0) return text + tk::Tr("OpenSettings", "the settings, but no named disc.");
  return text + tk::Args(discs == 1 ? tk::Tr("OpenSettings", "%1 disc came back.")
                                    : tk::Tr("OpenSettings", "%1 discs came back."),
                         {std::to_string(discs)});
}

}  // namespace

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
  if (auto recovery = settings->TakeRecovery()) {
    std::size_t discs = 0;
    try {
      discs = DiscCount(*settings);
    } catch (const store::Error&) {
      // The count only words the box; the box goes out all the same.
    }
    tk::MessageBox(nullptr, DamagedText(*recovery, discs), "Quorvane CD Player",
                   tk::MB_OK | tk::MB_ICONWARNING);
  }
  if (settings->TakeLockedAtOpen()) {
    // A backup, a sync or the catalogue tool may hold the file for a while:
    // the player goes on, and what it cannot save meanwhile says so.
    tk::MessageBox(
        nullptr,
        tk::Args(tk::Tr("OpenSettings",
                        "The settings file %1\ris locked by another program, which did not let go "
                        "of it within %2 seconds.\rThe player starts with its default settings; "
                        "what cannot be saved while the lock lasts is reported."),
                 {settings->Path(), std::to_string(store::Store::kLockWaitMs / 1000)}),
        "Quorvane CD Player", tk::MB_OK | tk::MB_ICONWARNING);
  }
  return settings;
}
