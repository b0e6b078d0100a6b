// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mixer/Mixer.h"

namespace sound {

// A simple-mixer element with a playback volume, as the ALSA library has it.
struct AlsaElement {
  std::string source;  // "default", or the name of the card
  std::string name;    // the element's name, "Master"
  unsigned index = 0;  // tells apart elements of one name
  long min = 0;        // the element's own raw volume range
  long max = 0;
  bool stereo = false;  // left and right can be set apart
};

// The few simple-mixer calls the volume devices make. The program's talks to
// the library; tests give their own.
class AlsaControls {
 public:
  virtual ~AlsaControls() = default;
  // Every element with a playback volume, the `default` device's first, then
  // each card's in card order. Listed once.
  virtual const std::vector<AlsaElement>& Elements() const = 0;
  // Channel 0 is the left (or only) channel, 1 the right. Setting channel 0
  // of a mono element sets all of its channels.
  virtual bool Get(std::size_t element, int channel, long& raw) = 0;
  virtual bool Set(std::size_t element, int channel, long raw) = 0;
};

// The library's simple mixer on `default` and on every card; none when ALSA
// finds nothing.
std::unique_ptr<AlsaControls> OpenAlsaControls();

// One device per element, named "<source>: <name>" (with ",<index>" after a
// second element of one name), its volume scaled to 16 bits from the
// element's own range. Elements whose range is empty are left out.
std::vector<std::unique_ptr<MixerDevice>> AlsaVolumeDevices(std::shared_ptr<AlsaControls> controls);

// The element's range maps linearly onto 0 ... 0xFFFF, rounding to nearest;
// raw values outside the range are taken as its ends.
std::uint16_t ScaleFromRaw(long raw, long min, long max);
long ScaleToRaw(std::uint16_t volume, long min, long max);

}  // namespace sound
