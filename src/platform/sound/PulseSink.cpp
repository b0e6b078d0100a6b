// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/PulseSink.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/sound/Feed.h"
#include "platform/sound/Pcm.h"
#include "platform/sound/Tap.h"

namespace sound {

namespace {

// A server that takes longer than this to answer is taken for none.
constexpr pa_usec_t kConnectTimeoutMicros = 3'000'000;
// The writer pulls this much from the feed at a time.
constexpr std::size_t kChunkFrames = kSampleRate / 50;
// The longest a pull is asked to wait. It bounds how long the writer goes without looking at
// stop_, and so how long Stop may sit in its join.
constexpr timing::Duration kPullWait = std::chrono::milliseconds(50);

// Native-endian 16-bit matches the format in Pcm.h, so samples reach the server without conversion
// here.
constexpr pa_sample_spec kSpec{PA_SAMPLE_S16NE, kSampleRate, kChannels};

// The lock of the threaded main loop, held for a scope.
class Locked {
 public:
  // Not for use inside libpulse's callbacks: they run on the loop's own thread, where the lock is
  // already held.
  explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Locked() { pa_threaded_mainloop_unlock(loop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// Three threads meet here. The main thread opens, starts and stops; the writer pulls from the feed
// and writes; libpulse's loop thread runs the callbacks. The callbacks mostly just signal the
// loop, and one signal serves all waits, so a waiter has to test its own condition again after
// waking. Counters and state are atomics so that they can be read without the loop's lock.
class PulseSink final : public Sink {
 public:
  PulseSink() : loop_(pa_threaded_mainloop_new()) {}
  // Stop comes first because the writer uses the loop and the stream. Stopping the loop then ends
  // the callbacks, which is why the teardown below needs no lock. The null checks let this clean
  // up after an Open that failed halfway.
  ~PulseSink() override {
    Stop();
    if (!loop_) return;
    pa_threaded_mainloop_stop(loop_);
    if (stream_) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(loop_);
  }
  PulseSink(const PulseSink&) = delete;
  PulseSink& operator=(const PulseSink&) = delete;

  // Connects and sets the stream up; false with the reason in `why`.
  bool Open(const StreamIdentity& identity, const std::string& media_name, std::string* why);

  std::string Name() const override { return "PulseAudio " + server_; }
  void Start(Feed& feed, Tap* tap) override;
  void Stop() override;
  std::uint64_t Played() const override { return played_.load(); }
  SinkState State() const override { return state_.load(); }
  std::uint64_t Underruns() const override { return underruns_.load(); }
  void SetMediaName(const std::string& name) override;
  std::uint64_t Queued() const override { return queued_.load(); }

 private:
  // Wakes all threads waiting on the loop; the 0 means the caller does not wait for them to take
  // notice.
  static void Wake(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }
  bool WaitForContext();
  bool WaitForStream();
  void Write(Feed& feed, Tap* tap);
  bool WriteAll(const std::int16_t* samples, std::size_t frames);
  void Drain();
  void UpdatePlayed(std::uint64_t written);
  // Fire and forget: the operation's result is not waited for.
  static void Forget(pa_operation* op) {
    if (op) pa_operation_unref(op);
  }

  pa_threaded_mainloop* const loop_;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::string server_;
  bool timed_out_ = false;  // under the loop's lock
  // Stays joinable after Write has returned by itself, until Stop joins it.
  std::thread writer_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> sounding_{false};  // the server has begun to play this start's frames
  std::atomic<bool> draining_{false};
  std::atomic<std::uint64_t> played_{0};
  std::atomic<std::uint64_t> queued_{0};
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<SinkState> state_{SinkState::kIdle};
};

bool PulseSink::Open(const StreamIdentity& identity, const std::string& media_name,
                     std::string* why) {
  auto fail = [&](const char* what) {
    if (why) *why = what;
    return false;
  };
  // The destructor copes with this case as well: it returns early when there is no loop.
  if (!loop_) return fail("cannot make libpulse's main loop");
  pa_proplist* app = pa_proplist_new();
  pa_proplist_sets(app, PA_PROP_APPLICATION_NAME, identity.application.c_str());
  pa_proplist_sets(app, PA_PROP_APPLICATION_ID, identity.application_id.c_str());
  pa_proplist_sets(app, PA_PROP_APPLICATION_ICON_NAME, identity.icon.c_str());
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_),
                                          identity.application.c_str(), app);
  pa_proplist_free(app);
  if (!context_) return fail("cannot make a libpulse context");
  // Set before connecting so that no state change goes by without waking WaitForContext.
  pa_context_set_state_callback(
      context_, [](pa_context*, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); },
      loop_);
  // No server is started for us: without one the next sink is tried.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    if (why) *why = pa_strerror(pa_context_errno(context_));
    return false;
  }
  // Until this call no loop thread exists, so the setup above could do without the lock. From here
  // on libpulse's objects are touched under it.
  if (pa_threaded_mainloop_start(loop_) < 0) return fail("cannot start libpulse's main loop");

  // Held until Open returns, though the waits below release it while they sleep, which lets the
  // callbacks run.
  Locked lock(loop_);
  if (!WaitForContext()) {
    if (why)
      *why =
          timed_out_ ? "the sound server did not answer" : pa_strerror(pa_context_errno(context_));
    return false;
  }
  if (const char* server = pa_context_get_server(context_)) server_ = server;

  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
  pa_proplist_sets(props, PA_PROP_MEDIA_NAME, media_name.c_str());
  pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, identity.icon.c_str());
  // The null channel map asks for libpulse's default, which for two channels is left then right.
  stream_ = pa_stream_new_with_proplist(context_, media_name.c_str(), &kSpec, nullptr, props);
  pa_proplist_free(props);
  if (!stream_) {
    if (why) *why = pa_strerror(pa_context_errno(context_));
    return false;
  }
  auto wake = [](pa_stream*, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); };
  pa_stream_set_state_callback(stream_, wake, loop_);
  // Fires when the server wants more data; it wakes WriteAll, which then asks for the room itself.
  pa_stream_set_write_callback(
      stream_,
      [](pa_stream*, std::size_t, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); },
      loop_);
  pa_stream_set_started_callback(
      stream_, [](pa_stream*, void* self) { static_cast<PulseSink*>(self)->sounding_ = true; },
      this);
  // Running dry once playing is a gap the listener hears; the end of the
  // feed, waiting for the last frames to play out, is not.
  pa_stream_set_underflow_callback(
      stream_,
      [](pa_stream*, void* self) {
        auto* sink = static_cast<PulseSink*>(self);
        if (sink->sounding_ && !sink->draining_ && sink->state_ == SinkState::kPlaying)
          ++sink->underruns_;
      },
      this);
  pa_buffer_attr attr;
  attr.maxlength = std::uint32_t(-1);
  // 100,000 microseconds at 44,100 frames a second are 4,410 frames, or 17,640 bytes. The fields
  // set to -1 leave the choice to the server.
  attr.tlength = std::uint32_t(pa_usec_to_bytes(kPulseTargetLatencyMicros, &kSpec));
  attr.prebuf = std::uint32_t(-1);
  attr.minreq = std::uint32_t(-1);
  attr.fragsize = std::uint32_t(-1);
  // ADJUST_LATENCY makes the target cover the device's buffer too. The two timing flags let
  // UpdatePlayed get a latency without a round trip to the server. START_CORKED keeps the stream
  // silent until Start.
  const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                       PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_START_CORKED);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0 ||
      !WaitForStream()) {
    if (why) *why = pa_strerror(pa_context_errno(context_));
    return false;
  }
  return true;
}

// Needs the loop's lock, which pa_threaded_mainloop_wait gives up while asleep and takes again.
// The state is tested before the first wait, since the loop is already running and the connection
// may have moved on.
bool PulseSink::WaitForContext() {
  // The connection is given a while; the timer wakes this wait when it is up.
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + kConnectTimeoutMicros,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* sink = static_cast<PulseSink*>(self);
        sink->timed_out_ = true;
        Wake(sink->loop_);
      },
      this);
  bool ready = false;
  for (;;) {
    const pa_context_state_t s = pa_context_get_state(context_);
    if (s == PA_CONTEXT_READY) {
      ready = true;
      break;
    }
    if (!PA_CONTEXT_IS_GOOD(s) || timed_out_) break;
    pa_threaded_mainloop_wait(loop_);
  }
  // Freed on success too, so the timer cannot fire later and mark a live connection as timed out.
  if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  return ready;
}

// Called with the lock held, as above. A stream that fails or is terminated ends the wait with
// false.
bool PulseSink::WaitForStream() {
  for (;;) {
    const pa_stream_state_t s = pa_stream_get_state(stream_);
    if (s == PA_STREAM_READY) return true;
    if (!PA_STREAM_IS_GOOD(s)) return false;
    pa_threaded_mainloop_wait(loop_);
  }
}

void PulseSink::Start(Feed& feed, Tap* tap) {
  // Joins any earlier writer: assigning to a std::thread that is still joinable would end the
  // program, and the resets below must not race with a running writer.
  Stop();
  stop_ = false;
  sounding_ = false;
  draining_ = false;
  played_ = 0;
  queued_ = 0;
  underruns_ = 0;
  {
    Locked lock(loop_);
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
      state_ = SinkState::kFailed;
      return;
    }
    // Set before the writer exists, so it cannot overwrite a kFailed or kDrained that the writer
    // reports.
    state_ = SinkState::kPlaying;
    // Clears leftovers while the stream is still corked, so the new feed does not begin with old
    // sound.
    Forget(pa_stream_flush(stream_, nullptr, nullptr));
    Forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  }
  // The feed and the tap are borrowed, so both have to live until Stop returns.
  writer_ = std::thread([this, &feed, tap] { Write(feed, tap); });
}

void PulseSink::Stop() {
  // Nothing to do if no writer was started or it was already joined, so a second Stop, like the
  // destructor's, does no harm. A kFailed set by Start stays.
  if (!writer_.joinable()) return;
  stop_ = true;
  {
    // The waits test stop_ under this lock before they sleep. Taking it after setting stop_ means
    // the writer either sees the flag or is already asleep and gets the signal; without it the
    // wake-up could fall between the two and be lost.
    Locked lock(loop_);
    Wake(loop_);
  }
  // Joined without the lock, because the writer may need it to finish.
  writer_.join();
  Locked lock(loop_);
  // What the server still holds is dropped, not played.
  if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
    // Corked first so that nothing more is played while the buffer is dropped.
    Forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
    Forget(pa_stream_flush(stream_, nullptr, nullptr));
  }
  // A feed that drained or failed keeps that state after Stop.
  if (state_ == SinkState::kPlaying) state_ = SinkState::kIdle;
}

void PulseSink::SetMediaName(const std::string& name) {
  if (!stream_) return;
  Locked lock(loop_);
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_NAME, name.c_str());
  // REPLACE merges: the media name changes, and the role and icon given in Open stay.
  Forget(pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, props, nullptr, nullptr));
  pa_proplist_free(props);
}

// The writer thread: feed -> tap -> server until the feed ends, the sink is
// stopped or the server goes away.
void PulseSink::Write(Feed& feed, Tap* tap) {
  // One chunk is 882 frames, 20 ms of sound, held as 1,764 samples.
  std::vector<std::int16_t> chunk(kChunkFrames * kChannels);
  std::uint64_t written = 0;
  while (!stop_) {
    const Pulled got = feed.Pull(chunk.data(), kChunkFrames, kPullWait);
    // The state stays kPlaying here; Stop turns it into kIdle.
    if (got.abandoned) return;
    if (got.frames > 0) {
      if (tap != nullptr) tap->Heard(chunk.data(), got.frames);
      if (!WriteAll(chunk.data(), got.frames)) {
        // WriteAll also returns false when stopped, which is no failure of the device.
        if (!stop_) state_ = SinkState::kFailed;
        return;
      }
      written += got.frames;
      UpdatePlayed(written);
    }
    // Looked at after the frames are written, so a pull that brings both frames and the end loses
    // nothing.
    if (got.ended) {
      Drain();
      if (stop_) return;
      if (state_ == SinkState::kPlaying) {
        // Stored before the state, so a reader that sees kDrained also finds the final count
        // rather than the last estimate.
        played_ = written;
        queued_ = 0;
        state_ = SinkState::kDrained;
      }
      return;
    }
  }
}

bool PulseSink::WriteAll(const std::int16_t* samples, std::size_t frames) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(samples);
  std::size_t left = frames * kBytesPerFrame;
  Locked lock(loop_);
  while (left > 0) {
    if (stop_) return false;
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return false;
    const std::size_t room = pa_stream_writable_size(stream_);
    if (room == std::size_t(-1)) return false;
    // Less than a whole frame of room counts as none.
    if (room < kBytesPerFrame) {
      pa_threaded_mainloop_wait(loop_);  // a write callback, a state change or Stop
      continue;
    }
    // Cut to whole frames to keep left and right in step: with 1,002 bytes of room, 1,000 are
    // written, which is 250 frames.
    const std::size_t n = std::min(left, room - room % kBytesPerFrame);
    // With a null free callback libpulse makes its own copy, so the caller can reuse its chunk
    // right away.
    if (pa_stream_write(stream_, at, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return false;
    at += n;
    left -= n;
  }
  return true;
}

void PulseSink::Drain() {
  // Set before the drain is asked for, because the buffer running empty is now expected and must
  // not count as an underrun.
  draining_ = true;
  Locked lock(loop_);
  bool done = false;
  // Lives on this stack frame, so the callback may not run once Drain has returned.
  struct Waiting {
    pa_threaded_mainloop* loop;
    bool* done;
  } waiting{loop_, &done};
  pa_operation* op = pa_stream_drain(
      stream_,
      [](pa_stream*, int, void* w) {
        auto* waiting_for = static_cast<Waiting*>(w);
        *waiting_for->done = true;
        Wake(waiting_for->loop);
      },
      &waiting);
  if (!op) return;
  // Leaves on the callback, on Stop, or when the operation ends without its callback, as it does
  // if the stream goes away.
  while (!done && !stop_ && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
    pa_threaded_mainloop_wait(loop_);
  // Stopped meanwhile: the drain's callback must not find `waiting` gone.
  if (!done) pa_operation_cancel(op);
  pa_operation_unref(op);
}

void PulseSink::UpdatePlayed(std::uint64_t written) {
  Locked lock(loop_);
  pa_usec_t latency = 0;
  int negative = 0;
  std::uint64_t held = 0;
  if (pa_stream_get_latency(stream_, &latency, &negative) == 0 && !negative)
    held = latency * kSampleRate / 1'000'000;
  // A latency longer than what was written would make the unsigned subtraction below wrap. With
  // 882 frames written and 4,410 reported, held becomes 882 and the played count 0.
  held = std::min(held, written);
  queued_ = held;
  // The server's latency is an estimate that wobbles from one reading to the
  // next; the time shown must never step back for it.
  played_ = std::max(played_.load(), written - held);
}

}  // namespace

std::unique_ptr<Sink> OpenPulseSink(const StreamIdentity& identity, const std::string& media_name,
                                    std::string* why) {
  auto sink = std::make_unique<PulseSink>();
  // On failure the sink's destructor releases whatever was set up. Open's lock is gone by then, as
  // it must be before the loop is stopped.
  if (!sink->Open(identity, media_name, why)) return nullptr;
  return sink;
}

}  // namespace sound
