// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/recorder/TapRecorder.h"

#include <algorithm>
#include <cstring>

#include "platform/sound/Pcm.h"

namespace sound {

namespace {

constexpr std::uint32_t kLowestRate = 1000;
constexpr std::uint32_t kHighestRate = 192000;

bool Supported(const RecordFormat& f) {
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bits != 8 && f.bits != 16) return false;
  if (f.frameRate < kLowestRate || f.frameRate > kHighestRate) return false;
  return f.blockAlign == f.channels * f.bits / 8 &&
         f.bytesPerSecond == std::uint32_t(f.blockAlign) * f.frameRate;
}

// Which heard frame output frame `n` (counted from Start) is taken from.
std::uint64_t SourceFrame(std::uint64_t n, std::uint32_t rate) {
  return n * kSampleRate / rate;
}

}  // namespace

TapRecorder::TapRecorder(timing::Scheduler& scheduler, RecorderTap& tap)
    : scheduler_(scheduler), tap_(tap) {}

TapRecorder::~TapRecorder() {
  Disarm();
}

int TapRecorder::Open(int device, const RecordFormat& format, NoticeFn notify) {
  if (open_) return kRecordAllocated;
  if (device != kDefaultDevice && device != 0) return kRecordBadDevice;
  if (!Supported(format)) return kRecordBadFormat;
  open_ = true;
  recording_ = false;
  format_ = format;
  notify_ = std::move(notify);
  if (notify_) notify_(Notice::kOpen, nullptr);
  return kRecordOk;
}

int TapRecorder::Prepare(RecordBuffer& buffer) {
  if (!open_) return kRecordNotOpen;
  if (buffer.data == nullptr || FramesOf(buffer) == 0) return kRecordBadBuffer;
  buffer.flags |= kBufferPrepared;
  return kRecordOk;
}

int TapRecorder::Unprepare(RecordBuffer& buffer) {
  if (!open_) return kRecordNotOpen;
  if (buffer.flags & kBufferQueued) return kRecordStillQueued;
  buffer.flags &= ~kBufferPrepared;
  return kRecordOk;
}

int TapRecorder::Add(RecordBuffer& buffer) {
  if (!open_) return kRecordNotOpen;
  if (!(buffer.flags & kBufferPrepared)) return kRecordUnprepared;
  if (buffer.flags & kBufferQueued) return kRecordStillQueued;
  if (buffer.data == nullptr || FramesOf(buffer) == 0) return kRecordBadBuffer;
  buffer.flags = (buffer.flags & ~kBufferDone) | kBufferQueued;
  buffer.recorded = 0;
  // With nothing queued the recording fell on the floor until now.
  if (queue_.empty() && recording_) front_from_ = FramesRecordedBy(scheduler_.Now());
  queue_.push_back(&buffer);
  Arm();
  return kRecordOk;
}

int TapRecorder::Start() {
  if (!open_) return kRecordNotOpen;
  if (recording_) return kRecordOk;
  recording_ = true;
  started_ = scheduler_.Now();
  front_from_ = 0;
  converted_ = 0;
  // What played before recording began is not part of the recording.
  tap_.CatchUp();
  tap_.Discard(tap_.Available());
  Arm();
  return kRecordOk;
}

int TapRecorder::Reset() {
  if (!open_) return kRecordNotOpen;
  Disarm();
  recording_ = false;
  // Those filled but not yet handed back come first, as they were queued.
  std::deque<RecordBuffer*> held;
  held.swap(returning_);
  held.insert(held.end(), queue_.begin(), queue_.end());
  queue_.clear();
  for (RecordBuffer* b : held)
    Return(*b);
  return kRecordOk;
}

int TapRecorder::Close() {
  if (!open_) return kRecordNotOpen;
  if (Queued() != 0) return kRecordStillQueued;
  Disarm();
  open_ = false;
  recording_ = false;
  NoticeFn notify = std::move(notify_);
  notify_ = nullptr;
  if (notify) notify(Notice::kClose, nullptr);
  return kRecordOk;
}

std::uint64_t TapRecorder::FramesRecordedBy(timing::Duration now) const {
  const auto since = std::uint64_t(std::max<timing::Duration::rep>((now - started_).count(), 0));
  return since * format_.frameRate / 1'000'000;
}

void TapRecorder::Arm() {
  if (timer_ != timing::Scheduler::kNoTimer || !recording_ || queue_.empty()) return;
  // The front buffer is full once its last frame has been recorded.
  const std::uint64_t last = front_from_ + FramesOf(*queue_.front());
  const std::uint64_t rate = format_.frameRate;
  const timing::Duration due = started_ + timing::Duration((last * 1'000'000 + rate - 1) / rate);
  const auto wait = std::max<timing::Duration::rep>((due - scheduler_.Now()).count(), 0);
  const timing::Millis delay(std::max<timing::Duration::rep>((wait + 999) / 1000, 1));
  // On time, without slack: each buffer has a wake of its own, and the
  // slower timers (whose slack is longer than a buffer) ride on these
  // wakes. Let it wait for one of theirs and, a millisecond's lateness of
  // the real clock on top, the next buffer is full in the same wake: the
  // meter never shows the first, and its columns move at an uneven pace.
  timer_ = scheduler_.SingleShot(delay, timing::Millis(0), [this] {
    timer_ = timing::Scheduler::kNoTimer;
    Due();
  });
}

void TapRecorder::Disarm() {
  if (timer_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(timer_);
  timer_ = timing::Scheduler::kNoTimer;
}

void TapRecorder::Due() {
  // Every buffer that is full by now is filled before any comes back: the
  // notice's handler may add a buffer again or reset, and neither may
  // touch what this wake recorded.
  const std::uint64_t recorded = FramesRecordedBy(scheduler_.Now());
  while (recording_ && !queue_.empty() && front_from_ + FramesOf(*queue_.front()) <= recorded) {
    RecordBuffer& b = *queue_.front();
    queue_.pop_front();
    Fill(b);
    front_from_ += FramesOf(b);
    returning_.push_back(&b);
  }
  while (!returning_.empty()) {
    RecordBuffer& b = *returning_.front();
    returning_.pop_front();
    Return(b);
  }
  Arm();
}

void TapRecorder::Fill(RecordBuffer& b) {
  const std::uint64_t frames = FramesOf(b);
  const std::uint32_t rate = format_.frameRate;
  const std::uint64_t base = SourceFrame(converted_, rate);
  const std::size_t wanted = std::size_t(SourceFrame(converted_ + frames, rate) - base);
  // Keep at most one buffer's worth of lag behind the sink: older sound is
  // no longer what is heard.
  tap_.CatchUp();
  const std::size_t available = tap_.Available();
  if (available > 2 * wanted) tap_.Discard(available - 2 * wanted);

  std::uint8_t* out = b.data;
  if (rate == std::uint32_t(kSampleRate) && format_.channels == kChannels && format_.bits == 16) {
    // The tap's own format: one copy, from the tap into the buffer.
    const std::size_t got = tap_.Read(out, wanted);
    std::memset(out + got * kBytesPerFrame, 0, std::size_t(frames - got) * kBytesPerFrame);
  } else {
    heard_.resize(std::max(heard_.size(), wanted * kChannels));
    const std::size_t got = tap_.Read(heard_.data(), wanted);
    for (std::uint64_t j = 0; j < frames; ++j) {
      const std::size_t src = std::size_t(SourceFrame(converted_ + j, rate) - base);
      const int left = src < got ? heard_[src * kChannels] : 0;
      const int right = src < got ? heard_[src * kChannels + 1] : 0;
      int samples[2] = {left, right};
      if (format_.channels == 1) samples[0] = (left + right) / 2;
      for (int c = 0; c < format_.channels; ++c) {
        if (format_.bits == 16) {
          const auto s = std::int16_t(samples[c]);
          std::memcpy(out, &s, sizeof s);
          out += sizeof s;
        } else {
          // 8-bit PCM is unsigned with silence at 128.
          *out++ = std::uint8_t((samples[c] >> 8) + 128);
        }
      }
    }
  }
  converted_ += frames;
  b.recorded = std::uint32_t(frames * format_.blockAlign);
}

void TapRecorder::Return(RecordBuffer& b) {
  b.flags = (b.flags & ~kBufferQueued) | kBufferDone;
  if (notify_) notify_(Notice::kData, &b);
}

std::unique_ptr<Recorder> CreateRecorder(timing::Scheduler& scheduler, RecorderTap& tap) {
  return std::make_unique<TapRecorder>(scheduler, tap);
}

}  // namespace sound
