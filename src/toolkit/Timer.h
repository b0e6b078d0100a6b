// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/time/Scheduler.h"
#include "toolkit/Component.h"

namespace tk {

// Fires OnTimer every Interval milliseconds while Enabled. Setting Enabled or
// Interval, even from inside OnTimer, starts the period afresh.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  // How much later than due it may fire, so that it shares a wake with
  // other timers (Scheduler.h); below 0, the scheduler's default.
  int Slack() const { return slack_; }
  void SetSlack(int ms);

  TNotifyEvent OnTimer;

  void Loaded() override;

 private:
  void Update();
  void Fire();

  bool enabled_ = true;
  int interval_ = 1000;
  int slack_ = -1;
  timing::Scheduler::TimerId id_ = timing::Scheduler::kNoTimer;
};

}  // namespace tk
