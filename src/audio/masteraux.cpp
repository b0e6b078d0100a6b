#include "audio/masteraux.h"

TMasterAux::TMasterAux(tk::TComponent* owner, sound::Mixer& mixer)
    : TAuxDevice(owner, mixer, "MASTE", 6) {}
