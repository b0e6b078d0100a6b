// SPDX-License-Identifier: GPL-3.0-or-later
// Folders watched on the virtual clock, with real files in a scratch
// folder: what counts is news as it happens, what does not is never told.
#include "platform/files/FolderWatch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/time/VirtualScheduler.h"

namespace files {
namespace {

namespace fs = std::filesystem;

class FolderWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qv-folderwatch-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The news told while the clock moves a millisecond.
  int News() {
    const int before = news_;
    clock_.Advance(timing::Millis(1));
    return news_ - before;
  }
  timing::VirtualScheduler clock_;
  fs::path dir_;
  int news_ = 0;
  FolderWatch watch_{clock_, [this] { ++news_; }};
};

// A store's file written in place by another program, which keeps it open
// (as SQLite does), and its journal beside it.
TEST_F(FolderWatchTest, AFileWrittenInPlaceAndKeptOpenIsNews) {
  const fs::path file = dir_ / "store.db";
  std::ofstream(file) << "x";
  ASSERT_TRUE(watch_.Add(dir_.string(), {{}, {}, {"store.db"}}, true));
  EXPECT_EQ(News(), 0) << "nothing happened";
  const int fd = ::open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "y", 1, 0), 1);
  EXPECT_EQ(News(), 1) << "written, still open";
  ASSERT_EQ(::pwrite(fd, "z", 1, 0), 1);
  ASSERT_EQ(::pwrite(fd, "z", 1, 1), 1);
  EXPECT_EQ(News(), 1) << "writes between two looks are one piece of news";
  ::close(fd);
  News();
  std::ofstream(dir_ / "store.db-journal") << "j";
  EXPECT_EQ(News(), 1) << "its journal";
  std::ofstream(dir_ / "other.db") << "o";
  fs::remove(dir_ / "other.db");
  EXPECT_EQ(News(), 0) << "another file";
}

// Names made and taken away count, written ones only where asked; the
// folder going is news; after Clear nothing is.
TEST_F(FolderWatchTest, NamesMadeTakenAwayOrTheFolderGoneAreNewsUntilCleared) {
  fs::create_directories(dir_ / "sub");
  ASSERT_TRUE(watch_.Add(dir_.string(), {{"native"}, {"-runtime"}, {}}, false));
  ASSERT_TRUE(watch_.Add((dir_ / "sub").string(), {{"x"}, {}, {}}, false));
  struct Case {
    const char* what;
    std::function<void()> act;
    int news;
  };
  const Case cases[] = {
      {"a name made", [&] { std::ofstream(dir_ / "native"); }, 1},
      {"written where that does not count", [&] { std::ofstream(dir_ / "native") << "more"; }, 0},
      {"taken away", [&] { fs::remove(dir_ / "native"); }, 1},
      {"a folder of the suffix", [&] { fs::create_directories(dir_ / "abc-runtime"); }, 1},
      {"another name", [&] { std::ofstream(dir_ / "native.old"); }, 0},
      {"moved in", [&] { fs::rename(dir_ / "native.old", dir_ / "native"); }, 1},
      {"the other folder gone", [&] { fs::remove_all(dir_ / "sub"); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(News(), c.news);
  }
  watch_.Clear();
  fs::remove(dir_ / "native");
  EXPECT_EQ(News(), 0);
  EXPECT_FALSE(watch_.Add("relative/folder", {{"x"}, {}, {}}, false));
  EXPECT_FALSE(watch_.Add((dir_ / "not-there").string(), {{"x"}, {}, {}}, false));
}

}  // namespace
}  // namespace files
