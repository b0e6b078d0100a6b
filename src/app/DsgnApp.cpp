// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DsgnApp.h"

using namespace tk;

// Keeps a recorded copy of the application's settings and event handlers and mirrors it to the
// running application. Each setter writes its field first and then asks Live for the application;
// each getter asks Live too and falls back to the field when it gets null. Loaded replays the
// fields through the setters, so values recorded before an application existed still reach it.
// Plain settings go through the application's own setters, while handlers are assigned directly to
// its event members.
TDesignApp::TDesignApp(TComponent* owner) : TComponent(owner) {}

// Looked up on each call and not kept, so a getter can switch from the recorded value to the
// application's between two calls. Callers must test for null.
TApplication* TDesignApp::Live() const {
  return IsDesigning() ? nullptr : Application;
}

void TDesignApp::Loaded() {
  TComponent::Loaded();
  // The setter gets a reference to the very field it writes, so its first line is a
  // self-assignment, which std::string allows; the call is made for the forwarding that follows.
  SetHelpFile(FHelpFile);
  SetHintColor(FHintColor);
  SetHintHidePause(FHintHidePause);
  SetHintPause(FHintPause);
  SetHintShortPause(FHintShortPause);
  SetShowHint(FShowHint);
  SetShowMainForm(FShowMainForm);
  SetTitle(FTitle);
  SetUpdateFormatSettings(FUpdateFormatSettings);
  SetUpdateMetricSettings(FUpdateMetricSettings);
  // Handlers that were never set are passed on as well, so loading replaces one put directly on
  // the application earlier with an empty one.
  SetOnActivate(FOnActivate);
  SetOnDeactivate(FOnDeactivate);
  SetOnException(FOnException);
  SetOnHelp(FOnHelp);
  SetOnHint(FOnHint);
  SetOnIdle(FOnIdle);
  SetOnMessage(FOnMessage);
  SetOnMinimize(FOnMinimize);
  SetOnRestore(FOnRestore);
  SetOnShowHint(FOnShowHint);
}

std::string TDesignApp::HelpFile() const {
  const TApplication* a = Live();
  // The field is not refreshed from the application, so the two can differ after a change made
  // there, until the next call of the setter.
  return a ? a->HelpFile() : FHelpFile;
}

void TDesignApp::SetHelpFile(const std::string& value) {
  FHelpFile = value;
  if (TApplication* a = Live()) a->SetHelpFile(value);
}

TColor TDesignApp::HintColor() const {
  const TApplication* a = Live();
  return a ? a->HintColor() : FHintColor;
}

void TDesignApp::SetHintColor(TColor value) {
  FHintColor = value;
  if (TApplication* a = Live()) a->SetHintColor(value);
}

int TDesignApp::HintHidePause() const {
  const TApplication* a = Live();
  // With no application and no earlier set, this gives the field's initial 2500.
  return a ? a->HintHidePause() : FHintHidePause;
}

void TDesignApp::SetHintHidePause(int value) {
  // There is no range check: the value is recorded and forwarded as given, so -1 is passed on as
  // -1.
  FHintHidePause = value;
  if (TApplication* a = Live()) a->SetHintHidePause(value);
}

int TDesignApp::HintPause() const {
  const TApplication* a = Live();
  return a ? a->HintPause() : FHintPause;
}

void TDesignApp::SetHintPause(int value) {
  FHintPause = value;
  if (TApplication* a = Live()) a->SetHintPause(value);
}

int TDesignApp::HintShortPause() const {
  const TApplication* a = Live();
  return a ? a->HintShortPause() : FHintShortPause;
}

void TDesignApp::SetHintShortPause(int value) {
  FHintShortPause = value;
  if (TApplication* a = Live()) a->SetHintShortPause(value);
}

bool TDesignApp::ShowHint() const {
  const TApplication* a = Live();
  return a ? a->ShowHint() : FShowHint;
}

// The panel's hint menu item calls this with its new check state, so the choice lands in the field
// as well as in the application.
void TDesignApp::SetShowHint(bool value) {
  FShowHint = value;
  if (TApplication* a = Live()) a->SetShowHint(value);
}

bool TDesignApp::ShowMainForm() const {
  const TApplication* a = Live();
  return a ? a->ShowMainForm() : FShowMainForm;
}

void TDesignApp::SetShowMainForm(bool value) {
  FShowMainForm = value;
  if (TApplication* a = Live()) a->SetShowMainForm(value);
}

std::string TDesignApp::Title() const {
  const TApplication* a = Live();
  return a ? a->Title() : FTitle;
}

void TDesignApp::SetTitle(const std::string& value) {
  FTitle = value;
  if (TApplication* a = Live()) a->SetTitle(value);
}

bool TDesignApp::UpdateFormatSettings() const {
  const TApplication* a = Live();
  return a ? a->UpdateFormatSettings() : FUpdateFormatSettings;
}

void TDesignApp::SetUpdateFormatSettings(bool value) {
  FUpdateFormatSettings = value;
  if (TApplication* a = Live()) a->SetUpdateFormatSettings(value);
}

bool TDesignApp::UpdateMetricSettings() const {
  const TApplication* a = Live();
  return a ? a->UpdateMetricSettings() : FUpdateMetricSettings;
}

void TDesignApp::SetUpdateMetricSettings(bool value) {
  FUpdateMetricSettings = value;
  if (TApplication* a = Live()) a->SetUpdateMetricSettings(value);
}

TNotifyEvent TDesignApp::OnActivate() const {
  const TApplication* a = Live();
  return a ? a->OnActivate : FOnActivate;
}

void TDesignApp::SetOnActivate(TNotifyEvent value) {
  FOnActivate = value;
  // The parameter is the setter's own copy, so it can be moved from, but only after the field has
  // been assigned; in the reverse order the field would record a moved-from handler.
  if (TApplication* a = Live()) a->OnActivate = std::move(value);
}

TNotifyEvent TDesignApp::OnDeactivate() const {
  const TApplication* a = Live();
  return a ? a->OnDeactivate : FOnDeactivate;
}

void TDesignApp::SetOnDeactivate(TNotifyEvent value) {
  FOnDeactivate = value;
  if (TApplication* a = Live()) a->OnDeactivate = std::move(value);
}

TDesignApp::TExceptionEvent TDesignApp::OnException() const {
  const TApplication* a = Live();
  // The event type is taken from the application's member by decltype, so both branches have the
  // same type and a change of signature there carries over to the field.
  return a ? a->OnException : FOnException;
}

void TDesignApp::SetOnException(TDesignApp::TExceptionEvent value) {
  FOnException = value;
  if (TApplication* a = Live()) a->OnException = std::move(value);
}

TDesignApp::THelpEvent TDesignApp::OnHelp() const {
  const TApplication* a = Live();
  return a ? a->OnHelp : FOnHelp;
}

void TDesignApp::SetOnHelp(TDesignApp::THelpEvent value) {
  FOnHelp = value;
  if (TApplication* a = Live()) a->OnHelp = std::move(value);
}

TNotifyEvent TDesignApp::OnHint() const {
  const TApplication* a = Live();
  return a ? a->OnHint : FOnHint;
}

// An empty handler is accepted and clears both the recorded and the live one.
void TDesignApp::SetOnHint(TNotifyEvent value) {
  FOnHint = value;
  if (TApplication* a = Live()) a->OnHint = std::move(value);
}

TDesignApp::TIdleEvent TDesignApp::OnIdle() const {
  const TApplication* a = Live();
  return a ? a->OnIdle : FOnIdle;
}

void TDesignApp::SetOnIdle(TDesignApp::TIdleEvent value) {
  FOnIdle = value;
  if (TApplication* a = Live()) a->OnIdle = std::move(value);
}

TDesignApp::TMessageEvent TDesignApp::OnMessage() const {
  const TApplication* a = Live();
  return a ? a->OnMessage : FOnMessage;
}

void TDesignApp::SetOnMessage(TDesignApp::TMessageEvent value) {
  FOnMessage = value;
  if (TApplication* a = Live()) a->OnMessage = std::move(value);
}

TNotifyEvent TDesignApp::OnMinimize() const {
  const TApplication* a = Live();
  return a ? a->OnMinimize : FOnMinimize;
}

void TDesignApp::SetOnMinimize(TNotifyEvent value) {
  FOnMinimize = value;
  if (TApplication* a = Live()) a->OnMinimize = std::move(value);
}

TNotifyEvent TDesignApp::OnRestore() const {
  const TApplication* a = Live();
  return a ? a->OnRestore : FOnRestore;
}

void TDesignApp::SetOnRestore(TNotifyEvent value) {
  FOnRestore = value;
  if (TApplication* a = Live()) a->OnRestore = std::move(value);
}

TDesignApp::TShowHintEvent TDesignApp::OnShowHint() const {
  const TApplication* a = Live();
  return a ? a->OnShowHint : FOnShowHint;
}

// The last setter Loaded runs; once it returns, all twenty settings have been passed on if Live
// gave an application.
void TDesignApp::SetOnShowHint(TDesignApp::TShowHintEvent value) {
  FOnShowHint = value;
  if (TApplication* a = Live()) a->OnShowHint = std::move(value);
}
