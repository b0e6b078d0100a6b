// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/LookupsModule.h"

#include <cstdio>

#include "platform/modules/Module.h"

namespace online {

// Stands in for the real lookups and puts off loading their module until the first Look. The
// constructor only stores what the module's entry function will need; Look then builds the real
// object, routes its callbacks through this one and passes each request on.
LookupsOnFirstUse::LookupsOnFirstUse(std::string module_path, timing::Scheduler& scheduler,
                                     Fetcher& fetcher, WallClock wall, std::string user_agent,
                                     std::string version)
    : module_path_(std::move(module_path)),
      scheduler_(scheduler),
      fetcher_(fetcher),
      wall_(std::move(wall)),
      user_agent_(std::move(user_agent)),
      version_(std::move(version)) {}

// The module stays loaded: what it made may still be called back meanwhile.
LookupsOnFirstUse::~LookupsOnFirstUse() = default;

bool LookupsOnFirstUse::Look(const std::string& serial, const cdaudio::Toc& toc,
                             const Servers& servers, bool again) {
  if (!tried_) {
    // Set before loading, so a failed load is tried and reported once; later calls skip this block
    // and return false below.
    tried_ = true;
    std::string why;
    const modules::Entry entry =
        modules::LoadEntry(module_path_, kLookupsModuleEntry, "lookups' module", &why);
    if (entry.function == nullptr) {
      std::fprintf(stderr, "quorvane-cdplayer: %s; names are not looked up online\n", why.c_str());
      return false;
    }
    // The entry comes back as a generic function pointer and is cast to the declared type of
    // quorvane_lookups_make; real_ owns the object it returns.
    real_.reset(reinterpret_cast<decltype(&quorvane_lookups_make)>(entry.function)(
        scheduler_, fetcher_, wall_, user_agent_, version_));
    // What is set here, by then or later, is what is called.
    real_->OnNames = [this](const std::string& s, const Found& found) {
      if (OnNames) OnNames(s, found);
    };
    real_->OnProblem = [this](const std::string& line) { Say(line); };
  }
  return real_ != nullptr && real_->Look(serial, toc, servers, again);
}

void LookupsOnFirstUse::CancelAll() {
  // Before the first Look nothing can be queued, so cancelling does not load the module.
  if (real_ != nullptr) real_->CancelAll();
}

}  // namespace online
