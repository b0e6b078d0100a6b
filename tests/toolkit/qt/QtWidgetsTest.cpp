// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "QtTestApp.h"
#include "platform/time/VirtualScheduler.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/ImgList.h"
#include "toolkit/Menus.h"
#include "toolkit/Messages.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtFormWindow.h"
#include "toolkit/qt/QtNative.h"

namespace tk::qt {
namespace {

// Drives the toolkit's controls through their real Qt widgets and checks that both sides agree.
// The fixture builds the application, the desktop and a borderless form; a test adds controls,
// shows the form, and then acts either on the control or on the widget found by WidgetOf(). Key()
// sends events straight to a widget, so their effect can be checked at once, while focus and
// deferred deletion need the event queue to run first. The list view tests build on the same
// fixture with three captioned items and a handler that records finished edits.
class QtWidgets : public ::testing::Test {
 protected:
  QtWidgets() {
    QtTestApp();
    MessageQueue::Instance().Reset();
    SystemPalette::Current().ResetToDefaults();
    desktop = std::make_unique<QtDesktop>();
    // The application holds a reference to the desktop, so the desktop is made first and, in the
    // destructor, released last.
    app = std::make_unique<TApplication>(*desktop, scheduler);
    main = new TForm(app.get());
    form = new TForm(app.get());
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetClientWidth(320);
    form->SetClientHeight(240);
  }
  ~QtWidgets() override {
    // Reset by hand rather than left to the members' own destruction, because the events handled
    // below must run after both are gone.
    app.reset();
    desktop.reset();
    QApplication::processEvents();  // widgets left for later go now
    MessageQueue::Instance().Reset();
  }
  template <class C>
  C* Add(int left, int top, int width, int height) {
    // The form is both owner and parent: it frees the control unless a test deletes it earlier.
    auto* c = new C(form);
    c->SetParent(form);
    c->SetBounds(left, top, width, height);
    return c;
  }
  template <class W>
  W* WidgetOf(const TNativeControl* c) {
    // Null when the native widget is of another class. EXPECT does not end the test, so callers
    // assert the result before they use it.
    auto* w = qobject_cast<W*>(NativeWidget(*c));
    EXPECT_NE(w, nullptr);
    return w;
  }
  QtFormWindow* Window() { return dynamic_cast<QtFormWindow*>(form->Host()); }
  void ShowActive() {
    form->Show();
    // Keyboard focus counts only in the active window, and activation arrives through the event
    // queue, hence the processEvents() that follows.
    Window()->activateWindow();
    QApplication::processEvents();
  }
  static void Key(QWidget* w, int key, const QString& text,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // sendEvent() returns after the widget has handled the event, so callers can check the result
    // without running the queue.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
  }

  timing::VirtualScheduler scheduler;
  std::unique_ptr<QtDesktop> desktop;
  std::unique_ptr<TApplication> app;
  TForm* main = nullptr;
  TForm* form = nullptr;
};

TEST_F(QtWidgets, EachControlIsAChildWidgetAtItsPlaceShowingPlainText) {
  auto* label = Add<TLabel>(124, 12, 65, 13);
  label->SetCaption("<b>Artist</b> and more\r&Name");
  label->SetAlignment(TAlignment::taRightJustify);
  label->SetFont({"MS Serif", 11, true, clBlack});
  auto* button = Add<TButton>(80, 200, 73, 25);
  button->SetCaption("&Okey");
  form->Show();

  auto* l = WidgetOf<QLabel>(label);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->parentWidget(), Window());
  // Right-aligned, it keeps its right edge and widens to the left as far as
  // this system's font needs.
  const int need = l->fontMetrics().horizontalAdvance("<b>Artist</b> and more");
  // Makes sure the text really outgrows the 65 pixels laid out; otherwise the geometry check would
  // prove nothing about widening.
  ASSERT_GT(need, 65);
  // With a need of 100, for example, the left edge would move from 124 to 89 and the right edge
  // stay at 189.
  EXPECT_EQ(l->geometry(), QRect(124 + 65 - need, 12, need, 13));
  EXPECT_EQ(label->BoundsRect(), Bounds(124, 12, 65, 13));  // the layout itself is unchanged
  EXPECT_EQ(l->textFormat(), Qt::PlainText);
  // The carriage return becomes a line feed, and the ampersand stays a visible character, unlike
  // in the button's caption below, where it marks the access key.
  EXPECT_EQ(l->text(), "<b>Artist</b> and more\n&Name");
  EXPECT_EQ(l->alignment(), Qt::AlignRight | Qt::AlignTop);
  EXPECT_EQ(l->font().pixelSize(), 11);
  EXPECT_TRUE(l->font().bold());
  EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_TRUE(l->isVisible());

  auto* b = WidgetOf<QPushButton>(button);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->text(), "&Okey");
  EXPECT_FALSE(b->isDefault());
  // An auto-default button would take Enter whenever it has the focus, without having been made
  // the default.
  EXPECT_FALSE(b->autoDefault());
  button->SetBounds(10, 20, 30, 40);
  button->SetEnabled(false);
  button->Hide();
  EXPECT_EQ(b->geometry(), QRect(10, 20, 30, 40));
  EXPECT_FALSE(b->isEnabled());
  EXPECT_FALSE(b->isVisible());
}

TEST_F(QtWidgets, TypedKeysPassTheHandlerWhichMayChangeOrDropThem) {
  auto* edit = Add<TEdit>(96, 8, 178, 21);
  std::u32string heard;
  edit->OnKeyPress = [&](TObject*, char32_t& key) {
    heard += key;
    // The key is passed by reference: a new value replaces the character typed, and zero drops it.
    if (key == U'a') key = U'Ä';
    if (key == U'x') key = 0;
    if (key == 22) key = 0;  // Ctrl+V: no pasting here
  };
  ShowActive();
  QLineEdit* w = WidgetOf<QLineEdit>(edit);
  ASSERT_NE(w, nullptr);
  w->setFocus();
  Key(w, Qt::Key_A, "a");
  Key(w, Qt::Key_X, "x");
  Key(w, Qt::Key_B, "b");
  Key(w, Qt::Key_Backspace, "\b");
  // The event has no text, yet the handler is to hear character 22, the control code of Ctrl+V, so
  // it can refuse the paste.
  Key(w, Qt::Key_V, "", Qt::ControlModifier);
  Key(w, Qt::Key_unknown, QString::fromUtf8("€"));
  // The handler hears keys as typed, before its own changes. In the widget a turns into Ä, x is
  // dropped, b is typed and erased again, the paste is refused and € is added, which leaves "Ä€".
  EXPECT_EQ(heard, U"axb\b\x16€");
  EXPECT_EQ(w->text(), QString::fromUtf8("Ä€"));
  EXPECT_EQ(edit->Text(), "Ä€");

  // Text from an input method goes through the same handler.
  QInputMethodEvent im(QString(), {});
  im.setCommitString("xay");
  QApplication::sendEvent(w, &im);
  // The committed text is taken character by character: x is dropped, a becomes Ä and y stays, all
  // added after "Ä€".
  EXPECT_EQ(edit->Text(), "Ä€Äy");
}

TEST_F(QtWidgets, AnEditKeepsLongTextsLineBreaksAndAnyCharacter) {
  auto* edit = Add<TEdit>(0, 0, 100, 21);
  form->Show();
  // Mixes what could get lost on the way: a CR LF pair, a character that takes two UTF-16 units,
  // markup, and more characters than the 32767 a QLineEdit allows by default.
  const std::string text = "Zwölf\r\nLieder \xF0\x9F\x8E\xB5 <i>" + std::string(40000, 'z');
  edit->SetText(text);
  QLineEdit* w = WidgetOf<QLineEdit>(edit);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FromQt(w->text()), text);  // no length limit cuts it
  w->setFocus();
  // Moves the cursor to the end without selecting, so that the typed character is appended and
  // replaces nothing.
  w->end(false);
  Key(w, Qt::Key_Exclam, "!");
  EXPECT_EQ(edit->Text(), text + "!");
}

TEST_F(QtWidgets, ButtonsClickWhenEnabledAndOnlyADefaultOneTakesEnter) {
  auto* edit = Add<TEdit>(0, 0, 100, 21);
  auto* okey = Add<TButton>(0, 30, 73, 25);
  auto* cancel = Add<TButton>(80, 30, 73, 25);
  std::vector<TObject*> clicks;
  for (TButton* b : {okey, cancel})
    b->OnClick = [&](TObject* s) { clicks.push_back(s); };
  ShowActive();
  QPushButton* w = WidgetOf<QPushButton>(okey);
  ASSERT_NE(w, nullptr);
  w->click();
  EXPECT_EQ(clicks, std::vector<TObject*>{okey});
  okey->SetEnabled(false);
  // A click on a disabled button does nothing, so the count stays at one.
  w->click();
  EXPECT_EQ(clicks.size(), 1u);
  okey->SetEnabled(true);

  QLineEdit* e = WidgetOf<QLineEdit>(edit);
  ASSERT_NE(e, nullptr);
  e->setFocus();
  // QApplication::focusWidget(), used below, is null while no window of the application is active.
  ASSERT_TRUE(Window()->isActiveWindow());
  Key(e, Qt::Key_Return, "\r");
  Key(e, Qt::Key_Escape, "\x1b");
  EXPECT_EQ(clicks.size(), 1u);  // neither is default nor cancel

  okey->SetDefault(true);
  cancel->SetCancel(true);
  EXPECT_TRUE(w->isDefault());
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(QApplication::focusWidget(), &enter);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  QApplication::sendEvent(QApplication::focusWidget(), &escape);
  // The first entry is the click() above; Enter then adds okey and Escape adds cancel, although
  // the edit has the focus.
  EXPECT_EQ(clicks, (std::vector<TObject*>{okey, okey, cancel}));
}

TEST_F(QtWidgets, TabWalksTheControlsByTabOrder) {
  // Created out of tab order on purpose, so that a chain following the order of creation would
  // fail.
  auto* third = Add<TEdit>(0, 0, 50, 21);
  third->SetTabOrder(2);
  auto* first = Add<TEdit>(0, 30, 50, 21);
  first->SetTabOrder(0);
  Add<TLabel>(0, 60, 50, 13);
  auto* second = Add<TButton>(0, 90, 50, 25);
  second->SetTabOrder(1);
  ShowActive();
  QWidget* a = NativeWidget(*first);
  EXPECT_EQ(QApplication::focusWidget(), a);  // the first in tab order has the keyboard
  // The chain holds widgets that take no focus too, so this also shows that the label does not sit
  // between the two.
  EXPECT_EQ(a->nextInFocusChain(), NativeWidget(*second));
  EXPECT_EQ(NativeWidget(*second)->nextInFocusChain(), NativeWidget(*third));
}

TEST_F(QtWidgets, ControlsAndFormsGoInEitherOrder) {
  auto* edit = Add<TEdit>(0, 0, 50, 21);
  auto* list = Add<TListView>(0, 30, 100, 100);
  list->Items().Add()->SetCaption("one");
  form->Show();
  // A QPointer turns null when its widget is destroyed, so it can still be asked after the control
  // is gone.
  QPointer<QWidget> w = NativeWidget(*edit);
  delete edit;  // its widget goes with it
  QApplication::processEvents();
  // Deferred deletions wait for an event loop to handle them; none is running here, so they are
  // sent explicitly.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
  list->Items()[0]->SetSelected(true);
  ASSERT_TRUE(list->Items()[0]->EditCaption());  // even with its editor open
  delete form;                                   // the window takes the list's widget first
  // Cleared so that nothing later reaches the deleted form; the application lives on with its main
  // form.
  form = nullptr;
}

TEST_F(QtWidgets, AListGoingWhileItsEditorIsOpenTellsNoOne) {
  auto* list = Add<TListView>(0, 30, 100, 100);
  list->Items().Add()->SetCaption("one");
  int edits = 0;
  list->OnEdited = [&](TObject*, TListItem*, std::string&) { ++edits; };
  ShowActive();
  ASSERT_TRUE(list->Items()[0]->EditCaption());
  // Closing the editor must not count as finishing the edit, or the handler would be called for a
  // list that is being destroyed.
  delete list;
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(edits, 0);
}

// --- list view ---------------------------------------------------------------

class QtListView : public QtWidgets {
 protected:
  QtListView() {
    images = new TImageList(form, 16, 16);
    images->Add(TBitmap(16, 16, clRed));
    menu = new TPopupMenu(form);
    list = Add<TListView>(13, 64, 284, 169);
    list->SetLargeImages(images);
    list->SetHideSelection(false);
    // Between them the captions hold a lone CR, a CR LF pair and markup, the cases the tests below
    // compare.
    for (const char* caption : {"[1]\rOne", "[2]\rTwo\r\nlines", "[3]\r<b>Three</b>"}) {
      TListItem* item = list->Items().Add();
      item->SetCaption(caption);
      item->SetImageIndex(0);
    }
    list->OnEdited = [this](TObject*, TListItem* item, std::string& s) {
      // Recorded before the string is changed, so edits holds what the editor delivered, while the
      // caption gets the "[n]" prefix as well.
      edits.push_back({item->Index(), s});
      s = "[" + std::to_string(item->Index() + 1) + "]\r" + s;
    };
    ShowActive();
    widget = WidgetOf<QListWidget>(list);
  }
  // The open editor is a child of the list's viewport. Null means that no edit is under way.
  QPlainTextEdit* Editor() {
    return widget ? widget->viewport()->findChild<QPlainTextEdit*>() : nullptr;
  }

  TImageList* images;
  TPopupMenu* menu;
  TListView* list;
  QListWidget* widget = nullptr;
  std::vector<std::pair<int, std::string>> edits;
};

TEST_F(QtListView, ShowsIconsWithCaptionsInTrackOrder) {
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->viewMode(), QListView::IconMode);
  EXPECT_EQ(widget->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(widget->movement(), QListView::Static);
  EXPECT_FALSE(widget->isSortingEnabled());
  ASSERT_EQ(widget->count(), 3);
  EXPECT_EQ(widget->item(0)->text(), "[1]\nOne");
  // A lone CR and a CR LF pair each become a single line feed, so no empty line appears between
  // "Two" and "lines".
  EXPECT_EQ(widget->item(1)->text(), "[2]\nTwo\nlines");
  EXPECT_EQ(widget->item(2)->text(), "[3]\n<b>Three</b>");
  EXPECT_FALSE(widget->item(0)->icon().isNull());
  EXPECT_TRUE(widget->item(0)->flags() & Qt::ItemIsEditable);

  list->Items()[0]->SetCaption("[1]\rUno");
  list->Items().Add()->SetCaption("Four");
  ASSERT_EQ(widget->count(), 4);
  EXPECT_EQ(widget->item(0)->text(), "[1]\nUno");
  // This item was never given an image index, so it shows no icon.
  EXPECT_TRUE(widget->item(3)->icon().isNull());
  list->SetReadOnly(true);
  EXPECT_FALSE(widget->item(0)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(widget->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(QtListView, TheSelectionGoesBothWaysAndStaysVisibleWithoutFocus) {
  ASSERT_NE(widget, nullptr);
  widget->setCurrentRow(1);  // as a click does
  EXPECT_EQ(list->Selected(), list->Items()[1]);
  EXPECT_EQ(list->ItemFocused(), list->Items()[1]);
  list->Items()[2]->SetSelected(true);
  EXPECT_EQ(widget->selectedItems(), QList<QListWidgetItem*>{widget->item(2)});
  // Selecting an item from the toolkit side moves the selection to row 2 but leaves the current
  // row at 1: selection and focus are separate.
  EXPECT_EQ(widget->currentRow(), 1);
  const QPalette p = widget->palette();
  // Qt paints with the inactive colours when the window loses activation; equal highlights keep
  // the selection visible, and a fully transparent one hides it.
  EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight),
            p.color(QPalette::Active, QPalette::Highlight));
  list->SetHideSelection(true);
  EXPECT_EQ(widget->palette().color(QPalette::Inactive, QPalette::Highlight).alpha(), 0);
}

TEST_F(QtListView, EnterEndsAnEditWithTheTextLineBreaksAsCarriageReturns) {
  ASSERT_NE(widget, nullptr);
  widget->setCurrentRow(0);
  ASSERT_TRUE(list->Items()[0]->EditCaption());
  QPlainTextEdit* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->toPlainText(), "[1]\nOne");
  // The no-break space is there because QPlainTextEdit::toPlainText() returns it as an ordinary
  // space; it has to reach the handler unchanged.
  editor->setPlainText(QString::fromUtf8("[1]\nEins\nund\u00a0zwei"));
  Key(editor, Qt::Key_Return, "\r");
  EXPECT_EQ(edits, (std::vector<std::pair<int, std::string>>{{0, "[1]\rEins\rund\u00a0zwei"}}));
  // The prefix appears twice because the edited text still had its own "[1]" when the handler put
  // another in front.
  EXPECT_EQ(list->Items()[0]->Caption(), "[1]\r[1]\rEins\rund\u00a0zwei");
  EXPECT_EQ(widget->item(0)->text(), QString::fromUtf8("[1]\n[1]\nEins\nund\u00a0zwei"));
  QApplication::processEvents();
  EXPECT_EQ(Editor(), nullptr);
}

TEST_F(QtListView, AnEditLeftAsItWasGivesBackTheCaptionExactly) {
  ASSERT_NE(widget, nullptr);
  // Replaces the fixture's handler, which would add a prefix, with one that only records.
  list->OnEdited = [this](TObject*, TListItem* item, std::string& s) {
    edits.push_back({item->Index(), s});
  };
  widget->setCurrentRow(1);
  ASSERT_TRUE(list->Items()[1]->EditCaption());
  ASSERT_NE(Editor(), nullptr);
  Key(Editor(), Qt::Key_Return, "\r");
  // The editor shows both kinds of break as line feeds, and converting those back would give
  // "Two\rlines". An untouched text must therefore come from the original caption.
  EXPECT_EQ(edits, (std::vector<std::pair<int, std::string>>{{1, "[2]\rTwo\r\nlines"}}));
}

TEST_F(QtListView, EscapeCancelsWithoutTheEndOfEditEvent) {
  ASSERT_NE(widget, nullptr);
  widget->setCurrentRow(2);
  ASSERT_TRUE(list->Items()[2]->EditCaption());
  ASSERT_NE(Editor(), nullptr);
  Editor()->setPlainText("changed");
  Key(Editor(), Qt::Key_Escape, "\x1b");
  QApplication::processEvents();
  EXPECT_TRUE(edits.empty());
  EXPECT_FALSE(list->IsEditing());
  EXPECT_EQ(list->Items()[2]->Caption(), "[3]\r<b>Three</b>");
}

TEST_F(QtListView, ShiftEnterStartsANewLineInTheEditor) {
  ASSERT_NE(widget, nullptr);
  widget->setCurrentRow(0);
  ASSERT_TRUE(list->Items()[0]->EditCaption());
  ASSERT_NE(Editor(), nullptr);
  Editor()->setPlainText("a");
  // setPlainText() leaves the cursor at the start; without this move the break and the b would
  // land before the a.
  Editor()->moveCursor(QTextCursor::End);
  Key(Editor(), Qt::Key_Return, "\r", Qt::ShiftModifier);
  Key(Editor(), Qt::Key_B, "b");
  // Still empty, so Shift+Enter did not end the edit.
  EXPECT_TRUE(edits.empty());
  Key(Editor(), Qt::Key_Return, "\r");
  EXPECT_EQ(edits, (std::vector<std::pair<int, std::string>>{{0, "a\rb"}}));
}

TEST_F(QtListView, AHandlerThatRefusesKeepsTheEditorShut) {
  ASSERT_NE(widget, nullptr);
  list->OnEditing = [](TObject*, TListItem*, bool& allow) { allow = false; };
  widget->setCurrentRow(0);
  // Starts from the widget, the way a user does, so the refusal has to hold there and not just in
  // EditCaption().
  widget->editItem(widget->item(0));  // as F2 or a click on the label does
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_FALSE(list->IsEditing());
}

TEST_F(QtListView, TheMenuOpensAtThePointer) {
  ASSERT_NE(widget, nullptr);
  auto* item = new TMenuItem(form);
  item->SetCaption("&Edit");
  int chosen = 0;
  item->OnClick = [&](TObject*) { ++chosen; };
  menu->Add(item);
  list->SetPopupMenu(menu);
  QString shown;
  // The menu is expected to hold up sendEvent() below until it closes, so the steps that use it
  // are queued beforehand and run while it is open.
  QTimer::singleShot(0, [&] {
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!open) return;
    shown = open->actions().value(0)->text();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, "e");  // its access key
    QApplication::sendEvent(open, &key);
    // Closes the menu if the access key did not; an open menu would keep the test waiting.
    if (QApplication::activePopupWidget() == open) open->close();
  });
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(100, 120));
  QApplication::sendEvent(widget->viewport(), &e);
  EXPECT_EQ(shown, "&Edit");
  EXPECT_EQ(chosen, 1);
}

}  // namespace
}  // namespace tk::qt
