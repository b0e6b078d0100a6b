// SPDX-License-Identifier: GPL-3.0-or-later
// The lookups' module's entry (lookups.so), over NameLookup and its memory.
#include "catalogue/online/LookupsModule.h"
#include "catalogue/online/NameLookup.h"

namespace online {

namespace {

// NameLookup with the memory it keeps its answers in.
class Remembering final : public Lookups {
 public:
  Remembering(timing::Scheduler& scheduler, Fetcher& fetcher, WallClock wall,
              const std::string& user_agent, const std::string& version)
      : cache_(LookupCache::DefaultPath()),
        lookup_(scheduler, fetcher, cache_, std::move(wall), user_agent, version) {
    // Both callbacks capture this, so the object must stay where it was made; OnNames is tested at
    // each call, so the owner may set it after construction.
    lookup_.OnNames = [this](const std::string& serial, const Found& found) {
      if (OnNames) OnNames(serial, found);
    };
    lookup_.OnProblem = [this](const std::string& line) { Say(line); };
  }

  bool Look(const std::string& serial, const cdaudio::Toc& toc, const Servers& servers,
            bool again) override {
    return lookup_.Look(serial, toc, servers, again);
  }
  void CancelAll() override { lookup_.CancelAll(); }

 private:
  // Declared before lookup_, which keeps a reference to it: members are made in this order and
  // destroyed in reverse, so the memory outlives the lookups.
  LookupCache cache_;
  NameLookup lookup_;
};

}  // namespace

// C linkage keeps the symbol's name as it is spelt in kLookupsModuleEntry; the raw pointer passes
// ownership to the caller.
extern "C" __attribute__((visibility("default"))) Lookups* quorvane_lookups_make(
    timing::Scheduler& scheduler, Fetcher& fetcher, WallClock wall, const std::string& user_agent,
    const std::string& version) {
  return new Remembering(scheduler, fetcher, std::move(wall), user_agent, version);
}

}  // namespace online
