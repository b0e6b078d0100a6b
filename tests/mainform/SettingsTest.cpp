// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "FakeDesktop.h"
#include "app/Settings.h"
#include "platform/store/Registry.h"

namespace {

// Runs OpenSettings on a healthy, a damaged and an unreachable file, and counts the message boxes
// the fake desktop collects. A test gets its own folder from mkdtemp, and the destructor removes
// it with whatever was moved aside there. A non-null result means the store can be used; null
// comes with an error box.
class Settings : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  Settings() {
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
    // The text adds 15 bytes without its terminating zero, then come 4096 filler bytes; the size
    // check below adds up the same two numbers.
    junk << "SQLite format 3" << std::string(4096, '\x5a');
  }
  auto settings = OpenSettings(path);
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  const std::string& text = desktop.boxes[0].text;
  EXPECT_NE(text.find("damaged"), std::string::npos);
  const auto at = text.find(path + ".damaged-");
  ASSERT_NE(at, std::string::npos) << text;
  // The box text puts a carriage return after the path, so the name is cut there.
  const std::string moved = text.substr(at, text.find('\r', at) - at);
  EXPECT_TRUE(std::filesystem::exists(moved)) << moved;
  EXPECT_EQ(std::filesystem::file_size(moved), 15u + 4096u);  // nothing lost

  store::TRegIniFile ini(settings, "Quorvane");  // the fresh store works
  ini.WriteString("", "Repeat", "1");
  EXPECT_EQ(ini.ReadString("", "Repeat", ""), "1");
  // The second open finds the fresh store, so the box count stays at one.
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
  // The parent folder does not exist, so no file can be created there.
  const std::string path = (dir / "missing-folder" / "registry.sqlite3").string();
  EXPECT_EQ(OpenSettings(path), nullptr);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].caption, "Quorvane CD Player Error");
}

}  // namespace
