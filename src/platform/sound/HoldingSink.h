// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/sound/Sink.h"

namespace sound {

// A sink that plays through another and keeps what that one stands on (its
// connection, the module of its code) alive until after it is gone.
template <class Held>
class HoldingSink final : public Sink {
 public:
  HoldingSink(Held held, std::unique_ptr<Sink> sink)
      : held_(std::move(held)), sink_(std::move(sink)) {}
  std::string Name() const override { return sink_->Name(); }
  void Start(Feed& feed, Tap* tap) override { sink_->Start(feed, tap); }
  void Stop() override { sink_->Stop(); }
  std::uint64_t Played() const override { return sink_->Played(); }
  SinkState State() const override { return sink_->State(); }
  std::uint64_t Underruns() const override { return sink_->Underruns(); }
  void SetMediaName(const std::string& name) override { sink_->SetMediaName(name); }
  std::uint64_t Queued() const override { return sink_->Queued(); }
  bool Served() const override { return sink_->Served(); }

 private:
  const Held held_;  // destroyed after the sink
  const std::unique_ptr<Sink> sink_;
};

}  // namespace sound
