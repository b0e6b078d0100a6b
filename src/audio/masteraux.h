// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AuxDevice.h"

// The master volume: the first device with "MASTE" in its name after the
// first character and with a character after it, so "default: Master"
// matches.
class TMasterAux : public TAuxDevice {
 public:
  TMasterAux(tk::TComponent* owner, sound::Mixer& mixer);
};
