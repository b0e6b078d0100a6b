// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/sound/Sink.h"
#include "platform/sound/Tap.h"
#include "platform/time/Scheduler.h"

namespace sound {

// A sink without a sound card: it consumes the feed at the playing rate of
// the scheduler's clock, so time and the meter move while nothing is heard.
//
// It consumes on a scheduler timer. When the feed has not delivered what a
// tick is due, the tick waits up to `catch_up` for it before counting an
// underrun (lost time, as on a real card; counted once for each stretch of
// ticks left short, and only once the first frames came, as a card starts
// with its first frames). The program passes zero; tests
// pass a generous bound, so that on a virtual clock the sink and the worker
// thread move in step and every run plays the same frames at the same times.
//
// A tick of kPacing or more holds sound ahead, as a card's buffer does: each
// tick takes what will play until the latest the next one may come (its
// interval and its slack, which is one interval), the position is read off
// the clock, and the tap is handed the frames as the clock reaches them, at
// the tick or when its reader asks (TapSource). So the program wakes for
// the sink twice a second, and the meter's reader still hears every frame
// at the moment it reads.
class NullSink final : public Sink, public TapSource {
 public:
  static constexpr timing::Millis kTick{10};
  // The program's: two wake-ups a second, riding on the wakes of the
  // panel's timers.
  static constexpr timing::Millis kProgramTick{500};

  NullSink(timing::Scheduler& scheduler, timing::Duration catch_up, timing::Millis tick = kTick);
  ~NullSink() override;

  std::string Name() const override { return "null"; }
  void Start(Feed& feed, Tap* tap) override;
  void Stop() override;
  std::uint64_t Played() const override;
  SinkState State() const override;
  std::uint64_t Underruns() const override { return underruns_.load(); }

  // Hands the tap what has played by now (a holding sink only).
  void CatchUp() override;

 private:
  bool Holds() const { return tick_ >= timing::Scheduler::kPacing; }
  // Frames the clock says have played by `now`.
  std::uint64_t DueBy(timing::Duration now) const;
  void Tick();
  void HoldingTick();
  // Pulls until `until` frames have come in all, or the feed comes short.
  void Fill(std::uint64_t until);
  // Hands the held frames before `until` to the tap.
  void Hand(std::uint64_t until);

  timing::Scheduler& scheduler_;
  const timing::Duration catch_up_;
  const timing::Millis tick_;
  Feed* feed_ = nullptr;
  Tap* tap_ = nullptr;
  timing::Scheduler::TimerId timer_ = timing::Scheduler::kNoTimer;
  // The clock time at which `base_frames_` had been played; moved on an
  // underrun so that a late feed is not made up for by playing faster.
  // Read by Played() from any thread.
  std::atomic<timing::Duration::rep> base_time_{0};
  std::atomic<std::uint64_t> base_frames_{0};
  // Frames taken from the feed; without holding, also those played.
  std::atomic<std::uint64_t> played_{0};
  // A holding sink's frames taken but not yet handed to the tap, from
  // frame `handed_` on, samples `held_from_` to `held_end_` of `held_`
  // (what was handed is let go of at the next fill, not at every hand-over);
  // and whether the feed has ended.
  std::vector<std::int16_t> held_;
  std::size_t held_from_ = 0;
  std::size_t held_end_ = 0;  // samples of `held_` that hold sound
  std::uint64_t handed_ = 0;
  std::atomic<bool> ended_{false};
  bool abandoned_ = false;  // the feed was closed: nothing more is taken
  std::atomic<std::uint64_t> underruns_{0};
  bool starved_ = false;  // the last tick came up short
  std::atomic<SinkState> state_{SinkState::kIdle};
  std::vector<std::int16_t> scratch_;
};

std::unique_ptr<Sink> MakeNullSink(timing::Scheduler& scheduler, timing::Duration catch_up = {},
                                   timing::Millis tick = NullSink::kTick);

}  // namespace sound
