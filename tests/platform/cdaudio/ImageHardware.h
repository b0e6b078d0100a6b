// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/cdaudio/Drive.h"
#include "platform/cdaudio/DriveHardware.h"

namespace cdaudio::testing {

// The state of one pretend CD drive whose disc is a disc image, shared by
// the hardware doubles opened on it (a drive is one thing however many
// handles a program has on it). The physical drive's code runs on it
// unchanged: libcdio opens the image with its image drivers, paranoia reads
// through libcdio-cdda, and only the door, the exclusive open and the
// "is a disc in" question are pretended here.
class ImageDriveState : public std::enable_shared_from_this<ImageDriveState> {
 public:
  explicit ImageDriveState(std::string image) : image_(std::move(image)) {}

  // How often reads of `sector` fail before one succeeds; kNever for never.
  static constexpr int kNever = -1;
  void FailReads(std::int32_t sector, int times);
  // From `sector` on the disc is gone: reads there fail and the drive says
  // no disc is in.
  void GoneFrom(std::int32_t sector);
  // The disc taken out or put back (in at first).
  void SetDiscIn(bool in);
  // Opens fail with this errno code (0: they succeed).
  void RefuseOpens(int error);
  // Another program holds the drive exclusively.
  void HeldElsewhere(bool held);

  // What happened, for the tests to check.
  int FailedReads() const;
  int ExclusiveOpens() const;
  int Ejects() const;
  int Closes() const;
  bool TrayIsOpen() const;

  // A double on this state, for MakePhysicalDrive.
  std::unique_ptr<DriveHardware> Hardware();

  // A read through libcdio-cdda's reader `d`, failing as set above.
  long Read(cdrom_drive_t* d, void* p, lsn_t begin, long sectors);

 private:
  friend class ImageHardware;

  mutable std::mutex mutex_;
  const std::string image_;
  std::map<std::int32_t, int> failing_;
  std::int32_t gone_from_ = -1;
  bool disc_gone_ = false;
  int refuse_ = 0;
  bool held_elsewhere_ = false;
  bool held_ = false;
  bool tray_open_ = false;
  int failed_reads_ = 0;
  int exclusive_opens_ = 0;
  int ejects_ = 0;
  int closes_ = 0;
};

// A physical drive `letter` on `state`'s image, named `node`, its model
// read under `sysfs` (by default none: the machine's own would make what
// the tests see depend on the machine).
std::unique_ptr<Drive> MakeImagePhysicalDrive(std::shared_ptr<ImageDriveState> state, char letter,
                                              const std::string& node = "/dev/sr-test",
                                              const std::string& sysfs = "/nonexistent-sysfs");

}  // namespace cdaudio::testing
