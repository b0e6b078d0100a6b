// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "catalogue/MyDiscMan.h"
#include "platform/time/Scheduler.h"

// "Resume Discs": where the disc in the drive was heard last, kept in its
// catalogue entry, so that a disc that comes back (after a stop and an eject,
// a restart, a crash) plays on from there. The place is written when the
// play ends one way or another, and while it plays at most once per kEvery of
// play, counted from the status timer's ticks: it never wakes the program by
// itself. A place that cannot be written says so once on stderr.
class TDiscResume {
 public:
  static constexpr char kSwitch[] = "Resume Discs";  // "1" / "0", off when missing
  static constexpr timing::Millis kEvery{30'000};

  explicit TDiscResume(TMyDiscMan& disc) : disc_(disc) {}

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  // The open disc's kept place, while on.
  std::optional<std::uint32_t> Place();
  // Keeps `tmsf` as the open disc's place now, while on.
  void Keep(std::uint32_t tmsf);
  // The disc was played to its end: it starts from its beginning next time.
  void Forget();
  // `played` more of play went by at `tmsf`; keeps it once kEvery of play
  // has gone by since the last place was kept.
  void Played(timing::Duration played, std::uint32_t tmsf);

 private:
  void Failed(const std::exception& e);

  TMyDiscMan& disc_;
  bool enabled_ = false;
  timing::Duration unkept_{0};  // play since the last place kept
  bool said_ = false;
};
