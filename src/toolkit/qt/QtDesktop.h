// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/time/Scheduler.h"
#include "toolkit/Application.h"

class QObject;

namespace tk::qt {

// The scheduler on the Qt event loop: one precise Qt timer, set for the
// moment the next of our timers must fire, serves all that are due by then.
class QtScheduler final : public timing::Scheduler {
 public:
  using Scheduler::SingleShot;
  using Scheduler::StartTimer;
  QtScheduler();
  ~QtScheduler() override;
  timing::Duration Now() const override;
  TimerId StartTimer(timing::Millis interval, timing::Millis slack,
                     std::function<void()> fire) override;
  TimerId SingleShot(timing::Millis delay, timing::Millis slack,
                     std::function<void()> fire) override;
  void StopTimer(TimerId id) override;
  // On a QSocketNotifier.
  WatchId WatchReadable(int fd, std::function<void()> readable) override;
  void StopWatching(WatchId id) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The toolkit's window system on Qt Widgets. Needs a QApplication to exist.
// It takes the desktop palette as the system colours, wakes the event loop
// for posted messages and shows forms in QtFormWindow widgets.
class QtDesktop final : public TDesktop {
 public:
  QtDesktop();
  ~QtDesktop() override;

  std::unique_ptr<TFormHost> CreateFormHost(TForm& form) override;
  int MessageBox(TForm* owner, const std::string& text, const std::string& caption,
                 unsigned type) override;
  std::string ChooseFileToOpen(TForm* owner, const std::string& caption, const std::string& folder,
                               const std::string& filter) override;
  void ShowHint(const std::string& text, TPoint screen, TColor color) override;
  void HideHint() override;
  TRect WorkArea() const override;
  bool IsActive() const override;
  TPoint ClientOrigin(const TForm& form) const override;
  void RunLoop() override;
  void Quit() override;
  void ProcessEvents() override;
  TPoint CursorPos() const override;
  // On QMenu.
  int TrackPopupMenu(const std::vector<TMenuLine>& lines, TPoint screen) override;
  // On QSystemTrayIcon (QtTray.h).
  std::unique_ptr<TTrayHost> CreateTrayHost() override;

  // Reads the application palette into the toolkit's system colours; true
  // when that changed any of them.
  static bool LoadSystemPalette();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Calls `onSignal` on the main thread when SIGTERM, SIGINT or SIGHUP arrives,
// so the program closes as if its power button were pressed.
void InstallTerminationHandler(std::function<void()> onSignal);

// A message box's text as Qt shows it: a carriage return starts a new line.
std::string MessageBoxText(const std::string& text);

// Writes a form's current picture as a PNG file.
bool SaveFormPicture(const TForm& form, const std::string& path);

}  // namespace tk::qt
