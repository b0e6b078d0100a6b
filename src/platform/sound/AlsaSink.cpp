// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/AlsaSink.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound/AlsaLibrary.h"
#include "platform/sound/Feed.h"
#include "platform/sound/Pcm.h"
#include "platform/sound/Tap.h"

namespace sound {

namespace {

// Latency asked of ALSA: enough to ride out a busy desktop, short enough that
// pause and stop feel immediate.
constexpr unsigned kLatencyMicros = 200'000;
constexpr timing::Duration kPullWait = std::chrono::milliseconds(50);

class AlsaSink final : public Sink {
 public:
  AlsaSink(const AlsaLibrary& alsa, std::string device, snd_pcm_t* pcm, snd_pcm_uframes_t period)
      : alsa_(alsa),
        device_(std::move(device)),
        pcm_(pcm),
        period_(period),
        buffer_(period * kChannels) {}
  ~AlsaSink() override {
    Stop();
    alsa_.snd_pcm_close(pcm_);
  }

  std::string Name() const override { return "ALSA " + device_; }

  void Start(Feed& feed, Tap* tap) override {
    Stop();
    stop_ = false;
    played_ = 0;
    underruns_ = 0;
    state_ = SinkState::kPlaying;
    alsa_.snd_pcm_prepare(pcm_);
    writer_ = std::thread([this, &feed, tap] { Write(feed, tap); });
  }

  void Stop() override {
    if (!writer_.joinable()) return;
    stop_ = true;
    writer_.join();
    // kDrained and kFailed are kept, so the caller can still see how the run ended.
    if (state_ == SinkState::kPlaying) state_ = SinkState::kIdle;
  }

  std::uint64_t Played() const override { return played_.load(); }
  SinkState State() const override { return state_.load(); }
  std::uint64_t Underruns() const override { return underruns_.load(); }

 private:
  // The writer thread: feed -> tap -> PCM until the feed ends, the sink is
  // stopped or the device fails.
  void Write(Feed& feed, Tap* tap) {
    std::uint64_t written = 0;
    while (!stop_) {
      const Pulled got = feed.Pull(buffer_.data(), period_, kPullWait);
      if (got.abandoned) break;
      if (got.frames > 0) {
        if (tap != nullptr) tap->Heard(buffer_.data(), got.frames);
        if (!WriteAll(got.frames)) {
          state_ = SinkState::kFailed;
          return;
        }
        written += got.frames;
        snd_pcm_sframes_t held = 0;
        if (alsa_.snd_pcm_delay(pcm_, &held) < 0 || held < 0) held = 0;
        played_ = written - std::min<std::uint64_t>(written, std::uint64_t(held));
      }
      if (got.ended) {
        alsa_.snd_pcm_drain(pcm_);
        played_ = written;
        state_ = SinkState::kDrained;
        return;
      }
    }
    alsa_.snd_pcm_drop(pcm_);
  }

  bool WriteAll(std::size_t frames) {
    const std::int16_t* at = buffer_.data();
    while (frames > 0 && !stop_) {
      snd_pcm_sframes_t n = alsa_.snd_pcm_writei(pcm_, at, frames);
      if (n < 0) {
        // An underrun or a suspend is ordinary; anything else is a device
        // that has gone away.
        if (n == -EPIPE) ++underruns_;
        if (alsa_.snd_pcm_recover(pcm_, int(n), 1) < 0) return false;
        continue;
      }
      at += std::size_t(n) * kChannels;
      frames -= std::size_t(n);
    }
    return true;
  }

  const AlsaLibrary& alsa_;
  const std::string device_;
  snd_pcm_t* const pcm_;
  const snd_pcm_uframes_t period_;
  std::vector<std::int16_t> buffer_;
  std::thread writer_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> played_{0};
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<SinkState> state_{SinkState::kIdle};
};

}  // namespace

std::unique_ptr<Sink> OpenAlsaSink(const std::string& device, std::string* why) {
  const AlsaLibrary* alsa = Alsa();
  if (alsa == nullptr) {
    if (why != nullptr) *why = "libasound.so.2 cannot be loaded";
    return nullptr;
  }
  snd_pcm_t* pcm = nullptr;
  int err = alsa->snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (err == 0) {
    err = alsa->snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                   kChannels, kSampleRate, 1, kLatencyMicros);
  }
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t period = 0;
  if (err == 0) err = alsa->snd_pcm_get_params(pcm, &buffer, &period);
  if (err < 0) {
    if (why != nullptr) *why = alsa->snd_strerror(err);
    if (pcm != nullptr) alsa->snd_pcm_close(pcm);
    return nullptr;
  }
  if (period == 0) period = kSampleRate / 50;
  return std::make_unique<AlsaSink>(*alsa, device, pcm, period);
}

namespace {

// A value in double quotes, with the quotes and backslashes in it escaped:
// both formats read it so.
std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    // A line break would end libpulse's list; a name never needs one.
    out += (c == '\n' || c == '\r') ? ' ' : c;
  }
  return out + "\"";
}

}  // namespace

std::string PipeWireStreamProps(const StreamIdentity& identity) {
  // PipeWire's own key for the icon, and libpulse's, which pipewire-pulse
  // shows the desktop's sound settings.
  return "{ application.name = " + Quoted(identity.application) +
         " application.id = " + Quoted(identity.application_id) +
         " application.icon-name = " + Quoted(identity.icon) +
         " application.icon_name = " + Quoted(identity.icon) + " media.role = \"Music\"" +
         " node.description = " + Quoted(identity.application) + " }";
}

std::string PulseStreamProps(const StreamIdentity& identity) {
  return "application.name=" + Quoted(identity.application) +
         " application.id=" + Quoted(identity.application_id) +
         " application.icon_name=" + Quoted(identity.icon) + " media.role=\"music\"";
}

void NameAlsaStreams(const StreamIdentity& identity) {
  ::setenv("PIPEWIRE_PROPS", PipeWireStreamProps(identity).c_str(), 1);
  // The plugin names its client itself ("ALSA plug-in [...]"): only the
  // override goes over that name.
  const std::string props = PulseStreamProps(identity);
  ::setenv("PULSE_PROP", props.c_str(), 1);
  ::setenv("PULSE_PROP_OVERRIDE", props.c_str(), 1);
}

}  // namespace sound
