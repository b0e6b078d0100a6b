// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/Store.h"

struct sqlite3;

namespace store::testing {

// A private directory under the system's temporary directory, removed with
// everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs `body` in a forked child and returns what it returned, or a line
// starting with "child:" when it threw or died. The child opens its own
// stores; it never touches the parent's connections.
std::string RunChild(const std::function<std::string()>& body);

// True when this process may change its user (tests run as root in CI).
bool CanSwitchUser();
// The user that tests switch to, and a call to switch to it.
constexpr uid_t kOtherUser = 65534;
void BecomeOtherUser();

// Another program's connection holding the whole file locked, as the sqlite3
// shell's BEGIN EXCLUSIVE does: nobody reads or writes the file until the
// lock goes, at Release, after ReleaseAfter's delay, or at the end.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool Holding() const { return holding_; }
  void Release();
  // Lets go from another thread once `ms` have passed.
  void ReleaseAfter(int ms);

 private:
  sqlite3* db_ = nullptr;
  std::atomic<bool> holding_ = false;
  std::thread releaser_;
};

// A catalogue of named discs below Quorvane\CD Player: disc i has the key
// CatalogueDisc(i), an artist, a title and ten tracks, each text ending in
// "<i>" so that a page's bytes tell whose rows it holds.
constexpr int kCatalogueTracks = 10;
std::string CatalogueDisc(int i);
std::string CatalogueText(const std::string& what, int i);  // "Artist <7>"
void FillCatalogue(Store& store, int discs);
// The discs whose texts all lie outside `bytes`.
std::vector<int> DiscsNotIn(const std::string& bytes, int discs);

// Overwrites the first 8 bytes (the page header) of one leaf page of
// `table`, the middle one of its leaves; returns that page as it was.
std::string DamageLeaf(const std::string& path, const std::string& table);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace store::testing
