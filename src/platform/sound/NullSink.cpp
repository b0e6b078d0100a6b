// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/NullSink.h"

#include <algorithm>

#include "platform/sound/Feed.h"
#include "platform/sound/Pcm.h"
#include "platform/sound/Tap.h"

namespace sound {

namespace {
// Plays a feed against the scheduler's clock instead of a device. Each tick works out from a base
// time and base frame count how many frames are due, and pulls them in chunks. With a short tick,
// Tick pulls what is due and passes it straight to the tap. With a long one, HoldingTick keeps a
// reserve through Fill and releases it through Hand as the clock reaches it, while CatchUp does
// the same between ticks for the tap's reader. When the feed falls behind, the base moves to the
// present, so lost time is not made up.
constexpr std::size_t kChunkFrames = kSampleRate / 10;

// Durations count microseconds: 10 ms at 44100 Hz is 441 frames. Multiplying first keeps the
// fractions of a second; `d` must not be negative, as the cast would wrap.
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
  base_time_ = scheduler_.Now().count();
  base_frames_ = 0;
  played_ = 0;
  underruns_ = 0;
  starved_ = false;
  held_from_ = 0;
  held_end_ = 0;
  handed_ = 0;
  ended_ = false;
  abandoned_ = false;
  state_ = SinkState::kPlaying;
  // The base time is already set, so the clock runs while the first fill waits for the feed. With
  // a 500 ms tick that fill asks for one second, 44100 frames.
  if (Holds()) {
    // What it holds covers a tick that comes up to one interval late.
    if (tap_ != nullptr) tap_->SetSource(this);
    Fill(FramesIn(2 * tick_));
    timer_ = scheduler_.StartTimer(tick_, tick_, [this] { HoldingTick(); });
    return;
  }
  // The tick paces the sound: on time, always.
  timer_ = scheduler_.StartTimer(tick_, timing::Millis(0), [this] { Tick(); });
}

void NullSink::Stop() {
  if (timer_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(timer_);
  timer_ = timing::Scheduler::kNoTimer;
  if (Holds()) {
    // What it held is dropped, as a card's buffer is; the position stays
    // where the clock had it. Drained by the clock (a play stopped the
    // moment its end was heard, before the tick that would find it), all of
    // it was heard, and the tap gets the rest as that tick would have given it.
    if (state_ == SinkState::kPlaying) {
      if (State() == SinkState::kDrained) Hand(played_.load());
      played_ = Played();
    }
    if (tap_ != nullptr) tap_->SetSource(nullptr);
    held_from_ = 0;
    held_end_ = 0;
  }
  feed_ = nullptr;
  tap_ = nullptr;
  if (state_ == SinkState::kPlaying) state_ = SinkState::kIdle;
}

std::uint64_t NullSink::DueBy(timing::Duration now) const {
  return base_frames_.load() + FramesIn(now - timing::Duration(base_time_.load()));
}

// A holding sink has taken more than has played, so the clock decides, capped at what the feed
// delivered.
std::uint64_t NullSink::Played() const {
  if (!Holds() || state_.load() != SinkState::kPlaying) return played_.load();
  return std::min(played_.load(), DueBy(scheduler_.Now()));
}

// Between ticks the stored state can lag behind the end of the sound, so a holding sink works it
// out here without storing it.
SinkState NullSink::State() const {
  const SinkState state = state_.load();
  // The last frame taken has played once the clock passes it.
  if (Holds() && state == SinkState::kPlaying && ended_.load() &&
      DueBy(scheduler_.Now()) >= played_.load())
    return SinkState::kDrained;
  return state;
}

// `until` is a total since Start, not an amount to add. The samples not yet handed over move to
// the front first, so the vector does not grow with the length of the stream.
void NullSink::Fill(std::uint64_t until) {
  std::copy(held_.begin() + std::ptrdiff_t(held_from_), held_.begin() + std::ptrdiff_t(held_end_),
            held_.begin());
  held_end_ -= held_from_;
  held_from_ = 0;
  std::uint64_t taken = played_.load();
  while (!ended_ && !abandoned_ && taken < until) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(until - taken, kChunkFrames));
    // The vector only grows: the feed writes over what was there, so room
    // is not cleared first at every tick.
    if (held_.size() < held_end_ + want * kChannels) held_.resize(held_end_ + want * kChannels);
    const Pulled got = feed_->Pull(held_.data() + held_end_, want, catch_up_);
    held_end_ += got.frames * kChannels;
    taken += got.frames;
    played_ = taken;
    if (got.abandoned) abandoned_ = true;
    if (got.ended) ended_ = true;
    if (got.frames < want) return;
  }
}

// Sample `held_from_` is frame `handed_`, and the two advance together. With 13230 handed and
// `until` at 22050, the tap gets 8820 frames; a second call for the same position does nothing.
void NullSink::Hand(std::uint64_t until) {
  const std::uint64_t to = std::min(until, played_.load());
  if (to <= handed_) return;
  const std::size_t n = std::size_t(to - handed_);
  if (tap_ != nullptr) tap_->Heard(held_.data() + held_from_, n);
  held_from_ += n * kChannels;
  handed_ = to;
}

void NullSink::HoldingTick() {
  const timing::Duration now = scheduler_.Now();
  const std::uint64_t due = DueBy(now);
  Fill(due + FramesIn(2 * tick_));
  const std::uint64_t taken = played_.load();
  if (ended_ && due >= taken) {
    Hand(taken);
    state_ = SinkState::kDrained;
    scheduler_.StopTimer(timer_);
    timer_ = timing::Scheduler::kNoTimer;
    if (tap_ != nullptr) tap_->SetSource(nullptr);
    return;
  }
  // Missing part of the reserve is no underrun; falling behind the clock is. With 44100 taken and
  // 50000 due, the base becomes 44100 at `now`, and the position goes on from there.
  if (!ended_ && taken < due) {
    // Short of what should have played: the time since is lost.
    if (!starved_ && taken > 0) ++underruns_;
    starved_ = true;
    Hand(taken);
    base_frames_ = taken;
    base_time_ = now.count();
    return;
  }
  starved_ = false;
  Hand(due);
}

void NullSink::CatchUp() {
  // Without a timer the sink is stopped, drained or still in Start, and there may be no feed to
  // pull from.
  if (timer_ == timing::Scheduler::kNoTimer || !Holds()) return;
  const std::uint64_t due = DueBy(scheduler_.Now());
  // A reader may come after the sink's tick was due and before it came.
  if (played_.load() < due) Fill(due);
  Hand(due);
}

void NullSink::Tick() {
  const std::uint64_t target = DueBy(scheduler_.Now());
  std::uint64_t played = played_.load();
  while (played < target) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(target - played, kChunkFrames));
    const Pulled got = feed_->Pull(scratch_.data(), want, catch_up_);
    if (got.abandoned) return;
    if (got.frames > 0 && tap_ != nullptr) tap_->Heard(scratch_.data(), got.frames);
    played += got.frames;
    played_ = played;
    // Tested before the short pull below, so the last partial chunk of a stream does not count as
    // an underrun.
    if (got.ended) {
      state_ = SinkState::kDrained;
      scheduler_.StopTimer(timer_);
      timer_ = timing::Scheduler::kNoTimer;
      return;
    }
    if (got.frames < want) {
      if (!starved_ && played > 0) ++underruns_;
      starved_ = true;
      // Reads the clock again, because the pull may have waited up to `catch_up_` since `target`
      // was computed.
      base_time_ = scheduler_.Now().count();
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
