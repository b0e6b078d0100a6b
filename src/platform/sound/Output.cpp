// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/Output.h"

#include <cstdio>

#include "platform/modules/Module.h"
#include "platform/sound/AlsaSink.h"
#include "platform/sound/NullSink.h"
#include "platform/sound/PulseModule.h"

namespace sound {

// Runs one sink per Start and keeps totals across them. Start opens a sink and has it pull through
// the gain stage and report to the relay, which outlive the single sink; Stop adds its counts to
// the totals and destroys it. Once the preferred factory is dropped, by a failed open or by
// FallBackToNull, each later Start gets a null sink.
Output::Output(timing::Scheduler& scheduler, SinkFactory preferred, timing::Duration catch_up,
               timing::Millis null_tick)
    : scheduler_(scheduler),
      preferred_(std::move(preferred)),
      catch_up_(catch_up),
      null_tick_(null_tick) {}

Output::~Output() {
  Stop();
}

std::unique_ptr<Sink> Output::OpenSink() {
  if (preferred_) {
    std::string why;
    if (auto sink = preferred_(&why)) return sink;
    std::fprintf(stderr, "quorvane-cdplayer: no sound output (%s); playing silently\n",
                 why.c_str());
    // Dropping the factory also keeps the message from being printed at every later start.
    preferred_ = nullptr;
  }
  return MakeNullSink(scheduler_, catch_up_, null_tick_);
}

void Output::Start(Feed& feed) {
  // The old sink must let go of its device before the next one is opened.
  Stop();
  sink_ = OpenSink();
  if (!media_name_.empty()) sink_->SetMediaName(media_name_);
  // Set before the sink starts, because it may pull during Start or at once from its own thread.
  stage_.source = &feed;
  sink_->Start(stage_, &relay_);
}

void Output::SetMediaName(const std::string& name) {
  if (name == media_name_) return;
  media_name_ = name;
  if (sink_) sink_->SetMediaName(name);
}

void Output::Stop() {
  if (sink_ == nullptr) return;
  // Stopping first settles the counts read next, and ends the pulls before the sink and the feed
  // pointer go away.
  sink_->Stop();
  stopped_played_ += sink_->Played();
  stopped_underruns_ += sink_->Underruns();
  sink_.reset();
  stage_.source = nullptr;
}

std::uint64_t Output::Played() const {
  return sink_ ? sink_->Played() : 0;
}

SinkState Output::State() const {
  return sink_ ? sink_->State() : SinkState::kIdle;
}

// The running sink is counted live and joins the stopped sum when it is destroyed, so no frame
// counts twice.
std::uint64_t Output::TotalPlayed() const {
  return stopped_played_ + Played();
}

std::uint64_t Output::TotalUnderruns() const {
  return stopped_underruns_ + (sink_ ? sink_->Underruns() : 0);
}

// The failed sink stays in place, its state and counts readable, until Stop or the next Start.
void Output::FallBackToNull() {
  if (preferred_ == nullptr) return;
  std::fprintf(stderr,
               "quorvane-cdplayer: sound output %s failed while playing; playing silently\n",
               SinkName().c_str());
  preferred_ = nullptr;
}

std::string Output::SinkName() const {
  return sink_ ? sink_->Name() : std::string();
}

Pulled Output::GainStage::Pull(std::int16_t* out, std::size_t frames, timing::Duration wait) {
  const Pulled got = source->Pull(out, frames, wait);
  // Scales in place just the frames delivered. The tap therefore hears the sound after the gain,
  // at the level set when it was pulled.
  out_.gain_.Apply(out, got.frames);
  return got;
}

void Output::TapRelay::Heard(const std::int16_t* interleaved, std::size_t frames) {
  // Loaded once, so the pointer tested is the pointer called even if SetTap swaps it meanwhile.
  if (Tap* tap = out_.tap_.load()) tap->Heard(interleaved, frames);
}

void Output::TapRelay::SetSource(TapSource* s) {
  // Remembered so that SetTap can pass it to a tap that arrives while the sink is already running.
  source = s;
  if (Tap* tap = out_.tap_.load()) tap->SetSource(s);
}

void Output::SetTap(Tap* tap) {
  if (Tap* old = tap_.load()) old->SetSource(nullptr);
  tap_.store(tap);
  if (tap != nullptr) tap->SetSource(relay_.source);
}

std::unique_ptr<Sink> OpenDesktopSink(const StreamIdentity& identity, std::string* why) {
  std::string no_server;
  if (auto sink = OpenPulseSinkFromModule(identity, identity.application, &no_server,
                                          modules::PathOf("pulse.so")))
    return sink;
  // Both reasons are kept apart, and `why` is written only when neither sink opens.
  std::string no_alsa;
  if (auto sink = OpenAlsaSink("default", &no_alsa)) return sink;
  if (why) *why = "no sound server: " + no_server + "; ALSA default: " + no_alsa;
  return nullptr;
}

}  // namespace sound
