// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cdaudio/Drive.h"
#include "platform/time/Scheduler.h"

namespace cdaudio {

// The drive letters: D, E, ... in order, one for each drive. Shared by the
// drive probe and the device, so that both see the same trays. Main thread.
//
// FromSystem and FromList always give a drive that takes disc images: the
// demo drive on a machine without CD drives, else an empty image drive after
// the drives found or listed.
// CD drives plugged in later take the next free letter; one that leaves
// keeps its letter (empty) and gets it back when it returns.
class Drives {
 public:
  static constexpr char kFirstLetter = 'D';
  static constexpr char kLastLetter = 'Z';

  // Makes the drive for a CD drive's device node; the program's own makes a
  // physical drive on the machine's hardware.
  using MakeCdDrive = std::function<std::unique_ptr<Drive>(const std::string& node, char letter)>;

  // Exactly the drives given.
  explicit Drives(std::vector<std::unique_ptr<Drive>> drives);

  // The program's drives: those `QUORVANE_CDROM` lists when it is set, else
  // the CD drives libcdio finds, else the demo disc as D.
  static std::unique_ptr<Drives> FromSystem(timing::Scheduler& scheduler);
  // From a ':'-separated list of device paths, disc image paths and the word
  // "demo". A path listed twice (or two names of one device) is one drive.
  // A device node that is no CD drive (a character device, a FIFO, a
  // socket) is said once on stderr and stays an empty drive.
  // `make` makes the CD drives, listed and plugged in later (the machine's
  // own physical drives when empty).
  static std::unique_ptr<Drives> FromList(const std::string& list, timing::Scheduler& scheduler,
                                          MakeCdDrive make = {});
  // Whether FromSystem took the machine's drives rather than a list: only
  // then do drives plugged in later belong to it.
  static bool Listed();

  // Null for a letter that names no drive.
  Drive* Find(char letter) const;
  std::vector<char> Letters() const;
  // The first drive that takes disc images, 0 when none does.
  char ImageLetter() const;

  // Whether the drive holds a disc with at least one audio track; asked
  // afresh each time.
  bool HoldsAudioDisc(char letter) const;
  // The volume serial of the disc in the drive (Serial.h), when there is one.
  std::optional<std::uint32_t> Serial(char letter) const;
  // The names the disc in the drive carries (Drive::Names).
  DiscNames Names(char letter) const;

  // How a CD drive that udev says is there stands with us.
  enum class Arrival {
    kNew,   // a letter of its own, just given
    kBack,  // it had gone and came back to its letter
    kHere,  // it was here all along (told again)
  };
  // A CD drive is at `node` (device number `number`, 0 when unknown): its
  // letter, or 0 when every letter is taken.
  char Plugged(const std::string& node, dev_t number, Arrival* how = nullptr);
  // The CD drive at `node` or with `number` left: its letter, or 0 when it
  // is none of ours.
  char Unplugged(const std::string& node, dev_t number);
  // The letter of the drive at `node` or with `number`, 0 when none.
  char LetterOf(const std::string& node, dev_t number) const;

 private:
  struct Slot {
    std::unique_ptr<Drive> drive;
    std::string node;   // the canonical device path of a CD drive, else ""
    dev_t number = 0;   // its device number when known
    bool gone = false;  // unplugged, until it comes back
  };
  static std::unique_ptr<Drives> Build(const std::vector<std::string>& items,
                                       timing::Scheduler& scheduler, MakeCdDrive make);
  std::unique_ptr<Drive> MakeCd(const std::string& node, char letter) const;
  Drives() = default;
  int IndexOf(const std::string& node, dev_t number) const;

  std::vector<Slot> slots_;
  MakeCdDrive make_cd_drive_;
};

}  // namespace cdaudio
