// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "platform/cdaudio/DiscNames.h"
#include "toolkit/Component.h"

namespace cdaudio {
class Drives;
}

// A disc identifier: up to 8 characters; for a disc, its volume serial as
// exactly 8 upper-case hexadecimal digits.
using TMYSerialString = std::string;

// A volume serial as an identifier: 8 upper-case hexadecimal digits.
TMYSerialString SerialText(std::uint32_t serial);

// The drive probe: is there an audio disc in drive `Drive`, and what is its
// identifier. Nothing is remembered; every read asks the drive again. It
// asks the drives the program was given (SetDrives); without them every
// drive is empty.
class TCDROM : public tk::TComponent {
 public:
  explicit TCDROM(tk::TComponent* owner);

  char Drive() const { return FDrive; }
  // Any letter is taken, without a check and without asking the drive.
  void SetDrive(char value);

  // True when the drive holds a disc with at least one audio track.
  bool AudioDisc() const { return GetAudioDisc(); }
  // The disc's volume serial, "00000000" when the drive holds no disc.
  TMYSerialString SerialID() const { return GetSerialID(); }
  // The names the disc carries (its CD-Text); empty without them.
  cdaudio::DiscNames DiscNames() const;

  void SetDrives(cdaudio::Drives* drives) { FDrives = drives; }

 private:
  bool GetAudioDisc() const;
  TMYSerialString GetSerialID() const;

  char FDrive = 'D';
  cdaudio::Drives* FDrives = nullptr;
};
