// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/recorder/Recorder.h"

namespace audio_test {

// A recorder the test drives by hand: buffers come back only when the test
// says so, and any call can be made to fail.
class FakeRecorder : public sound::Recorder {
 public:
  // Each method logs its name before any check, so Count includes refused calls. A failing Open
  // leaves the device, format and notice function as they were, because both refusals come before
  // the assignments.
  int Open(int device, const sound::RecordFormat& f, sound::NoticeFn n) override {
    Log("open");
    if (open) return sound::kRecordAllocated;
    if (fail_open) return fail_open;
    open = true;
    opened_device = device;
    format = f;
    notify = std::move(n);
    // The open notice is given from inside this call, after `open` and `notify` are set, so a
    // handler sees an open recorder before Open has returned.
    Notify(sound::Notice::kOpen, nullptr);
    return sound::kRecordOk;
  }
  int Prepare(sound::RecordBuffer& b) override {
    Log("prepare");
    if (!open) return sound::kRecordNotOpen;
    if (fail_prepare) return fail_prepare;
    b.flags |= sound::kBufferPrepared;
    return sound::kRecordOk;
  }
  int Unprepare(sound::RecordBuffer& b) override {
    Log("unprepare");
    if (!open) return sound::kRecordNotOpen;
    if (b.flags & sound::kBufferQueued) return sound::kRecordStillQueued;
    b.flags &= ~sound::kBufferPrepared;
    return sound::kRecordOk;
  }
  int Add(sound::RecordBuffer& b) override {
    Log("add");
    if (!open) return sound::kRecordNotOpen;
    // Checked before the buffer's flags, and a refusal does not advance adds_ok. With
    // fail_add_after at 2, two adds succeed and the third and later ones fail until the test
    // changes a counter.
    if (fail_add_after >= 0 && adds_ok == fail_add_after) return sound::kRecordBadBuffer;
    if (!(b.flags & sound::kBufferPrepared)) return sound::kRecordUnprepared;
    if (b.flags & sound::kBufferQueued) return sound::kRecordStillQueued;
    ++adds_ok;
    b.flags = (b.flags & ~sound::kBufferDone) | sound::kBufferQueued;
    // Only the pointer is kept, so the buffer must outlive its time in the queue.
    queue.push_back(&b);
    return sound::kRecordOk;
  }
  int Start() override {
    Log("start");
    if (!open) return sound::kRecordNotOpen;
    if (fail_start) return fail_start;
    started = true;
    return sound::kRecordOk;
  }
  int Reset() override {
    Log("reset");
    if (!open) return sound::kRecordNotOpen;
    started = false;
    // Buffers come back oldest first with nothing recorded. A handler must not queue the buffer
    // again on each of these notices, or the queue never empties.
    while (!queue.empty())
      Return(0);
    return sound::kRecordOk;
  }
  int Close() override {
    Log("close");
    if (!open) return sound::kRecordNotOpen;
    // Reset has to come first when buffers are still out; Close does not hand them back.
    if (!queue.empty()) return sound::kRecordStillQueued;
    open = false;
    Notify(sound::Notice::kClose, nullptr);
    return sound::kRecordOk;
  }

  // Fills the oldest queued buffer with `value` in every 16-bit sample and
  // hands it back. False when nothing is queued.
  bool Fill(std::int16_t value) {
    if (queue.empty()) return false;
    sound::RecordBuffer& b = *queue.front();
    // The length is in bytes. With a length of 5, samples go to offsets 0 and 2 and byte 4 keeps
    // its value.
    for (std::uint32_t i = 0; i + 1 < b.length; i += 2)
      std::memcpy(b.data + i, &value, sizeof value);
    Return(b.length);
    return true;
  }

  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls)
      n += c == call;
    return n;
  }

  bool open = false;
  bool started = false;
  int opened_device = 0;
  sound::RecordFormat format;
  std::deque<sound::RecordBuffer*> queue;
  std::vector<std::string> calls;
  int fail_open = 0;
  int fail_prepare = 0;
  int fail_start = 0;
  int fail_add_after = -1;  // successful adds before one fails; -1 never
  int adds_ok = 0;
  // Runs after every notice, once it has been given.
  std::function<void(sound::Notice)> after_notice;

 private:
  void Log(const char* call) { calls.push_back(call); }
  // Needs a queued buffer; both callers check first. The buffer is unlinked and its flags changed
  // before the notice, so a handler can pass it straight back to Add, which refuses a buffer still
  // marked queued.
  void Return(std::uint32_t recorded) {
    sound::RecordBuffer& b = *queue.front();
    queue.pop_front();
    b.recorded = recorded;
    b.flags = (b.flags & ~sound::kBufferQueued) | sound::kBufferDone;
    Notify(sound::Notice::kData, &b);
  }
  void Notify(sound::Notice n, sound::RecordBuffer* b) {
    if (notify) notify(n, b);
    if (after_notice) after_notice(n);
  }

  sound::NoticeFn notify;
};

}  // namespace audio_test
