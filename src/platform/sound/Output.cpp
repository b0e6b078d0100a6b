// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/Output.h"

#include <cstdio>

#include "platform/modules/Module.h"
#include "platform/sound/AlsaSink.h"
#include "platform/sound/NullSink.h"
#include "platform/sound/PulseModule.h"

namespace sound {

// Runs one sink at a time: sound goes from the caller's feed through the gain stage into the sink,
// and what it plays goes through the relay to the tap. Start ends the sink before it, takes up a
// stream kept by Pause or opens a new sink, and hands it the stage and the relay, which outlive a
// change of sink or tap. Ending a sink moves its counts into running totals. A repeating timer
// asks the watch for a better way out and only raises a flag, which the caller acts on.
Output::Output(timing::Scheduler& scheduler, SinkFactory preferred, timing::Duration catch_up,
               timing::Millis null_tick)
    : scheduler_(scheduler),
      preferred_(std::move(preferred)),
      catch_up_(catch_up),
      null_tick_(null_tick) {}

Output::~Output() {
  // The timer's callback holds this object, so it must not fire once the members are gone.
  if (watch_timer_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(watch_timer_);
  Stop();
}

void Output::OpenWays() {
  if (!held_) return;
  // Cleared before the Start below, which would otherwise only park the feed in waiting_ again.
  held_ = false;
  if (watch_) StartWatching();
  if (Feed* feed = waiting_) {
    waiting_ = nullptr;
    Start(*feed);
  }
}

void Output::SetWatch(Watch watch) {
  watch_ = std::move(watch);
  if (!held_) StartWatching();
}

void Output::StartWatching() {
  if (watch_timer_ != timing::Scheduler::kNoTimer) return;
  watch_timer_ = scheduler_.StartTimer(kWatchEvery, kWatchEvery, [this] { Look(); });
}

void Output::LookNow() {
  if (watch_ && watch_timer_ != timing::Scheduler::kNoTimer) Look();
}

void Output::Look() {
  // A stream kept over a pause whose server went is let go of now, and so
  // is the server's connection with it.
  if (kept_ && kept_->State() == SinkState::kFailed) kept_.reset();
  const bool playing = sink_ && sink_->State() == SinkState::kPlaying;
  // The watch is asked even when nothing plays, but its answer counts only against a playing sink.
  // The flag is raised here and lowered by the next Start.
  if (watch_(playing ? sink_.get() : nullptr) && playing) better_ = true;
}

void Output::Announce(const Sink& sink, const std::string& why) {
  const std::string name = sink.Name();
  const bool silent = name == kNullName;
  // A failure comes first, so that a sink which failed and opened again under the same name is
  // still told of; without a failure the same name is no news.
  if (!failed_.empty()) {
    std::fprintf(stderr, "quorvane-cdplayer: sound output %s failed while playing; %s\n",
                 failed_.c_str(), silent ? "playing silently" : ("now " + name).c_str());
  } else if (name == announced_) {
    return;
  } else if (silent) {
    std::fprintf(stderr, "quorvane-cdplayer: no sound output (%s); playing silently\n",
                 why.c_str());
  } else if (!announced_.empty()) {
    // The first way out that plays is not worth a line; a change is.
    std::fprintf(stderr, "quorvane-cdplayer: sound output now %s\n", name.c_str());
  }
  failed_.clear();
  announced_ = name;
}

std::unique_ptr<Sink> Output::OpenSink() {
  std::string why;
  std::unique_ptr<Sink> sink;
  if (preferred_) sink = preferred_(&why);
  if (!sink) sink = MakeNullSink(scheduler_, catch_up_, null_tick_);
  // An output made to play silently has nothing to tell.
  if (preferred_) {
    Announce(*sink, why);
  } else {
    announced_ = sink->Name();
  }
  return sink;
}

void Output::Start(Feed& feed) {
  EndSink(false);
  better_ = false;
  if (held_) {
    waiting_ = &feed;
    return;
  }
  // A stream kept over a pause plays on, corked till now, unless its server
  // went meanwhile.
  if (kept_ && kept_->State() != SinkState::kFailed) {
    sink_ = std::move(kept_);
  } else {
    kept_.reset();
    sink_ = OpenSink();
  }
  sink_->SetMediaName(media_name_);
  // Set before the sink starts, as Pull goes through source without a null check and may come from
  // the sink's thread.
  stage_.source = &feed;
  sink_->Start(stage_, &relay_);
}

void Output::SetMediaName(const std::string& name) {
  if (name == media_name_) return;
  media_name_ = name;
  if (sink_) sink_->SetMediaName(name);
}

void Output::EndSink(bool keep) {
  waiting_ = nullptr;
  if (sink_ == nullptr) return;
  sink_->Stop();
  // With 1000 frames in the total and 500 in this sink, TotalPlayed gives 1500 before and after
  // the move, since Played is 0 once sink_ is empty.
  stopped_played_ += sink_->Played();
  stopped_underruns_ += sink_->Underruns();
  if (keep && sink_->Served() && sink_->State() != SinkState::kFailed) {
    kept_ = std::move(sink_);
  } else {
    sink_.reset();
  }
  stage_.source = nullptr;
}

void Output::Pause() {
  EndSink(true);
}

void Output::Stop() {
  EndSink(false);
  // A stream kept by an earlier Pause is not in sink_, so EndSink does not reach it.
  kept_.reset();
}

std::uint64_t Output::Played() const {
  return sink_ ? sink_->Played() : 0;
}

SinkState Output::State() const {
  return sink_ ? sink_->State() : SinkState::kIdle;
}

std::uint64_t Output::TotalPlayed() const {
  return stopped_played_ + Played();
}

std::uint64_t Output::TotalUnderruns() const {
  return stopped_underruns_ + (sink_ ? sink_->Underruns() : 0);
}

void Output::SinkFailed() {
  if (sink_) failed_ = sink_->Name();
}

std::string Output::SinkName() const {
  return sink_ ? sink_->Name() : std::string();
}

Pulled Output::GainStage::Pull(std::int16_t* out, std::size_t frames, timing::Duration wait) {
  const Pulled got = source->Pull(out, frames, wait);
  out_.gain_.Apply(out, got.frames);
  return got;
}

void Output::TapRelay::Heard(const std::int16_t* interleaved, std::size_t frames) {
  if (Tap* tap = out_.tap_.load()) tap->Heard(interleaved, frames);
}

void Output::TapRelay::SetSource(TapSource* s) {
  // Kept even with no tap set, so that SetTap can give it to one that comes later.
  source = s;
  if (Tap* tap = out_.tap_.load()) tap->SetSource(s);
}

void Output::SetTap(Tap* tap) {
  if (Tap* old = tap_.load()) old->SetSource(nullptr);
  tap_.store(tap);
  if (tap != nullptr) tap->SetSource(relay_.source);
}

std::unique_ptr<Sink> OpenDesktopSink(SoundServer& server, const std::string& media_name,
                                      std::string* why) {
  std::string no_server;
  if (auto sink = OpenServedSink(server, media_name, &no_server)) return sink;
  std::string no_alsa;
  if (auto sink = OpenAlsaSink("default", &no_alsa)) return sink;
  if (why) *why = "no sound server: " + no_server + "; ALSA default: " + no_alsa;
  return nullptr;
}

std::unique_ptr<Sink> OpenDesktopSink(const StreamIdentity& identity, std::string* why) {
  // This server object ends on return; the sink's own share of the connection keeps that alive.
  SoundServer server(identity, modules::PathOf("pulse.so"));
  return OpenDesktopSink(server, identity.application, why);
}

}  // namespace sound
