// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "platform/time/Scheduler.h"

class TMainForm;
class TMprisModel;

// The player on the session bus as org.mpris.MediaPlayer2.quorvane_cdplayer,
// with the org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player
// interfaces, so that media keys, the desktop's sound menu and tools such as
// playerctl drive it. Without a session bus the player runs on and this says
// so once on stderr. Lives on the main thread; must go before the form.
class TMprisService {
 public:
  static constexpr char kBusName[] = "org.mpris.MediaPlayer2.quorvane_cdplayer";
  static constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";

  TMprisService(TMainForm& form, timing::Scheduler& scheduler);
  ~TMprisService();
  TMprisService(const TMprisService&) = delete;
  TMprisService& operator=(const TMprisService&) = delete;

  // Whether the bus name is ours.
  bool Registered() const { return registered_; }

 private:
  class Object;
  std::unique_ptr<TMprisModel> model_;
  std::unique_ptr<Object> object_;
  bool registered_ = false;
};
