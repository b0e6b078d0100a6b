// SPDX-License-Identifier: GPL-3.0-or-later
// The sound-server module: loaded only where a server may be there, let go
// of when none answers, and a module that cannot be loaded said once.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ServerHome.h"
#include "platform/sound/PulseModule.h"

namespace sound {
namespace {

namespace fs = std::filesystem;

const StreamIdentity kPlayer{"Test Player", "org.example.Test", "org.example.Test"};

bool Mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

class PulseModule : public ServerHome {
 protected:
  PulseModule() : ServerHome("qv-pulsemodule-") {}
  const std::string module_ = std::string(QV_TEST_MODULE_DIR) + "/pulse.so";
};

// Where libpulse would look for a server, from what names one.
TEST_F(PulseModule, AServerMayBeThereOnlyWhereLibpulseWouldFindOne) {
  EXPECT_FALSE(SoundServerMayBeThere()) << "nothing names a server";
  const std::string socket = File("run/pulse/native");
  EXPECT_TRUE(SoundServerMayBeThere()) << "the per-user socket";
  fs::remove(socket);

  struct Case {
    const char* server;
    bool may;
  };
  const std::string there = File("there");
  const Case servers[] = {
      {"unix:/nowhere/native", false},
      {"/nowhere/native", false},
      {"{0123abcd}unix:/nowhere/a /nowhere/b", false},
      {"tcp:localhost:4713", true},
      {"somehost", true},
      {"/nowhere/a unix:", false},
  };
  for (const Case& c : servers) {
    SCOPED_TRACE(c.server);
    ::setenv("PULSE_SERVER", c.server, 1);
    EXPECT_EQ(SoundServerMayBeThere(), c.may);
  }
  ::setenv("PULSE_SERVER", ("{0123abcd}unix:" + there).c_str(), 1);
  EXPECT_TRUE(SoundServerMayBeThere()) << "a socket that is there";
  EXPECT_FALSE(SoundServerMayAnswer()) << "a file that takes no connection";
  ::setenv("PULSE_SERVER", "tcp:localhost:4713", 1);
  EXPECT_FALSE(SoundServerMayAnswer()) << "a port is not waited on by the watch";
  ::unsetenv("PULSE_SERVER");

  // client.conf's default-server, the last setting winning; comments aside.
  File("config/pulse/client.conf", "; default-server = tcp:example.org\n");
  EXPECT_FALSE(SoundServerMayBeThere());
  File("config/pulse/client.conf", "default-server = unix:/nowhere ; old\n");
  File("config/pulse/client.conf.d/50-net.conf", "default-server=tcp:example.org:4713\n");
  EXPECT_TRUE(SoundServerMayBeThere());
  ::setenv("PULSE_CLIENTCONFIG", File("other.conf", "default-server = " + there + "\n").c_str(), 1);
  EXPECT_TRUE(SoundServerMayBeThere());
  fs::remove(dir_ / "config/pulse/client.conf.d/50-net.conf");
  fs::remove(there);
  EXPECT_FALSE(SoundServerMayBeThere()) << "PULSE_CLIENTCONFIG's server is gone";
  ::unsetenv("PULSE_CLIENTCONFIG");
  EXPECT_FALSE(SoundServerMayBeThere()) << "a configured server goes before the sockets";
  fs::remove(dir_ / "config/pulse/client.conf");

  ::setenv("PULSE_RUNTIME_PATH", (dir_ / "rt").c_str(), 1);
  File("run/pulse/native");
  EXPECT_FALSE(SoundServerMayBeThere()) << "PULSE_RUNTIME_PATH's socket, not the usual one";
  File("rt/native");
  EXPECT_TRUE(SoundServerMayBeThere());
  ::unsetenv("PULSE_RUNTIME_PATH");
  ::unsetenv("XDG_RUNTIME_DIR");
  fs::remove(dir_ / "run/pulse/native");
  File("config/pulse/0123abcd-runtime/native");
  EXPECT_TRUE(SoundServerMayBeThere()) << "the older runtime folder without XDG_RUNTIME_DIR";
}

// The watch counts a socket only while something listens on it: a server
// killed leaves its socket file behind.
TEST_F(PulseModule, ASocketAnswersOnlyWhileSomethingListens) {
  const fs::path socket = dir_ / "run/pulse/native";
  fs::create_directories(socket.parent_path());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  EXPECT_TRUE(SoundServerMayAnswer());
  ::close(fd);
  ASSERT_TRUE(fs::exists(socket)) << "the socket file stays, as a killed server's does";
  EXPECT_TRUE(SoundServerMayBeThere());
  EXPECT_FALSE(SoundServerMayAnswer());
}

// Where no server can be, neither the module nor libpulse is loaded; where
// one may be but none answers, the module is let go of; nothing is printed.
TEST_F(PulseModule, NoServerLeavesNeitherTheModuleNorLibpulseMapped) {
  ::testing::internal::CaptureStderr();
  std::string why;
  EXPECT_EQ(OpenPulseSinkFromModule(kPlayer, "Track 1", &why, module_), nullptr);
  EXPECT_EQ(why, "Connection refused");
  EXPECT_FALSE(Mapped("/pulse.so"));
  EXPECT_FALSE(Mapped("libpulse"));

  // A socket's place that holds no server: libpulse is tried and refused.
  ::setenv("PULSE_SERVER", ("unix:" + File("not-a-server")).c_str(), 1);
  why.clear();
  EXPECT_EQ(OpenPulseSinkFromModule(kPlayer, "Track 1", &why, module_), nullptr);
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(Mapped(module_)) << "the module is let go of";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A module that cannot be loaded is said once, with why, and then the
// caller goes on to the next sink each time.
TEST_F(PulseModule, AModuleThatCannotBeLoadedIsSaidOnceWithWhy) {
  ::setenv("PULSE_SERVER", "tcp:localhost:4713", 1);
  const std::string missing = (dir_ / "none.so").string();
  ::testing::internal::CaptureStderr();
  std::string why, again;
  EXPECT_EQ(OpenPulseSinkFromModule(kPlayer, "Track 1", &why, missing), nullptr);
  EXPECT_EQ(OpenPulseSinkFromModule(kPlayer, "Track 1", &again, missing), nullptr);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(why.starts_with("cannot load " + missing + ": ")) << why;
  EXPECT_EQ(again, why);
  EXPECT_EQ(said, "quorvane-cdplayer: " + why + "; the sound server is not tried\n");

  why.clear();
  EXPECT_EQ(OpenPulseSinkFromModule(kPlayer, "Track 1", &why, "pulse.so"), nullptr);
  EXPECT_NE(why.find("is not an absolute path"), std::string::npos) << why;
}

}  // namespace
}  // namespace sound
