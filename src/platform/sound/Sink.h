// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace sound {

class Feed;
class Tap;

enum class SinkState {
  kIdle,     // not started, or stopped
  kPlaying,  // consuming the feed
  kDrained,  // the feed ended and every frame of it has been played
  kFailed,   // the device went away; Played() still tells how far it got
};

// A PCM output that plays 44.1 kHz stereo (Pcm.h) from a feed it pulls.
class Sink {
 public:
  virtual ~Sink() = default;

  // For messages: "PulseAudio unix:/run/user/1000/pulse/native", "ALSA default", "null".
  virtual std::string Name() const = 0;

  // Begins playing what `feed` delivers; `tap` (may be null) hears each frame
  // as it is played. Main thread.
  virtual void Start(Feed& feed, Tap* tap) = 0;
  // Stops at once. What the device still held is dropped, not played. Once it
  // returns the sink no longer touches the feed or the tap. Main thread.
  virtual void Stop() = 0;

  // Frames played since Start: written minus what the device still holds.
  // Any thread.
  virtual std::uint64_t Played() const = 0;
  virtual SinkState State() const = 0;
  // Times since Start that the device ran out of sound after it had begun
  // playing: each one is time lost and heard as a gap. Any thread. A sink
  // that cannot tell reports none.
  virtual std::uint64_t Underruns() const { return 0; }

  // The name of what plays, for a sound server's list of streams (the
  // track's name). Main thread; sinks without names ignore it.
  virtual void SetMediaName(const std::string&) {}
  // Frames written and not yet heard: how far the sound lags behind what
  // the sink has pulled. Any thread; 0 where the sink cannot tell.
  virtual std::uint64_t Queued() const { return 0; }
  // Plays through the session's sound server, the best way out there is.
  virtual bool Served() const { return false; }
};

}  // namespace sound
