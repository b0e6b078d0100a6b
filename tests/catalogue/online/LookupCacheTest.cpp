// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/LookupCache.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Tests the memory of past lookups, which keeps a disc from being looked up again before a given
// time. Remember stores a key with an expiry time and a reason, Due tells whether that time has
// come, and Forget removes the key. Changes reach the file at once, so a second cache on the same
// path stands for a later run. The path lies two folders deep in a temporary directory, neither of
// which exists at first.
class LookupCacheTest : public ::testing::Test {
 protected:
  LookupCacheTest() {
    char pattern[] = "/tmp/qv-lookup-cache-XXXXXX";
    dir = mkdtemp(pattern);
    path = (dir / "cache" / "quorvane-cdplayer" / "lookups").string();
  }
  ~LookupCacheTest() override { fs::remove_all(dir); }
  std::string Text() {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir;
  std::string path;
};

TEST_F(LookupCacheTest, WhatIsRememberedHoldsUntilItsTimeAcrossRuns) {
  {
    online::LookupCache cache(path);
    EXPECT_TRUE(cache.Due("disc.A-", 1000));
    cache.Remember("disc.A-", 2000, "failed");
    cache.Remember("disc_B", 5000, "unknown");
    // The expiry time itself already counts as due: with 2000 remembered, 1999 is too early and
    // 2000 is not.
    EXPECT_FALSE(cache.Due("disc.A-", 1999));
    EXPECT_TRUE(cache.Due("disc.A-", 2000));
  }
  online::LookupCache again(path);  // a later run reads the file
  EXPECT_FALSE(again.Due("disc.A-", 1500));
  EXPECT_EQ(again.Reason("disc.A-"), "failed");
  EXPECT_EQ(again.Reason("disc_B"), "unknown");
  again.Forget("disc.A-");
  // A new cache is read from the file each time, which shows that Forget was saved and left the
  // other key alone.
  EXPECT_TRUE(online::LookupCache(path).Due("disc.A-", 1500));
  EXPECT_FALSE(online::LookupCache(path).Due("disc_B", 1500));
}

TEST_F(LookupCacheTest, TheFileIsPrivateAndItsFolderMadeWhenMissing) {
  online::LookupCache cache(path);
  cache.Remember("d", 10, "unknown");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The octal masks keep the permission bits alone: read and write for the owner on the file, and
  // full access for the owner on its folder.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(fs::path(path).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(path + ".new"));
  EXPECT_NE(Text().find("d 10 unknown\n"), std::string::npos);
}

TEST_F(LookupCacheTest, DamagedLinesAreSkippedAndBadKeysNeverWritten) {
  fs::create_directories(fs::path(path).parent_path());
  {
    std::ofstream out(path);
    // One good line at each end, with a fault of its own kind in each entry between them. The last
    // line has no newline and must still be read.
    out << "# a comment\n"
           "good 100 unknown\n"
           "short 100\n"
           "word notanumber failed\n"
           "odd 100 maybe\n"
           "extra 100 failed trailing\n"
           "bad/key 100 failed\n"
           "\n"
           "fine 200 failed";
  }
  online::LookupCache cache(path);
  EXPECT_EQ(cache.Reason("good"), "unknown");
  EXPECT_EQ(cache.Reason("fine"), "failed");
  for (const char* k : {"short", "word", "odd", "extra", "bad/key"})
    EXPECT_EQ(cache.Reason(k), "") << k;
  // A key that would break the file's lines, or a reason of its own, is not
  // taken.
  cache.Remember("evil\nkey", 100, "failed");
  cache.Remember("k", 100, "whatever");
  EXPECT_EQ(cache.Reason("evil\nkey"), "");
  EXPECT_EQ(cache.Reason("k"), "");
  EXPECT_EQ(Text().find("evil"), std::string::npos);
}

TEST_F(LookupCacheTest, AFileThatCannotBeWrittenLeavesTheMemoryWorking) {
  // The cache folder's place is taken by a file.
  fs::create_directories(dir / "cache");
  // With a plain file where the folder belongs, neither the folder nor the cache file can be
  // created.
  std::ofstream(dir / "cache" / "quorvane-cdplayer") << "in the way";
  online::LookupCache cache(path);
  testing::internal::CaptureStderr();
  cache.Remember("a", 100, "failed");
  cache.Remember("b", 100, "failed");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(cache.Due("a", 50));
  // Said once, not for every write.
  EXPECT_NE(err.find("cannot write the lookup cache"), std::string::npos);
  // Searches again just past the first hit; two failed writes must leave a single message.
  EXPECT_EQ(err.find("cannot write", err.find("cannot write") + 1), std::string::npos);
}

TEST_F(LookupCacheTest, TheOldestToExpireGoFirstWhenFull) {
  online::LookupCache cache("");  // memory only
  for (std::size_t i = 0; i < online::LookupCache::kMostEntries; ++i)
    cache.Remember("k" + std::to_string(i), std::int64_t(1000 + i), "failed");
  cache.Remember("newest", 99999, "unknown");
  EXPECT_EQ(cache.Reason("k0"), "");
  EXPECT_EQ(cache.Reason("k1"), "failed");
  EXPECT_EQ(cache.Reason("newest"), "unknown");
}

TEST(LookupCachePath, UnderTheCacheFolderOfTheDesktop) {
  const char* old_xdg = getenv("XDG_CACHE_HOME");
  // Copied into strings, because the pointers from getenv may no longer hold once setenv has
  // changed the variables.
  const std::string saved_xdg = old_xdg ? old_xdg : "";
  const std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
  setenv("XDG_CACHE_HOME", "/x/cache", 1);
  EXPECT_EQ(online::LookupCache::DefaultPath(), "/x/cache/quorvane-cdplayer/lookups");
  // A relative path is ignored, and the folder under HOME is used as if the variable were not set.
  setenv("XDG_CACHE_HOME", "relative/not/allowed", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(online::LookupCache::DefaultPath(), "/home/u/.cache/quorvane-cdplayer/lookups");
  unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(online::LookupCache::DefaultPath(), "/home/u/.cache/quorvane-cdplayer/lookups");
  unsetenv("HOME");
  // With neither variable there is no place for a file, and the empty path gives a cache in memory
  // only.
  EXPECT_EQ(online::LookupCache::DefaultPath(), "");
  if (old_xdg) setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1);
  setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
