// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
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

// The player's one connection to the session's PulseAudio server (PipeWire
// serves the same protocol through pipewire-pulse). Its streams and the
// server's volume all go over it. Main thread, except where said.
class ServerConnection {
 public:
  virtual ~ServerConnection() = default;

  // "PulseAudio unix:/run/user/1000/pulse/native"
  virtual std::string Name() const = 0;
  // False once the server has gone away; a connection never comes back,
  // a new one is made. Any thread.
  virtual bool Alive() const = 0;

  // A playback stream in the music role, named `media_name`, on the
  // server's default sink; it must go before the connection. Null, with
  // the reason in `why`, when it cannot be set up.
  virtual std::unique_ptr<Sink> OpenStream(const std::string& media_name, std::string* why) = 0;

  // The volume of the server's default sink, as its "Master" control: the
  // low half the first channel, the high half the second, 0 ... 0xFFFF for
  // silent ... the sink's full volume (no boost above it). Read from what
  // the server last said (it tells each change), so reading costs no round
  // trip; false while the server has named no sink.
  virtual bool Stereo() const = 0;
  virtual bool GetVolume(std::uint32_t& volume) const = 0;
  virtual bool SetVolume(std::uint32_t volume) = 0;
};

// Connects to the session's server, none started for us. Null, with the
// reason in `why`, when no server answers. Prints nothing.
std::unique_ptr<ServerConnection> ConnectPulse(const StreamIdentity& identity, std::string* why);

// A connection of its own and one stream on it, which the sink owns.
std::unique_ptr<Sink> OpenPulseSink(const StreamIdentity& identity, const std::string& media_name,
                                    std::string* why);

// The server's volumes and the 16-bit halves of a mixer volume, the same
// scale as ALSA's pulse control plugin had: linear in the server's units,
// its full volume the loudest.
std::uint16_t VolumeFromServer(std::uint32_t server_volume);
std::uint32_t VolumeToServer(std::uint16_t volume);

}  // namespace sound
