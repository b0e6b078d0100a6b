// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtNativeList.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <map>

#include "toolkit/ComCtrls.h"
#include "toolkit/ImgList.h"
#include "toolkit/qt/QtFormWindow.h"
#include "toolkit/qt/QtIcon.h"

namespace tk::qt {

namespace {

// The in-place editor: Enter ends the edit, Shift+Enter starts a new line,
// Escape cancels (the delegate sees to that).
class QtLabelEditor final : public QPlainTextEdit {
 public:
  explicit QtLabelEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
  }
  std::function<void()> OnEnter;
  // The row the editor was opened on, set by createEditor. Both the commit and the cancel are
  // reported for this row.
  int row = -1;
  // Set by setModelData once the text has been handed over; destroyEditor takes an editor without
  // it as cancelled.
  bool committed = false;

  // What the editor holds, line breaks as carriage returns.
  std::string Text() const {
    // The raw text marks a new paragraph with U+2029 and a Shift+Enter break with U+2028. Both
    // become a carriage return, so either kind of break reads "a\rb".
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\r'));
    return FromQt(raw);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Qt's delegate leaves Enter to plain text editors, so the edit has to be ended from here.
    // Without OnEnter the key would start a new line.
    if (enter && !(e->modifiers() & Qt::ShiftModifier) && OnEnter) {
      e->accept();
      OnEnter();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
};

// Declared ahead because the delegate and the host refer to each other; the delegate's methods
// that call the host are defined after it.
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
    // An item 100 wide at the left edge of a view 400 wide gets an editor 200 wide. Centred, it
    // would start at 49 - 100 = -51, so the clamp below moves it to 0.
    const int width = std::min(area.width(), std::max(2 * item.width(), 120));
    const int height = std::min(area.height(), 4 * line + 8);
    QRect r(item.center().x() - width / 2, item.top() + option.decorationSize.height() + 2, width,
            height);
    // QRect's right() is the last pixel inside, hence the + 1. The size was limited to the view's
    // above, so neither clamp gets an upper bound below its lower one.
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
        // The commit must come before the close: closing destroys the editor, and destroyEditor
        // reports an uncommitted one as cancelled. NoHint keeps the view from opening another
        // editor.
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
    // After Detach the widget lives on until Qt deletes it, but has no control to ask.
    if (!view_) return;
    e->accept();
    view_->HostContextMenu({e->globalPos().x(), e->globalPos().y()});
  }

 private:
  TListView* view_;
};

// Keeps a QListWidget in step with the control. The control holds the truth: its changes come in
// through ChangedOwn, while the user's selections, edits and menu requests go out through its Host
// methods. A widget row and an item index are the same number throughout.
class QtListHost final : public QtNativeBase {
 public:
  QtListHost(QtFormWindow& window, TListView& view)
      : QtNativeBase(view, new QtListWidget(&window, view), QPalette::Text), view_(view) {
    auto* w = List();
    w->setViewMode(QListView::IconMode);
    w->setFlow(QListView::LeftToRight);
    w->setWrapping(true);
    w->setMovement(QListView::Static);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting would move rows away from the item indexes they stand for.
    w->setSortingEnabled(false);
    w->setWordWrap(true);
    w->setTextElideMode(Qt::ElideRight);
    // The widget is the delegate's parent and deletes it; setItemDelegate alone would not take
    // ownership.
    delegate_ = new QtLabelDelegate(w, *this);
    w->setItemDelegate(delegate_);
    QObject::connect(w, &QListWidget::itemSelectionChanged, [this] {
      // Changes made by ApplyItems and ApplySelection came from the control and are not sent back
      // to it.
      if (syncing_) return;
      const QList<QListWidgetItem*> selected = List()->selectedItems();
      view_.HostSelect(selected.isEmpty() ? -1 : List()->row(selected.first()));
    });
    QObject::connect(w, &QListWidget::currentRowChanged, [this](int row) {
      if (!syncing_) view_.HostFocusItem(row);
    });
  }
  ~QtListHost() override {
    if (auto* w = List()) {
      // The widget and its delegate outlive this host until the deferred deletion, and an open
      // editor may be closed in that time. Both must forget the host and the control first.
      w->Detach();
      delegate_->Detach();
    }
  }

  QtListWidget* List() const { return static_cast<QtListWidget*>(widget_.data()); }
  TListView& View() const { return view_; }

  void EditItem(int item) override {
    // Nothing to edit if the widget is gone or has no such row.
    if (!widget_ || !List()->item(item)) return;
    asked_ = true;  // the control has asked its handler already
    // The list takes the focus before the editor opens; doing so afterwards would pull it from the
    // editor, and an editor that loses the focus is committed and closed.
    List()->setFocus(Qt::OtherFocusReason);
    List()->editItem(List()->item(item));
    // Qt may decline to open an editor without calling MayEdit. A flag left set would let the
    // user's next edit skip the handler.
    asked_ = false;
  }

  // Whether an editor may open on `row` (the control's handler decides once).
  bool MayEdit(int row) {
    // The permission is used up here, so it covers one editor only.
    if (asked_) {
      asked_ = false;
      return true;
    }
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
      p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
      // With the highlight transparent, a selected caption needs the ordinary text colour to stay
      // readable on the plain background.
      p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 p.color(QPalette::Inactive, QPalette::Text));
    } else {
      p.setColor(QPalette::Inactive, QPalette::Highlight,
                 app.color(QPalette::Active, QPalette::Highlight));
      p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 app.color(QPalette::Active, QPalette::HighlightedText));
    }
    w->setPalette(p);
    // The triggers above stop only the user's own gestures; editItem ignores them but respects the
    // editable flag, so rows already present need it updated too.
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
    // With icons 32 high, a line spacing of 16 and characters 7 wide on average, a cell is 77 wide
    // and 32 + 32 + 10 = 74 high. Narrow fonts still get a width of 64.
    w->setGridSize(
        QSize(std::max(64, fm.averageCharWidth() * 11), icon + 2 * fm.lineSpacing() + 10));
  }

  Qt::ItemFlags Flags() const {
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!view_.ReadOnly()) f |= Qt::ItemIsEditable;
    return f;
  }

  QIcon Icon(int index) {
    const TImageList* images = view_.LargeImages();
    const TBitmap* picture = images ? images->Image(index) : nullptr;
    if (!picture) return {};
    // Icons are made on first use and shared by items with the same image index. They are kept
    // until ApplyItems rebuilds the list, so a new picture under an old index shows only after
    // that.
    auto it = icons_.find(index);
    if (it == icons_.end()) it = icons_.emplace(index, IconOf(*picture)).first;
    return it->second;
  }

  void Fill(QListWidgetItem& target, const TListItem& source) {
    target.setText(DisplayText(source.Caption()));
    // An invalid QVariant clears the role, and screen readers then fall back to the caption.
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
    // One item is refreshed in place, or appended when it is the next row: with 3 rows, index 3
    // appends, while 5 or -1 rebuilds. This branch neither removes nor shifts rows, so removals
    // and insertions in the middle must come with -1.
    if (index >= 0 && index < items.Count() && index <= w->count()) {
      if (index == w->count()) w->addItem(new QListWidgetItem());
      Fill(*w->item(index), *items[index]);
    } else {
      icons_.clear();
      ApplyGrid();
      w->clear();
      for (int i = 0; i < items.Count(); ++i) {
        auto* item = new QListWidgetItem();
        Fill(*item, *items[i]);
        w->addItem(item);
      }
      // Clearing the widget lost its current row and selection, so they are taken from the control
      // again. ApplySelection raises and lowers syncing_ itself.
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
    // NoUpdate moves the current row without selecting it, since the control keeps its focused and
    // selected items apart. No focused item gives an invalid index, which leaves no current row.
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
  // True while the widget is being changed on the control's behalf.
  bool syncing_ = false;
  bool asked_ = false;
  std::map<int, QIcon> icons_;
};

QWidget* QtLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
  // Returning null makes Qt drop the edit.
  if (!host_ || !host_->MayEdit(index.row())) return nullptr;
  auto* editor = new QtLabelEditor(parent);
  editor->row = index.row();
  // The signals are not const but this method is, hence the cast. As with Tab, the commit precedes
  // the close.
  editor->OnEnter = [this, editor] {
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
  // With everything selected, the first character typed replaces the old caption.
  e->selectAll();
}

void QtLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
  auto* e = static_cast<QtLabelEditor*>(editor);
  if (e->committed || !host_) return;
  // Set before the control is called: its handler may take the focus from the editor, which
  // commits again, and the edit must be reported once.
  e->committed = true;
  std::string text = e->Text();
  // Left as it was, the caption comes back exactly, whatever its line breaks.
  if (const TListItem* item = host_->View().Items()[e->row]) {
    QString shown = DisplayText(item->Caption());
    shown.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // A caption "a\r\nb" is edited as "a\nb" and read back as "a\rb". Put through the same steps,
    // the old caption also gives "a\rb", so an untouched one is handed back with its "\r\n".
    if (FromQt(shown) == text) text = item->Caption();
  }
  host_->View().HostEdited(e->row, text);
}

void QtLabelDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  auto* e = static_cast<QtLabelEditor*>(editor);
  // Escape closes the editor without a commit, so it ends up here. After Detach no one is told.
  if (!e->committed && host_) host_->View().HostEditCancelled(e->row);
  QStyledItemDelegate::destroyEditor(editor, index);
}

}  // namespace

std::unique_ptr<QtNativeBase> CreateQtListHost(QtFormWindow& window, TListView& view) {
  // The host is returned not yet started; CreateQtNative calls Start on it.
  return std::make_unique<QtListHost>(window, view);
}

}  // namespace tk::qt
