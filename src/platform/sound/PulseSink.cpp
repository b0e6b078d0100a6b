// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/PulseSink.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/sound/Feed.h"
#include "platform/sound/HoldingSink.h"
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

void Wake(pa_threaded_mainloop* loop) {
  pa_threaded_mainloop_signal(loop, 0);
}

// Fire and forget: the operation's result is not waited for.
void Forget(pa_operation* op) {
  if (op) pa_operation_unref(op);
}

class PulseConnection final : public ServerConnection {
 public:
  PulseConnection() : loop_(pa_threaded_mainloop_new()) {}
  ~PulseConnection() override;
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  bool Connect(const StreamIdentity& identity, std::string* why);

  std::string Name() const override { return "PulseAudio " + server_; }
  bool Alive() const override { return alive_.load(); }
  std::unique_ptr<Sink> OpenStream(const std::string& media_name, std::string* why) override;
  bool Stereo() const override { return stereo_.load(); }
  bool GetVolume(std::uint32_t& volume) const override;
  bool SetVolume(std::uint32_t volume) override;

  pa_threaded_mainloop* Loop() const { return loop_; }
  pa_context* Context() const { return context_; }
  const StreamIdentity& Identity() const { return identity_; }

 private:
  // Waits, under the loop's lock, until `done` or the connection fails or
  // the connect timeout is up.
  template <class Done>
  bool WaitUntil(Done done);
  // Asks the server for its default sink and that sink's volume; the
  // answer lands in the cache below.
  void RefreshVolume();
  static void OnServerInfo(pa_context* c, const pa_server_info* info, void* self);
  static void OnSinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* self);

  pa_threaded_mainloop* const loop_;
  pa_context* context_ = nullptr;
  StreamIdentity identity_;
  std::string server_;
  std::atomic<bool> alive_{false};
  bool timed_out_ = false;
  // What the server last said of its default sink, under the loop's lock.
  std::string sink_name_;
  pa_cvolume volume_{};
  bool have_volume_ = false;
  bool asked_ = false;  // the first answer about the volume has come
  std::atomic<bool> stereo_{false};
  bool stereo_known_ = false;
};

// A stream on the connection, which must outlive it.
class PulseStream final : public Sink {
 public:
  explicit PulseStream(PulseConnection& connection)
      : connection_(connection), loop_(connection.Loop()) {}
  ~PulseStream() override;
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  bool Open(const std::string& media_name, std::string* why);

  std::string Name() const override { return connection_.Name(); }
  void Start(Feed& feed, Tap* tap) override;
  void Stop() override;
  std::uint64_t Played() const override { return played_.load(); }
  SinkState State() const override { return gone_.load() ? SinkState::kFailed : state_.load(); }
  std::uint64_t Underruns() const override { return underruns_.load(); }
  void SetMediaName(const std::string& name) override;
  std::uint64_t Queued() const override { return queued_.load(); }
  bool Served() const override { return true; }

 private:
  bool WaitForStream();
  void Write(Feed& feed, Tap* tap);
  bool WriteAll(const std::int16_t* samples, std::size_t frames);
  void Drain();
  void UpdatePlayed(std::uint64_t written);

  PulseConnection& connection_;
  pa_threaded_mainloop* const loop_;
  pa_stream* stream_ = nullptr;
  std::thread writer_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> gone_{false};      // the stream failed or the server went
  std::atomic<bool> sounding_{false};  // the server has begun to play this start's frames
  std::atomic<bool> draining_{false};
  std::atomic<std::uint64_t> played_{0};
  std::atomic<std::uint64_t> queued_{0};
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<SinkState> state_{SinkState::kIdle};
};

PulseConnection::~PulseConnection() {
  if (!loop_) return;
  pa_threaded_mainloop_stop(loop_);
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  pa_threaded_mainloop_free(loop_);
}

template <class Done>
bool PulseConnection::WaitUntil(Done done) {
  // The server is given a while; the timer wakes this wait when it is up.
  timed_out_ = false;
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + kConnectTimeoutMicros,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* c = static_cast<PulseConnection*>(self);
        c->timed_out_ = true;
        Wake(c->loop_);
      },
      this);
  bool ok = false;
  for (;;) {
    if (done()) {
      ok = true;
      break;
    }
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) || timed_out_) break;
    pa_threaded_mainloop_wait(loop_);
  }
  if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  return ok;
}

bool PulseConnection::Connect(const StreamIdentity& identity, std::string* why) {
  auto fail = [&](const char* what) {
    if (why) *why = what;
    return false;
  };
  if (!loop_) return fail("cannot make libpulse's main loop");
  identity_ = identity;
  pa_proplist* app = pa_proplist_new();
  pa_proplist_sets(app, PA_PROP_APPLICATION_NAME, identity.application.c_str());
  pa_proplist_sets(app, PA_PROP_APPLICATION_ID, identity.application_id.c_str());
  pa_proplist_sets(app, PA_PROP_APPLICATION_ICON_NAME, identity.icon.c_str());
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_),
                                          identity.application.c_str(), app);
  pa_proplist_free(app);
  if (!context_) return fail("cannot make a libpulse context");
  pa_context_set_state_callback(
      context_,
      [](pa_context* c, void* self) {
        auto* connection = static_cast<PulseConnection*>(self);
        const pa_context_state_t s = pa_context_get_state(c);
        if (s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED) connection->alive_ = false;
        Wake(connection->loop_);
      },
      this);
  // No server is started for us: without one the next way out is tried.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    if (why) *why = pa_strerror(pa_context_errno(context_));
    return false;
  }
  if (pa_threaded_mainloop_start(loop_) < 0) return fail("cannot start libpulse's main loop");

  Locked lock(loop_);
  if (!WaitUntil([&] { return pa_context_get_state(context_) == PA_CONTEXT_READY; })) {
    if (why)
      *why =
          timed_out_ ? "the sound server did not answer" : pa_strerror(pa_context_errno(context_));
    return false;
  }
  alive_ = true;
  if (const char* server = pa_context_get_server(context_)) server_ = server;

  // The server tells each change of a sink or of its default: the volume
  // is read again then, never polled.
  pa_context_set_subscribe_callback(
      context_,
      [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* self) {
        static_cast<PulseConnection*>(self)->RefreshVolume();
      },
      this);
  Forget(pa_context_subscribe(
      context_, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
      nullptr, nullptr));
  RefreshVolume();
  // The first answer before the connection is handed out, so the volume
  // bar shows the server's level from its first look.
  WaitUntil([&] { return asked_; });
  return true;
}

void PulseConnection::RefreshVolume() {
  Forget(pa_context_get_server_info(context_, &OnServerInfo, this));
}

void PulseConnection::OnServerInfo(pa_context* c, const pa_server_info* info, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  if (info == nullptr || info->default_sink_name == nullptr) {
    connection->have_volume_ = false;
    connection->asked_ = true;
    Wake(connection->loop_);
    return;
  }
  connection->sink_name_ = info->default_sink_name;
  Forget(pa_context_get_sink_info_by_name(c, info->default_sink_name, &OnSinkInfo, self));
}

void PulseConnection::OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  if (info != nullptr) {
    connection->volume_ = info->volume;
    connection->have_volume_ = info->volume.channels > 0;
    // The device's kind is fixed when it is first seen (the volume bar
    // picks it once); a later sink's other channel count is mapped onto it.
    if (!connection->stereo_known_) {
      connection->stereo_ = info->volume.channels >= 2;
      connection->stereo_known_ = true;
    }
  } else if (eol < 0) {
    connection->have_volume_ = false;  // the sink named default is not there
  }
  if (eol != 0 || info != nullptr) {
    connection->asked_ = true;
    Wake(connection->loop_);
  }
}

bool PulseConnection::GetVolume(std::uint32_t& volume) const {
  Locked lock(loop_);
  if (!have_volume_) return false;
  const std::uint32_t left = VolumeFromServer(volume_.values[0]);
  const std::uint32_t right = VolumeFromServer(volume_.values[volume_.channels >= 2 ? 1 : 0]);
  volume = stereo_ ? left | (right << 16) : left;
  return true;
}

bool PulseConnection::SetVolume(std::uint32_t volume) {
  Locked lock(loop_);
  if (!have_volume_ || !alive_) return false;
  pa_cvolume v = volume_;
  if (stereo_ && v.channels >= 2) {
    v.values[0] = VolumeToServer(std::uint16_t(volume & 0xFFFF));
    v.values[1] = VolumeToServer(std::uint16_t(volume >> 16));
  } else {
    pa_cvolume_set(&v, v.channels, VolumeToServer(std::uint16_t(volume & 0xFFFF)));
  }
  pa_operation* op =
      pa_context_set_sink_volume_by_name(context_, sink_name_.c_str(), &v, nullptr, nullptr);
  if (op == nullptr) return false;
  pa_operation_unref(op);
  // Read back as set at once; the server's own word follows.
  volume_ = v;
  return true;
}

std::unique_ptr<Sink> PulseConnection::OpenStream(const std::string& media_name, std::string* why) {
  auto stream = std::make_unique<PulseStream>(*this);
  if (!stream->Open(media_name, why)) return nullptr;
  return stream;
}

PulseStream::~PulseStream() {
  Stop();
  if (!stream_) return;
  Locked lock(loop_);
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_set_started_callback(stream_, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
}

bool PulseStream::Open(const std::string& media_name, std::string* why) {
  pa_context* context = connection_.Context();
  Locked lock(loop_);
  if (!connection_.Alive()) {
    if (why) *why = "the sound server has gone away";
    return false;
  }
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
  pa_proplist_sets(props, PA_PROP_MEDIA_NAME, media_name.c_str());
  pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, connection_.Identity().icon.c_str());
  stream_ = pa_stream_new_with_proplist(context, media_name.c_str(), &kSpec, nullptr, props);
  pa_proplist_free(props);
  if (!stream_) {
    if (why) *why = pa_strerror(pa_context_errno(context));
    return false;
  }
  pa_stream_set_state_callback(
      stream_,
      [](pa_stream* s, void* self) {
        auto* sink = static_cast<PulseStream*>(self);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) sink->gone_ = true;
        Wake(sink->loop_);
      },
      this);
  pa_stream_set_write_callback(
      stream_,
      [](pa_stream*, std::size_t, void* self) { Wake(static_cast<PulseStream*>(self)->loop_); },
      this);
  pa_stream_set_started_callback(
      stream_, [](pa_stream*, void* self) { static_cast<PulseStream*>(self)->sounding_ = true; },
      this);
  // Running dry once playing is a gap the listener hears; the end of the
  // feed, waiting for the last frames to play out, is not.
  pa_stream_set_underflow_callback(
      stream_,
      [](pa_stream*, void* self) {
        auto* sink = static_cast<PulseStream*>(self);
        if (sink->sounding_ && !sink->draining_ && sink->state_ == SinkState::kPlaying)
          ++sink->underruns_;
      },
      this);
  pa_buffer_attr attr;
  attr.maxlength = std::uint32_t(-1);
  attr.tlength = std::uint32_t(pa_usec_to_bytes(kPulseTargetLatencyMicros, &kSpec));
  attr.prebuf = std::uint32_t(-1);
  attr.minreq = std::uint32_t(-1);
  attr.fragsize = std::uint32_t(-1);
  // Made corked: a stream is heard only once it plays, and a pause corks it
  // again, so the desktop keeps the player's entry and volume meanwhile.
  const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                       PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_START_CORKED);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0 ||
      !WaitForStream()) {
    if (why) *why = pa_strerror(pa_context_errno(context));
    return false;
  }
  return true;
}

bool PulseStream::WaitForStream() {
  for (;;) {
    const pa_stream_state_t s = pa_stream_get_state(stream_);
    if (s == PA_STREAM_READY) return true;
    if (!PA_STREAM_IS_GOOD(s)) return false;
    pa_threaded_mainloop_wait(loop_);
  }
}

void PulseStream::Start(Feed& feed, Tap* tap) {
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
    state_ = SinkState::kPlaying;
    Forget(pa_stream_flush(stream_, nullptr, nullptr));
    Forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  }
  writer_ = std::thread([this, &feed, tap] { Write(feed, tap); });
}

void PulseStream::Stop() {
  if (!writer_.joinable()) return;
  stop_ = true;
  {
    Locked lock(loop_);
    Wake(loop_);
  }
  writer_.join();
  Locked lock(loop_);
  // Corked, and what the server still holds is dropped, not played.
  if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
    Forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
    Forget(pa_stream_flush(stream_, nullptr, nullptr));
  }
  if (state_ == SinkState::kPlaying) state_ = SinkState::kIdle;
}

void PulseStream::SetMediaName(const std::string& name) {
  if (!stream_) return;
  Locked lock(loop_);
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_NAME, name.c_str());
  Forget(pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, props, nullptr, nullptr));
  pa_proplist_free(props);
}

// The writer thread: feed -> tap -> server until the feed ends, the sink is
// stopped or the server goes away.
void PulseStream::Write(Feed& feed, Tap* tap) {
  std::vector<std::int16_t> chunk(kChunkFrames * kChannels);
  std::uint64_t written = 0;
  while (!stop_) {
    const Pulled got = feed.Pull(chunk.data(), kChunkFrames, kPullWait);
    if (got.abandoned) return;
    if (got.frames > 0) {
      if (tap != nullptr) tap->Heard(chunk.data(), got.frames);
      if (!WriteAll(chunk.data(), got.frames)) {
        if (!stop_) state_ = SinkState::kFailed;
        return;
      }
      written += got.frames;
      UpdatePlayed(written);
    }
    if (got.ended) {
      Drain();
      if (stop_) return;
      if (state_ == SinkState::kPlaying) {
        played_ = written;
        queued_ = 0;
        state_ = SinkState::kDrained;
      }
      return;
    }
  }
}

bool PulseStream::WriteAll(const std::int16_t* samples, std::size_t frames) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(samples);
  std::size_t left = frames * kBytesPerFrame;
  Locked lock(loop_);
  while (left > 0) {
    if (stop_) return false;
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return false;
    const std::size_t room = pa_stream_writable_size(stream_);
    if (room == std::size_t(-1)) return false;
    if (room < kBytesPerFrame) {
      pa_threaded_mainloop_wait(loop_);  // a write callback, a state change or Stop
      continue;
    }
    const std::size_t n = std::min(left, room - room % kBytesPerFrame);
    if (pa_stream_write(stream_, at, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return false;
    at += n;
    left -= n;
  }
  return true;
}

void PulseStream::Drain() {
  draining_ = true;
  Locked lock(loop_);
  bool done = false;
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
  while (!done && !stop_ && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
    pa_threaded_mainloop_wait(loop_);
  // Stopped meanwhile: the drain's callback must not find `waiting` gone.
  if (!done) pa_operation_cancel(op);
  pa_operation_unref(op);
}

void PulseStream::UpdatePlayed(std::uint64_t written) {
  Locked lock(loop_);
  pa_usec_t latency = 0;
  int negative = 0;
  std::uint64_t held = 0;
  if (pa_stream_get_latency(stream_, &latency, &negative) == 0 && !negative)
    held = latency * kSampleRate / 1'000'000;
  held = std::min(held, written);
  queued_ = held;
  // The server's latency is an estimate that wobbles from one reading to the
  // next; the time shown must never step back for it.
  played_ = std::max(played_.load(), written - held);
}

}  // namespace

std::uint16_t VolumeFromServer(std::uint32_t server_volume) {
  const std::uint64_t v = std::min<std::uint64_t>(server_volume, PA_VOLUME_NORM);
  return std::uint16_t((v * 0xFFFF + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
}

std::uint32_t VolumeToServer(std::uint16_t volume) {
  return std::uint32_t((std::uint64_t(volume) * PA_VOLUME_NORM + 0xFFFF / 2) / 0xFFFF);
}

std::unique_ptr<ServerConnection> ConnectPulse(const StreamIdentity& identity, std::string* why) {
  auto connection = std::make_unique<PulseConnection>();
  if (!connection->Connect(identity, why)) return nullptr;
  return connection;
}

std::unique_ptr<Sink> OpenPulseSink(const StreamIdentity& identity, const std::string& media_name,
                                    std::string* why) {
  auto connection = ConnectPulse(identity, why);
  if (!connection) return nullptr;
  auto stream = connection->OpenStream(media_name, why);
  if (!stream) return nullptr;
  return std::make_unique<HoldingSink<std::unique_ptr<ServerConnection>>>(std::move(connection),
                                                                          std::move(stream));
}

}  // namespace sound
