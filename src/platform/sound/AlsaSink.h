// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/sound/PulseSink.h"
#include "platform/sound/Sink.h"

namespace sound {

// Opens the ALSA playback PCM `device` ("default" reaches PipeWire or
// PulseAudio through their ALSA plugins) for CD audio. Returns null, with the
// reason in `why`, when it cannot be opened or set up.
std::unique_ptr<Sink> OpenAlsaSink(const std::string& device, std::string* why);

// The same, with the stream named for the desktop's sound settings where
// the PCM is a sound server's plugin: PipeWire's reads PIPEWIRE_PROPS and
// PulseAudio's (through libpulse) PULSE_PROP and PULSE_PROP_OVERRIDE as the
// PCM opens, so all are
// set for the open and put back after it. A plain card ignores them.
std::unique_ptr<Sink> OpenAlsaSink(const std::string& device, const StreamIdentity& identity,
                                   const std::string& media_name, std::string* why);

// What those two variables are set to: PipeWire's SPA-JSON object, libpulse's
// property list, each value quoted.
std::string PipeWireStreamProps(const StreamIdentity& identity, const std::string& media_name);
std::string PulseStreamProps(const StreamIdentity& identity, const std::string& media_name);

}  // namespace sound
