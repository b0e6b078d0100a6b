// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/StdCtrls.h"

namespace tk {

// --- label -------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TNativeControl(owner) {
  // Tab stops are on by default; without one, a label is passed over when the form chooses its
  // first focus.
  SetTabStop(false);
}

void TLabel::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed(TNativeAspect::Text);
}

void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Changed(TNativeAspect::Options);
}

void TLabel::SetFocusControl(TNativeControl* control) {
  if (control == focus_control_) return;
  focus_control_ = control;
  Changed(TNativeAspect::Options);
}

// --- edit --------------------------------------------------------------------

TEdit::TEdit(TComponent* owner) : TNativeControl(owner) {}

void TEdit::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed(TNativeAspect::Text);
  // This runs outside RunGuarded, so an exception from the handler reaches the caller. The text is
  // stored by now, so a handler that sets the same text again returns at once.
  if (OnChange) OnChange(this);
}

void TEdit::SetMaxLength(int length) {
  // A negative length such as -5 becomes 0, no limit. Text already held is not cut.
  length = std::max(length, 0);
  if (length == max_length_) return;
  max_length_ = length;
  Changed(TNativeAspect::Options);
}

char32_t TEdit::HostKeyPress(char32_t key) {
  // The handler changes the local key by reference; with no handler the key goes back as it came.
  RunGuarded([&] {
    if (OnKeyPress) OnKeyPress(this, key);
  });
  return key;
}

// The widget shows this text already; only the state and the event follow.
void TEdit::HostTextChanged(const std::string& text) {
  // SetText stores its text before telling the widget, so a widget that reports that text back
  // stops here and OnChange does not fire twice.
  if (text == text_) return;
  text_ = text;
  RunGuarded([&] {
    if (OnChange) OnChange(this);
  });
}

// --- button ------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TNativeControl(owner) {}

void TButton::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed(TNativeAspect::Text);
}

void TButton::SetDefault(bool value) {
  if (value == default_) return;
  default_ = value;
  Changed(TNativeAspect::Options);
}

void TButton::SetCancel(bool value) {
  if (value == cancel_) return;
  cancel_ = value;
  Changed(TNativeAspect::Options);
}

void TButton::HostClick() {
  // VisibleOnForm also asks the containers, so a button on a hidden panel ignores the press.
  if (!Enabled() || !VisibleOnForm()) return;
  RunGuarded([this] { Click(); });
}

}  // namespace tk
