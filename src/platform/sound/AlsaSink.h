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

// Names the streams that the sound servers' ALSA plugins make for this
// process: PipeWire's (through libpipewire) reads PIPEWIRE_PROPS as it makes
// a stream, PulseAudio's (through libpulse) PULSE_PROP and
// PULSE_PROP_OVERRIDE as it connects; a plain card ignores them. Sets them
// for the whole run, so call it in main() before any thread exists: setenv
// while another thread reads the environment can read freed memory. The
// track's name is not among them (it changes while threads run), so through
// ALSA a stream has the plugin's own name.
void NameAlsaStreams(const StreamIdentity& identity);
// The variables it sets, which a program this one starts (a browser) must
// not inherit.
inline constexpr const char* kAlsaStreamVariables[] = {"PIPEWIRE_PROPS", "PULSE_PROP",
                                                       "PULSE_PROP_OVERRIDE"};

// What those variables are set to: PipeWire's SPA-JSON object, libpulse's
// property list, each value quoted.
std::string PipeWireStreamProps(const StreamIdentity& identity);
std::string PulseStreamProps(const StreamIdentity& identity);

}  // namespace sound
