// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/Guard.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace instance {
namespace {

namespace fs = std::filesystem;

// Tests how separate starts of one program find each other: through a lock file, a socket beside
// it, and the choice of the folder that holds both. Building a Guard either takes the lock or,
// when another guard holds it, sends that guard a request. The holder can be reached only after
// StartAnswering, and it collects waiting requests in Poll, which runs OnComeForward. The later
// tests set modes, owners and XDG_RUNTIME_DIR, then check the folder chosen and the exact text
// given to the user. Some fork, because a lock's behaviour across processes cannot be shown within
// one.
const std::string kName = kInstanceName;

// Owns a fresh folder and removes it with all its contents at the end. mkdtemp makes it with mode
// 0700, which the tests of private folders rely on for their starting point.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X's, so this has to be a writable string, and path is
    // copied from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "qv-instance-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    path = pattern;
  }
  ~TempDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

// A peer that talks to the socket directly, as any program of the user
// could. -1 when it cannot connect.
int Connect(const std::string& socketPath) {
  // Non-blocking, so a full queue fails the connect instead of hanging.
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copying at most one byte less than the array into a zeroed address leaves the name terminated
  // whatever its length.
  std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // The caller owns the descriptor and closes it.
  return fd;
}

// Connects, sends one message and hangs up without waiting for the guard to read it; the bytes
// stay queued until Poll. SOCK_SEQPACKET keeps message boundaries, so the guard gets them as one
// record. MSG_NOSIGNAL turns a vanished reader into a false result instead of a SIGPIPE that would
// end the test program.
bool Send(const std::string& socketPath, const std::string& bytes) {
  const int fd = Connect(socketPath);
  if (fd < 0) return false;
  const bool sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  ::close(fd);
  return sent;
}

// The zero timeout asks about this moment only. poll skips a negative descriptor, so -1 counts as
// not readable.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

// dir is declared first because the two paths are built from it, and members are initialised in
// order of declaration. The paths spell out the file names expected for kName.
class InstanceGuard : public ::testing::Test {
 protected:
  TempDir dir;
  std::string socket = dir.path + "/quorvane-cdplayer.sock";
  std::string lock = dir.path + "/quorvane-cdplayer.lock";
  // Counts runs of the callback, so a test can compare them with the number Poll returns.
  int comeForward = 0;

  // The first instance, answering, counting its requests.
  std::unique_ptr<Guard> First() {
    auto g = std::make_unique<Guard>(dir.path, kName);
    EXPECT_FALSE(g->IsDuplicate());
    EXPECT_EQ(g->Problem(), "");
    EXPECT_TRUE(g->StartAnswering());
    // Setting the callback after StartAnswering is early enough, since no Poll has run yet. It
    // captures the fixture, which outlives the guard a test holds.
    g->OnComeForward = [this] { ++comeForward; };
    return g;
  }
};

TEST_F(InstanceGuard, ASecondGuardIsADuplicateAndAsksTheFirstToComeForward) {
  auto first = First();
  EXPECT_EQ(first->Poll(), 0);

  // The whole exchange happens in this constructor, while first is not polling. RequestDelivered
  // therefore means that the request was handed over, not that it has been acted on.
  Guard second(dir.path, kName);
  EXPECT_TRUE(second.IsDuplicate());
  EXPECT_TRUE(second.RequestDelivered());
  EXPECT_FALSE(second.StartAnswering());  // a duplicate never answers
  EXPECT_EQ(first->Poll(), 1);
  EXPECT_EQ(comeForward, 1);
  EXPECT_EQ(first->Poll(), 0);  // each request once

  // Two requests wait for a single Poll: it returns 2 and runs the callback for each, taking the
  // count from 1 to 3.
  Guard third(dir.path, kName), fourth(dir.path, kName);
  EXPECT_EQ(first->Poll(), 2);
  EXPECT_EQ(comeForward, 3);
}

// An event loop can sleep on this descriptor only if it follows the queue: a start makes it
// readable, and Poll must make it quiet again or the loop would spin.
TEST_F(InstanceGuard, NotifyFdIsReadableExactlyWhileARequestWaits) {
  Guard quiet(dir.path, "Other Player");
  EXPECT_EQ(quiet.NotifyFd(), -1);  // not answering yet
  auto first = First();
  ASSERT_GE(first->NotifyFd(), 0);
  EXPECT_FALSE(Readable(first->NotifyFd()));
  Guard second(dir.path, kName);
  EXPECT_TRUE(Readable(first->NotifyFd()));
  first->Poll();
  EXPECT_FALSE(Readable(first->NotifyFd()));
  EXPECT_EQ(comeForward, 1);
}

TEST_F(InstanceGuard, BeforeItAnswersTheFirstIsFoundByNobody) {
  // Between the lock and the final title a second start still ends, but
  // asks nobody; that request must not surface later.
  Guard first(dir.path, kName);
  // The callback is in place before early starts, so a request that surfaced late would be
  // counted. The final count of 1 belongs to late alone.
  first.OnComeForward = [this] { ++comeForward; };
  Guard early(dir.path, kName);
  EXPECT_TRUE(early.IsDuplicate());
  EXPECT_FALSE(early.RequestDelivered());
  ASSERT_TRUE(first.StartAnswering());
  EXPECT_EQ(first.Poll(), 0);
  Guard late(dir.path, kName);
  EXPECT_TRUE(late.RequestDelivered());
  EXPECT_EQ(first.Poll(), 1);
  EXPECT_EQ(comeForward, 1);
}

TEST_F(InstanceGuard, TheLockAndTheSocketEndWithTheGuard) {
  auto first = First();
  EXPECT_TRUE(fs::exists(socket));
  struct stat st {};
  ASSERT_EQ(::stat(socket.c_str(), &st), 0);
  // The mask drops the file type bits. Mode 0600 lets only the owner connect, ahead of the check
  // of the peer's credentials.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  first.reset();
  EXPECT_FALSE(fs::exists(socket));
  EXPECT_TRUE(fs::exists(lock));  // stays, so every start locks the same file
  // The lock file still exists here, yet next is first: what counts is a held lock, not the
  // presence of the file.
  Guard next(dir.path, kName);
  EXPECT_FALSE(next.IsDuplicate());
}

// Both guards hold a lock in the same folder at once, so the lock goes by name. The empty Poll
// shows that the other start sent nothing here.
TEST_F(InstanceGuard, InstancesOfOtherNamesDoNotMeet) {
  auto first = First();
  Guard other(dir.path, "Other Player");
  EXPECT_FALSE(other.IsDuplicate());
  EXPECT_EQ(first->Poll(), 0);
}

TEST_F(InstanceGuard, ASecondStartInAnotherProcessEndsAndTheFirstIsAsked) {
  auto first = First();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child reports through its exit status, as the parent would not see a failed expectation
  // there. It leaves by _exit so that its copy of first is not destroyed, which would remove the
  // socket the parent still uses.
  if (pid == 0) {
    Guard second(dir.path, kName);
    ::_exit(second.IsDuplicate() && second.RequestDelivered() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(first->Poll(), 1);
  EXPECT_EQ(comeForward, 1);
}

TEST_F(InstanceGuard, AKilledInstanceLeavesNoLockBehind) {
  // The pipe tells the parent when the child is ready: the byte is written only after
  // StartAnswering, so the parent cannot try the lock too early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Guard running(dir.path, kName);
    running.StartAnswering();
    const char ok = running.Answering() ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    // pause returns after a handled signal, so the loop keeps the child, and with it the lock, in
    // place until it is killed.
    while (true)
      ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  // With the parent's write end closed, a child that died early gives end of file; read then
  // returns 0 and the test fails instead of hanging.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(ok, 'y');
  {
    Guard whileRunning(dir.path, kName);
    EXPECT_TRUE(whileRunning.IsDuplicate());
  }
  ::kill(pid, SIGKILL);
  // Waiting comes before the next start because the child's descriptors, and the lock with them,
  // are surely gone only once it has ended.
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  // SIGKILL runs no destructor, so the name remains in the folder and the next guard has to
  // replace it before it can listen.
  EXPECT_TRUE(fs::exists(socket));  // its socket is left behind

  // The next start is the first, and answers on a socket of its own.
  auto next = First();
  Guard second(dir.path, kName);
  EXPECT_TRUE(second.RequestDelivered());
  EXPECT_EQ(next->Poll(), 1);
}

TEST_F(InstanceGuard, AnythingButTheOneRequestIsIgnored) {
  auto first = First();
  const std::string request = Guard::Request(kName);
  // Near misses matter most here: one byte short, one byte long, doubled, and meant for another
  // name. The last entry begins with a valid request and goes on with 65536 newlines, so matching
  // a prefix or trimming the end would wrongly accept it.
  const std::string junk[] = {
      "hello",
      "",
      request.substr(0, request.size() - 1),
      request + "x",
      request + request,
      Guard::Request("Other Player"),
      std::string(65536, 'z'),
      request + std::string(65536, '\n'),
  };
  for (const auto& bytes : junk) {
    SCOPED_TRACE(bytes.substr(0, 40));
    // The send itself must succeed, so that the refusal is shown to happen in Poll and not on the
    // way there.
    EXPECT_TRUE(Send(socket, bytes));
    EXPECT_EQ(first->Poll(), 0);
  }
  ::close(Connect(socket));            // hangs up at once
  const int silent = Connect(socket);  // connects and says nothing
  ASSERT_GE(silent, 0);
  EXPECT_EQ(first->Poll(), 0);
  EXPECT_EQ(comeForward, 0);

  // The silent peer holds nothing up.
  Guard second(dir.path, kName);
  // The silent connection is still open, yet the real request behind it is answered in the same
  // Poll.
  EXPECT_EQ(first->Poll(), 1);
  // Its late words are read like any others.
  ASSERT_EQ(::send(silent, "late", 4, MSG_NOSIGNAL), 4);
  EXPECT_EQ(first->Poll(), 0);
  ::close(silent);
  EXPECT_EQ(comeForward, 1);
}

TEST_F(InstanceGuard, ManySilentPeersDoNotShutOutARealStart) {
  auto first = First();
  std::vector<int> silent;
  // Five rounds of six leave up to 30 connections open without a word. Polling after each round
  // means that at most six new ones arrive between polls.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 6; ++i)
      silent.push_back(Connect(socket));
    EXPECT_EQ(first->Poll(), 0);
  }
  Guard second(dir.path, kName);
  EXPECT_TRUE(second.RequestDelivered());
  EXPECT_EQ(first->Poll(), 1);
  for (int fd : silent)
    ::close(fd);
  // The hang-ups of the silent peers must not be counted as requests.
  EXPECT_EQ(first->Poll(), 0);
}

// The two ids must be equal; root gets no exception on either side.
TEST(InstancePeer, OnlyTheSameUserMayAsk) {
  EXPECT_TRUE(PeerAllowed(1000, 1000));
  EXPECT_FALSE(PeerAllowed(1001, 1000));
  EXPECT_FALSE(PeerAllowed(0, 1000));
  EXPECT_FALSE(PeerAllowed(1000, 0));
}

TEST_F(InstanceGuard, APeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to switch users; PeerAllowed covers the rule";
  auto first = First();
  // Open the way that the directory and the socket mode normally close, so
  // only the credential check stands between the other user and the guard.
  ::chmod(dir.path.c_str(), 0711);
  ::chmod(socket.c_str(), 0666);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const uid_t nobody = 65534;
    // The order matters: once setuid has given up root, changing the groups would no longer be
    // permitted. Exit status 2 tells a failed switch from a failed send, which gives 1.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
    ::_exit(Send(socket, Guard::Request(kName)) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Without this check, the empty Poll below could merely mean that nothing had been sent.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user could not send";
  EXPECT_EQ(first->Poll(), 0);
  EXPECT_EQ(comeForward, 0);
}

// With nowhere to put a lock, the guard cannot know of other starts. It counts as first so that
// the program still runs, gives the reason in Problem, and its other calls do nothing.
TEST(InstanceUnguarded, WithoutAUsableDirectoryTheStartCountsAsFirst) {
  Guard guard("/nonexistent/quorvane-test", kName);
  EXPECT_FALSE(guard.IsDuplicate());
  EXPECT_NE(guard.Problem(), "");
  EXPECT_FALSE(guard.StartAnswering());
  EXPECT_EQ(guard.NotifyFd(), -1);
  EXPECT_EQ(guard.Poll(), 0);
}

// On Linux a socket address holds 108 bytes of path, so a folder name of 120 letters is too long
// by itself, while an ordinary file may lie there. The lock still finds the duplicate, but no
// request can reach the first.
TEST(InstanceUnguarded, ADirectoryTooLongForASocketStillLocks) {
  TempDir dir;
  const std::string deep = dir.path + "/" + std::string(120, 'd');
  ASSERT_TRUE(fs::create_directory(deep));
  Guard first(deep, kName);
  EXPECT_FALSE(first.IsDuplicate());
  EXPECT_FALSE(first.StartAnswering());
  EXPECT_NE(first.Problem().find("too long"), std::string::npos) << first.Problem();
  Guard second(deep, kName);
  EXPECT_TRUE(second.IsDuplicate());
  EXPECT_FALSE(second.RequestDelivered());
}

class InstanceDirectory : public ::testing::Test {
 protected:
  TempDir base;
  // For user 1000 this ends in "quorvane-cdplayer-1000": the effective user id keeps the folders
  // of different users apart.
  std::string expected = base.path + "/quorvane-cdplayer-" + std::to_string(::geteuid());
  std::string problem;
};

TEST_F(InstanceDirectory, IsMadePrivateAndUsedAgain) {
  // With no umask, nothing trims the mode of a new folder, so the 0700 found below must come from
  // PrivateDirectory itself.
  const mode_t old = ::umask(0);
  EXPECT_EQ(PrivateDirectory(base.path, &problem), expected);
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // The second call finds the folder already there and must accept it, since each later start does
  // the same.
  EXPECT_EQ(PrivateDirectory(base.path, &problem), expected);
  EXPECT_EQ(problem, "");
}

// Mode 0755 lets others read but not write, and is refused all the same. The folder is not quietly
// tightened and used.
TEST_F(InstanceDirectory, ADirectoryThatIsNotPrivateIsRefused) {
  ASSERT_EQ(::mkdir(expected.c_str(), 0700), 0);
  ::chmod(expected.c_str(), 0755);
  EXPECT_EQ(PrivateDirectory(base.path, &problem), "");
  EXPECT_NE(problem, "");
}

// The target is private and belongs to this user, so only the link itself can be the reason for
// refusal.
TEST_F(InstanceDirectory, ASymlinkIsRefused) {
  const std::string target = base.path + "/elsewhere";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(target.c_str(), expected.c_str()), 0);
  EXPECT_EQ(PrivateDirectory(base.path, &problem), "");
  EXPECT_NE(problem, "");
}

// The mode is right, leaving the owner as the only thing wrong.
TEST_F(InstanceDirectory, AnotherUsersDirectoryIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to give the directory away";
  ASSERT_EQ(::mkdir(expected.c_str(), 0700), 0);
  ASSERT_EQ(::chown(expected.c_str(), 65534, 65534), 0);
  EXPECT_EQ(PrivateDirectory(base.path, &problem), "");
  EXPECT_NE(problem, "");
}

// The fall-back's folder lies in a base nobody else may write in: one open
// to writers (as /tmp is), or another user's, is refused, so that nobody
// can make the folder first or move ours away.
TEST_F(InstanceDirectory, ABaseOthersMayWriteInIsRefused) {
  ::chmod(base.path.c_str(), 01777);
  EXPECT_EQ(PrivateDirectory(base.path, &problem), "");
  EXPECT_NE(problem.find("closed to others"), std::string::npos) << problem;
  // The base is judged before anything is made in it, so a refusal leaves no folder behind.
  EXPECT_FALSE(std::filesystem::exists(expected));
  ::chmod(base.path.c_str(), 0700);
}

TEST_F(InstanceDirectory, AMissingBaseIsMadePrivate) {
  // Two levels are missing here, so the parents have to be made as well.
  const std::string deeper = base.path + "/home/.cache";
  EXPECT_EQ(PrivateDirectory(deeper, &problem),
            deeper + "/quorvane-cdplayer-" + std::to_string(::geteuid()));
  struct stat st {};
  ASSERT_EQ(::stat(deeper.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Root could write here regardless, so the refusal has to come from looking at the owner, not from
// a failed mkdir.
TEST_F(InstanceDirectory, AnotherUsersBaseIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to give the folder away";
  ASSERT_EQ(::chown(base.path.c_str(), 65534, 65534), 0);
  EXPECT_EQ(PrivateDirectory(base.path, &problem), "");
  EXPECT_NE(problem, "");
}

// Sets XDG_RUNTIME_DIR for one test (nullptr unsets it).
class RuntimeEnv {
 public:
  explicit RuntimeEnv(const char* value) {
    // The old value is copied at once, because setenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    value ? ::setenv("XDG_RUNTIME_DIR", value, 1) : ::unsetenv("XDG_RUNTIME_DIR");
  }
  ~RuntimeEnv() {
    saved_ ? ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  // Empty means that the variable was unset, which differs from set to an empty string and is
  // restored as such.
  std::optional<std::string> saved_;
};

// The runtime folder as a session may leave it, and what the starts make of
// it: the folder they meet in, the line the user reads, and that whatever
// lay at the socket's place is still there.
struct RuntimeCase {
  // Becomes the last part of the test's name, so it has to be unique and made of characters
  // GoogleTest accepts.
  const char* name;
  void (*prepare)(const std::string& run);  // run exists, mode 0700
  bool falls_back;
  const char* warning;  // its start; "{run}" and "{fallback}" stand for the folders
};

class InstanceRuntimeFolder : public ::testing::TestWithParam<RuntimeCase> {
 protected:
  TempDir run, tmp;
  std::string fallback = tmp.path + "/quorvane-cdplayer-" + std::to_string(::geteuid());
  std::string socket_place = run.path + "/quorvane-cdplayer.sock";
};

// Puts the real folders into an expected warning: with run as /tmp/a, "{run} is open" becomes
// "/tmp/a is open". Each search starts again from the beginning, so a value must not contain its
// own key.
std::string Fill(std::string text, const std::string& run, const std::string& fallback) {
  for (const auto& [key, value] : {std::pair{std::string("{run}"), run}, {"{fallback}", fallback}})
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
      text.replace(at, key.size(), value);
  return text;
}

// Sums up what lies at path as text that can be compared: "a directory", the first 64 bytes of a
// regular file, or "nothing". A socket also counts as "nothing", which the check at the end of the
// runtime folder test relies on.
std::string Contents(const std::string& path) {
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) return "a directory";
  if (!fs::is_regular_file(path, ignored)) return "nothing";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string bytes(64, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

TEST_P(InstanceRuntimeFolder, TheStartsMeetInAPrivateFolderAndSaySoWhenItIsNotTheirs) {
  ASSERT_EQ(::chmod(run.path.c_str(), 0700), 0);
  GetParam().prepare(run.path);
  // Taken before any start runs, to be compared once both have.
  const std::string before = Contents(socket_place);
  RuntimeEnv env(run.path.c_str());

  std::string problem, warning;
  const std::string dir = instance::InstanceDirectory(kName, tmp.path, &problem, &warning);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(dir, GetParam().falls_back ? fallback : run.path);
  EXPECT_EQ(warning, Fill(GetParam().warning, run.path, fallback));

  // Two starts in the folder chosen: the second brings the first forward.
  Guard first(dir, kName);
  ASSERT_TRUE(first.StartAnswering()) << first.Problem();
  int forward = 0;
  first.OnComeForward = [&] { ++forward; };
  std::string again_problem, again_warning;
  // The second start chooses its folder afresh, now that the first has its lock and socket there.
  // Unless it reaches the same answer, the two would never meet.
  Guard second(instance::InstanceDirectory(kName, tmp.path, &again_problem, &again_warning), kName);
  EXPECT_TRUE(second.IsDuplicate());
  EXPECT_TRUE(second.RequestDelivered()) << second.Problem();
  EXPECT_EQ(first.Poll(), 1);
  EXPECT_EQ(forward, 1);
  // When the runtime folder is used, the player's own socket lies there and reads as "nothing".
  // After a fall-back, whatever was there before must be unchanged.
  EXPECT_EQ(Contents(socket_place), GetParam().falls_back ? before : "nothing");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceRuntimeFolder,
    ::testing::Values(
        RuntimeCase{"Private", [](const std::string&) {}, false, ""},
        RuntimeCase{"WorldWritable", [](const std::string& run) { ::chmod(run.c_str(), 01777); },
                    true, "{run} is open to other users; using {fallback} instead"},
        RuntimeCase{"GroupWritable", [](const std::string& run) { ::chmod(run.c_str(), 0770); },
                    true, "{run} is open to other users; using {fallback} instead"},
        RuntimeCase{"SocketPlaceIsADirectory",
                    [](const std::string& run) {
                      ::mkdir((run + "/quorvane-cdplayer.sock").c_str(), 0700);
                    },
                    true, "{run}/quorvane-cdplayer.sock is not a socket; using {fallback} instead"},
        RuntimeCase{"SocketPlaceIsARegularFile",
                    [](const std::string& run) {
                      std::FILE* f = std::fopen((run + "/quorvane-cdplayer.sock").c_str(), "wb");
                      std::fputs("a file of the user's", f);
                      std::fclose(f);
                    },
                    true,
                    "{run}/quorvane-cdplayer.sock is not a socket; using {fallback} instead"}),
    [](const ::testing::TestParamInfo<RuntimeCase>& param) {
      return std::string(param.param.name);
    });

TEST(InstanceRuntime, ARelativeOrMissingRuntimeFolderGoesToTheFallBackQuietly) {
  TempDir tmp;
  // Unset, empty and relative values name no usable folder at all, so there is nothing to warn
  // about, unlike a folder that exists but is unfit.
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative"}) {
    SCOPED_TRACE(value ? value : "(unset)");
    RuntimeEnv env(value);
    std::string problem, warning;
    EXPECT_EQ(instance::InstanceDirectory(kName, tmp.path, &problem, &warning),
              tmp.path + "/quorvane-cdplayer-" + std::to_string(::geteuid()));
    EXPECT_EQ(problem, "");
    EXPECT_EQ(warning, "");
  }
}

// With the runtime folder unusable, the guard meets in the user's cache,
// never in /tmp, where another user could make the folder first.
TEST(InstanceRuntime, TheFallBackIsTheUsersCacheFolder) {
  TempDir cache;
  RuntimeEnv env(nullptr);
  const char* old = std::getenv("XDG_CACHE_HOME");
  // Copied before the variable changes; afterwards old only tells whether it was set.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CACHE_HOME", cache.path.c_str(), 1);
  EXPECT_EQ(instance::FallbackBase(), cache.path);
  // This constructor is given no folder and finds one through the environment, so both variables
  // must keep their test values until second has been built as well.
  Guard first(kName);
  EXPECT_EQ(first.Problem(), "");
  EXPECT_TRUE(std::filesystem::exists(cache.path + "/quorvane-cdplayer-" +
                                      std::to_string(::geteuid()) + "/quorvane-cdplayer.lock"));
  ASSERT_TRUE(first.StartAnswering());
  Guard second(kName);
  EXPECT_TRUE(second.IsDuplicate());
  EXPECT_TRUE(second.RequestDelivered()) << second.Problem();
  old ? ::setenv("XDG_CACHE_HOME", saved.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
}

TEST(InstanceRuntime, AnotherUsersRuntimeFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to give the folder away";
  TempDir run, tmp;
  ASSERT_EQ(::chown(run.path.c_str(), 65534, 65534), 0);
  RuntimeEnv env(run.path.c_str());
  std::string problem, warning;
  // The test runs as root here, hence the fixed 0 at the end of the folder's name.
  EXPECT_EQ(instance::InstanceDirectory(kName, tmp.path, &problem, &warning),
            tmp.path + "/quorvane-cdplayer-0");
  EXPECT_EQ(warning, run.path + " belongs to another user; using " + tmp.path +
                         "/quorvane-cdplayer-0 instead");
}

TEST(InstanceRuntime, AStartFindsAPlayerWhoseSocketWasReplacedAndSaysItCannotReachIt) {
  TempDir run, tmp;
  ASSERT_EQ(::chmod(run.path.c_str(), 0700), 0);
  RuntimeEnv env(run.path.c_str());
  std::string problem, warning;
  Guard first(instance::InstanceDirectory(kName, tmp.path, &problem, &warning), kName);
  ASSERT_TRUE(first.StartAnswering());
  // Someone puts a directory where the running player's socket was.
  const std::string socket = run.path + "/quorvane-cdplayer.sock";
  // unlink takes away only the name: first goes on listening, but nobody can find its socket by
  // path any more.
  ASSERT_EQ(::unlink(socket.c_str()), 0);
  ASSERT_EQ(::mkdir(socket.c_str(), 0700), 0);

  // A directory at the socket's place sends a start to the fall-back when no player runs. Here
  // first is running, so the start must stay in this folder or a second player would open
  // elsewhere.
  EXPECT_EQ(instance::InstanceDirectory(kName, tmp.path, &problem, &warning), run.path);
  EXPECT_EQ(warning, "");
  Guard second(run.path, kName);
  EXPECT_TRUE(second.IsDuplicate());  // no second player in the fall-back
  EXPECT_FALSE(second.RequestDelivered());
  EXPECT_NE(second.Problem().find("cannot be reached at " + socket), std::string::npos)
      << second.Problem();
  // The fall-back folder was not even created.
  EXPECT_FALSE(fs::exists(tmp.path + "/quorvane-cdplayer-" + std::to_string(::geteuid())));
}

TEST(InstanceRuntime, SomethingElseAtTheFallBacksSocketPlaceLeavesTheStartUnguarded) {
  TempDir tmp;
  RuntimeEnv env(nullptr);
  const std::string fallback = tmp.path + "/quorvane-cdplayer-" + std::to_string(::geteuid());
  ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((fallback + "/quorvane-cdplayer.sock").c_str(), 0700), 0);
  std::string problem, warning;
  // No folder is left to try, so the result is empty and the reason goes to problem, not to
  // warning.
  EXPECT_EQ(instance::InstanceDirectory(kName, tmp.path, &problem, &warning), "");
  EXPECT_EQ(problem, fallback + "/quorvane-cdplayer.sock is not a socket");
  EXPECT_TRUE(fs::is_directory(fallback + "/quorvane-cdplayer.sock"));
}

// Given a folder whose socket place holds something else, the first start
// leaves it alone and does not listen, and a second start says that it
// could not reach the first instead of ending as if it had.
TEST_F(InstanceGuard, SomethingElseAtTheSocketsPlaceIsKeptAndTheSecondStartSaysItWasNotHeard) {
  // Both rounds use the same folder. The guards end with each round and release the lock, and the
  // last step clears the socket's place for the next.
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory" : "a regular file");
    if (directory) {
      ASSERT_EQ(::mkdir(socket.c_str(), 0700), 0);
    } else {
      std::FILE* f = std::fopen(socket.c_str(), "wb");
      std::fputs("kept", f);
      std::fclose(f);
    }
    Guard first(dir.path, kName);
    EXPECT_FALSE(first.IsDuplicate());
    EXPECT_FALSE(first.StartAnswering());
    EXPECT_EQ(first.Problem(), socket + " is not a socket");
    Guard second(dir.path, kName);
    EXPECT_TRUE(second.IsDuplicate());
    EXPECT_FALSE(second.RequestDelivered());
    // rfind from position 0 tests only how the message starts, leaving the rest of its wording
    // free.
    EXPECT_EQ(second.Problem().rfind("a player is running, but cannot be reached at " + socket, 0),
              0u)
        << second.Problem();
    // Checked after both starts, so neither may have removed or overwritten what was there.
    EXPECT_EQ(Contents(socket), directory ? "a directory" : "kept");
    fs::remove_all(socket);
  }
}

}  // namespace
}  // namespace instance
