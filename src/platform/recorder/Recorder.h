// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/time/Scheduler.h"

namespace sound {

class RecorderTap;

// Linear PCM as a recording is made: signed 16-bit or unsigned 8-bit
// samples, interleaved by channel. `blockAlign` is the size of one frame and
// `bytesPerSecond` that of one second; both must agree with the rest.
struct RecordFormat {
  std::uint16_t channels = 1;
  std::uint32_t frameRate = 22050;
  std::uint16_t bits = 16;
  std::uint16_t blockAlign = 2;
  std::uint32_t bytesPerSecond = 44100;
};

// One buffer handed to a recorder. The memory belongs to the caller, who must
// keep it alive while the recorder holds the buffer (from Add until it comes
// back, or until Reset returns).
struct RecordBuffer {
  std::uint8_t* data = nullptr;
  std::uint32_t length = 0;    // bytes to fill; whole frames are filled
  std::uint32_t recorded = 0;  // bytes filled when it came back
  std::uintptr_t user = 0;     // the caller's, never touched
  std::uint32_t flags = 0;
};
constexpr std::uint32_t kBufferDone = 0x01;      // came back from the recorder
constexpr std::uint32_t kBufferPrepared = 0x02;  // may be added
constexpr std::uint32_t kBufferQueued = 0x10;    // held by the recorder

enum class Notice {
  kOpen,   // the recorder was opened
  kData,   // a buffer came back (filled, or returned by a reset)
  kClose,  // the recorder was closed
};
using NoticeFn = std::function<void(Notice notice, RecordBuffer* buffer)>;

// Result codes; 0 is success. RecorderErrorText gives the message for each.
enum RecorderResult : int {
  kRecordOk = 0,
  kRecordBadDevice = 2,
  kRecordAllocated = 4,
  kRecordNotOpen = 5,
  kRecordBadBuffer = 11,
  kRecordBadFormat = 32,
  kRecordStillQueued = 33,
  kRecordUnprepared = 34,
};
std::string RecorderErrorText(int code);

// A recording device that fills the buffers it is given, in the order they
// were added, one notice each.
//
// Everything is called on the main thread, and the notices are given there
// too: from inside Open, Reset and Close, and from the scheduler's timers
// while recording. Once started, the queued buffers are filled at the
// recording rate until Reset; a buffer added while none is queued starts
// recording at once, what fell between is lost, as on a sound card. Reset
// hands back every queued buffer at once, and from then on the recorder no
// longer touches any of them.
class Recorder {
 public:
  // Device -1 is the default device.
  static constexpr int kDefaultDevice = -1;

  virtual ~Recorder() = default;

  virtual int Open(int device, const RecordFormat& format, NoticeFn notify) = 0;
  virtual int Prepare(RecordBuffer& buffer) = 0;
  // Fails with kRecordStillQueued while the recorder holds the buffer.
  virtual int Unprepare(RecordBuffer& buffer) = 0;
  virtual int Add(RecordBuffer& buffer) = 0;
  virtual int Start() = 0;
  // Stops recording; every queued buffer comes back, each with its notice.
  virtual int Reset() = 0;
  // Fails with kRecordStillQueued while buffers are queued.
  virtual int Close() = 0;
};

// The program's recorder: device 0 (the default) records what the player is
// playing, as `tap` hears it, paced by `scheduler`; no other device exists.
std::unique_ptr<Recorder> CreateRecorder(timing::Scheduler& scheduler, RecorderTap& tap);

}  // namespace sound
