// SPDX-License-Identifier: GPL-3.0-or-later
// The browser opened for a web address is started without the variables
// that name this program's sound streams, and with the address as given.
#include "app/desktop/Browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv-browser-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // A stand-in for the desktop's opener: it writes what it was given.
    const std::string opener = dir_ + "/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nenv > \"" << dir_
                          << "/env.tmp\"\nprintf '%s\\n' \"$@\" > \"" << dir_ << "/args\"\nmv \""
                          << dir_ << "/env.tmp\" \"" << dir_ << "/env\"\n";
    ASSERT_EQ(::chmod(opener.c_str(), 0700), 0);
    const char* path = std::getenv("PATH");
    old_path_ = path != nullptr ? path : "";
    ::setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  // The opener runs on its own; it is waited for, a few seconds at most.
  std::string Env() {
    for (int i = 0; i < 500; ++i) {
      struct stat st {};
      if (::stat((dir_ + "/env").c_str(), &st) == 0) return ReadAll(dir_ + "/env");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "<the opener never ran>";
  }

  std::string dir_;
  std::string old_path_;
};

TEST_F(Browser, TheOpenerGetsTheAddressAndNoneOfTheWithheldVariables) {
  ::setenv("PULSE_PROP", "application.name='Quorvane CD Player'", 1);
  ::setenv("PIPEWIRE_PROPS", "{ media.role = Music }", 1);
  ::setenv("QV_BROWSER_TEST_KEPT", "yes", 1);
  ASSERT_TRUE(OpenInBrowser("https://musicbrainz.org/cdtoc/attach?id=x&tracks=2",
                            {"PULSE_PROP", "PIPEWIRE_PROPS"}));
  const std::string env = Env();
  EXPECT_EQ(env.find("PULSE_PROP="), std::string::npos) << env;
  EXPECT_EQ(env.find("PIPEWIRE_PROPS="), std::string::npos) << env;
  EXPECT_NE(env.find("QV_BROWSER_TEST_KEPT=yes"), std::string::npos) << env;
  EXPECT_EQ(ReadAll(dir_ + "/args"), "https://musicbrainz.org/cdtoc/attach?id=x&tracks=2\n");
  // Our own environment keeps them: the player's streams go on being named.
  EXPECT_NE(std::getenv("PULSE_PROP"), nullptr);
}

TEST_F(Browser, AnAddressThatIsNoneStartsNothing) {
  EXPECT_FALSE(OpenInBrowser("http://[not a host", {}));
  struct stat st {};
  EXPECT_NE(::stat((dir_ + "/args").c_str(), &st), 0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
