// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/time/Scheduler.h"

namespace files {

// Folders watched through inotify on the scheduler's descriptor watch: the
// news is read as it comes, and nothing wakes or is read while nothing
// changes there. Main thread.
class FolderWatch {
 public:
  // The names that count in a folder: these, or any that ends or begins so.
  struct Names {
    std::vector<std::string> names, suffixes, prefixes;
    bool Match(const std::string& name) const;
  };

  // `changed` is called, after the news is read, when a name that counts
  // was made, taken away or moved (or written, where asked), when a
  // watched folder itself went, or when news was lost.
  FolderWatch(timing::Scheduler& scheduler, std::function<void()> changed);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches `dir` (absolute) for `names`, files written in place too when
  // `written`; a folder added again adds names. False where it cannot be
  // watched (no inotify, a clock that watches no descriptors, a folder not
  // there or refused).
  bool Add(const std::string& dir, const Names& names, bool written);
  // Lets every folder go; their news still queued is dropped.
  void Clear();

 private:
  void Read();

  timing::Scheduler& scheduler_;
  const std::function<void()> changed_;
  int fd_ = -1;
  timing::Scheduler::WatchId watch_ = timing::Scheduler::kNoWatch;
  std::map<int, Names> watched_;  // by watch descriptor
};

}  // namespace files
