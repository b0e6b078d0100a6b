// SPDX-License-Identifier: GPL-3.0-or-later
// The store's backups and what a damaged file is rebuilt from: the newest
// whole backup, and over it every row the damaged file still gives, for
// every page of the file overwritten in turn and the file cut at every page.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "Child.h"
#include "PageDamage.h"
#include "platform/store/Registry.h"
#include "platform/store/Salvage.h"

namespace store {
namespace {

namespace fs = std::filesystem;
using testing::CatalogueDisc;
using testing::CatalogueText;
using testing::FillCatalogue;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr int kDiscs = 50;
constexpr std::size_t kPage = 4096;

unsigned Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Discs whose artist, title and every track read back as written.
int WholeDiscs(const std::shared_ptr<Store>& store, int discs) {
  TRegIniFile player(store, "Quorvane\\CD Player");
  int whole = 0;
  for (int i = 0; i < discs; ++i) {
    const std::string disc = CatalogueDisc(i);
    bool ok = player.ReadString(disc, "Artist", "") == CatalogueText("Artist", i) &&
              player.ReadString(disc, "Title", "") == CatalogueText("Title", i);
    for (int t = 1; ok && t <= testing::kCatalogueTracks; ++t)
      ok = player.ReadString(disc, "Track " + std::to_string(t), "") ==
           CatalogueText("Song " + std::to_string(t), i);
    whole += ok;
  }
  return whole;
}

// Opens a damaged store as the program does: the open, then the check.
std::shared_ptr<Store> OpenAndCheck(const std::string& path) {
  auto store = Store::Open(path);
  store->CheckIntegrity();
  return store;
}

TEST(StoreBackup, TwoAreKeptPrivateNewestFirst) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  auto store = Store::Open(path);
  store->SetValue(Store::kRoot, "Round", {ValueType::String, "1"});
  ASSERT_TRUE(store->WriteBackup());
  store->SetValue(Store::kRoot, "Round", {ValueType::String, "2"});
  ASSERT_TRUE(store->WriteBackup());
  store->SetValue(Store::kRoot, "Round", {ValueType::String, "3"});
  ASSERT_TRUE(store->WriteBackup());
  EXPECT_EQ(store->BackupPath(1), path + ".backup-1");
  for (int n : {1, 2}) {
    EXPECT_EQ(Mode(store->BackupPath(n)), 0600u);
    EXPECT_EQ(Store::Open(store->BackupPath(n))->GetValue(Store::kRoot, "Round")->data,
              std::to_string(4 - n));
  }
  EXPECT_FALSE(fs::exists(path + ".backup-3"));
  EXPECT_FALSE(fs::exists(path + ".backup-new"));
}

// What is written after the backup and lies on whole pages comes back; what
// the backup holds comes back from it; a damaged backup is passed over.
TEST(StoreBackup, ADamagedStoreStartsFromTheBackupAndTakesTheNewerRows) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  {
    auto store = Store::Open(path);
    FillCatalogue(*store, kDiscs);
    store->WriteBackup();  // backup-2: 50 discs
    TRegIniFile(store, "Quorvane\\CD Player").WriteString("", "Look Up Names", "0");
    store->WriteBackup();  // backup-1: and the switch
    TRegIniFile(store, "Quorvane\\CD Player").WriteString("", "Repeat", "0");  // after
  }
  WriteFile(path + ".backup-1", ReadFile(path + ".backup-1").substr(0, kPage));  // cut: damaged
  // Page 1 overwritten: SQLite cannot even read the table list.
  std::string bytes = ReadFile(path);
  std::fill(bytes.begin(), bytes.begin() + kPage, '\x5a');
  WriteFile(path, bytes);

  auto store = Store::Open(path);
  const auto recovery = store->TakeRecovery();
  ASSERT_TRUE(recovery);
  EXPECT_EQ(recovery->backup, path + ".backup-2");
  EXPECT_EQ(WholeDiscs(store, kDiscs), kDiscs);
  TRegIniFile player(store, "Quorvane\\CD Player");
  EXPECT_EQ(player.ReadString("", "Repeat", ""), "0") << "the newer row from the damaged file";
  EXPECT_EQ(player.ReadString("", "Look Up Names", ""), "0");
}

// Without a backup, page 1 and a cut are survived too: the table list is
// the store's own, the pages that are there are read.
TEST(StoreBackup, WithoutABackupPageOneAndACutLoseOnlyTheirOwnRows) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut to half" : "page 1 overwritten");
    TempDir dir;
    const std::string path = dir.File("registry.sqlite3");
    FillCatalogue(*Store::Open(path), kDiscs);
    std::string bytes = ReadFile(path);
    const std::size_t pages = bytes.size() / kPage;
    if (cut)
      bytes.resize(pages / 2 * kPage);
    else
      std::fill(bytes.begin(), bytes.begin() + kPage, '\x5a');
    WriteFile(path, bytes);
    auto store = OpenAndCheck(path);
    ASSERT_TRUE(store->TakeRecovery());
    const int whole = WholeDiscs(store, kDiscs);
    if (cut)
      EXPECT_GT(whole, 0);
    else
      EXPECT_EQ(whole, kDiscs);
  }
}

// The page at the top of the values (an interior page: the way down to
// every leaf) lost, and no backup: the leaves are read off the pages.
TEST(StoreBackup, WithoutABackupTheValuesRootLostLosesNoRow) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  FillCatalogue(*Store::Open(path), kDiscs);
  int root = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'reg_values'", -1, &q,
                       nullptr);
    if (sqlite3_step(q) == SQLITE_ROW) root = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(db);
  }
  ASSERT_GT(root, 1);
  std::string bytes = ReadFile(path);
  ASSERT_EQ(std::uint8_t(bytes[std::size_t(root - 1) * kPage]), 0x05) << "not an interior page";
  std::fill(bytes.begin() + long(std::size_t(root - 1) * kPage),
            bytes.begin() + long(std::size_t(root) * kPage), '\x5a');
  WriteFile(path, bytes);
  auto store = OpenAndCheck(path);
  ASSERT_TRUE(store->TakeRecovery());
  EXPECT_EQ(WholeDiscs(store, kDiscs), kDiscs);
  EXPECT_EQ(TRegIniFile(store, "Quorvane\\CD Player").ReadString("", "Repeat", ""), "1");
}

// Damage found by the check after the start, while the program holds its
// handles: the keys come back under their ids, so the handles still serve.
TEST(StoreBackup, HandlesFromBeforeARebuildWhileRunningStillWork) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  {
    auto made = Store::Open(path);
    // Ids with a gap, as a store that lived has: a rebuild that numbered
    // the keys afresh would put the handles on other keys.
    made->CreateKey(Store::kRoot, "Gone");
    made->DeleteKey(Store::kRoot, "Gone");
    FillCatalogue(*made, kDiscs);
  }
  testing::DamageLeaf(path, "reg_values");
  auto store = Store::Open(path);
  TRegIniFile player(store, "Quorvane\\CD Player");
  ASSERT_FALSE(store->TakeRecovery()) << "the open was to see nothing";
  ASSERT_FALSE(store->CheckIntegrity());
  ASSERT_TRUE(store->TakeRecovery());
  player.WriteString("", "Repeat", "0");
  player.WriteString(CatalogueDisc(kDiscs - 1), "Artist", "written after");
  TRegIniFile fresh(Store::Open(path), "Quorvane\\CD Player");
  EXPECT_EQ(fresh.ReadString("", "Repeat", ""), "0");
  EXPECT_EQ(fresh.ReadString(CatalogueDisc(kDiscs - 1), "Artist", ""), "written after");
}

// Rows deleted long ago stay on the pages the free list holds: they are not
// read back as if they were the store's.
TEST(StoreBackup, DeletedDiscsOnFreePagesDoNotComeBack) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  {
    auto store = Store::Open(path);
    FillCatalogue(*store, kDiscs);
    TRegIniFile player(store, "Quorvane\\CD Player");
    store->Batch([&] {
      for (int i = 0; i < 40; ++i)
        player.DeleteKey(CatalogueDisc(i));
    });
  }
  std::string bytes = ReadFile(path);
  std::fill(bytes.begin(), bytes.begin() + long(kPage), '\x5a');  // page 1: the table list
  WriteFile(path, bytes);
  auto store = OpenAndCheck(path);
  ASSERT_TRUE(store->TakeRecovery());
  TRegIniFile player(store, "Quorvane\\CD Player");
  for (int i = 0; i < 40; ++i)
    EXPECT_FALSE(player.KeyExists(CatalogueDisc(i))) << "deleted disc " << i << " came back";
  int whole = 0;
  for (int i = 40; i < kDiscs; ++i)
    whole += player.ReadString(CatalogueDisc(i), "Title", "") == CatalogueText("Title", i);
  EXPECT_EQ(whole, kDiscs - 40);
}

// A damaged tree that leads a scan back to rows it gave already (found by
// the fuzzer: a 24 KB file gave 10.9 million rows and 1.7 GB): each row
// once, and the read ends.
TEST(StoreBackup, ATreeThatLoopsGivesEachRowOnce) {
  const Salvage found = SalvageFile(QV_STORE_FIXTURES "/looping-tree.sqlite3");
  std::set<std::pair<std::int64_t, std::string>> values;
  for (const SalvagedValue& v : found.values)
    EXPECT_TRUE(values.insert({v.key, v.name}).second) << v.key << " " << v.name;
  EXPECT_LT(found.values.size(), 24576u / 8) << "more rows than a 24 KB file can hold";
}

// Every page in turn, with a backup of yesterday's 50 discs: each of them
// comes back whole whatever page was hit, and so does the setting.
TEST(StoreBackup, EveryPageOverwrittenOrCutWithABackupLosesNoDisc) {
  TempDir dir;
  const std::string made = dir.File("made.sqlite3");
  {
    auto store = Store::Open(made);
    FillCatalogue(*store, kDiscs);
    store->WriteBackup();
  }
  const std::string original = ReadFile(made);
  const std::string backup = ReadFile(made + ".backup-1");
  const std::size_t pages = original.size() / kPage;
  ASSERT_GT(pages, 5u);
  for (const bool cut : {false, true}) {
    for (std::size_t page = 0; page < pages; ++page) {
      SCOPED_TRACE((cut ? "cut at page " : "page overwritten: ") + std::to_string(page + 1));
      TempDir round;
      const std::string path = round.File("registry.sqlite3");
      WriteFile(path, testing::DamagedPage(original, page, cut, kPage));
      WriteFile(path + ".backup-1", backup);
      auto store = OpenAndCheck(path);
      EXPECT_EQ(WholeDiscs(store, kDiscs), kDiscs);
      EXPECT_EQ(TRegIniFile(store, "Quorvane\\CD Player").ReadString("", "Repeat", ""), "1");
    }
  }
}

}  // namespace
}  // namespace store
