// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/CDAux.h"

// Picks the CD line; tail 2 lets a name end in "CD".
TCDAux::TCDAux(tk::TComponent* owner, sound::Mixer& mixer) : TAuxDevice(owner, mixer, "CD", 2) {}
