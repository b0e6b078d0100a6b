// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtNative.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "toolkit/ComCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/ImgList.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/qt/QtFormWindow.h"

namespace tk::qt {

// The length is passed along, so a zero byte inside the string does not end it early; bytes that
// are not valid UTF-8 come out as replacement characters.
QString ToQt(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string FromQt(const QString& s) {
  const QByteArray bytes = s.toUtf8();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Pairs are folded before single carriage returns. In the other order "a\r\nb" would become two
// line breaks; this way both "a\r\nb" and "a\rb" give "a\nb".
QString DisplayText(const std::string& caption) {
  QString text = ToQt(caption);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

namespace {

// Red sits in the lowest byte and blue in the third: 0xFF8040 gives red 0x40, green 0x80 and blue
// 0xFF.
QColor QtColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

QIcon IconOf(const TBitmap& picture) {
  // The image only borrows the bitmap's memory, reading rows one after another from row 0 at four
  // bytes a pixel. The copy() below gives the icon pixels of its own, so it may outlive the
  // bitmap.
  const QImage image(reinterpret_cast<const uchar*>(picture.Scanline(0)), picture.Width(),
                     picture.Height(), picture.Width() * 4, QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(image.copy()));
}

// What every native widget shares: place, visibility, enabling, font, focus
// and the tab chain. The widget belongs to the form's window, which may
// delete it first; QPointer notices.
class QtNativeBase : public TNativeHost {
 public:
  // The widget must not be null, since its focus policy is read here. That policy is kept so that
  // ApplyFocusPolicy can restore it when the control becomes a tab stop again.
  QtNativeBase(TNativeControl& control, QWidget* widget, QPalette::ColorRole textRole)
      : control_(control),
        widget_(widget),
        text_role_(textRole),
        natural_focus_(widget->focusPolicy()) {}
  ~QtNativeBase() override {
    // Null here means the window deleted its child widgets first, and nothing is left to do.
    if (!widget_) return;
    // Later, not now: the widget may be the one whose event is running.
    widget_->hide();
    // The signal handlers capture this host, which is gone before the deferred deletion runs; a
    // signal sent in between would reach a dead object.
    widget_->disconnect();
    widget_->deleteLater();
  }

  QWidget* Widget() const { return widget_; }

  // Called once the kind's own set-up is done.
  void Start() {
    // These calls reach the kind's virtual methods, so they cannot run from the base constructor.
    // Selection comes after Items because the rows it points to must exist, and item -1 asks for
    // all items.
    for (TNativeAspect a :
         {TNativeAspect::Bounds, TNativeAspect::Font, TNativeAspect::Text, TNativeAspect::Options,
          TNativeAspect::Items, TNativeAspect::Selection, TNativeAspect::Enabled})
      Changed(a, -1);
    ApplyFocusPolicy();
    ChainTabOrder();
    // Qt does not show a child added to a window that is already visible, so visibility is always
    // set explicitly, and last, once the widget has its place and content.
    widget_->setVisible(control_.VisibleOnForm());
  }

  // Handles the aspects every kind shares and passes the others to ChangedOwn. Because a deleted
  // widget is caught here, ChangedOwn is not called from here with a null widget_.
  void Changed(TNativeAspect aspect, int item) override {
    QWidget* w = widget_;
    if (!w) return;
    switch (aspect) {
      case TNativeAspect::Bounds: {
        // Form coordinates fit because each kind makes its widget a direct child of the form's
        // window, whatever the control's own parent is.
        const TRect r = control_.FormBounds();
        w->setGeometry(r.Left, r.Top, r.Width(), r.Height());
        BoundsChanged();
        break;
      }
      case TNativeAspect::Visible:
        w->setVisible(control_.VisibleOnForm());
        break;
      case TNativeAspect::Enabled:
        w->setEnabled(control_.Enabled());
        break;
      case TNativeAspect::Font:
        ApplyFont();
        break;
      case TNativeAspect::TabOrder:
        ApplyFocusPolicy();
        ChainTabOrder();
        break;
      default:
        ChangedOwn(aspect, item);
        break;
    }
  }

  void SetFocus() override {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
  }

  // Its window's focus widget, even while the window itself is not active.
  bool Focused() const override {
    if (!widget_) return false;
    const QWidget* f = widget_->window()->focusWidget();
    // The focus may be on a descendant, such as the list's in-place caption editor; that counts as
    // focus on the control too.
    return f && (f == widget_ || widget_->isAncestorOf(f));
  }

 protected:
  virtual void ChangedOwn(TNativeAspect aspect, int item) = 0;
  virtual void FontChanged() {}
  virtual void BoundsChanged() {}

  TNativeControl& control_;
  QPointer<QWidget> widget_;

 private:
  void ApplyFont() {
    const TFont& font = control_.Font();
    // Starting from Qt's font for this class of widget means that an empty name or a zero height
    // keeps the desktop's own choice.
    QFont f = QApplication::font(widget_);
    if (!font.Name.empty()) {
      f.setFamilies({ToQt(font.Name)});
      // Family names from other systems rarely exist here; the hint picks a
      // font of the same kind.
      const bool serif = font.Name.find("Serif") != std::string::npos &&
                         font.Name.find("Sans") == std::string::npos;
      // "MS Serif" asks for a serif font, while "MS Sans Serif" contains both words and so gets
      // the sans-serif hint.
      f.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    }
    // The sign is dropped and the number taken as pixels, so -11 and 11 both give an 11-pixel
    // font.
    if (font.Height != 0) f.setPixelSize(std::abs(font.Height));
    f.setBold(font.Bold);
    widget_->setFont(f);
    QPalette p = widget_->palette();
    // Default colours come from the application's palette, as the widget's own may still hold the
    // colour set by an earlier call.
    const QPalette system = QApplication::palette(widget_);
    const QColor text = font.Color == clWindowText ? system.color(QPalette::Active, text_role_)
                                                   : QtColor(font.Color);
    // The font's colour is for an enabled control; a disabled one keeps the
    // style's disabled colour, so that it looks disabled.
    p.setColor(QPalette::Active, text_role_, text);
    p.setColor(QPalette::Inactive, text_role_, text);
    p.setColor(QPalette::Disabled, text_role_, system.color(QPalette::Disabled, text_role_));
    widget_->setPalette(p);
    // Runs after setFont, so that the kinds can measure text with the new font.
    FontChanged();
  }

  void ApplyFocusPolicy() {
    // A widget that takes no focus by nature, like a label, stays that way whatever TabStop says.
    if (natural_focus_ == Qt::NoFocus) return;
    // Without a tab stop the widget leaves the Tab chain but can still be focused with a click.
    widget_->setFocusPolicy(control_.TabStop() ? natural_focus_ : Qt::ClickFocus);
  }

  // Tab walks the form's widgets by TabOrder.
  void ChainTabOrder() {
    TForm* form = control_.GetParentForm();
    if (!form) return;
    std::vector<TNativeControl*> natives = NativeControlsOf(*form);
    // The sort is stable, so controls with the same TabOrder keep the order in which
    // NativeControlsOf lists them.
    std::stable_sort(natives.begin(), natives.end(),
                     [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
    QWidget* previous = nullptr;
    for (TNativeControl* n : natives) {
      // This widget is not yet known to its control while it is being made.
      QWidget* w = n == &control_ ? widget_.data() : NativeWidget(*n);
      // A control whose widget is not made yet is skipped; its own Start rebuilds the chain later.
      if (!w || !n->TabStop() || w->focusPolicy() == Qt::NoFocus) continue;
      // Qt links widgets in pairs, so A, B and C need the calls (A, B) and then (B, C), in that
      // order.
      if (previous) QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }

  QPalette::ColorRole text_role_;
  Qt::FocusPolicy natural_focus_;
};

// --- label -------------------------------------------------------------------

class QtLabelHost final : public QtNativeBase {
 public:
  QtLabelHost(QtFormWindow& window, TLabel& label)
      : QtNativeBase(label, new QLabel(&window), QPalette::WindowText), label_(label) {
    auto* w = static_cast<QLabel*>(widget_.data());
    // Markup in a caption is shown as typed. Plain text is also what lets an ampersand in the
    // caption mark the key that moves the focus to the buddy.
    w->setTextFormat(Qt::PlainText);
    w->setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void ChangedOwn(TNativeAspect aspect, int) override {
    auto* w = static_cast<QLabel*>(widget_.data());
    if (!w) return;
    // The new text is measured by the Fit at the end, which also runs after a change of alignment.
    if (aspect == TNativeAspect::Text) w->setText(DisplayText(label_.Caption()));
    if (aspect == TNativeAspect::Options) {
      Qt::Alignment h = Qt::AlignLeft;
      if (label_.Alignment() == TAlignment::taRightJustify) h = Qt::AlignRight;
      if (label_.Alignment() == TAlignment::taCenter) h = Qt::AlignHCenter;
      w->setAlignment(h | Qt::AlignTop);
      // The named control's widget may not be made yet: make it now.
      TNativeControl* named = label_.FocusControl();
      if (named) named->CreateNative();
      w->setBuddy(named ? NativeWidget(*named) : nullptr);
    }
    Fit();
  }
  void BoundsChanged() override { Fit(); }
  void FontChanged() override { Fit(); }

 private:
  // The fonts here are seldom those a layout was made with, and often
  // wider: a caption that does not fit widens its widget away from the side
  // it is aligned to, as far as the window allows.
  void Fit() {
    // Always starts from the control's bounds rather than the widget's present geometry, so
    // widening does not build up over repeated calls and a shorter caption shrinks the widget
    // back.
    auto* w = static_cast<QLabel*>(widget_.data());
    if (!w || !w->parentWidget()) return;
    const TRect r = label_.FormBounds();
    int need = 0;
    for (const QString& line : w->text().split(QLatin1Char('\n')))
      need = std::max(need, w->fontMetrics().horizontalAdvance(line));
    // With bounds from 100 to 150 and a line that needs 90 pixels, the width becomes 90. Left then
    // is 100 for left alignment, 60 for right and 80 for centre.
    const int width = std::min(std::max(r.Width(), need), w->parentWidget()->width());
    int left = r.Left;
    if (label_.Alignment() == TAlignment::taRightJustify) left = r.Right - width;
    if (label_.Alignment() == TAlignment::taCenter) left = r.Left - (width - r.Width()) / 2;
    // The width is at most the window's, so the upper limit is never below 0, as std::clamp
    // requires.
    left = std::clamp(left, 0, w->parentWidget()->width() - width);
    w->setGeometry(left, r.Top, width, r.Height());
  }

  TLabel& label_;
};

// --- edit --------------------------------------------------------------------

// Every character typed passes the control's key-press handler first, which
// may change it or drop it.
class QtLineEdit final : public QLineEdit {
 public:
  QtLineEdit(QWidget* parent, TEdit& edit) : QLineEdit(parent), edit_(&edit) {
    // textEdited is not sent for setText, so text set by the control is not reported back to it
    // from here, while pasting and cutting are.
    connect(this, &QLineEdit::textEdited, [this](const QString&) { Report(); });
  }
  // Called when the host goes. The widget lives on until its deferred deletion, and from then on
  // acts as a plain line edit.
  void Detach() { edit_ = nullptr; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    std::u32string typed = Typed(*e);
    // Keys without text, such as the arrows, are not offered to the handler.
    if (!edit_ || typed.empty()) {
      QLineEdit::keyPressEvent(e);
      return;
    }
    std::u32string result;
    for (char32_t c : typed) {
      // The answer is the character to use, or 0 to drop it.
      const char32_t k = edit_->HostKeyPress(c);
      // If the handler destroys the host, Detach has cleared edit_. The widget itself still exists
      // because its deletion is deferred, so the member can still be read.
      if (!edit_) return;  // the handler took the control away
      if (k) result += k;
    }
    // An unchanged key goes to Qt as the original event, which keeps its own handling of control
    // keys such as Ctrl+C. If the handler turns "a" into "A", the event is swallowed and "A" is
    // inserted below.
    if (result == typed) {
      QLineEdit::keyPressEvent(e);
    } else {
      e->accept();
      for (char32_t k : result) {
        // Code 8 is the backspace character, so it deletes instead of being inserted. Other
        // control characters are dropped on this branch.
        if (k == 8) {
          backspace();
        } else if (k >= 0x20 && k != 0x7F) {
          insert(QString::fromUcs4(&k, 1));
        }
      }
    }
    Report();
  }

  // Text from an input method arrives here rather than as keys.
  void inputMethodEvent(QInputMethodEvent* e) override {
    // With nothing committed, the event only updates the text still being composed, which the
    // handler does not see.
    if (!edit_ || e->commitString().isEmpty()) {
      QLineEdit::inputMethodEvent(e);
      return;
    }
    QString commit;
    for (char32_t c : e->commitString().toStdU32String()) {
      const char32_t k = edit_->HostKeyPress(c);
      if (!edit_) return;
      if (k >= 0x20 && k != 0x7F) commit += QString::fromUcs4(&k, 1);
    }
    // The event is rebuilt with the filtered text but the same composition and replacement range.
    // It is sent even if every character was dropped, so that Qt still updates the composition.
    QInputMethodEvent changed(e->preeditString(), e->attributes());
    changed.setCommitString(commit, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&changed);
    Report();
  }

 private:
  static std::u32string Typed(const QKeyEvent& e) {
    std::u32string typed = e.text().toStdU32String();
    // When Qt gives no text for Ctrl with a letter, the control character is worked out: Ctrl+A
    // gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26.
    if (typed.empty() && (e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A &&
        e.key() <= Qt::Key_Z)
      typed += char32_t(e.key() - Qt::Key_A + 1);
    return typed;
  }
  void Report() {
    if (edit_) edit_->HostTextChanged(FromQt(text()));
  }

  TEdit* edit_;
};

class QtEditHost final : public QtNativeBase {
 public:
  QtEditHost(QtFormWindow& window, TEdit& edit)
      : QtNativeBase(edit, new QtLineEdit(&window, edit), QPalette::Text), edit_(edit) {}
  // Runs before the base destructor, so the events caused by hiding the widget no longer reach the
  // control.
  ~QtEditHost() override {
    if (auto* w = static_cast<QtLineEdit*>(widget_.data())) w->Detach();
  }

 protected:
  void ChangedOwn(TNativeAspect aspect, int) override {
    auto* w = static_cast<QtLineEdit*>(widget_.data());
    // A MaxLength of 0 or less means no limit; Qt's own default would stop at 32767 characters.
    if (aspect == TNativeAspect::Options)
      w->setMaxLength(edit_.MaxLength() > 0 ? edit_.MaxLength() : INT_MAX);
    if (aspect == TNativeAspect::Text) {
      const QString text = ToQt(edit_.Text());
      // Setting the same text again would move the cursor to the end and clear the undo history,
      // for instance when a change reported by the widget comes back from the control.
      if (w->text() != text) w->setText(text);
    }
  }

 private:
  TEdit& edit_;
};

// --- button ------------------------------------------------------------------

class QtButtonHost final : public QtNativeBase {
 public:
  QtButtonHost(QtFormWindow& window, TButton& button)
      : QtNativeBase(button, new QPushButton(&window), QPalette::ButtonText), button_(button) {
    auto* w = static_cast<QPushButton*>(widget_.data());
    w->setAutoDefault(false);
    QObject::connect(w, &QPushButton::clicked, [this] { button_.HostClick(); });
    // Enter and Escape anywhere in the window, unless the widget with the
    // focus takes them itself.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
      // The button owns its shortcuts, so they are deleted with it.
      auto* s = new QShortcut(QKeySequence(key), w);
      s->setContext(Qt::WindowShortcut);
      QObject::connect(s, &QShortcut::activated, [this, key] {
        const bool cancel = key == Qt::Key_Escape;
        // One handler serves all three keys: Escape clicks only a Cancel button, Return and the
        // keypad's Enter only a Default one.
        if (cancel ? button_.Cancel() : button_.Default()) button_.HostClick();
      });
      shortcuts_.push_back(s);
    }
  }
  ~QtButtonHost() override {
    // The base destructor disconnects the button's signals but not those of its shortcuts, whose
    // handlers also capture this host. If the widget is gone the shortcuts went with it, and the
    // pointers must not be used.
    for (QShortcut* s : shortcuts_)
      if (widget_) s->disconnect();
  }

 protected:
  void ChangedOwn(TNativeAspect aspect, int) override {
    auto* w = static_cast<QPushButton*>(widget_.data());
    if (aspect == TNativeAspect::Text) w->setText(ToQt(button_.Caption()));
    if (aspect == TNativeAspect::Options) {
      w->setDefault(button_.Default());
      for (QShortcut* s : shortcuts_) {
        const bool cancel = s->key() == QKeySequence(Qt::Key_Escape);
        // Two enabled shortcuts with the same key in one window are ambiguous to Qt, and then
        // neither sends activated. Only the buttons that answer to a key may therefore keep it
        // enabled.
        s->setEnabled(cancel ? button_.Cancel() : button_.Default());
      }
    }
  }

 private:
  TButton& button_;
  std::vector<QShortcut*> shortcuts_;
};

// --- list view ---------------------------------------------------------------

// The in-place editor: Enter ends the edit, Shift+Enter starts a new line,
// Escape cancels (the delegate sees to that).
class QtLabelEditor final : public QPlainTextEdit {
 public:
  explicit QtLabelEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
  }
  std::function<void()> OnEnter;
  // The row the editor was opened on; commit and cancel report this one rather than the index Qt
  // passes.
  int row = -1;
  // Set once the text has been handed over. It stops a second commit and tells destroyEditor that
  // the edit was not cancelled.
  bool committed = false;

  // What the editor holds, line breaks as carriage returns.
  std::string Text() const {
    // The raw text keeps Qt's separators: one kind between paragraphs, another for a break typed
    // with Shift+Enter. Both become a carriage return, so "one", Shift+Enter, "two" gives
    // "one\rtwo".
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\r'));
    return FromQt(raw);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && !(e->modifiers() & Qt::ShiftModifier) && OnEnter) {
      e->accept();
      OnEnter();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
};

class QtListHost;

// Shows item captions and opens the editor; the caption an edit leaves is
// the control's to decide, so nothing is written to the model here.
class QtLabelDelegate final : public QStyledItemDelegate {
 public:
  QtLabelDelegate(QObject* parent, QtListHost& host) : QStyledItemDelegate(parent), host_(&host) {}
  // The host is going; its widget may linger until deleted.
  void Detach() { host_ = nullptr; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex&) const override {
    // Under the icon, twice as wide as the item and four lines high, so a
    // long name can be read while it is edited; kept inside the view.
    const QRect area = editor->parentWidget()->rect();
    const int line = editor->fontMetrics().lineSpacing();
    const QRect item = option.rect;
    const int width = std::min(area.width(), std::max(2 * item.width(), 120));
    const int height = std::min(area.height(), 4 * line + 8);
    QRect r(item.center().x() - width / 2, item.top() + option.decorationSize.height() + 2, width,
            height);
    // QRect's right() is the last pixel inside, hence the + 1: in a view 300 wide an editor of 140
    // may start at 160 at most. Size was limited to the view first, so the clamp limits stay in
    // order.
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - width));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - height));
    editor->setGeometry(r);
  }

 protected:
  // Tab ends the edit without moving on to edit the next item.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        auto* editor = qobject_cast<QWidget*>(object);
        // Commit comes before close, or destroyEditor would find the edit uncommitted and report
        // it as cancelled.
        emit commitData(editor);
        emit closeEditor(editor, NoHint);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  QtListHost* host_;
};

class QtListWidget final : public QListWidget {
 public:
  QtListWidget(QWidget* parent, TListView& view) : QListWidget(parent), view_(&view) {}
  void Detach() { view_ = nullptr; }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override {
    if (!view_) return;
    e->accept();
    // The point is in screen coordinates, not relative to the list.
    view_->HostContextMenu({e->globalPos().x(), e->globalPos().y()});
  }

 private:
  TListView* view_;
};

class QtListHost final : public QtNativeBase {
 public:
  QtListHost(QtFormWindow& window, TListView& view)
      : QtNativeBase(view, new QtListWidget(&window, view), QPalette::Text), view_(view) {
    auto* w = List();
    // Icon mode brings defaults of its own, among them items that can be dragged about; the static
    // movement below prevents that.
    w->setViewMode(QListView::IconMode);
    w->setFlow(QListView::LeftToRight);
    w->setWrapping(true);
    w->setMovement(QListView::Static);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row numbers are used as item indexes everywhere here, so Qt must not reorder the rows.
    w->setSortingEnabled(false);
    w->setWordWrap(true);
    w->setTextElideMode(Qt::ElideRight);
    // The view does not own a delegate set on it; having the widget as parent ties the delegate's
    // life to it.
    delegate_ = new QtLabelDelegate(w, *this);
    w->setItemDelegate(delegate_);
    QObject::connect(w, &QListWidget::itemSelectionChanged, [this] {
      // While the widget is being brought in line with the control, its signals must not go back
      // as if the user had made the change.
      if (syncing_) return;
      const QList<QListWidgetItem*> selected = List()->selectedItems();
      view_.HostSelect(selected.isEmpty() ? -1 : List()->row(selected.first()));
    });
    QObject::connect(w, &QListWidget::currentRowChanged, [this](int row) {
      if (!syncing_) view_.HostFocusItem(row);
    });
  }
  ~QtListHost() override {
    // The delegate is a child of the widget, so delegate_ may be used only while the widget still
    // exists.
    if (auto* w = List()) {
      w->Detach();
      delegate_->Detach();
    }
  }

  QtListWidget* List() const { return static_cast<QtListWidget*>(widget_.data()); }
  TListView& View() const { return view_; }

  void EditItem(int item) override {
    if (!widget_ || !List()->item(item)) return;
    asked_ = true;  // the control has asked its handler already
    List()->setFocus(Qt::OtherFocusReason);
    // Opens the editor through createEditor, which calls MayEdit before this returns. Clearing
    // asked_ afterwards covers the case where no editor was created, so the next edit by the user
    // is not let through unasked.
    List()->editItem(List()->item(item));
    asked_ = false;
  }

  // Whether an editor may open on `row` (the control's handler decides once).
  bool MayEdit(int row) {
    if (asked_) {
      asked_ = false;
      return true;
    }
    // Reached when the user starts the edit by a click or key, so the control's handler has not
    // been asked yet.
    return view_.HostEditing(row);
  }

 protected:
  void ChangedOwn(TNativeAspect aspect, int item) override {
    switch (aspect) {
      case TNativeAspect::Options:
        ApplyOptions();
        break;
      case TNativeAspect::Items:
        ApplyItems(item);
        break;
      case TNativeAspect::Selection:
        ApplySelection();
        break;
      default:
        break;
    }
  }

  void FontChanged() override { ApplyGrid(); }

 private:
  void ApplyOptions() {
    auto* w = List();
    w->setEditTriggers(view_.ReadOnly() ? QAbstractItemView::NoEditTriggers
                                        : QAbstractItemView::SelectedClicked |
                                              QAbstractItemView::EditKeyPressed);
    w->setResizeMode(view_.AutoArrange() ? QListView::Adjust : QListView::Fixed);
    // Whether the selection still shows while the keyboard is elsewhere.
    QPalette p = w->palette();
    const QPalette app = QApplication::palette(w);
    if (view_.HideSelection()) {
      // The selection is hidden by making its background transparent. The text colour must then be
      // the ordinary one, as the highlighted colour may be unreadable on the plain background.
      p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
      p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 p.color(QPalette::Inactive, QPalette::Text));
    } else {
      p.setColor(QPalette::Inactive, QPalette::Highlight,
                 app.color(QPalette::Active, QPalette::Highlight));
      p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 app.color(QPalette::Active, QPalette::HighlightedText));
    }
    w->setPalette(p);
    // Each row carries its own editable flag, so a change of ReadOnly has to reach the rows
    // already there.
    for (int i = 0; i < w->count(); ++i)
      w->item(i)->setFlags(Flags());
  }

  // Room for the icon and two lines of caption under it.
  void ApplyGrid() {
    auto* w = List();
    const TImageList* images = view_.LargeImages();
    const int icon = images ? images->Height() : 16;
    w->setIconSize(QSize(images ? images->Width() : 16, icon));
    const QFontMetrics fm(w->font());
    // Without images, an average character of 6 pixels and lines of 15 give a cell of 66 by 56.
    // Narrower fonts stop at 64 wide.
    w->setGridSize(
        QSize(std::max(64, fm.averageCharWidth() * 11), icon + 2 * fm.lineSpacing() + 10));
  }

  Qt::ItemFlags Flags() const {
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The edit triggers only cover the user's actions; without this flag Qt also refuses an edit
    // asked for through EditItem.
    if (!view_.ReadOnly()) f |= Qt::ItemIsEditable;
    return f;
  }

  QIcon Icon(int index) {
    const TImageList* images = view_.LargeImages();
    const TBitmap* picture = images ? images->Image(index) : nullptr;
    if (!picture) return {};
    // Converting a bitmap copies its pixels, so each image index is converted once and kept until
    // ApplyItems rebuilds the whole list.
    auto it = icons_.find(index);
    if (it == icons_.end()) it = icons_.emplace(index, IconOf(*picture)).first;
    return it->second;
  }

  void Fill(QListWidgetItem& target, const TListItem& source) {
    target.setText(DisplayText(source.Caption()));
    // An empty variant lets screen readers fall back to the caption shown.
    target.setData(Qt::AccessibleTextRole, source.AccessibleName().empty()
                                               ? QVariant()
                                               : QVariant(ToQt(source.AccessibleName())));
    target.setIcon(Icon(source.ImageIndex()));
    target.setFlags(Flags());
  }

  void ApplyItems(int index) {
    auto* w = List();
    syncing_ = true;
    const TListItems& items = view_.Items();
    // A valid index refreshes one row, or appends when it is just past the end: with 3 rows, index
    // 3 adds a fourth. Anything else, such as -1, rebuilds the list.
    if (index >= 0 && index < items.Count() && index <= w->count()) {
      if (index == w->count()) w->addItem(new QListWidgetItem());
      Fill(*w->item(index), *items[index]);
    } else {
      icons_.clear();
      ApplyGrid();
      // Clearing drops the selection and sends signals for it; syncing_ keeps those from the
      // control, and ApplySelection restores its choice afterwards.
      w->clear();
      for (int i = 0; i < items.Count(); ++i) {
        auto* item = new QListWidgetItem();
        Fill(*item, *items[i]);
        w->addItem(item);
      }
      syncing_ = false;
      ApplySelection();
    }
    syncing_ = false;
  }

  void ApplySelection() {
    auto* w = List();
    syncing_ = true;
    QItemSelectionModel* model = w->selectionModel();
    const TListItem* focused = view_.ItemFocused();
    // NoUpdate moves the current item without selecting it, since the control's focused and
    // selected items may differ.
    model->setCurrentIndex(focused ? w->model()->index(focused->Index(), 0) : QModelIndex(),
                           QItemSelectionModel::NoUpdate);
    const TListItem* selected = view_.Selected();
    if (selected) {
      model->select(w->model()->index(selected->Index(), 0), QItemSelectionModel::ClearAndSelect);
    } else {
      model->clearSelection();
    }
    syncing_ = false;
  }

  TListView& view_;
  QtLabelDelegate* delegate_;
  bool syncing_ = false;
  bool asked_ = false;
  std::map<int, QIcon> icons_;
};

QWidget* QtLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
  // Returning null makes Qt open no editor, either because the host is gone or because the control
  // refused.
  if (!host_ || !host_->MayEdit(index.row())) return nullptr;
  auto* editor = new QtLabelEditor(parent);
  editor->row = index.row();
  editor->OnEnter = [this, editor] {
    // Qt declares createEditor const while the signals are not, hence the cast.
    auto* self = const_cast<QtLabelDelegate*>(this);
    emit self->commitData(editor);
    emit self->closeEditor(editor, NoHint);
  };
  return editor;
}

void QtLabelDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const TListItem* item = host_ ? host_->View().Items()[index.row()] : nullptr;
  auto* e = static_cast<QtLabelEditor*>(editor);
  e->setPlainText(item ? DisplayText(item->Caption()) : QString());
  // With everything selected, typing at once replaces the old caption.
  e->selectAll();
}

void QtLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
  auto* e = static_cast<QtLabelEditor*>(editor);
  // A commit can come twice, for instance on Enter and again when the closing editor loses the
  // focus; the control must hear of it once.
  if (e->committed || !host_) return;
  // Set before the control is told, as its handler may itself cause the editor to commit or close.
  e->committed = true;
  std::string text = e->Text();
  // Left as it was, the caption comes back exactly, whatever its line breaks.
  if (const TListItem* item = host_->View().Items()[e->row]) {
    QString shown = DisplayText(item->Caption());
    shown.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // A caption "a\r\nb" comes out of the editor as "a\rb". The shown form is converted the same
    // way, and if the two match the original "a\r\nb" is handed back.
    if (FromQt(shown) == text) text = item->Caption();
  }
  // The row keeps its old text until the control announces a change of its items, which Fill then
  // copies in.
  host_->View().HostEdited(e->row, text);
}

void QtLabelDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  auto* e = static_cast<QtLabelEditor*>(editor);
  // An editor destroyed without a commit, as after Escape, counts as a cancelled edit.
  if (!e->committed && host_) host_->View().HostEditCancelled(e->row);
  QStyledItemDelegate::destroyEditor(editor, index);
}

}  // namespace

// ---------------------------------------------------------------------------

std::unique_ptr<TNativeHost> CreateQtNative(QtFormWindow& window, TNativeControl& control) {
  // Held by the base type because Start is not part of TNativeHost.
  std::unique_ptr<QtNativeBase> host;
  if (auto* label = dynamic_cast<TLabel*>(&control)) {
    host = std::make_unique<QtLabelHost>(window, *label);
  } else if (auto* edit = dynamic_cast<TEdit*>(&control)) {
    host = std::make_unique<QtEditHost>(window, *edit);
  } else if (auto* button = dynamic_cast<TButton*>(&control)) {
    host = std::make_unique<QtButtonHost>(window, *button);
  } else if (auto* list = dynamic_cast<TListView*>(&control)) {
    host = std::make_unique<QtListHost>(window, *list);
  } else {
    return nullptr;
  }
  // Called only now, when the object is fully built, so that its virtual calls reach the kind's
  // own versions.
  host->Start();
  return host;
}

// Null when the control has no host yet, when the host is of another type, or when Qt has already
// deleted the widget.
QWidget* NativeWidget(const TNativeControl& control) {
  auto* host = dynamic_cast<QtNativeBase*>(control.Native());
  return host ? host->Widget() : nullptr;
}

std::unique_ptr<TNativeHost> QtFormWindow::CreateNative(TNativeControl& control) {
  return CreateQtNative(*this, control);
}

}  // namespace tk::qt
