// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace online {

// What the player remembers of past lookups, so that a disc is not asked
// about again too soon: "server" and "server-again" (a server answered
// badly once, or more often), "unknown" (neither database knows it), and
// "failed", which older versions wrote for any failure. One small text file under
// the user's cache folder, never the settings store, so that the catalogue
// tool and its exports never see it; losing it costs a few requests, no
// names. Times are wall-clock seconds since the epoch. Main thread.
class LookupCache {
 public:
  // Most entries kept; the soonest to expire go first.
  static constexpr std::size_t kMostEntries = 10000;

  // On the file at `path` (read now; missing or damaged lines are skipped).
  // An empty path keeps everything in memory only.
  explicit LookupCache(std::string path);

  // $XDG_CACHE_HOME/quorvane-cdplayer/lookups, or ~/.cache/... when the
  // variable is unset or not absolute; empty when neither can be had.
  static std::string DefaultPath();

  // Whether the disc `key` may be asked about at `now`.
  bool Due(const std::string& key, std::int64_t now) const;
  // Not before `until`; `why` is one of the words above. Written at once.
  void Remember(const std::string& key, std::int64_t until, const std::string& why);
  void Forget(const std::string& key);

  // The entry's reason, empty when there is none (for tests and messages).
  std::string Reason(const std::string& key) const;
  const std::string& Path() const { return path_; }

 private:
  struct Entry {
    std::int64_t until = 0;
    std::string why;
  };
  void Load();
  void Save();

  std::string path_;
  std::map<std::string, Entry> entries_;
  bool save_failed_ = false;  // said once on stderr
};

}  // namespace online
