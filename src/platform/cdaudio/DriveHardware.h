// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What of a CD drive only the hardware itself does: the exclusive open, the
// door, and asking the drive whether a disc is in. Everything else the
// physical drive does (the table of contents, paranoia's reads, what a failed
// read means) goes through libcdio on the handle opened here, and so runs the
// same on libcdio's image drivers. Only this folder includes it.

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>

#include <memory>
#include <string>

namespace cdaudio {

class DriveHardware {
 public:
  virtual ~DriveHardware() = default;

  // A handle on the drive at `path`, or null with errno's code in `error`
  // (and libcdio's complaint in its log). `exclusive` keeps every other
  // program out while the handle lives.
  virtual CdIo_t* Open(const std::string& path, bool exclusive, int* error) = 0;
  // Lets go of a handle Open gave, and of the hold it had.
  virtual void Close(CdIo_t* cdio);
  // True only when the drive says its tray is out.
  virtual bool TrayOpen(CdIo_t* cdio) = 0;
  // True when the drive answers that a disc is in and spun up.
  virtual bool DiscIn(CdIo_t* cdio) = 0;
  virtual bool Eject(CdIo_t* cdio) = 0;
  virtual bool CloseTray(CdIo_t* cdio) = 0;
  // The audio reader that paranoia reads through, opened on `cdio`; null when
  // the disc cannot be read as audio.
  virtual cdrom_drive_t* OpenAudio(CdIo_t* cdio);
};

// libcdio-cdda's reader on `cdio`, opened; what OpenAudio does unless a
// double wraps it.
cdrom_drive_t* OpenCddaReader(CdIo_t* cdio);

// The machine's drives through the kernel's CD-ROM interface and MMC
// commands. Tested only on hardware.
std::unique_ptr<DriveHardware> MakeMmcHardware();

}  // namespace cdaudio
