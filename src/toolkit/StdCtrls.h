// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "toolkit/Native.h"

namespace tk {

// A key press as an edit box hears it: the character typed, which the
// handler may replace, or set to 0 to drop. Control keys come as their
// control characters: 8 Backspace, 13 Enter, 27 Escape, 1 to 26 for Ctrl
// with a letter.
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;

// A line of text on a form, shown as plain text: nothing in a caption is
// ever read as markup.
class TLabel : public TNativeControl {
 public:
  explicit TLabel(TComponent* owner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  // The control this label names: a screen reader reads the label as that
  // control's name. Null for none.
  TNativeControl* FocusControl() const { return focus_control_; }
  void SetFocusControl(TNativeControl* control);

 private:
  std::string caption_;
  TNativeControl* focus_control_ = nullptr;
  TAlignment alignment_ = TAlignment::taLeftJustify;
};

// A one-line edit box. Its text is kept exactly as typed or set (UTF-8, any
// length, line breaks included), whatever the box can show of it.
class TEdit : public TNativeControl {
 public:
  explicit TEdit(TComponent* owner);

  const std::string& Text() const { return text_; }
  // Fires OnChange when the text differs.
  void SetText(std::string text);
  // The most characters the user may enter; 0 sets no limit.
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int length);

  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnChange;

  // From the widget: a character is being typed; returns what to type
  // instead (0 for nothing).
  char32_t HostKeyPress(char32_t key);
  // From the widget: the user changed the text.
  void HostTextChanged(const std::string& text);

 private:
  std::string text_;
  int max_length_ = 0;
};

// A push button. "&" in the caption marks its access key ("&&" is a plain
// "&"). It is pressed by Enter only when Default and by Escape only when
// Cancel; neither is set unless asked for.
class TButton : public TNativeControl {
 public:
  explicit TButton(TComponent* owner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value);

  // From the widget: the user pressed the button. A disabled or hidden
  // button cannot be pressed.
  void HostClick();

 private:
  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;
};

}  // namespace tk
