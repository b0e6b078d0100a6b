// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's description mapped onto Qt's accessibility objects, on a
// small form offscreen: drawn controls and native widgets side by side, the
// objects' lifetime, and Qt's own message boxes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "QtTestApp.h"
#include "platform/time/VirtualScheduler.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/Messages.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/qt/QtAccessible.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFormWindow.h"

namespace tk::qt {
namespace {

// A drawn button, named by its hint.
class Button : public TPaintBox {
 public:
  using TPaintBox::TPaintBox;

 protected:
  // The name is the hint, so a test can rename the button for a reader with SetHint.
  void DescribeAccessible(TAccessibleInfo& info) const override {
    info.Role = TAccessibleRole::arPushButton;
    info.Name = Hint();
    info.Actions = aaPress;
  }
};

// Shows one form with a label, an edit and a drawn button on the real Qt desktop. The tests then
// read it as a screen reader would, through QAccessible.
class QtAccessibleMapping : public ::testing::Test {
 protected:
  // Qt needs its application object before any widget, so QtTestApp comes first. The message queue
  // is shared by the whole process and is emptied of what an earlier test left. `app` works on the
  // desktop, which must therefore exist before it. The window is asked for after Show.
  QtAccessibleMapping() {
    QtTestApp();
    MessageQueue::Instance().Reset();
    desktop = std::make_unique<QtDesktop>();
    app = std::make_unique<TApplication>(*desktop, scheduler);
    form = new TForm(app.get());
    form->SetCaption("Mapped");
    form->SetClientWidth(120);
    form->SetClientHeight(40);
    label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(4, 4, 40, 14);
    label->SetCaption("Name");
    edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(50, 4, 60, 14);
    label->SetFocusControl(edit);
    button = new Button(form);
    button->SetParent(form);
    button->SetBounds(4, 20, 18, 18);
    button->SetHint("Go");
    form->Show();
    window = dynamic_cast<QtFormWindow*>(form->Host());
  }
  // The sink goes first: it may hold references to locals of a test body that has already ended,
  // and taking the form down could still send events. The application goes before the desktop it
  // refers to, and the queue is emptied last.
  ~QtAccessibleMapping() override {
    SetAccessibleEventSink({});
    app.reset();
    desktop.reset();
    MessageQueue::Instance().Reset();
  }
  // Qt keeps and owns the returned object, so callers must not delete it.
  QAccessibleInterface* Root() { return QAccessible::queryAccessibleInterface(window); }

  timing::VirtualScheduler scheduler;
  std::unique_ptr<QtDesktop> desktop;
  std::unique_ptr<TApplication> app;
  TForm* form;
  TLabel* label;
  TEdit* edit;
  Button* button;
  QtFormWindow* window = nullptr;
};

TEST_F(QtAccessibleMapping, TheWindowHoldsItsDrawnControlsThenItsWidgets) {
  QAccessibleInterface* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->role(), QAccessible::Window);
  EXPECT_EQ(root->text(QAccessible::Name), QLatin1String("Mapped"));
  ASSERT_EQ(root->childCount(), 3);
  QAccessibleInterface* first = root->child(0);
  // The button was created last but comes first, because drawn controls are listed before native
  // widgets.
  EXPECT_EQ(first->role(), QAccessible::Button);
  EXPECT_EQ(first->text(QAccessible::Name), QLatin1String("Go"));
  EXPECT_EQ(first, AccessibleInterfaceOf(*window, *button));
  // The label and the edit it names, as Qt describes its own widgets.
  std::vector<QAccessible::Role> widgets;
  // Starts at 1 to skip the drawn button. The edit has no caption of its own; its name comes from
  // the label through SetFocusControl.
  for (int i = 1; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    widgets.push_back(child->role());
    EXPECT_EQ(root->indexOfChild(child), i);
    EXPECT_EQ(child->parent(), root);
    if (child->role() == QAccessible::EditableText) {
      EXPECT_EQ(child->text(QAccessible::Name), QLatin1String("Name"));
    }
  }
  EXPECT_EQ(widgets,
            (std::vector<QAccessible::Role>{QAccessible::StaticText, QAccessible::EditableText}));
  EXPECT_EQ(root->child(3), nullptr);
  EXPECT_EQ(root->child(-1), nullptr);
}

TEST_F(QtAccessibleMapping, AGoneControlTakesItsObjectWithIt) {
  QAccessibleInterface* iface = AccessibleInterfaceOf(*window, *button);
  ASSERT_NE(iface, nullptr);
  // The id is kept because the pointer is no longer valid once the button is deleted. Looking up
  // the id afterwards is how the test can ask whether the object is gone.
  const QAccessible::Id id = QAccessible::uniqueId(iface);
  ASSERT_EQ(QAccessible::accessibleInterface(id), iface);
  delete button;
  EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
  EXPECT_EQ(Root()->childCount(), 2);
}

TEST_F(QtAccessibleMapping, NoObjectIsMadeNorEventSentWhileNoReaderListens) {
  // Offscreen no reader listens: changes go nowhere and make nothing.
  ASSERT_FALSE(AccessibilityListening());
  std::vector<QAccessible::Event> events;
  button->SetHint("Stop");
  button->SetEnabled(false);
  // Installing a sink counts as a listening reader. The two changes made before it are not sent
  // later, so `events` is still empty.
  SetAccessibleEventSink([&](QAccessibleEvent* e) { events.push_back(e->type()); });
  ASSERT_TRUE(AccessibilityListening());
  EXPECT_TRUE(events.empty());
  // The hint was "Stop", so this is a real change of name and gives exactly one event.
  button->SetHint("Go");
  EXPECT_EQ(events, (std::vector<QAccessible::Event>{QAccessible::NameChanged}));
}

// The About box and every other message are Qt's own QMessageBox: a reader
// finds the text and the button on it.
TEST_F(QtAccessibleMapping, AMessageBoxReadsItsTextAndButton) {
  QStringList read;
  // MessageBox does not return until the box is closed, so the reading is queued beforehand and
  // runs inside the box's own event loop.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    QAccessibleInterface* iface = box ? QAccessible::queryAccessibleInterface(box) : nullptr;
    for (int i = 0; iface && i < iface->childCount(); ++i) {
      QAccessibleInterface* child = iface->child(i);
      if (child->role() == QAccessible::StaticText || child->role() == QAccessible::Button)
        read << child->text(QAccessible::Name);
      // Looks one level deeper, since the button may sit inside a container and not directly on
      // the box.
      for (int j = 0; j < child->childCount(); ++j)
        if (child->child(j)->role() == QAccessible::Button)
          read << child->child(j)->text(QAccessible::Name);
    }
    // Ends the modal loop. Without it MessageBox would not return and the test would hang.
    if (box) box->close();
  });
  desktop->MessageBox(form, "The drive is busy", "Player", MB_OK | MB_ICONERROR);
  EXPECT_TRUE(read.contains(QLatin1String("The drive is busy"))) << read.join('|').toStdString();
  EXPECT_TRUE(read.contains(QLatin1String("OK"))) << read.join('|').toStdString();
}

}  // namespace
}  // namespace tk::qt
