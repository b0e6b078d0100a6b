// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "platform/store/Store.h"
#include "platform/time/Scheduler.h"

// Opens the settings store at `path`, or the user's own (its folder made
// when missing) when `path` is empty. A file SQLite cannot read has been
// moved aside by then and rebuilt (TellRecovery). A file that another program
// keeps locked is used all the same, after a box that says so. Null, after an
// error box naming the file and the reason, when no store can be had at all.
std::shared_ptr<store::Store> OpenSettings(const std::string& path = {});

// A failure to save a setting: a box as for any failure, but one box for a
// lock: while another program holds the store and the user was told (at
// the start, or by the first such box), only one line on stderr.
void ShowSettingsFailure(const std::exception& e);

// Tells the user once, in one box, that the store was rebuilt: where the
// damaged file went, the backup it started from, and what came back (discs,
// those with names, settings). "Look Up Names" that could not be read back
// is set off first, and the box says so.
void TellRecovery(store::Store& settings);

// The store's whole-file check, which the start leaves out (a full read);
// a file found damaged is rebuilt and told as at open.
void CheckSettings(store::Store& settings);
// CheckSettings once the start is over: when the event queue is empty,
// after the first frame's paint.
void CheckSettingsWhenIdle(std::shared_ptr<store::Store> settings);

// The store's backups: hourly while the store changed, and at a clean
// close (the caller's AtCleanClose).
class TSettingsBackups {
 public:
  static constexpr timing::Millis kEvery{3600 * 1000};
  TSettingsBackups(timing::Scheduler& scheduler, std::shared_ptr<store::Store> settings);
  ~TSettingsBackups();
  TSettingsBackups(const TSettingsBackups&) = delete;
  TSettingsBackups& operator=(const TSettingsBackups&) = delete;
  void AtCleanClose();

 private:
  void Write(bool closing);
  timing::Scheduler& scheduler_;
  std::shared_ptr<store::Store> settings_;
  timing::Scheduler::TimerId timer_;
  std::uint64_t written_at_ = 0;
};
