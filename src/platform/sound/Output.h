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
// The sink is opened afresh for each start, so the sound device is free
// while nothing plays. When the preferred sink cannot be opened, or fails
// while playing, the null sink takes over for the rest of the run, and one
// line on stderr says so. Main thread, except Gain() and the tap, which are
// used from the sink's thread as well.
class Output {
 public:
  using SinkFactory = std::function<std::unique_ptr<Sink>(std::string* why)>;

  // `preferred` may be empty: then the null sink plays from the start.
  // `catch_up` and `null_tick` are the null sink's (NullSink.h).
  Output(timing::Scheduler& scheduler, SinkFactory preferred, timing::Duration catch_up = {},
         timing::Millis null_tick = timing::Millis(10));
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The "Digital CD Audio" volume.
  Gain& SoftwareGain() { return gain_; }
  // The recorder's listener, or null. It must stay alive until replaced.
  void SetTap(Tap* tap);

  void Start(Feed& feed);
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

  // After the sink failed: from the next Start on, the null sink plays.
  void FallBackToNull();
  bool OnNullSink() const { return preferred_ == nullptr; }
  std::string SinkName() const;

 private:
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

  timing::Scheduler& scheduler_;
  SinkFactory preferred_;
  const timing::Duration catch_up_;
  const timing::Millis null_tick_;
  Gain gain_;
  std::atomic<Tap*> tap_{nullptr};
  GainStage stage_{*this};
  TapRelay relay_{*this};
  std::unique_ptr<Sink> sink_;
  std::string media_name_;
  // What the sinks stopped so far had played and lost.
  std::uint64_t stopped_played_ = 0;
  std::uint64_t stopped_underruns_ = 0;
};

// The program's sink: a stream on the session's sound server (PulseAudio, or
// PipeWire through pipewire-pulse) where one answers, else ALSA's "default"
// PCM. Null, with both reasons in `why`, when neither opens; the Output then
// plays on the null sink. The server is reached through its module
// (PulseModule.h), loaded only when one may be there.
std::unique_ptr<Sink> OpenDesktopSink(const StreamIdentity& identity, std::string* why);

}  // namespace sound
