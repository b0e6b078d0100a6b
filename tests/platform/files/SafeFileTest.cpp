// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the program reads, replaced by what would hang or flood a
// careless reader: a FIFO (an open waits for a writer for ever), a link to
// /dev/zero (endless), a folder, a sparse file far over its kind's size.
// Each reader comes back at once; a file of ours is moved aside and a
// proper one takes its place, a disc image the user named is left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "catalogue/online/LookupCache.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/files/SafeFile.h"
#include "platform/store/Store.h"

namespace fs = std::filesystem;

namespace {

struct Odd {
  const char* what;
  std::function<void(const std::string& path)> make;
};

void MakeSparse(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

const Odd kOdd[] = {
    {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
    {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    {"a 2 GiB file", [](const std::string& p) { MakeSparse(p, off_t(2) << 30); }},
};

class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/qv-files-XXXXXX";
    dir_ = ::mkdtemp(name);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  // The odd file moved aside beside `path`, "" when there is none.
  std::string MovedAside(const std::string& path) const {
    const std::string prefix = fs::path(path).filename().string() + ".odd-";
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(prefix, 0) == 0) return e.path().string();
    return "";
  }

 private:
  fs::path dir_;
};

bool IsRegular(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TEST(OddFiles, TheLookupMemoryIsMovedAsideAndWrittenAfresh) {
  for (const Odd& odd : kOdd) {
    SCOPED_TRACE(odd.what);
    Scratch dir;
    const std::string path = dir.File("lookups");
    odd.make(path);
    testing::internal::CaptureStderr();
    online::LookupCache cache(path);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cache.Due("disc", 0));
    EXPECT_NE(dir.MovedAside(path), "");
    EXPECT_NE(said.find("the lookup memory " + path), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    cache.Remember("disc", 100, "failed");
    EXPECT_TRUE(IsRegular(path));
    EXPECT_FALSE(online::LookupCache(path).Due("disc", 50));
  }
}

// The scratch name the memory is written through is not trusted either.
TEST(OddFiles, TheLookupMemorysScratchFileIsReplacedWhateverItIs) {
  for (const Odd& odd : kOdd) {
    SCOPED_TRACE(odd.what);
    if (std::string(odd.what) == "a folder") continue;  // a folder is not unlinked; the save fails
    Scratch dir;
    const std::string path = dir.File("lookups");
    odd.make(path + ".new");
    online::LookupCache cache(path);
    cache.Remember("disc", 100, "failed");
    EXPECT_TRUE(IsRegular(path));
    EXPECT_FALSE(online::LookupCache(path).Due("disc", 50));
  }
}

TEST(OddFiles, TheStoreAndItsJournalAreMovedAsideAndAFreshStoreOpens) {
  for (const char* suffix : {"", "-journal"}) {
    for (const Odd& odd : kOdd) {
      SCOPED_TRACE(std::string(odd.what) + " as registry.sqlite3" + suffix);
      Scratch dir;
      const std::string path = dir.File("registry.sqlite3");
      odd.make(path + suffix);
      testing::internal::CaptureStderr();
      auto store = store::Store::Open(path);
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_NE(dir.MovedAside(path + suffix), "");
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      const store::KeyId key = store->CreateKey(store::Store::kRoot, "Quorvane\\CD Player");
      store->SetValue(key, "Repeat", {store::ValueType::String, "1"});
      EXPECT_EQ(store->GetValue(key, "Repeat")->data, "1");
      EXPECT_TRUE(IsRegular(path));
    }
  }
}

// A store that is a link to a proper file (settings kept elsewhere) is used.
TEST(OddFiles, AStoreLinkedToARegularFileIsUsedWhereItLeads) {
  Scratch dir;
  const std::string real = dir.File("elsewhere.sqlite3");
  const std::string path = dir.File("registry.sqlite3");
  {
    auto store = store::Store::Open(real);
    store->SetValue(store::Store::kRoot, "Kept", {store::ValueType::String, "yes"});
  }
  fs::create_symlink(real, path);
  auto store = store::Store::Open(path);
  EXPECT_EQ(store->GetValue(store::Store::kRoot, "Kept")->data, "yes");
  EXPECT_EQ(dir.MovedAside(path), "");
}

// A disc image is the user's: refused with a reason, never moved.
TEST(OddFiles, ADiscImageThatIsNotAFileIsRefusedAndLeftWhereItIs) {
  for (const Odd& odd : kOdd) {
    SCOPED_TRACE(odd.what);
    Scratch dir;
    const std::string path = dir.File("album.cue");
    odd.make(path);
    cdaudio::Toc toc;
    const std::string problem = cdaudio::ReadDiscImage(path, &toc);
    EXPECT_NE(problem, "");
    EXPECT_EQ(dir.MovedAside(path), "");
    EXPECT_TRUE(fs::exists(fs::symlink_status(path)));
  }
}

TEST(OddFiles, TheHelperSaysWhatItFound) {
  Scratch dir;
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    files::Kind kind;
    files::Problem problem;
    const char* why;
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, {}, files::Problem::kMissing, "no such file"},
      {"FIFO", kOdd[0].make, {}, files::Problem::kNotRegular, "a FIFO, not a file"},
      {"link refused", kOdd[1].make, {}, files::Problem::kLink, "a link, not a file"},
      {"link followed",
       kOdd[1].make,
       {.follow_links = true},
       files::Problem::kNotRegular,
       "a character device, not a file"},
      {"folder", kOdd[2].make, {}, files::Problem::kNotRegular, "a folder, not a file"},
      {"over the cap",
       [](const std::string& p) { MakeSparse(p, 4097); },
       {.max_bytes = 4096},
       files::Problem::kTooBig,
       "larger than 4 KiB"},
      {"at the cap",
       [](const std::string& p) { MakeSparse(p, 4096); },
       {.max_bytes = 4096},
       files::Problem::kNone,
       ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("f" + std::to_string(n++));
    c.make(path);
    std::string bytes, why;
    files::Problem problem = files::Problem::kUnreadable;
    const bool read = files::ReadWhole(path, c.kind, &bytes, &problem, &why);
    EXPECT_EQ(read, c.problem == files::Problem::kNone);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(why, c.why);
    if (read) {
      EXPECT_EQ(bytes.size(), 4096u);
    }
  }
}

// Someone else's file in our place is not ours to move.
TEST(OddFiles, AnotherUsersFileIsLeftWithOneLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  Scratch dir;
  const std::string path = dir.File("lookups");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
  testing::internal::CaptureStderr();
  online::LookupCache cache(path);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("not ours"), std::string::npos) << said;
  EXPECT_EQ(dir.MovedAside(path), "");
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
