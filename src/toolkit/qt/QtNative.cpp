// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtNative.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <climits>
#include <vector>

#include "toolkit/ComCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/qt/QtFormWindow.h"
#include "toolkit/qt/QtNativeBase.h"
#include "toolkit/qt/QtNativeList.h"

namespace tk::qt {

QString ToQt(const std::string& s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string FromQt(const QString& s) {
  const QByteArray bytes = s.toUtf8();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QString DisplayText(const std::string& caption) {
  QString text = ToQt(caption);
  // The pair goes first: "a\r\nb" becomes "a\nb", whereas replacing lone carriage returns first
  // would leave two line feeds and an empty line between.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

namespace {
// --- label -------------------------------------------------------------------

class QtLabelHost final : public QtNativeBase {
 public:
  // The QLabel is made as a child of the window, so Qt may delete it before this host; widget_
  // then reads null.
  QtLabelHost(QtFormWindow& window, TLabel& label)
      : QtNativeBase(label, new QLabel(&window), QPalette::WindowText), label_(label) {
    auto* w = static_cast<QLabel*>(widget_.data());
    // Plain text keeps a caption that contains tags from being laid out as rich text.
    w->setTextFormat(Qt::PlainText);
    w->setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void ChangedOwn(TNativeAspect aspect, int) override {
    auto* w = static_cast<QLabel*>(widget_.data());
    if (!w) return;
    if (aspect == TNativeAspect::Text) w->setText(DisplayText(label_.Caption()));
    if (aspect == TNativeAspect::Options) {
      Qt::Alignment h = Qt::AlignLeft;
      if (label_.Alignment() == TAlignment::taRightJustify) h = Qt::AlignRight;
      if (label_.Alignment() == TAlignment::taCenter) h = Qt::AlignHCenter;
      w->setAlignment(h | Qt::AlignTop);
      // The named control's widget may not be made yet: make it now.
      TNativeControl* named = label_.FocusControl();
      // NativeWidget can still give null afterwards; the buddy is then cleared rather than left on
      // an earlier widget.
      if (named) named->CreateNative();
      w->setBuddy(named ? NativeWidget(*named) : nullptr);
    }
    Fit();
  }
  // The base has just set the control's exact rectangle; Fit runs after it and puts the widened
  // one back.
  void BoundsChanged() override { Fit(); }
  void FontChanged() override { Fit(); }

 private:
  // The fonts here are seldom those a layout was made with, and often
  // wider: a caption that does not fit widens its widget away from the side
  // it is aligned to, as far as the window allows.
  void Fit() {
    auto* w = static_cast<QLabel*>(widget_.data());
    if (!w || !w->parentWidget()) return;
    const TRect r = label_.FormBounds();
    int need = 0;
    // Lines are measured one by one because only line feeds break a caption here. An empty caption
    // gives one empty line, so need stays 0 and the control's own width counts.
    for (const QString& line : w->text().split(QLatin1Char('\n')))
      need = std::max(need, w->fontMetrics().horizontalAdvance(line));
    const int width = std::min(std::max(r.Width(), need), w->parentWidget()->width());
    int left = r.Left;
    // With the control from 100 to 160 and a caption 90 wide, right-justified text starts at 160 -
    // 90 = 70, centred text at 100 - 30 / 2 = 85, and left-justified text stays at 100.
    if (label_.Alignment() == TAlignment::taRightJustify) left = r.Right - width;
    if (label_.Alignment() == TAlignment::taCenter) left = r.Left - (width - r.Width()) / 2;
    // The width was limited to the window's above, so the upper bound is never below 0, as
    // std::clamp requires.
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
    connect(this, &QLineEdit::textEdited, [this](const QString&) { Report(); });
  }
  // The host calls this before it goes. The widget is only deleted later and may still get events,
  // so each use of edit_ tests it for null.
  void Detach() { edit_ = nullptr; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    std::u32string typed = Typed(*e);
    // Keys without text, such as the arrows, skip the handler and go straight to Qt.
    if (!edit_ || typed.empty()) {
      QLineEdit::keyPressEvent(e);
      return;
    }
    // The handler's answers are gathered first, one for each character; 0 drops the character.
    std::u32string result;
    for (char32_t c : typed) {
      const char32_t k = edit_->HostKeyPress(c);
      if (!edit_) return;  // the handler took the control away
      if (k) result += k;
    }
    // An unchanged key goes to Qt as the original event, so that control characters such as Ctrl+C
    // keep their usual meaning. Only a changed one is carried out by hand below: 8 deletes
    // backwards, printable characters are inserted, other control characters are dropped.
    if (result == typed) {
      QLineEdit::keyPressEvent(e);
    } else {
      e->accept();
      for (char32_t k : result) {
        if (k == 8) {
          backspace();
        } else if (k >= 0x20 && k != 0x7F) {
          insert(QString::fromUcs4(&k, 1));
        }
      }
    }
    // Text typed through Qt has already been reported by textEdited, so the control can be told
    // the same text twice for one key.
    Report();
  }

  // Text from an input method arrives here rather than as keys.
  void inputMethodEvent(QInputMethodEvent* e) override {
    // Text still being composed is not typed yet; the handler sees only what is committed.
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
    // The event is rebuilt with the filtered text but the same preedit and replacement range. It
    // is sent on even when the handler dropped everything, so that the line edit still updates its
    // composition.
    QInputMethodEvent changed(e->preeditString(), e->attributes());
    changed.setCommitString(commit, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&changed);
    Report();
  }

 private:
  static std::u32string Typed(const QKeyEvent& e) {
    std::u32string typed = e.text().toStdU32String();
    // Some platforms give no text for Ctrl with a letter. The control character is then worked out
    // from the key: Ctrl+C gives 3, Ctrl+H gives 8.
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
  ~QtEditHost() override {
    // The base destructor runs next and only schedules the widget's deletion, so the link back to
    // the control has to be cut here.
    if (auto* w = static_cast<QtLineEdit*>(widget_.data())) w->Detach();
  }

 protected:
  void ChangedOwn(TNativeAspect aspect, int) override {
    auto* w = static_cast<QtLineEdit*>(widget_.data());
    // A length of 0 or less means no limit.
    if (aspect == TNativeAspect::Options)
      w->setMaxLength(edit_.MaxLength() > 0 ? edit_.MaxLength() : INT_MAX);
    if (aspect == TNativeAspect::Text) {
      const QString text = ToQt(edit_.Text());
      // setText moves the cursor to the end and clears the undo history, so text the widget
      // already holds, such as what the user has just typed, is not set again.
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
      // The button's widget owns its shortcuts; shortcuts_ only refers to them.
      auto* s = new QShortcut(QKeySequence(key), w);
      s->setContext(Qt::WindowShortcut);
      QObject::connect(s, &QShortcut::activated, [this, key] {
        const bool cancel = key == Qt::Key_Escape;
        if (cancel ? button_.Cancel() : button_.Default()) button_.HostClick();
      });
      shortcuts_.push_back(s);
    }
  }
  ~QtButtonHost() override {
    // The base disconnects the button but not its shortcuts, whose handlers also hold this host.
    // If the widget is gone, the shortcuts went with it and the pointers must not be followed.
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
        // A disabled shortcut leaves its key to other buttons. Two enabled ones for the same key
        // in one window would be ambiguous to Qt, and neither would send activated.
        s->setEnabled(cancel ? button_.Cancel() : button_.Default());
      }
    }
  }

 private:
  TButton& button_;
  std::vector<QShortcut*> shortcuts_;
};

}  // namespace

// ---------------------------------------------------------------------------

std::unique_ptr<TNativeHost> CreateQtNative(QtFormWindow& window, TNativeControl& control) {
  std::unique_ptr<QtNativeBase> host;
  if (auto* label = dynamic_cast<TLabel*>(&control)) {
    host = std::make_unique<QtLabelHost>(window, *label);
  } else if (auto* edit = dynamic_cast<TEdit*>(&control)) {
    host = std::make_unique<QtEditHost>(window, *edit);
  } else if (auto* button = dynamic_cast<TButton*>(&control)) {
    host = std::make_unique<QtButtonHost>(window, *button);
  } else if (auto* list = dynamic_cast<TListView*>(&control)) {
    host = CreateQtListHost(window, *list);
  } else {
    return nullptr;
  }
  // Start calls the kind's own ChangedOwn, so it has to wait until the whole host is constructed;
  // from the base constructor the call would not reach the derived class.
  host->Start();
  return host;
}

QWidget* NativeWidget(const TNativeControl& control) {
  // The cast also gives null for a control without a host, and Widget() gives null once Qt has
  // deleted the widget.
  auto* host = dynamic_cast<QtNativeBase*>(control.Native());
  return host ? host->Widget() : nullptr;
}

std::unique_ptr<TNativeHost> QtFormWindow::CreateNative(TNativeControl& control) {
  return CreateQtNative(*this, control);
}

}  // namespace tk::qt
