// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

#include "Child.h"
#include "platform/store/Registry.h"

namespace store {
namespace {

using testing::RunChild;
using testing::TempDir;

// Both processes name the same key and value in different case, so the test covers matching
// without case across connections as well as the order of writes.
TEST(StoreProcesses, SeeEachOthersWritesAndTheLastWins) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  auto store = Store::Open(path);
  TRegIniFile ini(store, "Quorvane");
  ASSERT_TRUE(ini.OpenKey("CD Player", true));
  ini.WriteString("", "Repeat", "1");

  // The child reads what this process wrote, then writes over it.
  const std::string seen = RunChild([&] {
    // The child opens the file anew, because an SQLite connection must not be carried across a
    // fork.
    TRegIniFile other(Store::Open(path), "QUORVANE");
    other.OpenKey("cd player", false);
    const std::string was = other.ReadString("", "Repeat", "?");
    other.WriteString("", "repeat", "0");
    other.WriteString("0012AB9F", "Artist", "from the child");
    return was;
  });
  EXPECT_EQ(seen, "1");
  // This process's handle, open all along, sees the child's writes.
  EXPECT_EQ(ini.ReadString("", "Repeat", "?"), "0");
  EXPECT_EQ(ini.ReadString("0012AB9F", "Artist", "?"), "from the child");
  // The child wrote "repeat", yet one value remains under its first spelling. Artist is missing
  // from the list because it belongs to the disc's subkey.
  EXPECT_EQ(store->ValueNames(*store->OpenKey(Store::kRoot, "Quorvane\\CD Player")),
            std::vector<std::string>{"Repeat"});
}

TEST(StoreProcesses, TheRevisionMovesWhenAnotherProcessCommitsAndOnlyThen) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  auto store = Store::Open(path);
  TRegIniFile ini(store, "Quorvane");
  ini.WriteString("CD Player", "Artist", "here");
  // Taken after this process's own write, so that a later difference can come only from the child.
  const std::uint64_t before = store->Revision();

  EXPECT_EQ(
      RunChild([&] {
        return TRegIniFile(Store::Open(path), "Quorvane").ReadString("CD Player", "Artist", "?");
      }),
      "here");
  // Opening the store and reading from it in another process must not count as a change.
  EXPECT_EQ(store->Revision(), before);
  EXPECT_EQ(
      RunChild([&] {
        TRegIniFile(Store::Open(path), "Quorvane").WriteString("CD Player", "Artist", "there");
        return std::string("written");
      }),
      "written");
  EXPECT_NE(store->Revision(), before);
  EXPECT_EQ(ini.ReadString("CD Player", "Artist", "?"), "there");
}

TEST(StoreProcesses, AKilledWriterLeavesEveryAcknowledgedWrite) {
  TempDir dir;
  const std::string path = dir.File("registry.sqlite3");
  // Makes the file before the fork and drops the handle at once, so the child inherits no open
  // connection.
  Store::Open(path);

  int acks[2];
  ASSERT_EQ(::pipe(acks), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(acks[0]);
    TRegIniFile ini(Store::Open(path), "Quorvane");
    ini.OpenKey("CD Player", true);
    for (std::int32_t i = 0;; ++i) {
      ini.WriteString("", "Value " + std::to_string(i), "text " + std::to_string(i));
      // Acknowledged only once the call has returned.
      if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(1);
    }
  }
  ::close(acks[1]);
  // Stands for no acknowledgement yet; the child's numbers start at 0.
  std::int32_t last = -1;
  // Kill it while it runs on, most likely inside its next write.
  while (last < 150)
    ASSERT_EQ(::read(acks[0], &last, sizeof last), ssize_t(sizeof last));
  ::kill(pid, SIGKILL);
  // Acknowledgements sent before the kill may still lie in the pipe. Draining them makes last the
  // highest write the child reported; stopping at the first read would leave the checks below too
  // weak.
  for (std::int32_t i; ::read(acks[0], &i, sizeof i) == sizeof i;)
    last = i;
  ::close(acks[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that had left through its own _exit(1) would fail here.
  ASSERT_TRUE(WIFSIGNALED(status));

  auto store = Store::Open(path);
  EXPECT_FALSE(store->TakeRecovery());  // a hot journal is no damage
  TRegIniFile ini(store, "Quorvane");
  ASSERT_TRUE(ini.OpenKey("CD Player", false));
  for (std::int32_t i = 0; i <= last; ++i)
    ASSERT_EQ(ini.ReadString("", "Value " + std::to_string(i), "lost"),
              "text " + std::to_string(i));
  // At most the one write in flight may have landed too, and then whole.
  const auto names = store->ValueNames(*store->OpenKey(Store::kRoot, "Quorvane\\CD Player"));
  // Values 0 to last make last + 1 names, and one unacknowledged write may add another. With last
  // at 150, that is 151 names for certain and 152 at most.
  EXPECT_LE(names.size(), std::size_t(last) + 2);
  const std::string next = "Value " + std::to_string(last + 1);
  if (ini.ValueExists(next)) {
    EXPECT_EQ(ini.ReadString("", next, ""), "text " + std::to_string(last + 1));
  }
}

}  // namespace
}  // namespace store
