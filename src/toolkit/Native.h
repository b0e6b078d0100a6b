// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/Control.h"

namespace tk {

class TForm;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// The look of a native widget's text. An empty name or a height of 0 leaves
// that part to the desktop's own font.
struct TFont {
  std::string Name;
  int Height = 0;  // character height in pixels
  bool Bold = false;
  TColor Color = clWindowText;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// What of a native control's state its widget must show again.
enum class TNativeAspect {
  Bounds,
  Visible,
  Enabled,
  Font,
  TabOrder,
  Text,       // a caption, or an edit's text
  Options,    // the kind's own switches (default button, read-only list...)
  Items,      // one item (index given) or all of them (-1)
  Selection,  // the selected and the focused item
};

// The window system's widget for one native control. It reads what it shows
// from its control when told, and hands what the user does back through the
// control's Host* methods.
class TNativeHost {
 public:
  virtual ~TNativeHost() = default;
  virtual void Changed(TNativeAspect aspect, int item) = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  // List views: opens the in-place editor on the label of `item`.
  virtual void EditItem(int item) { (void)item; }
};

// A control drawn by the window system rather than on the form's picture
// (the form's picture stays underneath). Its widget exists while its form
// has a window; before the form is first shown, the control only keeps its
// state.
class TNativeControl : public TWinControl {
 public:
  explicit TNativeControl(TComponent* owner);
  ~TNativeControl() override;

  void SetParent(TWinControl* parent) override;
  void SetBounds(int left, int top, int width, int height) override;

  // Controls of a form take the keyboard in this order (equal numbers keep
  // the order of creation).
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int order);
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool stop);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  bool Focused() const { return native_ && native_->Focused(); }
  void SetFocus();

  // Visible, and so is every container between it and its form.
  bool VisibleOnForm() const;
  // Where the widget sits on its form's client area.
  TRect FormBounds() const;

  TNativeHost* Native() const { return native_.get(); }
  // Makes the widget if the form has a window and there is none yet.
  void CreateNative();

 protected:
  void Changed(TNativeAspect aspect, int item = -1);
  void CMEnabledChanged(TMessage& message) override;
  void CMVisibleChanged(TMessage& message) override;
  void CMSysColorChange(TMessage& message) override;
  // Runs what the user set off: an exception is shown and goes no further,
  // as with every other event.
  static void RunGuarded(const std::function<void()>& f);

 private:
  std::unique_ptr<TNativeHost> native_;
  int tab_order_ = 0;
  bool tab_stop_ = true;
  TFont font_;
};

// Gives every native control of `form` its widget, then the keyboard to the
// first in tab order, unless one of them already has it. Called when the
// form gets its window.
void AttachNativeControls(TForm& form);

// The native controls of a form, in creation order.
std::vector<TNativeControl*> NativeControlsOf(TControl& root);

}  // namespace tk
