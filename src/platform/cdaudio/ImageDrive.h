#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/cdaudio/Drive.h"
#include "platform/cdaudio/VirtualTray.h"

namespace cdaudio {

// Reads the disc image at `path` as a drive would: empty, with its table of
// contents in `toc`, when it can be played from; otherwise what is wrong.
std::string ReadDiscImage(const std::string& path, Toc* toc);

// A disc image that libcdio opens (a .cue with its same-named .bin, a cdrdao
// .toc, ...) in a drive of its own with a virtual tray. An image that is
// missing, unreadable or damaged is an empty drive; one line on stderr names
// the file and the reason, once for each new reason. The same drive holds
// the demo disc on a machine without drives, until an image takes its place.
// An empty `path` is an image drive with nothing in it yet.
class ImageDrive final : public Drive {
 public:
  ImageDrive(std::string path, char letter, timing::Scheduler& scheduler);
  // The drive with the demo disc in it.
  static std::unique_ptr<ImageDrive> WithDemoDisc(char letter, timing::Scheduler& scheduler);
  ~ImageDrive() override;

  DriveStatus Check() override;
  std::unique_ptr<Claim> Acquire(MciError* error) override;
  void Lost() override { toc_.reset(); }
  std::string Name() const override { return demo_ ? "demo" : path_; }
  bool TakesImages() const override { return true; }
  // A playable image with at least one audio track takes the place of the
  // disc. While a device holds the drive the lock against other programs
  // moves to the new image; one that another program holds is refused.
  bool ChangeImage(const std::string& path, std::string* why) override;

 private:
  class ImageClaim;
  struct Demo {};
  ImageDrive(Demo, char letter, timing::Scheduler& scheduler);
  void Load();
  void Report(const std::string& reason);

  std::string path_;
  bool demo_ = false;
  const char letter_;
  VirtualTray tray_;
  std::optional<Toc> toc_;  // the loaded image, until the tray opens
  std::string reported_;
  bool claimed_ = false;
  int lock_fd_ = -1;  // the image file, locked while claimed
};

}  // namespace cdaudio
