// SPDX-License-Identifier: GPL-3.0-or-later
// The naming dialog on real Qt widgets, offscreen: what a user does with the
// keyboard and the mouse reaches the disc's entry.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "QtTestApp.h"
#include "catalogue/FSetName.h"
#include "platform/store/Store.h"
#include "platform/time/VirtualScheduler.h"
#include "toolkit/Messages.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFormWindow.h"
#include "toolkit/qt/QtNative.h"

namespace {

// Drives the naming dialog as a user would and checks what lands in the disc's stored entry. The
// fixture opens disc 0012AB9F with three tracks in a store file of its own, shows a main form and
// puts the dialog over it. Tests get the Qt widget behind a dialog control from Widget, then type,
// press keys, click or close. The TEMPDISC key exists while the dialog is open and must be gone
// after Okey or a close, so Stored gives the outcome and HasScratch the leftovers. Two callbacks
// report back: strip collects texts, and main is enabled again.
class QtDialog : public ::testing::Test {
 protected:
  QtDialog() {
    QtTestApp();
    tk::MessageQueue::Instance().Reset();
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/qv-qt-dialog-XXXXXX";
    dir = mkdtemp(pattern);
    store = store::Store::Open(dir + "/registry.sqlite3");
    desktop = std::make_unique<tk::qt::QtDesktop>();
    app = std::make_unique<tk::TApplication>(*desktop, scheduler);
    main = app->CreateForm<tk::TForm>();
    names = new TMyDiscMan(main, store);
    names->OpenDisc("0012AB9F", 3);
    // Disabled here so that a later main->Enabled() proves the dialog ran its closing callback.
    main->SetEnabled(false);
    // The source is fixed at track 2, so the strip is expected to receive that track's name on
    // Okey.
    TSetNameSource source{"0012AB9F",
                          3,
                          [] { return std::uint8_t(2); },
                          names,
                          [this](std::string_view t) { strip.emplace_back(t); },
                          [this] { main->SetEnabled(true); },
                          std::nullopt};
    main->Show();  // as the panel is, behind its dialog
    dialog = app->CreateForm<TSetNameForm>(std::move(source));
    dialog->SetPopupParent(main);
    dialog->Show();
    window = dynamic_cast<tk::qt::QtFormWindow*>(dialog->Host());
    window->activateWindow();
    // Lets the show and the activation take effect first; the focus check in
    // ShowsTheDiscOnItsWidgets depends on it.
    QApplication::processEvents();
  }
  // The application goes before the desktop it was built on. Events still pending then run before
  // the message queue is emptied for the next test.
  ~QtDialog() override {
    app.reset();
    desktop.reset();
    QApplication::processEvents();
    tk::MessageQueue::Instance().Reset();
    std::filesystem::remove_all(dir);
  }
  // Gives null when the control's widget is of another class, which is why tests assert on the
  // result before using it.
  template <class W>
  W* Widget(const tk::TNativeControl* c) {
    return qobject_cast<W*>(tk::qt::NativeWidget(*c));
  }
  // Sends one key press per UTF-16 unit, with the character as the event's text and no real key
  // code. sendEvent delivers at once, so the widget has changed when this returns.
  static void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &press);
    }
  }
  static void Key(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
  }
  // Reads the store directly instead of asking names, so it sees what was really saved. A missing
  // key and a missing value both give "(missing)".
  std::string Stored(const std::string& value) {
    auto key = store->OpenKey(store::Store::kRoot, "Quorvane\\CD Player\\0012AB9F");
    auto v = key ? store->GetValue(*key, value) : std::nullopt;
    return v ? v->data : "(missing)";
  }
  bool HasScratch() {
    return store->OpenKey(store::Store::kRoot, "Quorvane\\CD Player\\TEMPDISC").has_value();
  }

  std::string dir;
  std::shared_ptr<store::Store> store;
  timing::VirtualScheduler scheduler;
  std::unique_ptr<tk::qt::QtDesktop> desktop;
  std::unique_ptr<tk::TApplication> app;
  // Plain pointers the fixture never deletes. The dialog can be gone before the test ends: once it
  // has closed and events have run, use the pointer for nothing but IsAlive.
  tk::TForm* main = nullptr;
  TMyDiscMan* names = nullptr;
  TSetNameForm* dialog = nullptr;
  tk::qt::QtFormWindow* window = nullptr;
  std::vector<std::string> strip;
};

TEST_F(QtDialog, ShowsTheDiscOnItsWidgets) {
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Disc No. 0012AB9F 3 Tracks");
  EXPECT_EQ(window->size(), QSize(312, 288));
  auto* artist = Widget<QLineEdit>(dialog->Edit1);
  ASSERT_NE(artist, nullptr);
  EXPECT_EQ(artist->text(), "Unknown");
  EXPECT_EQ(QApplication::focusWidget(), artist);
  EXPECT_EQ(Widget<QLineEdit>(dialog->Edit2)->text(), "No Title");
  EXPECT_EQ(Widget<QLabel>(dialog->Label1)->text(), "Artist Name");
  auto* list = Widget<QListWidget>(dialog->ListView1);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 3);
  // A label holds the track number in brackets on its first line and the name on the second; row 2
  // is track 3.
  EXPECT_EQ(list->item(2)->text(), "[3]\nNo Name");
  EXPECT_FALSE(list->item(0)->icon().isNull());
  // Nothing has been typed yet, so there is nothing to confirm.
  EXPECT_FALSE(Widget<QPushButton>(dialog->Button1)->isEnabled());
  EXPECT_TRUE(Widget<QPushButton>(dialog->Button2)->isEnabled());
}

TEST_F(QtDialog, TypingAndEditingALabelThenOkeyNamesTheDisc) {
  auto* artist = Widget<QLineEdit>(dialog->Edit1);
  ASSERT_NE(artist, nullptr);
  artist->selectAll();
  // Accents and markup must come through as plain characters, neither converted nor interpreted.
  Type(artist, QString::fromUtf8("Ünïcödé <b>Band</b>"));
  auto* okey = Widget<QPushButton>(dialog->Button1);
  EXPECT_TRUE(okey->isEnabled());

  auto* list = Widget<QListWidget>(dialog->ListView1);
  // Rows count from 0, so this is track 2.
  list->setCurrentRow(1);
  dialog->Edit3Click(dialog->Edit3);  // "&Edit" from the menu
  // The editor is a child of the list's viewport while a label is being edited, so it has to be
  // looked up after Edit3Click.
  auto* editor = list->viewport()->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setPlainText("[2]\nZweites Stück");
  // Return confirms the label. The "[2]" line belongs to the label alone: the stored value below
  // is just the name.
  Key(editor, Qt::Key_Return, "\r");
  EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("[2]\nZweites Stück"));

  okey->click();
  EXPECT_EQ(Stored("Artist"), "Ünïcödé <b>Band</b>");
  EXPECT_EQ(Stored("Title"), "No Title");
  EXPECT_EQ(Stored("Track 2"), "Zweites Stück");
  EXPECT_EQ(strip, std::vector<std::string>{"Zweites Stück"});
  EXPECT_FALSE(HasScratch());
  EXPECT_TRUE(main->Enabled());
  EXPECT_FALSE(window->isVisible());
  QApplication::processEvents();  // the dialog goes once the click is over
  // IsAlive is asked about the pointer itself, since the object behind it should no longer exist.
  EXPECT_FALSE(tk::TControl::IsAlive(dialog));
}

TEST_F(QtDialog, EnterAndEscapeInTheBoxesPressNoButton) {
  auto* title = Widget<QLineEdit>(dialog->Edit2);
  ASSERT_NE(title, nullptr);
  title->setFocus();
  Key(title, Qt::Key_Return, "\r");
  Key(title, Qt::Key_Escape, "\x1b");
  QApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(HasScratch());
  // They are keys typed all the same, and offer "&Okey".
  EXPECT_TRUE(Widget<QPushButton>(dialog->Button1)->isEnabled());
}

TEST_F(QtDialog, TheWindowManagersCloseIsCancel) {
  auto* list = Widget<QListWidget>(dialog->ListView1);
  list->setCurrentRow(0);
  dialog->Edit3Click(dialog->Edit3);
  auto* editor = list->viewport()->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setPlainText("Dropped");
  // The label edit is confirmed here, yet closing the window must still drop it: the entry keeps
  // "No Name".
  Key(editor, Qt::Key_Return, "\r");
  window->close();
  EXPECT_EQ(Stored("Track 1"), "No Name");
  EXPECT_FALSE(HasScratch());
  EXPECT_TRUE(main->Enabled());
}

TEST_F(QtDialog, ClosingWithTheLabelEditorOpenLeavesNoScratchBehind) {
  auto* list = Widget<QListWidget>(dialog->ListView1);
  list->setCurrentRow(2);
  dialog->Edit3Click(dialog->Edit3);
  auto* editor = list->viewport()->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setPlainText("Typed, never confirmed");
  window->close();
  // Checked after the pending events, so that an editor finishing late and writing the scratch key
  // again would be noticed.
  QApplication::processEvents();
  EXPECT_FALSE(HasScratch());
  EXPECT_EQ(Stored("Track 3"), "No Name");
}

// A dialog of the main window: above it, a close box and nothing that would
// minimise or maximise it. The main window stays a window of its own.
TEST_F(QtDialog, IsADialogOfTheMainWindowWithOnlyACloseBox) {
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowType(), Qt::Dialog);
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  auto* owner = dynamic_cast<tk::qt::QtFormWindow*>(main->Host());
  ASSERT_NE(owner, nullptr);
  // The native window handle exists only once the window has been created, and the transient
  // parent is set on that handle.
  ASSERT_NE(window->windowHandle(), nullptr);
  EXPECT_EQ(window->windowHandle()->transientParent(), owner->windowHandle());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(owner->windowType(), Qt::Window);
}

// "&Okey" starts disabled and must look so: its text in the style's
// disabled colour, drawn lighter than once it is enabled.
TEST_F(QtDialog, ADisabledOkeyLooksDisabled) {
  auto* okey = Widget<QPushButton>(dialog->Button1);
  ASSERT_NE(okey, nullptr);
  ASSERT_FALSE(okey->isEnabled());
  const QPalette system = QApplication::palette(okey);
  // A precondition: if the style drew both states in one colour, the comparisons below would prove
  // nothing.
  ASSERT_NE(system.color(QPalette::Disabled, QPalette::ButtonText),
            system.color(QPalette::Active, QPalette::ButtonText));
  EXPECT_EQ(okey->palette().color(QPalette::Disabled, QPalette::ButtonText),
            system.color(QPalette::Disabled, QPalette::ButtonText));
  EXPECT_EQ(okey->palette().color(QPalette::Active, QPalette::ButtonText),
            system.color(QPalette::Active, QPalette::ButtonText));
  // The darkest pixel inside the frame is the text's.
  auto darkest = [okey] {
    const QImage img = okey->grab().toImage();
    int least = 255;
    // Skips a border of 4 pixels on each side, so that a dark frame is not taken for the text.
    // qGray runs from 0 for black to 255 for white.
    for (int y = 4; y < img.height() - 4; ++y)
      for (int x = 4; x < img.width() - 4; ++x)
        least = std::min(least, qGray(img.pixel(x, y)));
    return least;
  };
  const int disabled = darkest();
  // One typed character is enough to enable the button, and the same widget can be measured again.
  Type(Widget<QLineEdit>(dialog->Edit1), "x");
  ASSERT_TRUE(okey->isEnabled());
  const int enabled = darkest();
  // With enabled text at grey 0, for example, the disabled text must be at 60 or lighter.
  EXPECT_GE(disabled, enabled + 60);
}

// A screen reader names each field by its label, reads each track as
// "Track n, name", and F2 opens the editor on the current track, as in
// every list view.
TEST_F(QtDialog, ReadsToAScreenReader) {
  auto name = [](QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(none)");
  };
  EXPECT_EQ(name(Widget<QLineEdit>(dialog->Edit1)), QLatin1String("Artist Name"));
  EXPECT_EQ(name(Widget<QLineEdit>(dialog->Edit2)), QLatin1String("Album Name"));
  // The ampersand in "&Okey" marks the shortcut and must not be read out.
  EXPECT_EQ(name(Widget<QPushButton>(dialog->Button1)), QLatin1String("Okey"));
  EXPECT_EQ(name(Widget<QPushButton>(dialog->Button2)), QLatin1String("Cancel"));

  auto* list = Widget<QListWidget>(dialog->ListView1);
  ASSERT_NE(list, nullptr);
  // Asks the accessibility tree afresh on each call, so a renamed track shows up. Children that
  // are not list items are left out, and a missing interface gives an empty list.
  auto items = [list] {
    std::vector<std::string> out;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; view && i < view->childCount(); ++i) {
      QAccessibleInterface* item = view->child(i);
      if (item && item->role() == QAccessible::ListItem)
        out.push_back(item->text(QAccessible::Name).toStdString());
    }
    return out;
  };
  const std::vector<std::string> before = items();
  ASSERT_EQ(before.size(), 3u);
  // "Track 1, " is exactly 9 characters; the name after it is left open here.
  EXPECT_EQ(before[0].substr(0, 9), "Track 1, ");
  EXPECT_EQ(before[2].substr(0, 9), "Track 3, ");

  list->setFocus();
  list->setCurrentRow(1);
  Key(list, Qt::Key_F2, QString());
  auto* editor = list->viewport()->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setPlainText("[2]\nZweites");
  Key(editor, Qt::Key_Return, "\r");
  // The label "[2]\nZweites" is read as number and name on one line, and the neighbouring track
  // keeps its reading.
  EXPECT_EQ(items()[1], "Track 2, Zweites");
  EXPECT_EQ(items()[0], before[0]);
}

}  // namespace
