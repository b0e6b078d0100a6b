// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Timer.h"

#include "toolkit/Application.h"

namespace tk {

// Runs OnTimer from a scheduler timer whose id is kept in id_. Changes go through Update, which
// stops the old timer and starts another only when enabled, not designing and with an interval
// above 0. Without an Application, Update does nothing.
TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  Update();
}

TTimer::~TTimer() {
  if (id_ != timing::Scheduler::kNoTimer && Application) Application->Scheduler().StopTimer(id_);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Update();
}

void TTimer::SetSlack(int ms) {
  if (ms == slack_) return;
  slack_ = ms;
  Update();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  Update();
}

void TTimer::Update() {
  if (!Application) return;
  timing::Scheduler& s = Application->Scheduler();
  if (id_ != timing::Scheduler::kNoTimer) s.StopTimer(id_);
  id_ = timing::Scheduler::kNoTimer;
  if (enabled_ && interval_ > 0 && !IsDesigning()) {
    const timing::Millis interval(interval_);
    // A slack of 0 is passed on as 0; only a negative one takes the scheduler's default for this
    // interval.
    const timing::Millis slack = slack_ >= 0 ? timing::Millis(slack_) : s.DefaultSlack(interval);
    id_ = s.StartTimer(interval, slack, [this] { Fire(); });
  }
}

void TTimer::Fire() {
  if (!OnTimer) return;
  Application->Guard([this] { OnTimer(this); });
}

}  // namespace tk
