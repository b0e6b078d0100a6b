// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/qt/QtFormWindow.h"

namespace tk::qt {

namespace {

// Presents a form's controls to Qt's accessibility layer and passes their changes on as Qt events.
// Qt asks Factory() for a window's object; that object lists the form's described controls and
// gets one object for each from AccessibleInterfaceOf(), which registers it with Qt and notes its
// id in Ids(). NotifyAccessible() looks up the same object when a control changes and hands an
// event to Send(). Ids() is keyed by address, so an entry has to go when its control is removed or
// its window is destroyed.
std::function<void(QAccessibleEvent*)>& Sink() {
  static std::function<void(QAccessibleEvent*)> sink;
  return sink;
}

// The events passed in here live on the caller's stack, so a sink must copy what it wants to keep.
void Send(QAccessibleEvent& event) {
  if (Sink()) Sink()(&event);
  if (QAccessible::isActive()) QAccessible::updateAccessibility(&event);
}

void Send(QAccessibleInterface* iface, QAccessible::Event type) {
  QAccessibleEvent event(iface, type);
  Send(event);
}

QString ToQt(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// One control of a form. It holds the control by address and asks it afresh
// on every question, so it never shows a stale state; the window deletes it
// when the control goes.
class ControlAccessible final : public QAccessibleInterface,
                                public QAccessibleActionInterface,
                                public QAccessibleValueInterface,
                                public QAccessibleTextInterface {
 public:
  ControlAccessible(QtFormWindow& window, TControl& control)
      : window_(&window), control_(&control) {}

  // The constructor takes nothing but a QtFormWindow, so the downcast holds; the result is null
  // once the widget is destroyed.
  QtFormWindow* Window() const { return static_cast<QtFormWindow*>(window_.data()); }
  TControl* Control() const { return control_; }
  // Reads through control_ unchecked: callers first make sure that the control is alive.
  TAccessibleInfo Info() const { return control_->AccessibleInfo(); }
  // The text last told to a reader, for the next change event.
  QString told;

  // --- QAccessibleInterface
  bool isValid() const override { return window_ && TControl::IsAlive(control_); }
  // With no QObject to find this object by, the id kept in Ids() is what ties it to its control.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const TAccessibleInfo info = Info();
    switch (t) {
      case QAccessible::Name:
        // For a static text the name is also the content that the text interface serves.
        return ToQt(info.Name);
      case QAccessible::Description:
        return ToQt(info.Description);
      case QAccessible::Value:
        return info.Role == TAccessibleRole::arSlider ? QString::number(info.Value) : QString();
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    const TRect r = control_->VisibleFormRect();
    // Only the corner is mapped: with the client area at 300,200 on screen, a control at 10,20 is
    // reported at 310,220.
    return {window_->mapToGlobal(QPoint(r.Left, r.Top)), QSize(r.Width(), r.Height())};
  }

  QAccessible::Role role() const override {
    if (!isValid()) return QAccessible::NoRole;
    switch (Info().Role) {
      case TAccessibleRole::arPushButton:
      // Both kinds of button share one role; state() tells them apart by marking the toggle button
      // checkable.
      case TAccessibleRole::arToggleButton:
        return QAccessible::Button;
      case TAccessibleRole::arStaticText:
        return QAccessible::StaticText;
      case TAccessibleRole::arSlider:
        return QAccessible::Slider;
      case TAccessibleRole::arNone:
        break;
    }
    return QAccessible::NoRole;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    const QWidget* window = window_.data();
    // The same test as isValid(), but the answer must carry the invalid flag, and nothing may be
    // read from the control before it.
    if (!window || !TControl::IsAlive(control_)) {
      s.invalid = true;
      return s;
    }
    const TAccessibleInfo info = Info();
    const TForm* form = control_->GetParentForm();
    // A control that is itself enabled still reads as disabled while its form is.
    s.disabled = !info.Enabled || (form && !form->Enabled());
    s.invisible = !control_->Showing() || !window->isVisible();
    if (info.Role == TAccessibleRole::arToggleButton) {
      s.checkable = true;
      s.checked = info.Checked;
    }
    if (info.Role == TAccessibleRole::arStaticText) s.readOnly = true;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (!isValid()) return nullptr;
    const TAccessibleRole r = Info().Role;
    // The class inherits all three extra interfaces, so the role decides which of them a reader
    // gets to see; a slider offers both actions and a value.
    const bool acts = r == TAccessibleRole::arPushButton || r == TAccessibleRole::arToggleButton ||
                      r == TAccessibleRole::arSlider;
    // The result travels as a void pointer, so it must be cast to the exact base first: with
    // several bases, a plain `this` would have the wrong address.
    if (t == QAccessible::ActionInterface && acts)
      return static_cast<QAccessibleActionInterface*>(this);
    if (t == QAccessible::ValueInterface && r == TAccessibleRole::arSlider)
      return static_cast<QAccessibleValueInterface*>(this);
    if (t == QAccessible::TextInterface && r == TAccessibleRole::arStaticText)
      return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
  }

  // --- QAccessibleActionInterface: only what the control takes now.
  QStringList actionNames() const override {
    QStringList names;
    if (!isValid()) return names;
    const unsigned actions = Info().Actions;
    if (actions & aaPress) names << pressAction();
    if (actions & aaIncrement) names << increaseAction();
    if (actions & aaDecrement) names << decreaseAction();
    return names;
  }
  // The names differ, so at most one action runs and control_ is not touched after it, even if the
  // action ended the control.
  void doAction(const QString& name) override {
    if (!isValid()) return;
    if (name == pressAction()) control_->AccessibleAction(aaPress);
    if (name == increaseAction()) control_->AccessibleAction(aaIncrement);
    if (name == decreaseAction()) control_->AccessibleAction(aaDecrement);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // --- QAccessibleValueInterface: a new value is reached by the same steps
  // as the clicks, so the mixer hears each of them.
  QVariant currentValue() const override { return isValid() ? Info().Value : 0; }
  void setCurrentValue(const QVariant& value) override {
    if (!isValid()) return;
    const TAccessibleInfo info = Info();
    // Over a range of 0 to 10 a request for 15 becomes 10. A value that is not a number converts
    // to 0 and is then clamped too.
    const int target = std::clamp(value.toInt(), info.Minimum, info.Maximum);
    // The range's width is enough for unit steps from end to end, and it stops a control that
    // steps past the target from going back and forth for ever. From 3 to 7 takes four steps, and
    // the fifth pass finds the target reached. A step may end the control, hence the test on each
    // pass.
    for (int steps = info.Maximum - info.Minimum; steps > 0 && TControl::IsAlive(control_);
         --steps) {
      const int now = Info().Value;
      if (now == target) break;
      // A refused step ends the attempt, leaving the value where it got to.
      if (!control_->AccessibleAction(now < target ? aaIncrement : aaDecrement)) break;
    }
  }
  QVariant maximumValue() const override { return isValid() ? Info().Maximum : 0; }
  QVariant minimumValue() const override { return isValid() ? Info().Minimum : 0; }
  // The step budget in setCurrentValue() counts on this same unit.
  QVariant minimumStepSize() const override { return 1; }

  // --- QAccessibleTextInterface: a read-out's whole text, read-only.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // `end` is exclusive: 1 to 3 of "Hello" gives "el".
  QString text(int start, int end) const override {
    return text(QAccessible::Name).mid(start, end - start);
  }
  // Counted in UTF-16 units, the same units that text(start, end) cuts by.
  int characterCount() const override { return int(text(QAccessible::Name).size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // Reports the whole text as one run without attributes, whatever the offset.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  // Clears itself when the widget is destroyed, while control_ is a plain address that only
  // TControl::IsAlive() can vouch for.
  QPointer<QWidget> window_;
  TControl* control_;
};

// The ids of the control objects made so far, by control.
std::unordered_map<const TControl*, QAccessible::Id>& Ids() {
  // Holds ids, not pointers: Qt owns the registered objects, and an id whose object is gone looks
  // up as null.
  static std::unordered_map<const TControl*, QAccessible::Id> ids;
  return ids;
}

// The cast holds because only AccessibleInterfaceOf() fills Ids(), and it registers nothing but
// ControlAccessible objects.
ControlAccessible* Existing(const TControl& control) {
  auto it = Ids().find(&control);
  if (it == Ids().end()) return nullptr;
  return static_cast<ControlAccessible*>(QAccessible::accessibleInterface(it->second));
}

// A form's window: its described controls in reading order, then its native
// widgets (the naming dialog's fields and buttons) as Qt describes them.
class FormAccessible final : public QAccessibleWidget {
 public:
  explicit FormAccessible(QtFormWindow& window)
      : QAccessibleWidget(&window, QAccessible::Window), window_(window) {}

  // Built afresh on each call, so an index is good only until the form's controls change. A form
  // that is not shown lists none.
  std::vector<TControl*> Items() const {
    const TForm& form = window_.Form();
    if (!form.IsShown()) return {};
    return AccessibleChildren(form);
  }

  int childCount() const override { return int(Items().size()) + QAccessibleWidget::childCount(); }

  // Controls come first, native widgets after: with 5 controls, index 6 is native child 1.
  QAccessibleInterface* child(int index) const override {
    if (index < 0) return nullptr;
    const std::vector<TControl*> items = Items();
    if (index < int(items.size())) return AccessibleInterfaceOf(window_, *items[index]);
    return QAccessibleWidget::child(index - int(items.size()));
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<TControl*> items = Items();
    // Looks up with Existing(), so that a search makes no new objects.
    for (std::size_t i = 0; i < items.size(); ++i)
      if (Existing(*items[i]) == child) return int(i);
    const int native = QAccessibleWidget::indexOfChild(child);
    // The inverse of the shift in child(). A miss must stay -1, as adding 5 controls to it would
    // give 4, a control's index.
    return native < 0 ? -1 : native + int(items.size());
  }

  // Takes screen coordinates, as rect() gives them; where controls overlap, the first in reading
  // order wins.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (TControl* c : Items()) {
      QAccessibleInterface* iface = AccessibleInterfaceOf(window_, *c);
      if (iface && iface->rect().contains(x, y)) return iface;
    }
    return QAccessibleWidget::childAt(x, y);
  }

 private:
  QtFormWindow& window_;
};

// Null for other objects lets Qt go on to its other factories.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<QtFormWindow*>(object)) return new FormAccessible(*window);
  return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

bool AccessibilityListening() {
  return QAccessible::isActive() || static_cast<bool>(Sink());
}

void SetAccessibleEventSink(std::function<void(QAccessibleEvent*)> sink) {
  Sink() = std::move(sink);
}

QAccessibleInterface* AccessibleInterfaceOf(QtFormWindow& window, TControl& control) {
  // Looked up before the role is read, so a control that already has an object keeps it even if
  // its role has since become arNone.
  if (ControlAccessible* existing = Existing(control)) return existing;
  if (control.AccessibleInfo().Role == TAccessibleRole::arNone) return nullptr;
  auto* iface = new ControlAccessible(window, control);
  // Assigning replaces a leftover id whose object Qt no longer has.
  Ids()[&control] = QAccessible::registerAccessibleInterface(iface);
  return iface;
}

void ForgetAccessibleWindow(QtFormWindow& window) {
  auto& ids = Ids();
  for (auto it = ids.begin(); it != ids.end();) {
    auto* iface = static_cast<ControlAccessible*>(QAccessible::accessibleInterface(it->second));
    // Also sweeps out entries whose object or window is already gone. The controls themselves are
    // not touched, so they may be dead by now.
    if (iface == nullptr || iface->Window() == &window || iface->Window() == nullptr) {
      if (iface) QAccessible::deleteAccessibleInterface(it->second);
      // The id must be used before this, as erasing invalidates the iterator; erase() hands back
      // the next one.
      it = ids.erase(it);
    } else {
      ++it;
    }
  }
}

void NotifyAccessible(QtFormWindow& window, TControl& control, TAccessibleChange change) {
  // Handled before the listening test, since objects made for an earlier reader must go even if
  // none listens now. A stale entry would answer for a new control at the same address.
  if (change == TAccessibleChange::acRemoved) {
    // Only the address is left: the object goes without a word, as the
    // control's parent tells of its children when a reader next asks.
    auto it = Ids().find(&control);
    if (it == Ids().end()) return;
    QAccessible::deleteAccessibleInterface(it->second);
    Ids().erase(it);
    return;
  }
  // Returning here keeps a change from making an object that nobody asked for.
  if (!AccessibilityListening()) return;
  auto* iface = static_cast<ControlAccessible*>(AccessibleInterfaceOf(window, control));
  if (iface == nullptr) return;
  switch (change) {
    case TAccessibleChange::acName:
      Send(iface, QAccessible::NameChanged);
      break;
    case TAccessibleChange::acState: {
      QAccessible::State changed;
      // These flags say which states may have changed, not their new values; a reader gets those
      // from state().
      changed.disabled = true;
      if (control.AccessibleInfo().Role == TAccessibleRole::arToggleButton) changed.checked = true;
      QAccessibleStateChangeEvent e(iface, changed);
      Send(e);
      break;
    }
    case TAccessibleChange::acValue: {
      QAccessibleValueChangeEvent e(iface, control.AccessibleInfo().Value);
      Send(e);
      break;
    }
    case TAccessibleChange::acText: {
      // `told` starts empty, so the first event replaces nothing. After "10", a change to "12" is
      // sent as "10" replaced by "12" at position 0.
      const QString now = iface->text(QAccessible::Name);
      QAccessibleTextUpdateEvent e(iface, 0, iface->told, now);
      // Stored before sending, so that a change made by a listener during Send() compares with
      // this text.
      iface->told = now;
      Send(e);
      // The text is the control's name as well, so readers that follow names must hear of it too.
      Send(iface, QAccessible::NameChanged);
      break;
    }
    case TAccessibleChange::acShown:
      Send(iface, QAccessible::ObjectCreated);
      Send(iface, QAccessible::ObjectShow);
      break;
    case TAccessibleChange::acHidden:
      // Only the events say that it is gone: the object stays registered, and a later acShown uses
      // it again.
      Send(iface, QAccessible::ObjectHide);
      // Out of the tree: its parent's list lost it.
      Send(iface, QAccessible::ObjectDestroyed);
      break;
    case TAccessibleChange::acBounds:
      Send(iface, QAccessible::LocationChanged);
      break;
    // Already dealt with at the top; listed so that the switch names this change too.
    case TAccessibleChange::acRemoved:
      break;
  }
}

}  // namespace tk::qt
