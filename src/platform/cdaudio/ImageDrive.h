#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/cdaudio/Drive.h"
#include "platform/cdaudio/VirtualTray.h"

namespace cdaudio {

// A disc image that libcdio opens (a .cue with its same-named .bin, a cdrdao
// .toc, ...) in a drive of its own with a virtual tray. An image that is
// missing, unreadable or damaged is an empty drive; one line on stderr names
// the file and the reason, once for each new reason.
class ImageDrive final : public Drive {
 public:
  ImageDrive(std::string path, char letter, timing::Scheduler& scheduler);
  ~ImageDrive() override;

  DriveStatus Check() override;
  std::unique_ptr<Claim> Acquire(MciError* error) override;
  void Lost() override { toc_.reset(); }
  std::string Name() const override { return path_; }

 private:
  class ImageClaim;
  void Load();
  void Report(const std::string& reason);

  const std::string path_;
  const char letter_;
  VirtualTray tray_;
  std::optional<Toc> toc_;  // the loaded image, until the tray opens
  std::string reported_;
  bool claimed_ = false;
};

}  // namespace cdaudio
