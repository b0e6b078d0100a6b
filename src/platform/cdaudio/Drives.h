#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cdaudio/Drive.h"
#include "platform/time/Scheduler.h"

namespace cdaudio {

// The drive letters: D, E, ... in order, one for each drive. Shared by the
// drive probe and the device, so that both see the same trays. Main thread.
class Drives {
 public:
  static constexpr char kFirstLetter = 'D';

  explicit Drives(std::vector<std::unique_ptr<Drive>> drives);

  // The program's drives: those `QUORVANE_CDROM` lists when it is set, else
  // the CD drives libcdio finds, else the demo disc as D.
  static std::unique_ptr<Drives> FromSystem(timing::Scheduler& scheduler);
  // From a ':'-separated list of device paths, disc image paths and the word
  // "demo". A path listed twice (or two names of one device) is one drive.
  static std::unique_ptr<Drives> FromList(const std::string& list, timing::Scheduler& scheduler);

  // Null for a letter that names no drive.
  Drive* Find(char letter) const;
  std::vector<char> Letters() const;

  // Whether the drive holds a disc with at least one audio track; asked
  // afresh each time.
  bool HoldsAudioDisc(char letter) const;
  // The volume serial of the disc in the drive (Serial.h), when there is one.
  std::optional<std::uint32_t> Serial(char letter) const;

 private:
  std::vector<std::unique_ptr<Drive>> drives_;
};

}  // namespace cdaudio
