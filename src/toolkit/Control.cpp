// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Control.h"

#include <algorithm>
#include <unordered_set>

#include "toolkit/Application.h"
#include "toolkit/Form.h"

namespace tk {

namespace {
std::unordered_set<const TControl*>& LiveControls() {
  // Built on first use, so it exists before the first control registers, even one constructed
  // during static initialization.
  static std::unordered_set<const TControl*> live;
  return live;
}
}  // namespace

TControl::TControl(TComponent* owner) : TComponent(owner) {
  LiveControls().insert(this);
}

TControl::~TControl() {
  // Must come before the parent is dropped, because the form is found by walking up parent_. A
  // form being destroyed gets null here: in this destructor AsForm() resolves to TControl's own
  // version.
  if (TForm* form = GetParentForm()) {
    form->Forget(this);
    if (visible_ && parent_) form->InvalidateFrom(parent_, VisibleFormRect());
  }
  if (parent_) parent_->RemoveControl(this);
  LiveControls().erase(this);
}

bool TControl::IsAlive(const TControl* c) {
  // Only looks the address up and never reads through it, so a pointer to a destroyed control may
  // be passed. Null counts as not alive.
  return c && LiveControls().count(c) != 0;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    // The old place is invalidated and forgotten while parent_ still leads to the old form; once
    // parent_ changes, that form can no longer be reached from here.
    Invalidate();
    if (TForm* form = GetParentForm()) form->Forget(this);
    parent_->RemoveControl(this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->InsertControl(this);
    Invalidate();
  }
}

TForm* TControl::GetParentForm() const {
  const TControl* c = this;
  while (c->parent_)
    c = c->parent_;
  // Null when the top of the chain is not a form, as for a control whose parents are not yet
  // placed on one. Callers must check.
  return const_cast<TForm*>(c->AsForm());
}

TPoint TControl::FormOffset() const {
  TPoint p{};
  // Stops at the control without a parent, so the form's own position is not counted. A button at
  // (10, 5) in a panel at (20, 30) on the form gives (30, 35).
  for (const TControl* c = this; c->parent_; c = c->parent_) {
    p.X += c->left_;
    p.Y += c->top_;
  }
  return p;
}

TRect TControl::VisibleFormRect() const {
  if (!parent_) return Bounds(0, 0, width_, height_);
  // One walk up: cut to each parent's client area in its own coordinates,
  // then moved into its parent's (painting asks this of every control).
  TRect r = Bounds(left_, top_, width_, height_);
  for (const TControl* p = parent_;; p = p->parent_) {
    r = r.Intersect(Bounds(0, 0, p->ClientWidth(), p->ClientHeight()));
    // The top of the chain returns before its own Left and Top are added, which keeps the result
    // in form coordinates. For example, a control at left 90, 50 wide, in a panel 100 wide is cut
    // to 90..100; with the panel at left 20 it becomes 110..120.
    if (!p->parent_) return r;
    r = r.Offset(p->left_, p->top_);
  }
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetHint(std::string hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  AccessibleChanged(TAccessibleChange::acName);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  TForm* form = GetParentForm();
  // The old rectangle is invalidated before the fields change and the new one after, so both the
  // place left and the place taken are repainted.
  if (form && parent_ && visible_) form->InvalidateFrom(parent_, VisibleFormRect());
  left_ = left;
  top_ = top;
  // A negative size is stored as 0.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (form && parent_ && visible_) form->InvalidateFrom(parent_, VisibleFormRect());
  AccessibleChanged(TAccessibleChange::acBounds);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  TForm* form = GetParentForm();
  if (form && parent_) {
    const TRect r = visible ? TRect{} : VisibleFormRect();
    visible_ = visible;
    form->InvalidateFrom(parent_, visible ? VisibleFormRect() : r);
    // A hidden control gives up the mouse, or it would go on receiving a drag nobody can see.
    if (!visible && form->capture_ == this) form->capture_ = nullptr;
  } else {
    visible_ = visible;
  }
  // Sent once visible_ holds the new value, so handlers that ask Visible() or Showing() get the
  // new state.
  Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
  AccessibleChanged(visible ? TAccessibleChange::acShown : TAccessibleChange::acHidden);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Perform(CM_ENABLEDCHANGED);
  AccessibleChanged(TAccessibleChange::acState);
}

void TControl::Invalidate() {
  TForm* form = GetParentForm();
  if (!form || !Showing()) return;
  if (form == this) {
    form->InvalidateFrom(this, ClientRect());
  } else {
    // An opaque control can be painted starting from itself; any other needs its parent painted
    // first to supply the background.
    form->InvalidateFrom((style_ & csOpaque) || !parent_ ? this : parent_, VisibleFormRect());
  }
}

void TControl::Repaint() {
  TForm* form = GetParentForm();
  if (!form || !Showing()) return;
  if (form == this) {
    form->RepaintFrom(this, ClientRect());
  } else {
    form->RepaintFrom((style_ & csOpaque) || !parent_ ? this : parent_, VisibleFormRect());
  }
}

TCanvas& TControl::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>();
  // During a paint the canvas keeps the target it was given. Otherwise the target is set anew on
  // each call, since the control may have moved, been hidden or changed forms.
  if (!painting_) {
    // Outside a paint: draw on the form's picture, and show what was drawn.
    if (TForm* form = GetParentForm()) {
      // A hidden control gets an empty clip, so drawing on it leaves no trace on the form's
      // picture.
      canvas_->SetTarget(&form->Picture(), FormOffset(), Showing() ? VisibleFormRect() : TRect{});
      canvas_->OnChange = [form](const TRect& r) {
        // While the form is composing, single strokes are not presented.
        if (!form->Composing()) form->PresentRect(r);
      };
    } else {
      canvas_->SetTarget(nullptr, {}, {});
    }
  }
  return *canvas_;
}

std::intptr_t TControl::Perform(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  // Handled at once, without a queue; the result is 0 unless a handler sets it.
  TMessage m{msg, wparam, lparam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_ENABLEDCHANGED:
      CMEnabledChanged(m);
      break;
    case CM_VISIBLECHANGED:
      CMVisibleChanged(m);
      break;
    case CM_MOUSEENTER:
      CMMouseEnter(m);
      break;
    case CM_MOUSELEAVE:
      CMMouseLeave(m);
      break;
    case CM_SYSCOLORCHANGE:
      CMSysColorChange(m);
      break;
    case CM_SHOWINGCHANGED:
      CMShowingChanged(m);
      break;
    default:
      // Messages not listed above end in DefaultHandler, so a class can take new ones there or by
      // overriding WndProc.
      DefaultHandler(m);
      break;
  }
}

void TControl::CMEnabledChanged(TMessage&) {
  Invalidate();
}
void TControl::CMVisibleChanged(TMessage&) {}
void TControl::CMMouseEnter(TMessage&) {}
void TControl::CMMouseLeave(TMessage&) {}
void TControl::CMSysColorChange(TMessage&) {}
void TControl::CMShowingChanged(TMessage&) {}
void TControl::DefaultHandler(TMessage&) {}

bool TControl::MouseCapture() const {
  const TForm* form = GetParentForm();
  return form && form->CaptureControl() == this;
}

void TControl::SetMouseCapture(bool capture) {
  TForm* form = GetParentForm();
  if (!form) return;
  if (capture) {
    form->capture_ = this;
  } else if (form->capture_ == this) {
    form->capture_ = nullptr;
  }
}

TControl* TControl::ControlUnderPointer(bool allowDisabled) const {
  TForm* form = GetParentForm();
  if (!form || !form->PointerInside()) return nullptr;
  return form->HitTest(form->PointerPos(), allowDisabled);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown && !(style_ & csNoStdEvents)) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove && !(style_ & csNoStdEvents)) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp && !(style_ & csNoStdEvents)) OnMouseUp(this, button, shift, x, y);
}

void TControl::Click() {
  // Unlike the mouse events above, clicks are not held back by csNoStdEvents.
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

// --- accessibility -----------------------------------------------------------

void TControl::DescribeAccessible(TAccessibleInfo&) const {}

TAccessibleInfo TControl::AccessibleInfo() const {
  TAccessibleInfo info;
  info.Enabled = enabled_;
  DescribeAccessible(info);
  if (OnAccessibleInfo) OnAccessibleInfo(this, info);
  // Checked last, so actions are dropped whether the control itself is disabled or its description
  // or the handler cleared Enabled.
  if (!info.Enabled) info.Actions = 0;
  return info;
}

bool TControl::AccessibleAction(TAccessibleAction action) {
  const TForm* form = GetParentForm();
  if (!form || !form->Enabled() || !form->IsShown() || !Showing()) return false;
  // A disabled control is refused here, because AccessibleInfo() leaves it no actions; the test
  // above covers only the form and visibility.
  if (!(AccessibleInfo().Actions & action)) return false;
  bool done = false;
  auto run = [&] { done = DoAccessibleAction(action); };
  if (Application) {
    Application->Guard(run);
  } else {
    run();
  }
  return done;
}

bool TControl::DoAccessibleAction(TAccessibleAction action) {
  if (action != aaPress) return false;
  ClickAsMouse(TMouseButton::mbLeft);
  return true;
}

void TControl::ClickAsMouse(TMouseButton button) {
  // Integer halves: a control 101 wide is pressed at x = 50.
  const int x = width_ / 2;
  const int y = height_ / 2;
  const TShiftState held = button == TMouseButton::mbLeft    ? ssLeft
                           : button == TMouseButton::mbRight ? ssRight
                                                             : ssMiddle;
  MouseDown(button, held, x, y);
  // Each handler may destroy this control, so it is checked after every step before a member is
  // touched again.
  if (!IsAlive(this)) return;
  if (button == TMouseButton::mbLeft && (style_ & csClickEvents)) {
    Click();
    if (!IsAlive(this)) return;
  }
  // The shift state is empty because the button is no longer held at its release.
  MouseUp(button, 0, x, y);
}

void TControl::AccessibleChanged(TAccessibleChange change) {
  if (TForm* form = GetParentForm()) form->AccessibleChanged(*this, change);
}

// ---------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Children that belong to other owners outlive us only as orphans.
  while (!controls_.empty())
    controls_.back()->SetParent(nullptr);
  if (handle_) DeallocateHWnd(handle_);
}

void TWinControl::RemoveControl(TControl* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) {
  // Runs backwards because later children lie on top of earlier ones.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    // Skipped children let the search go on to whatever lies beneath them.
    if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
    if (!c->BoundsRect().Contains(p)) continue;
    if (TWinControl* w = c->AsWinControl()) {
      // The point is moved into the container's coordinates: (30, 40) in a container at (20, 10)
      // becomes (10, 30). A container without a match returns itself, so siblings under it are not
      // tried.
      return w->ControlAtPos({p.X - c->Left(), p.Y - c->Top()}, allowDisabled);
    }
    return c;
  }
  return this;
}

HWND TWinControl::Handle() {
  // Created on first request. The callback captures this control, so the destructor has to free
  // the handle.
  if (!handle_) handle_ = AllocateHWnd([this](TMessage& m) { WndProc(m); });
  return handle_;
}

void TWinControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Invalidate();
}

void TWinControl::Broadcast(TMessage& message) {
  const std::vector<TControl*> children = controls_;  // a handler may reorder
  for (TControl* c : children) {
    // An earlier child's handler may have destroyed this one, and the copied list would still name
    // it.
    if (!IsAlive(c)) continue;
    c->WndProc(message);
    // A nonzero result ends the round. Since containers pass the same message on to their
    // children, it also stops the broadcasts further up.
    if (message.Result != 0) break;
  }
}

void TWinControl::CMSysColorChange(TMessage& message) {
  // Each container among the children does the same, so the message travels down the whole tree.
  Broadcast(message);
}

void TWinControl::CMShowingChanged(TMessage& message) {
  Broadcast(message);
}

}  // namespace tk
