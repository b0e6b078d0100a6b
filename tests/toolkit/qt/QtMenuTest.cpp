// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <vector>

#include "QtTestApp.h"
#include "toolkit/Menus.h"
#include "toolkit/Messages.h"
#include "toolkit/qt/QtDesktop.h"

namespace tk::qt {
namespace {

// Opens popup menus through the desktop and checks what they show and which line they answer with.
// TrackPopupMenu() returns only once the menu has closed, so whatever is to happen inside it must
// be queued on a timer before the call. Run() does this for most tests: it finds the open menu,
// lets the test inspect it, types the keys, and passes on the answer. No form or application is
// needed, only the desktop.
class QtMenu : public ::testing::Test {
 protected:
  QtMenu() {
    QtTestApp();
    MessageQueue::Instance().Reset();
    desktop = std::make_unique<QtDesktop>();
  }
  ~QtMenu() override {
    desktop.reset();
    MessageQueue::Instance().Reset();
  }

  // Opens the menu; once it is on screen, `inside` looks at it and then the
  // keys are typed into it.
  int Run(const std::vector<TMenuLine>& shown, TPoint at, std::vector<int> keys,
          std::function<void(QMenu&)> inside = nullptr) {
    // Fires from the loop that runs while the menu is open; called directly, it would find no menu
    // yet.
    QTimer::singleShot(0, [keys, inside] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) {
        ADD_FAILURE() << "no menu open";
        return;
      }
      // Comes before the keys, since they close the menu. A failed ASSERT in `inside` leaves only
      // that function, so the keys are still typed and the menu still closes.
      if (inside) inside(*menu);
      for (int key : keys) {
        // Letters type themselves; keys such as Escape type nothing.
        const QString text = key < 0x10000 ? QString(QChar(key)).toLower() : QString();
        // Key_E is 0x45 and is sent with the text "e"; Key_Escape lies above 0x10000 and gets an
        // empty text.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(menu, &press);
      }
      // Whatever the keys did, a menu still open here would hang the test.
      if (QApplication::activePopupWidget() == menu) {
        ADD_FAILURE() << "the keys left the menu open";
        menu->close();
      }
    });
    return desktop->TrackPopupMenu(shown, at);
  }

  std::unique_ptr<QtDesktop> desktop;
  // The main window's tray menu.
  const std::vector<TMenuLine> lines = {
      {"Hide", false, true, false},    {"H&int", true, true, false},  {"-", false, true, true},
      {"&About", false, false, false}, {"&Exit", false, true, false},
  };
};

TEST_F(QtMenu, ShowsEveryLineAtThePoint) {
  Run(lines, {100, 120}, {Qt::Key_Escape}, [](QMenu& menu) {
    EXPECT_EQ(menu.pos(), QPoint(100, 120));
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), "Hide");
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_EQ(actions[1]->text(), "H&int");
    EXPECT_TRUE(actions[1]->isCheckable());
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_FALSE(actions[3]->isEnabled());
    EXPECT_EQ(actions[4]->text(), "&Exit");
    EXPECT_TRUE(actions[4]->isEnabled());
  });
}

TEST_F(QtMenu, ASubmenuHoldsTheLinesBelowItsHeading) {
  // The fifth value is a line's depth and the sixth marks a heading. Of these five lines, the two
  // at depth 1 move under "Recent &Discs", which leaves three at the top.
  const std::vector<TMenuLine> nested = {
      {"Hide", false, true, false},        {"Recent &Discs", false, true, false, 0, true},
      {"&1 a.cue", false, true, false, 1}, {"&2 b.cue", true, true, false, 1},
      {"&Exit", false, true, false},
  };
  Run(nested, {10, 10}, {Qt::Key_Escape}, [](QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    ASSERT_NE(actions[1]->menu(), nullptr);
    EXPECT_EQ(actions[1]->text(), "Recent &Discs");
    const QList<QAction*> inner = actions[1]->menu()->actions();
    ASSERT_EQ(inner.size(), 2);
    EXPECT_EQ(inner[0]->text(), "&1 a.cue");
    EXPECT_TRUE(inner[1]->isChecked());
    EXPECT_EQ(actions[2]->text(), "&Exit");
  });
}

TEST_F(QtMenu, AnswersWithTheLineTheUserChose) {
  const struct {
    const char* name;
    std::vector<int> keys;
    int line;
  } cases[] = {
      {"first", {Qt::Key_Down, Qt::Key_Return}, 0},
      {"second", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 1},
      {"past the separator and the disabled line",
       {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
       4},
      {"access key", {Qt::Key_E}, 4},
      {"escape", {Qt::Key_Escape}, -1},
      {"a disabled line's key does nothing", {Qt::Key_A, Qt::Key_Escape}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Run(lines, {50, 50}, c.keys), c.line) << c.name;
}

TEST_F(QtMenu, PostedMessagesAreHandledWhileTheMenuIsOpen) {
  bool handled_while_open = false;
  // The handler itself closes the menu, so the order does not depend on how
  // soon the machine runs a timer; the long timer only ends a menu whose
  // message never came.
  const HWND wnd = AllocateHWnd([&](TMessage&) {
    QWidget* menu = QApplication::activePopupWidget();
    handled_while_open = menu != nullptr;
    if (menu) menu->close();
  });
  // Posted from a timer, so that the message arrives once the menu's loop is running and not
  // before the menu exists.
  QTimer::singleShot(0, [wnd] { PostMessage(wnd, WM_USER, 0, 0); });
  QTimer::singleShot(10000, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  // The handler closes the menu without a choice, which is answered like Escape.
  EXPECT_EQ(desktop->TrackPopupMenu(lines, {10, 10}), -1);
  EXPECT_TRUE(handled_while_open);
}

}  // namespace
}  // namespace tk::qt
