// SPDX-License-Identifier: GPL-3.0-or-later
// A player killed while it writes a disc's names (as the naming dialog's
// Okey does, one value after another) loses nothing it had finished writing,
// and its store opens again.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "catalogue/MyDiscMan.h"
#include "platform/store/Store.h"

namespace {

TEST(CatalogueCrash, EveryNameWrittenBeforeASigkillIsThere) {
  char pattern[] = "/tmp/qv-crash-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string path = dir + "/registry.sqlite3";
  store::Store::Open(path);  // made before the child starts

  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(acks[0]);
    auto s = store::Store::Open(path);
    TMyDiscMan names(nullptr, s);
    names.OpenDisc("0012AB9F", 99);
    names.SetArtist("Artist");
    names.SetTitle("Title");
    // Renames the tracks round after round until it is killed; each name is
    // acknowledged only once its write has returned.
    for (unsigned n = 0;; ++n) {
      const std::uint8_t track = std::uint8_t(1 + n % 99);
      names.SetTrackName(track, "Name " + std::to_string(n));
      const unsigned ack = n;
      if (write(acks[1], &ack, sizeof ack) != sizeof ack) _exit(1);
    }
  }
  close(acks[1]);
  unsigned last = 0;
  int received = 0;
  while (received < 150 && read(acks[0], &last, sizeof last) == sizeof last)
    ++received;
  kill(child, SIGKILL);
  // What was acknowledged before the kill is at least what was read so far.
  unsigned more;
  while (read(acks[0], &more, sizeof more) == sizeof more)
    last = more;
  close(acks[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(received, 150);

  auto s = store::Store::Open(path);
  TMyDiscMan names(nullptr, s);
  names.OpenDisc("0012AB9F", 99);
  EXPECT_EQ(names.Artist(), "Artist");
  EXPECT_EQ(names.Title(), "Title");
  // Each track holds the last name acknowledged for it (or a later one that
  // was written but not yet acknowledged when the kill came).
  for (unsigned t = 1; t <= 99; ++t) {
    unsigned newest = t - 1;
    while (newest + 99 <= last)
      newest += 99;
    const std::string got = names.TrackName(std::uint8_t(t));
    const std::string acked = "Name " + std::to_string(newest);
    const std::string next = "Name " + std::to_string(newest + 99);
    EXPECT_TRUE(got == acked || got == next) << "track " << t << ": " << got;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
