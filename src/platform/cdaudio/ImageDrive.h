// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/cdaudio/Disc.h"
#include "platform/cdaudio/Drive.h"
#include "platform/cdaudio/VirtualTray.h"

namespace cdaudio {

// Reads the disc image at `path` as a drive would, by its kind: a .toc as
// cdrdao's table of contents, anything else as a cue sheet. Empty when it
// can be played from; otherwise what is wrong, naming the file at fault.
std::string ReadDiscImage(const std::string& path, Disc* disc);
// The same, for its table of contents alone.
std::string ReadDiscImage(const std::string& path, Toc* toc);

// A disc image (a cue sheet with its audio files, a cdrdao .toc) in a drive
// of its own with a virtual tray. An image that is missing, unreadable or
// damaged is an empty drive; one line on stderr names the file and the
// reason, once for each new reason. The same drive holds the demo disc on a
// machine without drives, until an image takes its place. An empty `path` is
// an image drive with nothing in it yet.
class ImageDrive final : public Drive {
 public:
  ImageDrive(std::string path, char letter, timing::Scheduler& scheduler);
  // A drive holding what `reader` makes of `name` (the demo disc), which
  // is no file of its own; an image may take its place.
  ImageDrive(std::string name, DiscReader reader, char letter, timing::Scheduler& scheduler);
  ~ImageDrive() override;

  DriveStatus Check() override;
  std::unique_ptr<Claim> Acquire(MciError* error) override;
  void Lost() override { disc_.reset(); }
  std::string Name() const override { return path_; }
  DiscNames Names() override;
  bool TakesImages() const override { return true; }
  // A playable image with at least one audio track takes the place of the
  // disc. While a device holds the drive the lock against other programs
  // moves to the new image; one that another program holds is refused.
  bool ChangeImage(const std::string& path, std::string* why) override;

 private:
  class ImageClaim;
  void Load();
  void Report(const std::string& reason, bool empty);

  std::string path_;
  DiscReader reader_;
  bool file_ = true;  // path_ is a file (locked while claimed), not the demo disc
  const char letter_;
  VirtualTray tray_;
  std::optional<Disc> disc_;  // the loaded disc, until the tray opens
  std::string reported_;
  bool claimed_ = false;
  int lock_fd_ = -1;  // the image file, locked while claimed
};

}  // namespace cdaudio
