// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "toolkit/Application.h"
#include "toolkit/Component.h"

// The application object's settings as properties of a component on a form,
// so that they are stored with the form and applied when it has loaded.
class TDesignApp : public tk::TComponent {
 public:
  using TExceptionEvent = decltype(tk::TApplication::OnException);
  using THelpEvent = decltype(tk::TApplication::OnHelp);
  using TIdleEvent = decltype(tk::TApplication::OnIdle);
  using TMessageEvent = decltype(tk::TApplication::OnMessage);
  using TShowHintEvent = decltype(tk::TApplication::OnShowHint);

  explicit TDesignApp(tk::TComponent* owner);

  // Applies every setting, in the order of the fields below; those the form
  // did not store go with the values the constructor gave them.
  void Loaded() override;

  // In a running program each getter reads the application's current value,
  // so a change made elsewhere is seen; in a designer it reads the recorded
  // one. Setters record, and outside a designer pass the value on.
  std::string HelpFile() const;
  void SetHelpFile(const std::string& value);
  tk::TColor HintColor() const;
  void SetHintColor(tk::TColor value);
  int HintHidePause() const;
  void SetHintHidePause(int value);
  int HintPause() const;
  void SetHintPause(int value);
  int HintShortPause() const;
  void SetHintShortPause(int value);
  bool ShowHint() const;
  void SetShowHint(bool value);
  bool ShowMainForm() const;
  void SetShowMainForm(bool value);
  std::string Title() const;
  void SetTitle(const std::string& value);
  bool UpdateFormatSettings() const;
  void SetUpdateFormatSettings(bool value);
  bool UpdateMetricSettings() const;
  void SetUpdateMetricSettings(bool value);

  tk::TNotifyEvent OnActivate() const;
  void SetOnActivate(tk::TNotifyEvent value);
  tk::TNotifyEvent OnDeactivate() const;
  void SetOnDeactivate(tk::TNotifyEvent value);
  TExceptionEvent OnException() const;
  void SetOnException(TExceptionEvent value);
  THelpEvent OnHelp() const;
  void SetOnHelp(THelpEvent value);
  tk::TNotifyEvent OnHint() const;
  void SetOnHint(tk::TNotifyEvent value);
  TIdleEvent OnIdle() const;
  void SetOnIdle(TIdleEvent value);
  TMessageEvent OnMessage() const;
  void SetOnMessage(TMessageEvent value);
  tk::TNotifyEvent OnMinimize() const;
  void SetOnMinimize(tk::TNotifyEvent value);
  tk::TNotifyEvent OnRestore() const;
  void SetOnRestore(tk::TNotifyEvent value);
  TShowHintEvent OnShowHint() const;
  void SetOnShowHint(TShowHintEvent value);

 private:
  // The application to pass values to: none in a designer or before one
  // exists.
  tk::TApplication* Live() const;

  std::string FHelpFile;
  tk::TColor FHintColor = tk::clInfoBk;
  int FHintHidePause = 2500;
  int FHintPause = 500;
  int FHintShortPause = 50;
  bool FShowHint = true;
  bool FShowMainForm = true;
  std::string FTitle;
  bool FUpdateFormatSettings = true;
  bool FUpdateMetricSettings = true;
  tk::TNotifyEvent FOnActivate;
  tk::TNotifyEvent FOnDeactivate;
  TExceptionEvent FOnException;
  THelpEvent FOnHelp;
  tk::TNotifyEvent FOnHint;
  TIdleEvent FOnIdle;
  TMessageEvent FOnMessage;
  tk::TNotifyEvent FOnMinimize;
  tk::TNotifyEvent FOnRestore;
  TShowHintEvent FOnShowHint;
};
