// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/cdaudio/Drive.h"

// A drive for the probe: it reports a disc of the given track lengths (in
// seconds), or none. The player's commands go to FakeCdDevice instead.
class FakeDrive final : public cdaudio::Drive {
 public:
  void Insert(const std::vector<int>& trackSeconds);
  void Remove() { has_disc_ = false; }
  // Track `number` (from 1) of the disc in holds data, not sound.
  void MarkData(int number) { toc_.tracks.at(number - 1).audio = false; }
  cdaudio::DriveStatus Check() override;
  std::unique_ptr<cdaudio::Claim> Acquire(cdaudio::MciError* error) override;
  std::string Name() const override { return name; }
  cdaudio::DiscNames Names() override { return names; }

  std::string name = "fake";  // "demo" for the built-in demo disc
  cdaudio::DiscNames names;   // the disc's CD-Text

 private:
  bool has_disc_ = false;
  cdaudio::Toc toc_;
};
