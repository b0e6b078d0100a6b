#include "app/Settings.h"

#include "toolkit/Application.h"

std::shared_ptr<store::Store> OpenSettings(const std::string& path) {
  std::shared_ptr<store::Store> settings;
  try {
    settings = path.empty() ? store::DefaultStore() : store::Store::Open(path);
  } catch (const std::exception& e) {
    tk::MessageBox(nullptr, std::string("The settings cannot be opened:\r") + e.what(),
                   "Quorvane CD Player Error", tk::MB_OK | tk::MB_ICONERROR);
    return nullptr;
  }
  if (auto recovery = settings->TakeRecovery()) {
    tk::MessageBox(nullptr,
                   "The settings file was damaged and could not be read.\rIt was moved to " +
                       recovery->moved_to + "\rand a fresh one was started.",
                   "Quorvane CD Player", tk::MB_OK | tk::MB_ICONWARNING);
  }
  return settings;
}
