// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/cdaudio/DiscNames.h"
#include "platform/cdaudio/Mci.h"
#include "platform/cdaudio/Source.h"
#include "platform/cdaudio/Toc.h"

namespace cdaudio {

enum class Media {
  kTrayOpen,
  kNotReady,  // no disc, a disc that cannot be read, or still spinning up
  kReady,
};

struct DriveStatus {
  Media media = Media::kNotReady;
  Toc toc;  // set when ready
};

// The hold a device has on its drive while it is open; dropping it frees
// the drive for others.
class Claim {
 public:
  virtual ~Claim() = default;
  // A reader for the disc now in the drive, or null when it cannot be read.
  virtual std::unique_ptr<Source> OpenSource() = 0;
  virtual bool OpenTray() = 0;
  virtual bool CloseTray() = 0;
};

// One drive letter's drive: a physical drive, a disc image or the demo disc.
// Main thread.
class Drive {
 public:
  virtual ~Drive() = default;

  // What the drive holds now; asked afresh on every call.
  virtual DriveStatus Check() = 0;
  // Takes the drive for one device; fails (with the code to return) while
  // another device or program holds it.
  virtual std::unique_ptr<Claim> Acquire(MciError* error) = 0;
  // The device's source went away mid-play: forget what was loaded, so the
  // next Check looks again.
  virtual void Lost() {}
  // The path or "demo", for messages.
  virtual std::string Name() const = 0;
  // The drive's make and model for people ("HL-DT-ST DVDRAM GH24NSD1"), as
  // the system knows it without opening the drive; empty when unknown.
  virtual std::string Model() const { return {}; }
  // Why the last Acquire failed, in the user's words ("Permission denied on
  // /dev/sr0: add the user to the cdrom group"); empty when it did not or
  // there is nothing more to say than the error code.
  virtual std::string Problem() const { return {}; }
  // The names the disc in the drive carries (its CD-Text); empty without a
  // disc or without CD-Text. Asked once, when a disc is first seen.
  virtual DiscNames Names() { return {}; }

  // A drive that can leave the machine: it went (its reads end and it is
  // empty until it comes back) and it came back.
  virtual void Unplugged() {}
  virtual void Plugged() {}

  // Drives without a disc of their own (disc images, the demo disc) take a
  // disc image in place of what they hold; physical drives do not.
  virtual bool TakesImages() const { return false; }
  // Puts the disc image at `path` in the drive once it has been read and
  // found playable; otherwise the drive keeps its disc and `why` says what is
  // wrong. A device sees the new disc at its next look at the drive, so a
  // player opens and closes the tray around the change.
  virtual bool ChangeImage(const std::string& path, std::string* why) {
    (void)path;
    if (why != nullptr) *why = "this drive takes no disc images";
    return false;
  }
};

}  // namespace cdaudio
