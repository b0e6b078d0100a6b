// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/TrackNotices.h"

// The desktop's notifications (org.freedesktop.Notifications on the session
// bus): each notice takes the place of the one before, with the player's
// icon. Calls go out without waiting; without a bus or a notification server
// nothing is shown and nothing is said. Nothing runs between notices. Main
// thread.
class TDesktopNotifications {
 public:
  static constexpr char kService[] = "org.freedesktop.Notifications";
  static constexpr char kPath[] = "/org/freedesktop/Notifications";

  TDesktopNotifications();
  ~TDesktopNotifications();
  TDesktopNotifications(const TDesktopNotifications&) = delete;
  TDesktopNotifications& operator=(const TDesktopNotifications&) = delete;

  void Show(const TTrackNotice& notice);
  // The server's id of the notice shown last, 0 before the first.
  std::uint32_t ShownId() const { return id_; }

 private:
  void Send(const TTrackNotice& notice);
  void Answered(std::optional<std::uint32_t> id);

  std::uint32_t id_ = 0;
  bool pending_ = false;                 // a call is on its way
  std::optional<TTrackNotice> waiting_;  // what came meanwhile; it goes next
  // Set while this lives: an answer arriving after it is dropped.
  std::shared_ptr<TDesktopNotifications*> self_;
};
