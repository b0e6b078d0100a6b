// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AuxDevice.h"

// The volume of the CD line: the first device with "CD" in its name after
// the first character, up to its very end.
class TCDAux : public TAuxDevice {
 public:
  TCDAux(tk::TComponent* owner, sound::Mixer& mixer);
};
