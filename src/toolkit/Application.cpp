// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Application.h"

#include "toolkit/Control.h"
#include "toolkit/Form.h"
#include "toolkit/Messages.h"
#include "toolkit/Translate.h"

namespace tk {

// Ties the main form, the desktop's event loop and the message queue together, and runs the hint
// under the pointer. Exceptions from form creation and from the queue's guarded calls end in
// ShowException. Hints use one timer for two waits, before showing and before hiding, with
// hint_shown_ telling which is running. Termination is one-way: once set, Run no longer enters the
// loop.
TApplication* Application = nullptr;

TApplication::TApplication(TDesktop& desktop, timing::Scheduler& scheduler)
    : TComponent(nullptr), desktop_(desktop), scheduler_(scheduler) {
  Application = this;
  MessageQueue::Instance().SetGuard([this](const std::function<void()>& f) { Guard(f); });
}

TApplication::~TApplication() {
  CancelHint();
  // Forms go first, while the application they reach for still exists.
  while (!Components().empty())
    delete Components().back();
  // The guard installed by the constructor captures this object, so it must not outlive it.
  MessageQueue::Instance().SetGuard(nullptr);
  if (Application == this) Application = nullptr;
}

void TApplication::FormCreated(TForm& form) {
  form.DoCreate();
}

void TApplication::Run() {
  if (terminated_) return;
  if (main_form_ && show_main_form_) main_form_->Show();
  // Showing the form can run code that terminates the application; the loop must not start after
  // that.
  if (terminated_) return;
  // A launcher's token (set before the run) activates the first window.
  if (main_form_ && main_form_->IsShown() && !activation_token_.empty()) BringToFront();
  desktop_.RunLoop();
}

void TApplication::MainFormGone() {
  // Cleared before Terminate so that nothing called from there on reaches the dying form.
  main_form_ = nullptr;
  Terminate();
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  desktop_.Quit();
}

void TApplication::ProcessMessages() {
  // Window events go first, so messages posted while handling them are already queued for the
  // dispatch below.
  desktop_.ProcessEvents();
  MessageQueue::Instance().DispatchPending();
}

void TApplication::Minimize() {
  if (main_form_ && main_form_->Host()) main_form_->Host()->Minimize();
  if (OnMinimize) OnMinimize(this);
}

void TApplication::SetActivationToken(const std::string& token) {
  activation_token_ = token;
}

void TApplication::PassActivationToken() {
  // Without a window to take it, the token stays for a later call.
  if (activation_token_.empty() || !main_form_ || !main_form_->Host()) return;
  main_form_->Host()->SetActivationToken(activation_token_);
  activation_token_.clear();
}

void TApplication::Restore() {
  PassActivationToken();
  if (main_form_ && main_form_->Host()) main_form_->Host()->Restore();
  if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
  // The token has to reach the window before the request that uses it.
  PassActivationToken();
  if (main_form_ && main_form_->Host()) main_form_->Host()->BringToFront();
}

void TApplication::Guard(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    // Wrapped in a standard exception because OnException and the message box need one with a
    // text.
    ShowException(std::runtime_error(Tr("TApplication", "An unknown error occurred")));
  }
}

void TApplication::ShowException(const std::exception& e) {
  if (OnException) {
    OnException(this, e);
    return;
  }
  desktop_.MessageBox(nullptr, e.what(), title_, MB_OK | MB_ICONERROR);
}

void TApplication::SetShowHint(bool show) {
  show_hint_ = show;
  if (!show) CancelHint();
}

void TApplication::CancelHint() {
  if (hint_timer_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(hint_timer_);
  hint_timer_ = timing::Scheduler::kNoTimer;
  if (hint_shown_) desktop_.HideHint();
  hint_shown_ = false;
}

void TApplication::HintTargetChanged(TControl* control) {
  // Read before CancelHint clears it, since it picks the pause below: 50 ms by default after a
  // visible hint, otherwise 500.
  const bool was_shown = hint_shown_;
  CancelHint();
  hint_control_ = control;
  if (!control || !show_hint_ || !control->ShowHint() || control->Hint().empty()) return;
  // Moving from one hint to the next shows the next one almost at once.
  const int pause = was_shown ? hint_short_pause_ : hint_pause_;
  hint_timer_ = scheduler_.StartTimer(timing::Millis(pause), [this] { HintTimerFired(); });
}

void TApplication::HintTimerFired() {
  scheduler_.StopTimer(hint_timer_);
  hint_timer_ = timing::Scheduler::kNoTimer;
  TControl* c = hint_control_;
  if (!TControl::IsAlive(c)) return;
  if (hint_shown_) {  // the hide pause has run out
    desktop_.HideHint();
    hint_shown_ = false;
    return;
  }
  std::string text = c->Hint();
  bool can_show = true;
  // The handler may rewrite the text or veto the hint.
  if (OnShowHint) OnShowHint(text, can_show);
  TForm* form = c->GetParentForm();
  if (!can_show || !form) return;
  const TPoint origin = desktop_.ClientOrigin(*form);
  // Placed 20 pixels below the pointer: a client origin of (100, 200) and a pointer at (30, 10)
  // give (130, 230).
  const TPoint at{origin.X + form->PointerPos().X, origin.Y + form->PointerPos().Y + 20};
  desktop_.ShowHint(text, at, hint_color_);
  hint_shown_ = true;
  // Starts the second wait; the same callback then finds hint_shown_ set and hides the hint.
  hint_timer_ =
      scheduler_.StartTimer(timing::Millis(hint_hide_pause_), [this] { HintTimerFired(); });
}

int MessageBox(TForm* owner, const std::string& text, const std::string& caption, unsigned type) {
  // With no application to ask through, the answer is the same as a cancel.
  if (!Application) return IDCANCEL;
  return Application->Desktop().MessageBox(owner, text, caption, type);
}

}  // namespace tk
