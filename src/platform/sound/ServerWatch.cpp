// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/ServerWatch.h"

#include <filesystem>
#include <system_error>

namespace sound {

namespace {

namespace fs = std::filesystem;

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

ServerWatch::ServerWatch(timing::Scheduler& scheduler, std::function<void()> changed)
    : scheduler_(scheduler), changed_(std::move(changed)), folders_(scheduler, [this] {
        stale_ = true;
        if (changed_) changed_();
      }) {}

ServerWatch::~ServerWatch() {
  if (retry_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(retry_);
}

bool ServerWatch::MayAnswer() {
  if (!broken_ && stale_) {
    stale_ = false;
    if (Arm()) {
      settle_until_ = scheduler_.Now() + kSettle;
      answered_ = false;  // tried below
    } else {
      broken_ = true;
      folders_.Clear();
    }
  }
  if (broken_) {
    ++reads_;
    ++tries_;
    return AnyServerAt(FindServerPlaces(), true);
  }
  const bool settling = scheduler_.Now() < settle_until_;
  if (answered_ || settling) {
    ++tries_;
    answered_ = AnyServerAt(places_, true);
    if (!answered_ && settling && retry_ == timing::Scheduler::kNoTimer &&
        AnyServerAt(places_, false)) {
      retry_ = scheduler_.SingleShot(kRetry, timing::Millis(0), [this] {
        retry_ = timing::Scheduler::kNoTimer;
        if (changed_) changed_();
      });
    }
  }
  return answered_;
}

bool ServerWatch::Arm() {
  // A folder made between finding where to watch and watching there gives
  // no news: the places are read again until none was.
  for (int attempt = 0; attempt < 4; ++attempt) {
    folders_.Clear();
    places_ = FindServerPlaces();
    ++reads_;
    std::vector<fs::path> spots;
    bool moved = false;
    for (const ServerPlaces::Source& source : places_.sources) {
      const Spot spot = SpotOf(source);
      if (spot.dir.empty()) return false;
      files::FolderWatch::Names names;
      if (!spot.name.empty()) {
        names.names.push_back(spot.name);
      } else {
        names.suffixes.push_back(spot.suffix);
      }
      if (!folders_.Add(spot.dir.string(), names, spot.own)) {
        // Refused, unless it went just now.
        if (IsFolder(spot.dir)) return false;
        moved = true;
        break;
      }
      spots.push_back(spot.dir);
    }
    for (std::size_t i = 0; i < spots.size() && !moved; ++i)
      moved = SpotOf(places_.sources[i]).dir != spots[i];
    if (!moved) return true;
  }
  stale_ = true;  // still moving: the next look reads again
  return true;
}

}  // namespace sound
