// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>

#include "Child.h"
#include "platform/store/Registry.h"

namespace store {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunChild;
using testing::TempDir;
using testing::WriteFile;

// Sets an environment variable for one test (nullptr unsets it).
class Env {
 public:
  // The old value is copied into a string before the change, because setenv and unsetenv may
  // invalidate the pointer getenv returned. The name is kept as a bare pointer, so it must outlive
  // this object; the tests pass literals.
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // An empty optional means the variable was unset, which is put back as unset and not as an empty
  // string. Destructors run in reverse order, so nested settings unwind correctly.
  ~Env() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Gives the permission bits together with setuid, setgid and sticky, so an exact comparison also
// catches a stray special bit. If stat fails, the test is marked as failed and the zeroed struct
// yields 0.
unsigned Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(StoreFile, DefaultPathFollowsXdgConfigHome) {
  {
    Env config("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(DefaultPath(), "/somewhere/config/quorvane-cdplayer/registry.sqlite3");
  }
  Env home("HOME", "/home/user");
  // Unset, empty and relative values all count as no setting, and the path falls back to .config
  // under HOME.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    SCOPED_TRACE(unusable ? unusable : "(unset)");
    Env config("XDG_CONFIG_HOME", unusable);
    EXPECT_EQ(DefaultPath(), "/home/user/.config/quorvane-cdplayer/registry.sqlite3");
  }
}

TEST(StoreFile, TheDefaultStoreIsPrivateToTheUser) {
  TempDir dir;
  const std::string config = dir.File("config");
  Env env("XDG_CONFIG_HOME", config.c_str());
  // Whatever the umask lets through, the modes are exact.
  const mode_t old = ::umask(0);
  // Drops any store an earlier test left as the default, so that the next call has to work out its
  // path from the environment set above.
  SetDefaultStore(nullptr);
  auto store = DefaultStore();
  ::umask(old);
  // Later tests must not inherit a default store that lives in this temporary directory. The local
  // pointer still keeps it usable for the checks below.
  SetDefaultStore(nullptr);

  EXPECT_EQ(store->Path(), config + "/quorvane-cdplayer/registry.sqlite3");
  // The config directory did not exist before, so the store made it too. With a umask of 0, a
  // directory created with a loose mode such as 0777 would show up here.
  EXPECT_EQ(Mode(config), 0700u);
  EXPECT_EQ(Mode(config + "/quorvane-cdplayer"), 0700u);
  EXPECT_EQ(Mode(store->Path()), 0600u);
}

TEST(StoreFile, AStoreThatCannotBeMadeFailsToCreateTheKey) {
  TempDir dir;
  WriteFile(dir.File("plain-file"), "x");
  // A file where a directory should be stops even a privileged user.
  const std::string config = dir.File("plain-file/config");
  Env env("XDG_CONFIG_HOME", config.c_str());
  SetDefaultStore(nullptr);
  // An ini file built without a store uses the default one, so the failure to make the file
  // surfaces in this constructor. The message names only the key, while the detail has to mention
  // the path that was in the way.
  try {
    TRegIniFile ini("Quorvane");
    ADD_FAILURE() << "no failure raised";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to create key Quorvane");
    EXPECT_NE(e.Detail().find("plain-file"), std::string::npos) << e.Detail();
  }
  SetDefaultStore(nullptr);
}

// Damaged files as SQLite finds them: not a database at all, and a
// database whose pages were overwritten.
struct Damage {
  const char* name;
  // Leaves a damaged file at the path; the file need not exist beforehand.
  void (*apply)(const std::string& path);
};

// Writes 600 copies of a 28-byte phrase, 16,800 bytes in all, with no SQLite header at the start.
void WriteGarbage(const std::string& path) {
  std::string junk;
  for (int i = 0; i < 600; ++i)
    junk += "this is not a settings file ";
  WriteFile(path, junk);
}

// Builds a real store and then spoils the start of every 4096-byte block except the first. The
// first block, with the SQLite header, stays intact, so the file still looks like a database until
// something reads further in.
void OverwritePages(const std::string& path) {
  {
    // The store lives in its own scope so that its connection is closed before the file is read
    // back and rewritten as plain bytes.
    auto store = Store::Open(path);
    const KeyId key = store->CreateKey(Store::kRoot, "Quorvane\\CD Player");
    // 300 values of 200 characters make at least 60,000 bytes, well over the 20,480 that the size
    // check below asks for.
    for (int i = 0; i < 300; ++i)
      store->SetValue(key, "Track " + std::to_string(i),
                      {ValueType::String, std::string(200, 'n')});
  }
  std::string bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), 5u * 4096);
  for (std::size_t i = 4096; i < bytes.size(); i += 4096)
    bytes.replace(i, 16, 16, '\xA5');
  WriteFile(path, bytes);
}

// `<path>.damaged-YYYYMMDD-HHMMSS`.
bool IsDamagedName(const std::string& name, const std::string& path) {
  const std::string prefix = path + ".damaged-";
  // A name shorter than the prefix compares unequal here, so the substr below never starts past
  // the end.
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string stamp = name.substr(prefix.size());
  // Eight digits, a dash and six digits make 15 characters, with the dash at index 8. Anything
  // after the seconds makes the name fail, and the digits are not checked to form a real date.
  if (stamp.size() != 15 || stamp[8] != '-') return false;
  for (std::size_t i = 0; i < stamp.size(); ++i)
    if (i != 8 && !std::isdigit(static_cast<unsigned char>(stamp[i]))) return false;
  return true;
}

// Test names made from this may hold only letters, digits and underscores, so each Damage name has
// to keep to those.
std::string DamageName(const ::testing::TestParamInfo<Damage>& param) {
  return param.param.name;
}

class StoreDamaged : public ::testing::TestWithParam<Damage> {
 protected:
  // Must stay declared before the path, whose initializer calls it; members are initialized in the
  // order of declaration.
  TempDir dir;
  std::string path = dir.File("registry.sqlite3");
};

TEST_P(StoreDamaged, IsMovedAsideAndAFreshStoreStarts) {
  GetParam().apply(path);
  // Taken after the damage and before the open, so it is the exact content that the moved file has
  // to show.
  const std::string before = ReadFile(path);

  auto store = Store::Open(path);

  auto recovery = store->TakeRecovery();
  ASSERT_TRUE(recovery);
  EXPECT_EQ(recovery->path, path);
  EXPECT_TRUE(IsDamagedName(recovery->moved_to, path)) << recovery->moved_to;
  EXPECT_EQ(ReadFile(recovery->moved_to), before);  // nothing lost
  EXPECT_FALSE(store->TakeRecovery());              // told once

  // The fresh store works and stays.
  TRegIniFile ini(store, "Quorvane");
  ini.WriteString("CD Player", "Repeat", "1");
  // A second connection while the first is still open: it must find a sound file and have no
  // recovery of its own to report.
  auto reopened = Store::Open(path);
  EXPECT_FALSE(reopened->TakeRecovery());
  EXPECT_EQ(TRegIniFile(reopened, "Quorvane").ReadString("CD Player", "Repeat", ""), "1");
}

// The files this process has open, by where they are now.
std::vector<std::string> OpenFiles() {
  // On Linux each entry of /proc/self/fd is a link to the open file under its present name. A file
  // renamed while open therefore appears under its new name, which is how a leftover handle on the
  // moved file is noticed.
  std::vector<std::string> files;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    // A link that cannot be read gives an empty path and is skipped; without the error code,
    // read_symlink would throw.
    std::error_code ignored;
    const fs::path target = fs::read_symlink(fd.path(), ignored);
    if (!target.empty()) files.push_back(target.string());
  }
  return files;
}

TEST_P(StoreDamaged, TheDamagedFileIsLetGoAndTheFreshOneServesAsItsOwn) {
  GetParam().apply(path);
  auto store = Store::Open(path);
  // The moved name is matched below as a prefix of every open file, so a handle on its "-wal"
  // companion would be caught as well.
  const auto recovery = store->TakeRecovery();
  ASSERT_TRUE(recovery);
  // Nothing of the first connection lingers on the damaged file, not even a
  // statement it prepared.
  for (const std::string& file : OpenFiles())
    EXPECT_EQ(file.rfind(recovery->moved_to, 0), std::string::npos) << file;

  const KeyId key = store->CreateKey(Store::kRoot, "Quorvane\\CD Player");
  store->SetValue(key, "Artist", {ValueType::String, "fresh"});
  EXPECT_EQ(store->GetValue(key, "Artist")->data, "fresh");
  EXPECT_EQ(store->SubKeyNames(Store::kRoot), std::vector<std::string>{"Quorvane"});
  // The revision has to change when another connection writes to the same file, as that is how
  // this store can tell that its data moved on.
  const std::uint64_t revision = store->Revision();
  // The key id is valid in the second connection too, because both have the same database open.
  // The temporary store closes at the end of the statement.
  Store::Open(path)->SetValue(key, "Artist", {ValueType::String, "other"});
  EXPECT_NE(store->Revision(), revision);
  EXPECT_EQ(store->GetValue(key, "Artist")->data, "other");
}

INSTANTIATE_TEST_SUITE_P(Files, StoreDamaged,
                         ::testing::Values(Damage{"NotADatabase", WriteGarbage},
                                           Damage{"OverwrittenPages", OverwritePages}),
                         DamageName);

TEST(StoreFile, TwoDamagedFilesInOneSecondAreBothKept) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  // Each file is filled with its own digit, so the checks below can tell which content ended up
  // under which name.
  WriteFile(path, std::string(8192, '1'));
  // The temporary store is gone at the end of this line, so the path is free to be overwritten
  // with the second damaged file.
  const auto first = Store::Open(path)->TakeRecovery();
  WriteFile(path, std::string(8192, '2'));
  const auto second = Store::Open(path)->TakeRecovery();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->moved_to, second->moved_to);
  EXPECT_EQ(ReadFile(first->moved_to), std::string(8192, '1'));
  EXPECT_EQ(ReadFile(second->moved_to), std::string(8192, '2'));
}

TEST(StoreFile, TheLogOfADamagedFileGoesWithIt) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  WriteGarbage(path);
  // SQLite finds a write-ahead log by the database's name plus "-wal". Left in place, this one
  // would sit beside the fresh store as if it were its own.
  WriteFile(path + "-wal", "write-ahead log of the damaged file");
  const auto recovery = Store::Open(path)->TakeRecovery();
  ASSERT_TRUE(recovery);
  EXPECT_EQ(ReadFile(recovery->moved_to + "-wal"), "write-ahead log of the damaged file");
  EXPECT_FALSE(fs::exists(path + "-wal"));
}

TEST(StoreFile, AnUnwritableFileCanStillBeRead) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  {
    TRegIniFile ini(Store::Open(path), "Quorvane");
    ini.WriteString("CD Player", "Repeat", "1");
  }
  ::chmod(path.c_str(), 0400);
  // The directory changes owner along with the file, so the child has the owner's rights there and
  // the file's 0400 mode is what stands in the way of a write.
  if (testing::CanSwitchUser()) {
    // Permissions do not hold back root; the child reads as another user.
    ASSERT_EQ(::chown(dir.Path().c_str(), testing::kOtherUser, testing::kOtherUser), 0);
    ASSERT_EQ(::chown(path.c_str(), testing::kOtherUser, testing::kOtherUser), 0);
  }
  // The child reports through one string of parts ended by bars, and the parent does the checking.
  const std::string seen = RunChild([&] {
    // The switch has to come before the open, so that the file is opened with the other user's
    // rights.
    if (testing::CanSwitchUser()) testing::BecomeOtherUser();
    std::string out;
    TRegIniFile ini(Store::Open(path), "Quorvane");
    out += ini.ReadString("CD Player", "Repeat", "?") + "|";
    // The plus turns each captureless lambda into a plain function pointer. Both then have the
    // same type, which the braced list needs.
    for (auto write : {+[](TRegIniFile& i) { i.WriteString("CD Player", "Repeat", "0"); },
                       +[](TRegIniFile& i) { i.WriteString("CD Player\\New", "Artist", "x"); }}) {
      try {
        write(ini);
        out += "written|";
      } catch (const ERegistryException& e) {
        out += std::string(e.what()) + "|";
      }
    }
    return out;
  });
  // The first write goes to an existing key and fails at the value; the second needs a new key and
  // already fails there.
  EXPECT_EQ(seen, "1|Failed to set data for 'Repeat'|Failed to create key CD Player\\New|");
  ::chmod(path.c_str(), 0600);
  // The refused write of "0" must have left the stored "1" alone.
  EXPECT_EQ(TRegIniFile(Store::Open(path), "Quorvane").ReadString("CD Player", "Repeat", ""), "1");
}

TEST(StoreFile, AFullDiskFailsTheWriteAndKeepsEverythingBefore) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  // Creates the store while there is still room, so the child's limit is met by its writes and not
  // by the making of the file.
  Store::Open(path);
  // The file size limit stands in for a full disk: writes past it fail
  // with EFBIG, exactly where a full file system would say ENOSPC.
  const std::string seen = RunChild([&] {
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // store can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit is 262,144 bytes for each file, so a single file can hold at most 13 values of
    // 20,000 bytes.
    const rlimit limit{256 * 1024, 256 * 1024};
    // This text has no bar in it, so the parent's search for one fails and prints it.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    TRegIniFile ini(Store::Open(path), "Quorvane");
    // Only the exception ends this loop. Its index is then both the number of values written and
    // the number in the name of the one that failed.
    for (int i = 0;; ++i) {
      try {
        ini.WriteString("CD Player", "Big " + std::to_string(i), std::string(20000, 'b'));
      } catch (const ERegistryException& e) {
        return std::to_string(i) + "|" + e.what();
      }
    }
  });
  const auto bar = seen.find('|');
  ASSERT_NE(bar, std::string::npos) << seen;
  const int written = std::stoi(seen.substr(0, bar));
  EXPECT_GT(written, 3);
  EXPECT_EQ(seen.substr(bar + 1), "Failed to set data for 'Big " + std::to_string(written) + "'");

  auto store = Store::Open(path);
  // A write that ran out of room must not leave a file that counts as damaged.
  EXPECT_FALSE(store->TakeRecovery());
  TRegIniFile ini(store, "Quorvane");
  // Opened without permission to create, so the key itself must have survived. The empty section
  // in the reads below then means this key.
  ASSERT_TRUE(ini.OpenKey("CD Player", false));
  for (int i = 0; i < written; ++i)
    EXPECT_EQ(ini.ReadString("", "Big " + std::to_string(i), "missing"), std::string(20000, 'b'));
  // The failed value must be absent altogether, not present with part of its data.
  EXPECT_FALSE(ini.ValueExists("Big " + std::to_string(written)));
}

}  // namespace
}  // namespace store

namespace store {
namespace {

using testing::CatalogueDisc;
using testing::CatalogueText;
using testing::DamageLeaf;
using testing::DiscsNotIn;
using testing::FillCatalogue;
using testing::kCatalogueTracks;
using testing::TempDir;

constexpr int kDiscs = 50;

// Whether disc i came back with every text it had.
bool DiscIsWhole(TRegIniFile& player, int i) {
  // A text that is missing reads as the empty default and so differs from the catalogue's. After
  // the first mismatch the remaining tracks are not read.
  const std::string disc = CatalogueDisc(i);
  bool whole = player.ReadString(disc, "Artist", "") == CatalogueText("Artist", i) &&
               player.ReadString(disc, "Title", "") == CatalogueText("Title", i);
  for (int t = 1; t <= kCatalogueTracks; ++t)
    whole = whole && player.ReadString(disc, "Track " + std::to_string(t), "") ==
                         CatalogueText("Song " + std::to_string(t), i);
  return whole;
}

// The parameter is the name of the table that has one leaf page damaged.
class StoreDamagedLeaf : public ::testing::TestWithParam<const char*> {};

TEST_P(StoreDamagedLeaf, EveryDiscOutsideThePageComesBackWhole) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  // The temporary store closes at the end of the statement, before the file is damaged from
  // outside.
  FillCatalogue(*Store::Open(path), kDiscs);
  // The page's content tells which discs had rows on it; all the others have to come back whole.
  const std::string page = DamageLeaf(path, GetParam());
  const std::string damaged = testing::ReadFile(path);
  const std::vector<int> outside = DiscsNotIn(page, kDiscs);

  // One page of rows is damaged: the open finds it only when it reads
  // there (the keys' first page); the whole-file check after the start
  // finds it anywhere.
  auto store = Store::Open(path);
  auto recovery = store->TakeRecovery();
  if (!recovery) {
    EXPECT_STREQ(GetParam(), "reg_values");
    // The check returns false for a damaged file and also carries out the recovery, which can then
    // be collected just as after an open.
    EXPECT_FALSE(store->CheckIntegrity());
    recovery = store->TakeRecovery();
  }
  ASSERT_TRUE(recovery);
  EXPECT_EQ(testing::ReadFile(recovery->moved_to), damaged);  // kept as it was
  TRegIniFile player(store, "Quorvane\\CD Player");
  EXPECT_EQ(player.ReadString("", "Repeat", ""), "1");
  int whole = 0;
  for (int i = 0; i < kDiscs; ++i)
    whole += DiscIsWhole(player, i);
  for (int i : outside)
    EXPECT_TRUE(DiscIsWhole(player, i)) << "disc " << i;
  EXPECT_GE(whole, int(outside.size()));
  // The lower bound counts the "Repeat" value as 1, and an artist, a title and the tracks for
  // every disc outside the page. Rows saved from partly lost discs may push the count higher.
  EXPECT_GE(recovery->values, 1 + outside.size() * (2 + kCatalogueTracks));
  // The fresh store is a store like any other: it takes writes and keeps them.
  player.WriteString(CatalogueDisc(0), "Artist", "written after");
  EXPECT_EQ(TRegIniFile(Store::Open(path), "Quorvane\\CD Player")
                .ReadString(CatalogueDisc(0), "Artist", ""),
            "written after");
}

// A leaf of the values loses the rows on it; a leaf of the keys loses none,
// as every key is kept a second time in the index of (parent, name).
INSTANTIATE_TEST_SUITE_P(Tables, StoreDamagedLeaf, ::testing::Values("reg_values", "reg_keys"));

// If the damaged values page held no disc rows, the test above would pass without any loss to
// recover from.
TEST(StoreDamagedLeaf, TheValuesPageHeldSomeDiscsAndTheKeysPageNone) {
  // What the table above rests on: the damaged values page did hold rows.
  for (const char* table : {"reg_values", "reg_keys"}) {
    TempDir dir;
    const std::string path = dir.File("registry.sqlite3");
    FillCatalogue(*Store::Open(path), kDiscs);
    const auto outside = DiscsNotIn(DamageLeaf(path, table), kDiscs);
    if (std::string(table) == "reg_values")
      EXPECT_LT(outside.size(), std::size_t(kDiscs));
    else
      EXPECT_EQ(outside.size(), std::size_t(kDiscs));
  }
}

// Damaged files that are not what the store makes: nothing of theirs is
// run, and only rows of the store's own shapes come back.
struct Foreign {
  const char* name;
  const char* sql;                     // run on a fresh store file before it is damaged
  // Compared exactly, and direct subkeys only: a key recovered deeper down does not appear here.
  std::vector<std::string> keys_back;  // the subkeys of the root afterwards
  // The number of values the recovery reports, across all keys.
  std::size_t values_back;
};

class StoreForeignFile : public ::testing::TestWithParam<Foreign> {};

TEST_P(StoreForeignFile, GivesBackOnlyRowsOfTheStoresShape) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  // Makes the store's own tables first, so the SQL of each case works on the real schema.
  Store::Open(path);
  {
    sqlite3* db = nullptr;
    // The filler gets 400 rows of 100 random bytes, at least 40,000 bytes, which is enough for
    // several leaf pages.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // A filler table of many pages, so that a page of it can be damaged
    // without touching the rows under test.
    const std::string sql =
        std::string(GetParam().sql) +
        "; CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
        "FROM n WHERE i < 400) INSERT INTO filler SELECT randomblob(100) FROM n;";
    char* error = nullptr;
    // The message is streamed only when the assertion fails, so the null pointer left by a success
    // is never printed.
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_close(db);
  }
  DamageLeaf(path, "filler");

  auto store = Store::Open(path);
  // Opening reads nothing from the filler, so its damage stays unnoticed until the whole file is
  // checked.
  EXPECT_FALSE(store->CheckIntegrity());
  const auto recovery = store->TakeRecovery();
  ASSERT_TRUE(recovery);
  EXPECT_EQ(store->SubKeyNames(Store::kRoot), GetParam().keys_back);
  EXPECT_EQ(recovery->values, GetParam().values_back);
  // The trigger of a hostile file never ran, in the damaged file or here.
  EXPECT_EQ(store->OpenKey(Store::kRoot, "Ran"), std::nullopt);
}

// In the first case keys 2 and 7 survive with one value each, and only "Good" sits directly under
// the root, whose id is 1. Key 3 has a backslash in its name, 4 has no parent, 5 hangs from 4, and
// 6 has a blob for a name. The four other values fail by unknown type, a number as data, the
// orphaned key, or a blob name. With a view in place of a table, not even the sound key comes
// back. In the last case the value on the root returns without the trigger's key.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreForeignFile,
    ::testing::Values(
        Foreign{"OddRowsAreLeftOut",
                "INSERT INTO reg_keys(id, parent, name) VALUES (2, 1, 'Good'), (3, 1, 'a\\b'), "
                "(4, 999, 'Orphan'), (5, 4, 'BelowTheOrphan'), (6, 1, x'37'), (7, 2, 'Sub');"
                "INSERT INTO reg_values(key, name, type, data) VALUES (2, 'Kept', 1, 'yes'), "
                "(7, 'AlsoKept', 4, x'01000000'), (2, 'BadType', 99, 'x'), (2, 'NumberData', 1, "
                "5), (4, 'OfTheOrphan', 1, 'x'), (2, x'41', 1, 'x')",
                {"Good"},
                2},
        Foreign{"AViewInPlaceOfATable",
                "DROP TABLE reg_values; CREATE TABLE hidden(key, name, type, data);"
                "CREATE VIEW reg_values AS SELECT * FROM hidden;"
                "INSERT INTO reg_keys(id, parent, name) VALUES (2, 1, 'Good')",
                {},
                0},
        Foreign{"ATriggerOnTheTable",
                "CREATE TRIGGER t AFTER INSERT ON reg_keys BEGIN INSERT INTO reg_keys(parent, "
                "name) VALUES (1, 'Ran'); END;"
                "INSERT INTO reg_values(key, name, type, data) VALUES (1, 'Kept', 1, 'yes')",
                {},
                1}),
    [](const ::testing::TestParamInfo<Foreign>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace store

namespace store {
namespace {

// Returns the message so that a caller can compare it in one line. Exceptions of other types pass
// through and fail the test.
std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const ERegistryException& e) {
    return e.what();
  }
  return "nothing raised";
}

TEST(StoreLocked, AFileLockedPastTheWaitOpensAndTheKeysLandWhereTheyBelongOnceItIsFree) {
  testing::TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  {
    // Gives the file a key from before the lock, which shows at the end that the late writes added
    // to the file and did not replace it.
    TRegIniFile ini(Store::Open(path), "Other");
    ini.WriteString("", "Kept", "yes");
  }
  testing::LockHolder lock(path);
  ASSERT_TRUE(lock.Holding());

  auto store = Store::Open(path);
  EXPECT_TRUE(store->TakeLockedAtOpen());
  EXPECT_FALSE(store->TakeLockedAtOpen());  // told once
  // The store itself throws for a read of a locked file, whereas the ini file below answers reads
  // with the default and raises only on writes.
  try {
    store->SubKeyNames(Store::kRoot);
    ADD_FAILURE() << "read a locked file";
  } catch (const Error& e) {
    EXPECT_TRUE(e.Locked());
    EXPECT_EQ(std::string(e.what()), path + ": another program keeps it locked");
  }
  // Neither key can be made yet; both stay current by their path.
  TRegIniFile ini(store, "Quorvane");
  // Returns true although the key could not be made; the ini file remembers the path and makes the
  // missing keys at the first write that gets through.
  EXPECT_TRUE(ini.OpenKey("CD Player", true));
  EXPECT_EQ(ini.ReadString("", "Repeat", "default"), "default");
  EXPECT_FALSE(ini.ValueExists("Repeat"));
  EXPECT_EQ(Raised([&] { ini.WriteString("", "Repeat", "1"); }), "Failed to set data for 'Repeat'");
  EXPECT_EQ(Raised([&] { ini.WriteString("Disc", "Artist", "x"); }), "Failed to create key Disc");

  lock.Release();
  // The same object is used again without reopening the key, so this write has to create the whole
  // path from the root.
  ini.WriteString("", "Repeat", "1");
  ini.WriteString("Disc", "Artist", "x");
  // Reads through a new connection from the root with full paths, so a key that landed in the
  // wrong place would be missed.
  TRegIniFile check(Store::Open(path), "");
  EXPECT_EQ(check.ReadString("Quorvane\\CD Player", "Repeat", ""), "1");
  EXPECT_EQ(check.ReadString("Quorvane\\CD Player\\Disc", "Artist", ""), "x");
  EXPECT_EQ(check.ReadString("Other", "Kept", ""), "yes");
  // Exactly two keys under the root: neither "CD Player" nor "Disc" was created there by mistake.
  EXPECT_EQ(store->SubKeyNames(Store::kRoot), (std::vector<std::string>{"Other", "Quorvane"}));
}

TEST(StoreLocked, ALockHeldForAMomentIsWaitedFor) {
  testing::TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  // Opened before the lock is taken, so it is the write and not the open that meets the lock.
  auto store = Store::Open(path);
  testing::LockHolder lock(path);
  ASSERT_TRUE(lock.Holding());
  // Has to return at once, with the release following later; otherwise the write below would find
  // the file already free.
  lock.ReleaseAfter(200);
  // The write waits for the lock instead of failing.
  TRegIniFile ini(store, "Quorvane");
  ini.WriteString("CD Player", "Repeat", "1");
  EXPECT_EQ(TRegIniFile(Store::Open(path), "Quorvane").ReadString("CD Player", "Repeat", ""), "1");
}

}  // namespace
}  // namespace store
