// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sound {

// A home, runtime folder ("run") and settings ("config") of its own in a
// scratch folder, with none of the variables that name a sound server.
class ServerHome : public ::testing::Test {
 protected:
  explicit ServerHome(const char* name) : name_(name) {}
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / (name_ + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "run");
    Unset();
    ::setenv("HOME", dir_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
  }
  void TearDown() override {
    Unset();
    std::filesystem::remove_all(dir_);
  }
  // Writes `name` under the scratch folder, its folders made; its path.
  std::string File(const std::string& name, const std::string& text = "") {
    const std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }
  std::filesystem::path dir_;

 private:
  static void Unset() {
    for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_CLIENTCONFIG"})
      ::unsetenv(name);
  }
  const std::string name_;
};

}  // namespace sound
