// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/sound/Feed.h"
#include "platform/sound/Gain.h"
#include "platform/sound/PulseSink.h"
#include "platform/sound/Sink.h"
#include "platform/sound/Tap.h"
#include "platform/time/Scheduler.h"

namespace sound {

// The player's way out: feed -> software gain -> sink -> tap.
//
// The sink is asked of the factory at each start, so the best way out there
// is then plays: the factory tries them in order (the sound server, ALSA,
// ...) and the null sink plays when none opens. A pause keeps a stream of the
// sound server, corked, for the resume; any other sink is let go of, so the
// sound device is free while nothing plays. A sink that fails while playing
// is replaced at the next start (the device starts again at once from the
// frame last heard). One line on stderr each time the way out changes. Main
// thread, except Gain() and the tap, which are used from the sink's thread
// as well.
class Output {
 public:
  using SinkFactory = std::function<std::unique_ptr<Sink>(std::string* why)>;
  // Looks for a better way out than the sink `playing` (null while none
  // plays); true when one may be opened now.
  using Watch = std::function<bool(const Sink* playing)>;

  // How often the watch looks: no more often than the panel's status and
  // volume timers, and with a whole period's slack, so that it rides on
  // their wakes.
  static constexpr timing::Millis kWatchEvery{500};

  // `preferred` may be empty: then the null sink plays. `catch_up` and
  // `null_tick` are the null sink's (NullSink.h).
  Output(timing::Scheduler& scheduler, SinkFactory preferred, timing::Duration catch_up = {},
         timing::Millis null_tick = timing::Millis(10));
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Nothing is opened until OpenWays: a start meanwhile waits for it, and
  // plays from then on. The program holds the output until its panel has
  // shown, which needs no sound.
  void Hold() { held_ = true; }
  void OpenWays();
  bool Held() const { return held_; }
  // Looks every kWatchEvery from now on (once the output is not held).
  void SetWatch(Watch watch);
  // Looks at once (something changed where a better way out would
  // appear), when it looks at all.
  void LookNow();

  // The "Digital CD Audio" volume.
  Gain& SoftwareGain() { return gain_; }
  // The recorder's listener, or null. It must stay alive until replaced.
  void SetTap(Tap* tap);

  void Start(Feed& feed);
  // As Stop, but a stream of the sound server is kept, corked, for the next
  // Start.
  void Pause();
  void Stop();

  // The name of what plays (the track's), for the sound server's list of
  // streams: given to the sink playing now and to each one opened later.
  void SetMediaName(const std::string& name);
  const std::string& MediaName() const { return media_name_; }

  // Frames played since Start.
  std::uint64_t Played() const;
  SinkState State() const;
  // Over the whole run, every start and every sink together: frames played,
  // and the times the sound ran out (Sink::Underruns).
  std::uint64_t TotalPlayed() const;
  std::uint64_t TotalUnderruns() const;

  // The sink failed while playing: the next Start tries every way out again.
  void SinkFailed();
  // A better way out than the playing sink has come (the watch said so):
  // the player moves to it by starting again where it is.
  bool BetterWayOut() const { return better_; }
  // The null sink plays now, or was the last to play.
  bool OnNullSink() const { return announced_ == kNullName; }
  std::string SinkName() const;

 private:
  static constexpr const char* kNullName = "null";

  // Applies the gain between the caller's feed and the sink.
  class GainStage final : public Feed {
   public:
    explicit GainStage(Output& out) : out_(out) {}
    Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration wait) override;
    Feed* source = nullptr;

   private:
    Output& out_;
  };
  // Forwards what the sink plays to whichever tap is set now.
  class TapRelay final : public Tap {
   public:
    explicit TapRelay(Output& out) : out_(out) {}
    void Heard(const std::int16_t* interleaved, std::size_t frames) override;
    void SetSource(TapSource* source) override;
    TapSource* source = nullptr;

   private:
    Output& out_;
  };

  std::unique_ptr<Sink> OpenSink();
  // One line when the way out is not the one last told.
  void Announce(const Sink& sink, const std::string& why);
  // Lets the sink go (or keeps it, when `keep` and it is the server's).
  void EndSink(bool keep);
  void StartWatching();
  void Look();

  timing::Scheduler& scheduler_;
  SinkFactory preferred_;
  const timing::Duration catch_up_;
  const timing::Millis null_tick_;
  Gain gain_;
  std::atomic<Tap*> tap_{nullptr};
  GainStage stage_{*this};
  TapRelay relay_{*this};
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<Sink> kept_;  // the server's stream, corked while paused
  std::string media_name_;
  bool held_ = false;
  Feed* waiting_ = nullptr;  // a Start while held
  Watch watch_;
  timing::Scheduler::TimerId watch_timer_ = timing::Scheduler::kNoTimer;
  bool better_ = false;
  std::string announced_;  // the way out last told of (or taken silently)
  std::string failed_;     // the sink that failed, until the next opens
  // What the sinks stopped so far had played and lost.
  std::uint64_t stopped_played_ = 0;
  std::uint64_t stopped_underruns_ = 0;
};

// The program's ways out, best first: a stream on the session's sound
// server (PulseAudio, or PipeWire through pipewire-pulse) where one answers,
// on the server's one connection; else ALSA's "default" PCM, told the same
// names for its stream (AlsaSink.h). Null, with both reasons in `why`, when
// neither opens; the Output then plays on the null sink. The server is
// reached through its module (PulseModule.h), loaded only when one may be
// there.
class SoundServer;
std::unique_ptr<Sink> OpenDesktopSink(SoundServer& server, const std::string& media_name,
                                      std::string* why);
// The same on a server followed by no one else (tests).
std::unique_ptr<Sink> OpenDesktopSink(const StreamIdentity& identity, std::string* why);

}  // namespace sound
