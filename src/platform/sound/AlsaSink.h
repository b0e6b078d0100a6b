// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/sound/Sink.h"

namespace sound {

// Opens the ALSA playback PCM `device` ("default" reaches PipeWire or
// PulseAudio through their ALSA plugins) for CD audio. Returns null, with the
// reason in `why`, when it cannot be opened or set up.
std::unique_ptr<Sink> OpenAlsaSink(const std::string& device, std::string* why);

}  // namespace sound
