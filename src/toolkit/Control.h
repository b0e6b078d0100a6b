// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Accessible.h"
#include "toolkit/Canvas.h"
#include "toolkit/Component.h"
#include "toolkit/Messages.h"

namespace tk {

class TForm;
class TWinControl;

enum TControlStyleFlag : unsigned {
  csCaptureMouse = 1u << 0,  // a left press captures the mouse until its release
  csClickEvents = 1u << 1,   // the toolkit clicks on a left release inside
  csOpaque = 1u << 2,        // paints its whole box: no background beneath first
  csNoStdEvents = 1u << 3,   // fires no OnMouseDown/Move/Up
  csFixedWidth = 1u << 4,
  csFixedHeight = 1u << 5,
  csDoubleClicks = 1u << 6,  // takes a double press as DblClick, not as a second press
};
using TControlStyle = unsigned;

// Anything with a place on a form. Coordinates are relative to the parent's
// client area; a control paints from its own (0, 0).
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  TForm* GetParentForm() const;
  // This control as a form, else null: what GetParentForm asks of the top
  // of each chain, many times a frame, cheaper than a dynamic_cast.
  virtual const TForm* AsForm() const { return nullptr; }
  // This control as one that holds others, else null; painting asks it of
  // every control it paints.
  virtual TWinControl* AsWinControl() { return nullptr; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible itself and every parent up to the form.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool show) { show_hint_ = show; }

  TControlStyle ControlStyle() const { return style_; }
  void SetControlStyle(TControlStyle style) { style_ = style; }

  // Schedules a repaint for when the message queue is empty.
  void Invalidate();
  // Repaints now.
  void Repaint();
  void Refresh() { Repaint(); }

  // Outside Paint this draws straight onto the form's picture, clipped to the
  // control; whatever the next repaint paints there replaces it.
  TCanvas& Canvas();

  std::intptr_t Perform(std::uint32_t msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);
  virtual void WndProc(TMessage& message);

  bool MouseCapture() const;
  void SetMouseCapture(bool capture);

  // Position of this control's (0, 0) on its form's client area.
  TPoint FormOffset() const;
  // The top-most control under the pointer on this control's form, the way
  // a drag target is found (disabled ones too when asked).
  TControl* ControlUnderPointer(bool allowDisabled) const;

  // True while `c` has not been destroyed.
  static bool IsAlive(const TControl* c);

  // The rectangle of this control on its form, cut to what its parents show.
  TRect VisibleFormRect() const;

  // What a screen reader is told about this control now: what the control
  // says of itself, then what OnAccessibleInfo adds. A disabled control
  // takes no action.
  TAccessibleInfo AccessibleInfo() const;
  // Does what a reader asked, by the same steps as the mouse; false when the
  // control takes no such action now (disabled, hidden, on a disabled form).
  bool AccessibleAction(TAccessibleAction action);
  // Tells a listening reader that something it was told changed; costs
  // nothing while no reader listens.
  void AccessibleChanged(TAccessibleChange change);

  // Lets the owner describe a control by what only the owner knows (a
  // container of digits that reads as one time display).
  std::function<void(const TControl* Sender, TAccessibleInfo& Info)> OnAccessibleInfo;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

 protected:
  friend class TForm;

  virtual void Paint() {}
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Click();
  virtual void DblClick();

  virtual void CMEnabledChanged(TMessage& message);
  virtual void CMVisibleChanged(TMessage& message);
  virtual void CMMouseEnter(TMessage& message);
  virtual void CMMouseLeave(TMessage& message);
  virtual void CMSysColorChange(TMessage& message);
  virtual void CMShowingChanged(TMessage& message);
  virtual void DefaultHandler(TMessage& message);

  // What the control is to a screen reader; nothing, unless a class says.
  virtual void DescribeAccessible(TAccessibleInfo& info) const;
  // A reader's action on an enabled, showing control. A press is a left
  // click at the middle, the others nothing, unless a class says.
  virtual bool DoAccessibleAction(TAccessibleAction action);
  // A press and release of `button` in the middle of the control, as the
  // form hands them on (a left one clicks a csClickEvents control between).
  void ClickAsMouse(TMouseButton button);

 private:
  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool show_hint_ = false;
  std::string hint_;
  TControlStyle style_ = csCaptureMouse | csClickEvents | csDoubleClicks;
  std::unique_ptr<TCanvas> canvas_;
  bool painting_ = false;
};

// A control without a window of its own; it paints on its parent's surface.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

// A control that holds other controls and has a window handle for messages.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  TWinControl* AsWinControl() override { return this; }

  const std::vector<TControl*>& Controls() const { return controls_; }
  int ControlCount() const { return int(controls_.size()); }

  // The top-most child (searching into containers) that holds `p`, given in
  // this control's client coordinates; this control itself when none does.
  // Invisible children never count; disabled ones only when allowed.
  TControl* ControlAtPos(TPoint p, bool allowDisabled);

  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // Sends a message to every child.
  void Broadcast(TMessage& message);

 protected:
  friend class TControl;
  void CMSysColorChange(TMessage& message) override;
  void CMShowingChanged(TMessage& message) override;

 private:
  void InsertControl(TControl* c) { controls_.push_back(c); }
  void RemoveControl(TControl* c);

  std::vector<TControl*> controls_;
  HWND handle_ = 0;
  TColor color_ = clBtnFace;
};

}  // namespace tk
