// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace files {

namespace {

// A name made or taken away, a file or folder moved, the folder itself
// gone. Files written in place only where asked: the folders above a place
// not there yet (the home, the runtime folder) are written to often.
constexpr std::uint32_t kMade = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::uint32_t kWritten = IN_CLOSE_WRITE | IN_MODIFY;

bool AnyOf(const std::vector<std::string>& parts, auto&& fits) {
  return std::any_of(parts.begin(), parts.end(), fits);
}

}  // namespace

bool FolderWatch::Names::Match(const std::string& name) const {
  return std::find(names.begin(), names.end(), name) != names.end() ||
         AnyOf(suffixes, [&name](const std::string& s) { return name.ends_with(s); }) ||
         AnyOf(prefixes, [&name](const std::string& p) { return name.starts_with(p); });
}

FolderWatch::FolderWatch(timing::Scheduler& scheduler, std::function<void()> changed)
    : scheduler_(scheduler), changed_(std::move(changed)) {}

FolderWatch::~FolderWatch() {
  if (watch_ != timing::Scheduler::kNoWatch) scheduler_.StopWatching(watch_);
  if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::Add(const std::string& dir, const Names& names, bool written) {
  if (fd_ < 0) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    watch_ = scheduler_.WatchReadable(fd_, [this] { Read(); });
  }
  if (watch_ == timing::Scheduler::kNoWatch || dir.empty() || dir.front() != '/') return false;
  const int wd =
      ::inotify_add_watch(fd_, dir.c_str(), kMade | (written ? kWritten : 0) | IN_MASK_ADD);
  if (wd < 0) return false;
  Names& kept = watched_[wd];
  for (auto [to, from] : {std::pair{&kept.names, &names.names},
                          {&kept.suffixes, &names.suffixes},
                          {&kept.prefixes, &names.prefixes}})
    to->insert(to->end(), from->begin(), from->end());
  return true;
}

void FolderWatch::Clear() {
  for (const auto& [wd, names] : watched_)
    ::inotify_rm_watch(fd_, wd);
  watched_.clear();
}

void FolderWatch::Read() {
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        changed = true;
        continue;
      }
      // The end of a watch let go of by Clear (or of a folder gone, told
      // just before).
      if (event->mask & IN_IGNORED) continue;
      const auto it = watched_.find(event->wd);
      if (it == watched_.end()) continue;
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT) ||
          (event->len > 0 && it->second.Match(event->name)))
        changed = true;
    }
  }
  if (changed && changed_) changed_();
}

}  // namespace files
