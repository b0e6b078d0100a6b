// SPDX-License-Identifier: GPL-3.0-or-later
// The watch for a sound server, on real folders in a scratch folder and
// the virtual clock: a socket made where a server would listen is news
// without a look, and nothing is read or tried while nothing changes.
#include "platform/sound/ServerWatch.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ServerHome.h"
#include "platform/time/VirtualScheduler.h"

namespace sound {
namespace {

namespace fs = std::filesystem;
using timing::Millis;

// A server's socket: bound, and listening once Listen is called.
class Socket {
 public:
  explicit Socket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
    bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Socket() { ::close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  bool Bound() const { return bound_; }
  bool Listen() { return ::listen(fd_, 4) == 0; }

 private:
  int fd_;
  bool bound_ = false;
};

// A clock that watches no descriptors.
class BlindClock final : public timing::Scheduler {
 public:
  using Scheduler::StartTimer;
  timing::Duration Now() const override { return {}; }
  TimerId StartTimer(Millis, Millis, std::function<void()>) override { return 1; }
  void StopTimer(TimerId) override {}
};

class ServerWatchTest : public ServerHome {
 protected:
  ServerWatchTest() : ServerHome("qv-serverwatch-") {}
  // Looks as the output does, every half second, for `span`.
  void LookFor(ServerWatch& watch, Millis span) {
    for (Millis t{0}; t < span; t += Millis(500)) {
      clock_.Advance(Millis(500));
      watch.MayAnswer();
    }
  }
  // Past the settling after the last change; then the reads and tries
  // must stand still.
  void Settle(ServerWatch& watch) { LookFor(watch, ServerWatch::kSettle + Millis(500)); }

  timing::VirtualScheduler clock_;
  int news_ = 0;
};

TEST_F(ServerWatchTest, ASocketMadeInAFolderMadeLaterIsNewsWithoutALook) {
  ServerWatch watch(clock_, [this] { ++news_; });
  EXPECT_FALSE(watch.MayAnswer());
  ASSERT_TRUE(watch.Watching());
  Settle(watch);
  const int reads = watch.Reads(), tries = watch.Tries();
  LookFor(watch, Millis(10000));
  EXPECT_EQ(watch.Reads(), reads) << "client.conf read again while nothing changed";
  EXPECT_EQ(watch.Tries(), tries) << "a socket tried while nothing changed";
  EXPECT_EQ(news_, 0);

  // Names beside the server's places are no news.
  File("run/bus", "");
  File("run/pulse.old", "");
  File("notes-runtime", "");
  clock_.Advance(Millis(1));
  EXPECT_EQ(news_, 0);

  // The server makes its folder, then its socket there.
  fs::create_directories(dir_ / "run/pulse");
  clock_.Advance(Millis(1));
  EXPECT_EQ(news_, 1) << "the folder, without a look";
  EXPECT_FALSE(watch.MayAnswer());
  Socket socket(dir_ / "run/pulse/native");
  ASSERT_TRUE(socket.Bound());
  ASSERT_TRUE(socket.Listen());
  clock_.Advance(Millis(1));
  EXPECT_EQ(news_, 2) << "the socket, without a look";
  EXPECT_TRUE(watch.MayAnswer());
}

// A killed server leaves its socket behind; one started again makes it
// afresh, and may take a moment from binding it to listening on it.
TEST_F(ServerWatchTest, AServerStartedAgainIsFoundThoughItListensAfterItsSocketIsMade) {
  const fs::path native = dir_ / "run/pulse/native";
  fs::create_directories(native.parent_path());
  ServerWatch watch(clock_, [this] { ++news_; });
  {
    Socket first(native);
    ASSERT_TRUE(first.Listen());
    EXPECT_TRUE(watch.MayAnswer());
  }
  ASSERT_TRUE(fs::exists(native));
  EXPECT_FALSE(watch.MayAnswer()) << "a socket nobody listens on";
  Settle(watch);
  const int tries = watch.Tries();
  LookFor(watch, Millis(5000));
  EXPECT_EQ(watch.Tries(), tries);

  fs::remove(native);
  Socket again(native);
  ASSERT_TRUE(again.Bound());
  clock_.Advance(Millis(1));
  EXPECT_GE(news_, 1);
  EXPECT_FALSE(watch.MayAnswer()) << "bound, not listening yet";
  ASSERT_TRUE(again.Listen());
  const int news = news_;
  clock_.Advance(ServerWatch::kRetry);
  EXPECT_EQ(news_, news + 1) << "news again soon, not at the next look";
  EXPECT_TRUE(watch.MayAnswer());
}

// client.conf is read when it changes, and the server it names is watched
// for where it says.
TEST_F(ServerWatchTest, ClientConfIsReadOnlyWhenItChangesAndItsServerIsWatched) {
  ServerWatch watch(clock_, [this] { ++news_; });
  EXPECT_FALSE(watch.MayAnswer());
  Settle(watch);
  const int reads = watch.Reads();

  const fs::path elsewhere = dir_ / "elsewhere/sock";
  File("config/pulse/client.conf", "default-server = unix:" + elsewhere.string() + "\n");
  clock_.Advance(Millis(1));
  EXPECT_GE(news_, 1);
  EXPECT_FALSE(watch.MayAnswer());
  EXPECT_EQ(watch.Reads(), reads + 1);
  Settle(watch);
  EXPECT_EQ(watch.Reads(), reads + 1) << "read again while it did not change";

  // The usual socket no longer counts; the named one does.
  news_ = 0;
  fs::create_directories(dir_ / "run/pulse");
  Socket usual(dir_ / "run/pulse/native");
  ASSERT_TRUE(usual.Listen());
  clock_.Advance(Millis(1));
  EXPECT_EQ(news_, 0) << "the usual folder is not where the settings say";
  EXPECT_FALSE(watch.MayAnswer());

  fs::create_directories(elsewhere.parent_path());
  clock_.Advance(Millis(1));
  Socket named(elsewhere);
  ASSERT_TRUE(named.Listen());
  clock_.Advance(Millis(1));
  EXPECT_GE(news_, 1);
  EXPECT_TRUE(watch.MayAnswer());

  // A file of the .d folder, and the whole settings taken away.
  news_ = 0;
  File("config/pulse/client.conf.d/50-none.conf", "default-server = unix:/nowhere\n");
  clock_.Advance(Millis(1));
  EXPECT_EQ(news_, 1);
  EXPECT_FALSE(watch.MayAnswer());
  fs::remove_all(dir_ / "config");
  clock_.Advance(Millis(1));
  EXPECT_GE(news_, 2);
  EXPECT_TRUE(watch.MayAnswer()) << "the usual socket again";
}

// Where nothing can be watched, each look reads and tries, as without the
// watch.
TEST_F(ServerWatchTest, WhereNothingCanBeWatchedEachLookReadsAndTries) {
  struct Case {
    const char* what;
    bool blind_clock;
    const char* runtime;
  };
  const Case cases[] = {
      {"a clock that watches no descriptors", true, nullptr},
      {"a runtime folder given as a relative path", false, "relative/run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.runtime) ::setenv("XDG_RUNTIME_DIR", c.runtime, 1);
    BlindClock blind;
    timing::Scheduler& clock = c.blind_clock ? static_cast<timing::Scheduler&>(blind) : clock_;
    ServerWatch watch(clock, [this] { ++news_; });
    EXPECT_FALSE(watch.MayAnswer());
    EXPECT_FALSE(watch.Watching());
    const int reads = watch.Reads(), tries = watch.Tries();
    EXPECT_FALSE(watch.MayAnswer());
    EXPECT_EQ(watch.Reads(), reads + 1);
    EXPECT_EQ(watch.Tries(), tries + 1);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
  }
  BlindClock blind;
  ServerWatch watch(blind, [this] { ++news_; });
  EXPECT_FALSE(watch.MayAnswer());
  fs::create_directories(dir_ / "run/pulse");
  Socket socket(dir_ / "run/pulse/native");
  ASSERT_TRUE(socket.Listen());
  EXPECT_TRUE(watch.MayAnswer()) << "found by the next look";
  EXPECT_EQ(news_, 0);
}

}  // namespace
}  // namespace sound
