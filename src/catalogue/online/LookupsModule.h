// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "catalogue/online/Fetch.h"
#include "catalogue/online/Lookups.h"
#include "platform/time/Scheduler.h"

// The lookups' module (lookups.so): the name lookups, the answers' readers
// and their JSON parser, and the lookups' memory (NameLookup.h,
// LookupCache.h). Only a disc with no names of its own is looked up, so
// most starts never load it.
namespace online {

using WallClock = std::function<std::int64_t()>;

// The module's one function: lookups with their memory in its usual place
// (LookupCache::DefaultPath), for the caller to own. The arguments are
// NameLookup's; the first two must outlive the lookups.
extern "C" Lookups* quorvane_lookups_make(timing::Scheduler& scheduler, Fetcher& fetcher,
                                          WallClock wall, const std::string& user_agent,
                                          const std::string& version);
inline constexpr char kLookupsModuleEntry[] = "quorvane_lookups_make";

// The program's lookups: the module's, loaded and made at the first Look
// and then kept. Where the module cannot be loaded, that is said once on
// stderr and no disc is looked up.
class LookupsOnFirstUse final : public Lookups {
 public:
  LookupsOnFirstUse(std::string module_path, timing::Scheduler& scheduler, Fetcher& fetcher,
                    WallClock wall, std::string user_agent, std::string version);
  ~LookupsOnFirstUse() override;
  LookupsOnFirstUse(const LookupsOnFirstUse&) = delete;
  LookupsOnFirstUse& operator=(const LookupsOnFirstUse&) = delete;

  bool Look(const std::string& serial, const cdaudio::Toc& toc, const Servers& servers,
            bool again = false) override;
  void CancelAll() override;

 private:
  const std::string module_path_;
  timing::Scheduler& scheduler_;
  Fetcher& fetcher_;
  WallClock wall_;
  const std::string user_agent_;
  const std::string version_;
  bool tried_ = false;
  std::unique_ptr<Lookups> real_;
};

}  // namespace online
