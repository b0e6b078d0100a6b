// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/sound/Sink.h"

namespace sound {

// How the player and its stream appear in the desktop's sound settings.
struct StreamIdentity {
  std::string application;     // "Quorvane CD Player"
  std::string application_id;  // the desktop entry's id
  std::string icon;            // an icon name of the theme
};

// What is asked to be queued ahead of the speaker: short enough that the
// level meter and the time follow the sound, long enough for a busy desktop.
constexpr unsigned kPulseTargetLatencyMicros = 100'000;

// A playback stream on the PulseAudio server of the session (PipeWire serves
// the same protocol through pipewire-pulse), in the music role, named
// `media_name`. Returns null, with the reason in `why`, when no server
// answers (none is started for us) or the stream cannot be set up. Prints
// nothing.
std::unique_ptr<Sink> OpenPulseSink(const StreamIdentity& identity, const std::string& media_name,
                                    std::string* why);

}  // namespace sound
