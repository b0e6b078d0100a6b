// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/ServerWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace sound {

namespace {

namespace fs = std::filesystem;

// A socket made or taken away, a file or folder moved, the folder itself
// gone. Files written in place count only in the places' own folders: the
// folders above them (the home, the runtime folder) are written to often.
constexpr std::uint32_t kMade = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::uint32_t kWritten = IN_CLOSE_WRITE;

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Where a source is watched: its folder, or the nearest one above that is
// there, for the next name down. Empty where it cannot be (a relative
// path).
struct Spot {
  fs::path dir;
  std::string name, suffix;
  bool own = true;  // the source's own folder
};

Spot SpotOf(const ServerPlaces::Source& source) {
  Spot spot{fs::path(source.dir).lexically_normal(), source.name, source.suffix};
  if (!spot.dir.is_absolute()) return {};
  while (!IsFolder(spot.dir)) {
    if (!spot.dir.has_relative_path()) return {};
    spot.name = spot.dir.filename().string();
    spot.suffix.clear();
    spot.own = false;
    spot.dir = spot.dir.parent_path();
  }
  return spot;
}

}  // namespace

bool ServerWatch::Names::Match(const std::string& name) const {
  return std::find(names.begin(), names.end(), name) != names.end() ||
         std::any_of(suffixes.begin(), suffixes.end(),
                     [&name](const std::string& s) { return name.ends_with(s); });
}

ServerWatch::ServerWatch(timing::Scheduler& scheduler, std::function<void()> changed)
    : scheduler_(scheduler), changed_(std::move(changed)) {}

ServerWatch::~ServerWatch() {
  StopAll();
}

void ServerWatch::StopAll() {
  if (watch_ != timing::Scheduler::kNoWatch) scheduler_.StopWatching(watch_);
  watch_ = timing::Scheduler::kNoWatch;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  watched_.clear();
}

bool ServerWatch::MayAnswer() {
  if (!broken_ && stale_) {
    stale_ = false;
    if (Arm()) {
      settle_until_ = scheduler_.Now() + kSettle;
      answered_ = false;  // tried below
    } else {
      broken_ = true;
      StopAll();
    }
  }
  if (broken_) {
    ++reads_;
    ++tries_;
    return AnyServerAt(FindServerPlaces(), true);
  }
  if (answered_ || scheduler_.Now() < settle_until_) {
    ++tries_;
    answered_ = AnyServerAt(places_, true);
  }
  return answered_;
}

bool ServerWatch::Arm() {
  if (fd_ < 0) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    watch_ = scheduler_.WatchReadable(fd_, [this] { Drain(); });
    if (watch_ == timing::Scheduler::kNoWatch) return false;
  }
  // A folder made between finding where to watch and watching there gives
  // no news: the places are read again until none was.
  for (int attempt = 0; attempt < 4; ++attempt) {
    for (const auto& [wd, names] : watched_)
      ::inotify_rm_watch(fd_, wd);
    watched_.clear();
    places_ = FindServerPlaces();
    ++reads_;
    std::vector<fs::path> spots;
    for (const ServerPlaces::Source& source : places_.sources) {
      const Spot spot = SpotOf(source);
      if (spot.dir.empty()) return false;
      const int wd = ::inotify_add_watch(fd_, spot.dir.c_str(),
                                         kMade | (spot.own ? kWritten : 0) | IN_MASK_ADD);
      if (wd < 0) return false;
      Names& names = watched_[wd];
      if (!spot.name.empty()) {
        names.names.push_back(spot.name);
      } else {
        names.suffixes.push_back(spot.suffix);
      }
      spots.push_back(spot.dir);
    }
    bool moved = false;
    for (std::size_t i = 0; i < spots.size() && !moved; ++i)
      moved = SpotOf(places_.sources[i]).dir != spots[i];
    if (!moved) break;
  }
  return true;
}

void ServerWatch::Drain() {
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
      // The watches let go of as the places are read again.
      if (event->mask & IN_IGNORED) continue;
      const auto it = watched_.find(event->wd);
      if (it == watched_.end()) continue;
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT) ||
          (event->len > 0 && it->second.Match(event->name)))
        changed = true;
    }
  }
  if (!changed) return;
  stale_ = true;
  if (changed_) changed_();
}

}  // namespace sound
