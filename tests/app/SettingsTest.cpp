// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "Child.h"
#include "FakeDesktop.h"
#include "app/Settings.h"
#include "platform/store/Registry.h"

namespace {

// Opens settings stores on real SQLite files in a temporary folder made for each test, and judges
// the outcome by the returned store and by the boxes collected in `desktop`. Damage is made by
// writing junk over a file or spoiling one of its pages while no store has it open, and the next
// OpenSettings must then cope with it. The whole-file check and the backups run later than the
// open, so those tests drive them by hand, with ProcessMessages for the idle loop and Advance for
// the virtual clock.
class Settings : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  Settings() {
    // mkdtemp writes the folder's real name over the six X's, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qv-settings-XXXXXX";
    dir = mkdtemp(pattern);
  }
  ~Settings() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(Settings, ADamagedFileIsMovedAsideAndTheUserToldOnceWhere) {
  const std::string path = (dir / "registry.sqlite3").string();
  {
    std::ofstream junk(path, std::ios::binary);
    // The literal's closing zero is not written, so the file is 15 + 4096 = 4111 bytes, the size
    // expected of the moved file below.
    junk << "SQLite format 3" << std::string(4096, '\x5a');
  }
  auto settings = OpenSettings(path);
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  const std::string& text = desktop.boxes[0].text;
  EXPECT_NE(text.find("damaged"), std::string::npos);
  const auto at = text.find(path + ".damaged-");
  ASSERT_NE(at, std::string::npos) << text;
  // The name runs up to the box's next '\r'. If it ended the text, find would give npos and substr
  // would take all that is left.
  const std::string moved = text.substr(at, text.find('\r', at) - at);
  EXPECT_TRUE(std::filesystem::exists(moved)) << moved;
  EXPECT_EQ(std::filesystem::file_size(moved), 15u + 4096u);  // nothing lost

  store::TRegIniFile ini(settings, "Quorvane");  // the fresh store works
  ini.WriteString("", "Repeat", "1");
  EXPECT_EQ(ini.ReadString("", "Repeat", ""), "1");
  auto again = OpenSettings(path);
  EXPECT_EQ(desktop.boxes.size(), 1u);
}

TEST_F(Settings, AHealthyFileOpensQuietly) {
  const std::string path = (dir / "registry.sqlite3").string();
  ASSERT_NE(OpenSettings(path), nullptr);
  ASSERT_NE(OpenSettings(path), nullptr);
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(Settings, AStoreThatCannotBeOpenedIsAnErrorBoxNotACrash) {
  // SQLite creates a missing file but not a missing folder, so this open must fail.
  const std::string path = (dir / "missing-folder" / "registry.sqlite3").string();
  EXPECT_EQ(OpenSettings(path), nullptr);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].caption, "Quorvane CD Player Error");
}

// A rebuilt store that lost "Look Up Names" does not start sending disc IDs
// out: the switch is off, and the box says so; one that kept it keeps it.
// The box counts what the fresh store holds.
TEST_F(Settings, ALostLookupSwitchComesBackOffAndTheBoxCountsWhatCameBack) {
  struct Case {
    const char* what;
    const char* kept;  // the switch in the backup, nullptr for none
    const char* after;
    bool told;
  };
  const Case cases[] = {
      {"no backup", nullptr, "0", true},
      {"a backup with the switch on", "1", "1", false},
      {"a backup with it off", "0", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three cases share one desktop; without this the count of one box would fail from the
    // second case on.
    desktop.boxes.clear();
    const std::string path = (dir / (std::string(c.what) + ".sqlite3")).string();
    {
      // The block closes the store before its file is overwritten below.
      auto store = store::Store::Open(path);
      store::TRegIniFile player(store, "Quorvane\\CD Player");
      player.WriteString("", "Repeat", "1");
      player.WriteString("0012AB9F", "Artist", "Someone");
      // Counts as a disc but not as one with names, hence "2 discs came back, 1 with names"; the 2
      // settings are "Repeat" and "Look Up Names".
      player.CreateKey("0012ABA0");  // a disc key without names
      if (c.kept) player.WriteString("", "Look Up Names", c.kept);
      // Must follow the writes, as the backup is what the rebuilt store gets them from.
      if (c.kept) store->WriteBackup();
    }
    {
      std::ofstream junk(path, std::ios::binary | std::ios::trunc);
      junk << "SQLite format 3" << std::string(4096, '\x5a');
    }
    auto settings = OpenSettings(path);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    const std::string& text = desktop.boxes[0].text;
    store::TRegIniFile player(settings, "Quorvane\\CD Player");
    // The default is "", so "0" shows that the switch was really written as off and is not just
    // absent.
    EXPECT_EQ(player.ReadString("", "Look Up Names", ""), c.after);
    EXPECT_EQ(text.find("\"Look Up Names\" could not be read back and is off") != std::string::npos,
              c.told)
        << text;
    if (c.kept) {
      EXPECT_NE(text.find("2 discs came back, 1 with names, and 2 settings."), std::string::npos)
          << text;
    } else {
      EXPECT_NE(text.find("nothing could be read back"), std::string::npos) << text;
    }
  }
}

// The whole-file check is not made at the open: a damaged page of values
// is found once the event queue is empty, and told then.
TEST_F(Settings, TheWholeFileCheckWaitsForTheIdleLoop) {
  const std::string path = (dir / "registry.sqlite3").string();
  // The temporary store lives only to the end of this statement, so it is closed before DamageLeaf
  // changes the file.
  store::testing::FillCatalogue(*store::Store::Open(path), 30);
  store::testing::DamageLeaf(path, "reg_values");
  auto settings = OpenSettings(path);
  ASSERT_NE(settings, nullptr);
  CheckSettingsWhenIdle(settings);
  EXPECT_TRUE(desktop.boxes.empty()) << "checked before the start was over";
  ProcessMessages();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_NE(desktop.boxes[0].text.find("The settings file was damaged."), std::string::npos);
  EXPECT_NE(desktop.boxes[0].text.find(" discs came back, "), std::string::npos)
      << desktop.boxes[0].text;
}

// Backups: an hour after a change, not while nothing changed, and at a clean
// close whatever happened; on the virtual clock.
TEST_F(Settings, BackupsComeHourlyAfterAChangeAndAtACleanClose) {
  const std::string path = (dir / "registry.sqlite3").string();
  auto settings = OpenSettings(path);
  ASSERT_NE(settings, nullptr);
  const std::string newest = settings->BackupPath(1);
  TSettingsBackups backups(scheduler, settings);
  Advance(int(TSettingsBackups::kEvery.count()));
  EXPECT_FALSE(std::filesystem::exists(newest)) << "a backup of nothing new";
  store::TRegIniFile player(settings, "Quorvane\\CD Player");
  player.WriteString("", "Repeat", "1");
  // Stops one second short of the interval, so the next Advance(1000) shows that the backup comes
  // at the hour and not earlier.
  Advance(int(TSettingsBackups::kEvery.count()) - 1000);
  EXPECT_FALSE(std::filesystem::exists(newest)) << "before the hour";
  Advance(1000);
  ASSERT_TRUE(std::filesystem::exists(newest));
  EXPECT_EQ(store::TRegIniFile(store::Store::Open(newest), "Quorvane\\CD Player")
                .ReadString("", "Repeat", ""),
            "1");
  player.WriteString("", "Repeat", "0");
  // The clock does not move after the last write, so only this call can have put the "0" into the
  // newest backup.
  backups.AtCleanClose();
  EXPECT_EQ(store::TRegIniFile(store::Store::Open(newest), "Quorvane\\CD Player")
                .ReadString("", "Repeat", ""),
            "0");
  EXPECT_TRUE(std::filesystem::exists(settings->BackupPath(2)));
}

}  // namespace
