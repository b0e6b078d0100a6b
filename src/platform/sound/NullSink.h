#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/sound/Sink.h"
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
class NullSink final : public Sink {
 public:
  static constexpr timing::Millis kTick{10};
  // The program's: a quarter of the wake-ups, and still shorter than the
  // level meter's buffers (46 ms), so each of them hears sound.
  static constexpr timing::Millis kProgramTick{40};

  NullSink(timing::Scheduler& scheduler, timing::Duration catch_up, timing::Millis tick = kTick);
  ~NullSink() override;

  std::string Name() const override { return "null"; }
  void Start(Feed& feed, Tap* tap) override;
  void Stop() override;
  std::uint64_t Played() const override { return played_.load(); }
  SinkState State() const override { return state_.load(); }
  std::uint64_t Underruns() const override { return underruns_.load(); }

 private:
  void Tick();

  timing::Scheduler& scheduler_;
  const timing::Duration catch_up_;
  const timing::Millis tick_;
  Feed* feed_ = nullptr;
  Tap* tap_ = nullptr;
  timing::Scheduler::TimerId timer_ = timing::Scheduler::kNoTimer;
  // The clock time at which `base_frames_` had been played; moved on an
  // underrun so that a late feed is not made up for by playing faster.
  timing::Duration base_time_{};
  std::uint64_t base_frames_ = 0;
  std::atomic<std::uint64_t> played_{0};
  std::atomic<std::uint64_t> underruns_{0};
  bool starved_ = false;  // the last tick came up short
  std::atomic<SinkState> state_{SinkState::kIdle};
  std::vector<std::int16_t> scratch_;
};

std::unique_ptr<Sink> MakeNullSink(timing::Scheduler& scheduler, timing::Duration catch_up = {},
                                   timing::Millis tick = NullSink::kTick);

}  // namespace sound
