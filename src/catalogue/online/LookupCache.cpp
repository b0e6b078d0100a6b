// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/LookupCache.h"

#include "platform/files/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace online {

namespace {

// Keeps a map from disc key to a time and a reason, and mirrors it in a small text file. The
// constructor reads the file once; after that Due and Reason answer from the map alone, while an
// accepted Remember, or a Forget that removes something, rewrites the whole file. Load and
// Remember apply the same two checks, so the fields Save joins with spaces can be split again at
// the next start.
constexpr char kHeader[] =
    "# Quorvane CD Player: discs not to look up again before the time given "
    "(seconds since 1970). Safe to delete.\n";

// A key is a disc identifier: short, and nothing that could break a line.
bool ValidKey(const std::string& key) {
  // With 64 bytes of key, up to 20 of time, 12 for the longest reason and three separators, a line
  // takes at most 99 bytes, within the 100 per entry that Load allows.
  if (key.empty() || key.size() > 64) return false;
  for (const char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-'))
      return false;
  return true;
}

bool ValidReason(const std::string& why) {
  return why == "server" || why == "server-again" || why == "unknown" || why == "failed";
}

// mkdir -p with private folders.
bool MakeFolders(const std::string& dir) {
  // Makes each parent before its child: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the
  // empty part before a leading slash.
  for (std::size_t at = 1; at <= dir.size(); ++at) {
    if (at != dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

LookupCache::LookupCache(std::string path) : path_(std::move(path)) {
  Load();
}

std::string LookupCache::DefaultPath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return {};
  }
  return base + "/quorvane-cdplayer/lookups";
}

bool LookupCache::Due(const std::string& key, std::int64_t now) const {
  const auto it = entries_.find(key);
  // The end time itself is already due: with until 100, a disc is held back at 99 and free at 100.
  return it == entries_.end() || now >= it->second.until;
}

std::string LookupCache::Reason(const std::string& key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? std::string() : it->second.why;
}

void LookupCache::Remember(const std::string& key, std::int64_t until, const std::string& why) {
  if (!ValidKey(key) || !ValidReason(why)) return;
  entries_[key] = {until, why};
  // One insertion exceeds the limit by at most one, so one removal is enough. The new entry takes
  // part too, and is dropped at once if it expires first.
  if (entries_.size() > kMostEntries) {
    auto soonest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.until < soonest->second.until) soonest = it;
    entries_.erase(soonest);
  }
  Save();
}

void LookupCache::Forget(const std::string& key) {
  if (entries_.erase(key) != 0) Save();
}

void LookupCache::Load() {
  if (path_.empty()) return;
  // Lines of a key, a time and a reason: well under 100 bytes each.
  const files::Kind kind{.max_bytes = sizeof kHeader + kMostEntries * 100, .follow_links = false};
  std::string bytes, odd;
  files::Problem problem = files::Problem::kNone;
  if (!files::ReadWhole(path_, kind, &bytes, &problem, &odd)) {
    // The map stays empty after any failure, but a file that is absent or unreadable is left in
    // its place.
    if (problem != files::Problem::kMissing && problem != files::Problem::kUnreadable)
      files::MoveAside(path_, "the lookup memory", odd);
    return;
  }
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line) && entries_.size() < kMostEntries) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key, why, extra;
    long long until = 0;
    // Exactly three fields are accepted; a time too large for the type fails the extraction and
    // skips the line.
    if (!(fields >> key >> until >> why) || (fields >> extra)) continue;
    if (!ValidKey(key) || !ValidReason(why)) continue;
    entries_[key] = {std::int64_t(until), why};
  }
}

void LookupCache::Save() {
  if (path_.empty()) return;
  std::string text = kHeader;
  for (const auto& [key, e] : entries_)
    text += key + ' ' + std::to_string(e.until) + ' ' + e.why + '\n';
  // A whole new file, renamed over the old, so that a crash leaves one or
  // the other and never half of each.
  const std::size_t slash = path_.rfind('/');
  // A bare "lookups" gives ".", while "/lookups" gives an empty folder name, for which MakeFolders
  // has nothing to do.
  const std::string dir = slash == std::string::npos ? "." : path_.substr(0, slash);
  const std::string temp = path_ + ".new";
  int err = 0;
  const auto fail = [&err] {
    // Keeps the first error, since a later close could replace errno before the message is
    // printed.
    if (err == 0) err = errno;
    return false;
  };
  bool ok = MakeFolders(dir) || fail();
  if (ok) {
    // Whatever sits at the scratch name (a FIFO would block the open, a
    // link would lead elsewhere) is ours to replace.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ok = fd >= 0 || fail();
    if (ok) {
      std::size_t done = 0;
      while (ok && done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0 || fail();
        if (ok) done += std::size_t(n);
      }
      // The close comes before the test of ok, so the descriptor is released after a failed write
      // too.
      ok = (close(fd) == 0 || fail()) && ok;
    }
    ok = ok && (rename(temp.c_str(), path_.c_str()) == 0 || fail());
    if (!ok) unlink(temp.c_str());
  }
  // The map keeps its entries when saving fails, so they still hold for this run.
  if (!ok && !save_failed_) {
    save_failed_ = true;
    std::fprintf(stderr, "quorvane-cdplayer: cannot write the lookup cache %s: %s\n", path_.c_str(),
                 std::strerror(err));
  }
}

}  // namespace online
