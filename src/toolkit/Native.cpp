// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Native.h"

#include <algorithm>

#include "toolkit/Application.h"
#include "toolkit/Form.h"

namespace tk {

// Keeps each native control's state in step with the widget that its form's host makes for it. A
// setter stores the new value and passes the aspect to Changed, which does nothing while there is
// no widget. AttachNativeControls walks the form's control tree, makes the missing widgets and
// then chooses the first focus. The default factory here returns null, which leaves a control with
// its state only.
std::unique_ptr<TNativeHost> TFormHost::CreateNative(TNativeControl&) {
  return nullptr;
}

TNativeControl::TNativeControl(TComponent* owner) : TWinControl(owner) {}

// The widget goes before the control's state does.
TNativeControl::~TNativeControl() {
  native_.reset();
}

void TNativeControl::SetParent(TWinControl* parent) {
  const TForm* before = GetParentForm();
  TWinControl::SetParent(parent);
  // The widget belongs to one form, so it goes when the form changes. A move between containers of
  // the same form keeps it, and CreateNative then returns at once.
  if (native_ && GetParentForm() != before) native_.reset();
  CreateNative();
}

void TNativeControl::SetBounds(int left, int top, int width, int height) {
  const TRect before = BoundsRect();
  TWinControl::SetBounds(left, top, width, height);
  // Compared after the base call, so the widget hears only of bounds that really changed.
  if (BoundsRect() != before) Changed(TNativeAspect::Bounds);
}

void TNativeControl::SetTabOrder(int order) {
  if (order == tab_order_) return;
  tab_order_ = order;
  Changed(TNativeAspect::TabOrder);
}

void TNativeControl::SetTabStop(bool stop) {
  if (stop == tab_stop_) return;
  tab_stop_ = stop;
  Changed(TNativeAspect::TabOrder);
}

void TNativeControl::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  Changed(TNativeAspect::Font);
}

void TNativeControl::SetFocus() {
  if (native_) native_->SetFocus();
}

bool TNativeControl::VisibleOnForm() const {
  // The walk ends at the control without a parent, normally the form, and does not ask for its
  // Visible: controls on a hidden form can still count as visible.
  for (const TControl* c = this; c && c->Parent(); c = c->Parent())
    if (!c->Visible()) return false;
  return true;
}

TRect TNativeControl::FormBounds() const {
  const TPoint o = FormOffset();
  // An offset of (10, 20) with a size of 100 by 30 gives the rectangle 10, 20, 110, 50.
  return Bounds(o.X, o.Y, Width(), Height());
}

void TNativeControl::CreateNative() {
  if (native_) return;
  TForm* form = GetParentForm();
  if (!form || !form->Host()) return;
  // May be null; a later call then tries again.
  native_ = form->Host()->CreateNative(*this);
}

void TNativeControl::Changed(TNativeAspect aspect, int item) {
  if (native_) native_->Changed(aspect, item);
}

void TNativeControl::CMEnabledChanged(TMessage&) {
  Changed(TNativeAspect::Enabled);
}

void TNativeControl::CMVisibleChanged(TMessage&) {
  Changed(TNativeAspect::Visible);
}

// System colours in the font are looked up again.
void TNativeControl::CMSysColorChange(TMessage& message) {
  Changed(TNativeAspect::Font);
  TWinControl::CMSysColorChange(message);
}

void TNativeControl::RunGuarded(const std::function<void()>& f) {
  if (Application) {
    Application->Guard(f);
  } else {
    f();
  }
}

// ---------------------------------------------------------------------------

namespace {
// A container is listed before its children, and the stable sort below keeps this order for equal
// tab orders.
void Collect(TControl& c, std::vector<TNativeControl*>& out) {
  if (auto* n = dynamic_cast<TNativeControl*>(&c)) out.push_back(n);
  if (auto* w = dynamic_cast<TWinControl*>(&c))
    for (TControl* child : w->Controls())
      Collect(*child, out);
}
}  // namespace

std::vector<TNativeControl*> NativeControlsOf(TControl& root) {
  std::vector<TNativeControl*> out;
  Collect(root, out);
  return out;
}

void AttachNativeControls(TForm& form) {
  std::vector<TNativeControl*> natives = NativeControlsOf(form);
  for (TNativeControl* n : natives)
    n->CreateNative();
  if (std::any_of(natives.begin(), natives.end(), [](auto* n) { return n->Focused(); })) return;
  std::stable_sort(natives.begin(), natives.end(),
                   [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
  for (TNativeControl* n : natives) {
    if (n->TabStop() && n->Enabled() && n->VisibleOnForm()) {
      n->SetFocus();
      return;
    }
  }
}

}  // namespace tk
