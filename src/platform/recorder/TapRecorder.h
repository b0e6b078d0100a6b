// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/recorder/Recorder.h"
#include "platform/recorder/RecorderTap.h"

namespace sound {

// Records what the player is playing. Time is the scheduler's: recording
// starts at Start, and the front buffer comes back at the moment its last
// frame has been recorded, filled with what the tap heard meanwhile (silence
// where it heard nothing), converted to the buffer's format.
class TapRecorder final : public Recorder {
 public:
  TapRecorder(timing::Scheduler& scheduler, RecorderTap& tap);
  ~TapRecorder() override;
  TapRecorder(const TapRecorder&) = delete;
  TapRecorder& operator=(const TapRecorder&) = delete;

  int Open(int device, const RecordFormat& format, NoticeFn notify) override;
  int Prepare(RecordBuffer& buffer) override;
  int Unprepare(RecordBuffer& buffer) override;
  int Add(RecordBuffer& buffer) override;
  int Start() override;
  int Reset() override;
  int Close() override;

  bool IsOpen() const { return open_; }
  std::size_t Queued() const { return queue_.size() + returning_.size(); }

 private:
  std::uint64_t FramesOf(const RecordBuffer& b) const { return b.length / format_.blockAlign; }
  std::uint64_t FramesRecordedBy(timing::Duration now) const;
  void Arm();
  void Disarm();
  void Due();
  void Fill(RecordBuffer& b);
  void Return(RecordBuffer& b);

  timing::Scheduler& scheduler_;
  RecorderTap& tap_;
  bool open_ = false;
  bool recording_ = false;
  RecordFormat format_;
  NoticeFn notify_;
  std::deque<RecordBuffer*> queue_;
  // Filled by this wake and not yet handed back, oldest first.
  std::deque<RecordBuffer*> returning_;
  timing::Scheduler::TimerId timer_ = timing::Scheduler::kNoTimer;
  timing::Duration started_{};
  // Frames, counted from Start, at which the front buffer began recording.
  std::uint64_t front_from_ = 0;
  // Frames written into buffers since Start, for an even rate conversion.
  std::uint64_t converted_ = 0;
  std::vector<std::int16_t> heard_;
};

}  // namespace sound
