// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/masteraux.h"

// Picks the master device; tail 6 demands one character after "MASTE".
TMasterAux::TMasterAux(tk::TComponent* owner, sound::Mixer& mixer)
    : TAuxDevice(owner, mixer, "MASTE", 6) {}
