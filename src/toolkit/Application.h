// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/Scheduler.h"
#include "toolkit/Color.h"
#include "toolkit/Component.h"
#include "toolkit/Types.h"

namespace tk {

class TForm;
class TControl;
class TFormHost;
class TTrayHost;
struct TMenuLine;

// Message box types and answers.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The window system as the toolkit sees it. The program's desktop is Qt; tests
// use a fake that records what it is asked.
class TDesktop {
 public:
  virtual ~TDesktop() = default;
  virtual std::unique_ptr<TFormHost> CreateFormHost(TForm& form) = 0;
  // A carriage return in `text` starts a new line.
  virtual int MessageBox(TForm* owner, const std::string& text, const std::string& caption,
                         unsigned type) = 0;
  virtual void ShowHint(const std::string& text, TPoint screen, TColor color) = 0;
  virtual void HideHint() = 0;
  // The part of the screen that windows are placed in.
  virtual TRect WorkArea() const = 0;
  // Whether one of this program's windows is the active window.
  virtual bool IsActive() const = 0;
  // Client area origin of a form on the screen.
  virtual TPoint ClientOrigin(const TForm& form) const = 0;
  virtual int CaptionHeight() const { return 18; }
  // Where the pointer is on the screen.
  virtual TPoint CursorPos() const { return {}; }
  // Shows a pop-up menu at a screen point and returns once it has closed:
  // the index of the line chosen, or -1. Without a desktop menu, -1.
  virtual int TrackPopupMenu(const std::vector<TMenuLine>& lines, TPoint screen);
  // The desktop's dialog for choosing one file to open, starting in
  // `folder`, listing what `filter` takes ("Disc images (*.cue *.toc)"):
  // the path chosen, or empty when cancelled or without a desktop dialog.
  virtual std::string ChooseFileToOpen(TForm* owner, const std::string& caption,
                                       const std::string& folder, const std::string& filter);
  // The notification area; null where the desktop has none to offer.
  virtual std::unique_ptr<TTrayHost> CreateTrayHost();
  // Runs the event loop until Quit.
  virtual void RunLoop() = 0;
  virtual void Quit() = 0;
  // Handles the window system's pending events once.
  virtual void ProcessEvents() = 0;
};

// The application object: one per program, reachable as tk::Application while
// it exists.
class TApplication : public TComponent {
 public:
  TApplication(TDesktop& desktop, timing::Scheduler& scheduler);
  ~TApplication() override;

  TDesktop& Desktop() const { return desktop_; }
  timing::Scheduler& Scheduler() const { return scheduler_; }

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  TColor HintColor() const { return hint_color_; }
  void SetHintColor(TColor c) { hint_color_ = c; }
  int HintPause() const { return hint_pause_; }
  void SetHintPause(int ms) { hint_pause_ = ms; }
  int HintShortPause() const { return hint_short_pause_; }
  void SetHintShortPause(int ms) { hint_short_pause_ = ms; }
  int HintHidePause() const { return hint_hide_pause_; }
  void SetHintHidePause(int ms) { hint_hide_pause_ = ms; }
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool show);
  bool ShowMainForm() const { return show_main_form_; }
  void SetShowMainForm(bool show) { show_main_form_ = show; }
  bool UpdateFormatSettings() const { return update_format_settings_; }
  void SetUpdateFormatSettings(bool v) { update_format_settings_ = v; }
  bool UpdateMetricSettings() const { return update_metric_settings_; }
  void SetUpdateMetricSettings(bool v) { update_metric_settings_ = v; }
  const std::string& HelpFile() const { return help_file_; }
  void SetHelpFile(std::string f) { help_file_ = std::move(f); }

  // Application-wide events, kept for components that set them.
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  std::function<void(TObject* Sender, const std::exception& E)> OnException;
  std::function<bool(unsigned Command, long Data, bool& CallHelp)> OnHelp;
  TNotifyEvent OnHint;
  std::function<void(TObject* Sender, bool& Done)> OnIdle;
  std::function<void(unsigned Msg, bool& Handled)> OnMessage;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  std::function<void(std::string& HintStr, bool& CanShow)> OnShowHint;

  // Builds a form owned by the application; the first one becomes the main
  // form. OnCreate runs once the form is complete.
  template <class F, class... Args>
  F* CreateForm(Args&&... args) {
    auto* form = new F(this, std::forward<Args>(args)...);
    if (!main_form_) main_form_ = form;
    Guard([&] { FormCreated(*form); });
    return form;
  }
  TForm* MainForm() const { return main_form_; }
  // The main form is being destroyed: the application ends with it, and the
  // next form made becomes the main one.
  void MainFormGone();

  // Shows the main form and runs the event loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles what is waiting: window system events, posted messages, paints.
  void ProcessMessages();
  void Minimize();
  void Restore();
  void BringToFront();
  // The desktop's token for bringing a window forward (from a launcher, or
  // from a later start): kept until the next Restore or BringToFront, which
  // hands it to the main form's window. An empty token forgets it.
  void SetActivationToken(const std::string& token);
  const std::string& ActivationToken() const { return activation_token_; }
  bool Active() const { return desktop_.IsActive(); }

  // Runs `f`; an exception that escapes it is shown and swallowed, so the
  // program goes on.
  void Guard(const std::function<void()>& f);
  void ShowException(const std::exception& e);

  // Hints follow the control under the pointer.
  void HintTargetChanged(TControl* control);
  void CancelHint();

 private:
  void FormCreated(TForm& form);
  void HintTimerFired();
  // Gives a pending activation token to the main form's window, once.
  void PassActivationToken();

  TDesktop& desktop_;
  timing::Scheduler& scheduler_;
  std::string title_;
  TColor hint_color_ = clInfoBk;
  int hint_pause_ = 500;
  int hint_short_pause_ = 50;
  int hint_hide_pause_ = 2500;
  bool show_hint_ = true;
  bool show_main_form_ = true;
  bool update_format_settings_ = true;
  bool update_metric_settings_ = true;
  std::string help_file_;
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
  std::string activation_token_;

  TControl* hint_control_ = nullptr;
  bool hint_shown_ = false;
  timing::Scheduler::TimerId hint_timer_ = timing::Scheduler::kNoTimer;
};

// The running application, or null.
extern TApplication* Application;

// A message box owned by `owner` (may be null).
int MessageBox(TForm* owner, const std::string& text, const std::string& caption, unsigned type);

}  // namespace tk
