#include "platform/sound/NullSink.h"

#include <algorithm>

#include "platform/sound/Feed.h"
#include "platform/sound/Pcm.h"
#include "platform/sound/Tap.h"

namespace sound {

namespace {
constexpr std::size_t kChunkFrames = kSampleRate / 10;

std::uint64_t FramesIn(timing::Duration d) {
  return std::uint64_t(d.count()) * kSampleRate / 1'000'000;
}
}  // namespace

NullSink::NullSink(timing::Scheduler& scheduler, timing::Duration catch_up, timing::Millis tick)
    : scheduler_(scheduler), catch_up_(catch_up), tick_(tick), scratch_(kChunkFrames * kChannels) {}

NullSink::~NullSink() {
  Stop();
}

void NullSink::Start(Feed& feed, Tap* tap) {
  Stop();
  feed_ = &feed;
  tap_ = tap;
  base_time_ = scheduler_.Now();
  base_frames_ = 0;
  played_ = 0;
  underruns_ = 0;
  starved_ = false;
  state_ = SinkState::kPlaying;
  // The tick paces the sound: on time, always.
  timer_ = scheduler_.StartTimer(tick_, timing::Millis(0), [this] { Tick(); });
}

void NullSink::Stop() {
  if (timer_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(timer_);
  timer_ = timing::Scheduler::kNoTimer;
  feed_ = nullptr;
  tap_ = nullptr;
  if (state_ == SinkState::kPlaying) state_ = SinkState::kIdle;
}

void NullSink::Tick() {
  const std::uint64_t target = base_frames_ + FramesIn(scheduler_.Now() - base_time_);
  std::uint64_t played = played_.load();
  while (played < target) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(target - played, kChunkFrames));
    const Pulled got = feed_->Pull(scratch_.data(), want, catch_up_);
    if (got.abandoned) return;
    if (got.frames > 0 && tap_ != nullptr) tap_->Heard(scratch_.data(), got.frames);
    played += got.frames;
    played_ = played;
    if (got.ended) {
      state_ = SinkState::kDrained;
      scheduler_.StopTimer(timer_);
      timer_ = timing::Scheduler::kNoTimer;
      return;
    }
    if (got.frames < want) {
      if (!starved_ && played > 0) ++underruns_;
      starved_ = true;
      base_time_ = scheduler_.Now();
      base_frames_ = played;
      return;
    }
  }
  starved_ = false;
}

std::unique_ptr<Sink> MakeNullSink(timing::Scheduler& scheduler, timing::Duration catch_up,
                                   timing::Millis tick) {
  return std::make_unique<NullSink>(scheduler, catch_up, tick);
}

}  // namespace sound
