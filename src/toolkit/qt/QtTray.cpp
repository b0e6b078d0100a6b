// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtTray.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTextDocument>
#include <QWidget>
#include <cstdio>

#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtIcon.h"

namespace tk::qt {

namespace {

// Tooltips are plain text: one that happens to look like markup is escaped
// so that it shows as written.
QString TipOf(const std::string& tip) {
  const QString text = QString::fromUtf8(tip.data(), qsizetype(tip.size()));
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace

QtTrayHost::QtTrayHost() {
  QObject::connect(&icon_, &QSystemTrayIcon::activated, this,
                   [this](QSystemTrayIcon::ActivationReason r) { Activated(r); });
  // Captions and checks are brought up to date while the menu can still
  // change: before an X11 tray's pop-up shows, and when a D-Bus tray says it
  // is about to show it.
  QObject::connect(&menu_, &QMenu::aboutToShow, this, [this] {
    if (OnMenuOpening) OnMenuOpening();
  });
  WatchApplication();
}

QtTrayHost::~QtTrayHost() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  icon_.setContextMenu(nullptr);
}

bool QtTrayHost::SetMenu(const std::vector<TMenuLine>& lines) {
  // The same shape is changed in place, so that a menu that is open (or a
  // panel holding its layout) keeps its items; another one is built afresh.
  // The actions in line order, a submenu's own action at its heading.
  std::vector<QAction*> actions = actions_;
  bool same_shape = actions.size() == lines.size() && shape_.size() == lines.size();
  for (std::size_t i = 0; same_shape && i < lines.size(); ++i)
    same_shape = shape_[i] == std::make_tuple(lines[i].Separator, lines[i].Level, lines[i].Submenu);
  if (!same_shape) {
    menu_.clear();  // deletes the submenus it made, too
    actions.clear();
    shape_.clear();
    QMenu* sub = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      QMenu& into = lines[i].Level > 0 && sub != nullptr ? *sub : menu_;
      shape_.emplace_back(lines[i].Separator, lines[i].Level, lines[i].Submenu);
      if (lines[i].Submenu && lines[i].Level == 0) {
        sub = menu_.addMenu(QString());
        actions.push_back(sub->menuAction());
        continue;
      }
      QAction* action = lines[i].Separator ? into.addSeparator() : into.addAction(QString());
      QObject::connect(action, &QAction::triggered, this, [this, i] {
        if (wnd_ != 0) PostMessage(wnd_, message_, i, std::intptr_t(WM_COMMAND));
      });
      actions.push_back(action);
    }
    actions_ = actions;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TMenuLine& line = lines[i];
    QAction* action = actions[i];
    if (line.Separator) continue;
    action->setText(QString::fromUtf8(line.Caption.data(), qsizetype(line.Caption.size())));
    // Only a checked item shows a mark, as check items in menus always have.
    action->setCheckable(line.Checked);
    action->setChecked(line.Checked);
    action->setEnabled(line.Enabled);
  }
  const bool want = !lines.empty();
  if (want != has_menu_) {
    has_menu_ = want;
    icon_.setContextMenu(want ? &menu_ : nullptr);
  }
  return want;
}

void QtTrayHost::WatchApplication() {
  // The icon's window on X11 trays is a widget of Qt's, made when the icon
  // is shown and a tray is there; until it is found, the application's
  // events are looked at for it.
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

void QtTrayHost::Adopt(QObject* window) {
  // From now on only the window's own events pass the filter, not every
  // event of the program.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  window_ = window;
  window->installEventFilter(this);
  QObject::connect(window, &QObject::destroyed, this, [this] { WatchApplication(); });
}

bool QtTrayHost::Available() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTrayHost::Add(const TNotifyIconData& data) {
  wnd_ = data.Wnd;
  message_ = data.CallbackMessage;
  added_ = true;
  Apply(data);
  const bool available = Available();
  if (!available && !warned_) {
    warned_ = true;
    std::fprintf(stderr,
                 "%s: this desktop has no notification area; the icon will appear when one "
                 "does, and until then the window is minimised instead of hidden\n",
                 qPrintable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
  }
  return available;
}

bool QtTrayHost::Modify(const TNotifyIconData& data) {
  if (!added_) return false;
  Apply(data);
  return Available();
}

bool QtTrayHost::Delete(const TNotifyIconData&) {
  const bool was_added = added_;
  added_ = false;
  icon_.hide();
  return was_added;
}

void QtTrayHost::Apply(const TNotifyIconData& data) {
  icon_.setToolTip(TipOf(data.Tip));
  has_picture_ = data.Icon && data.Icon->Width() > 0 && data.Icon->Height() > 0;
  icon_.setIcon(has_picture_ ? IconOf(*data.Icon) : QIcon());
  // Qt shows nothing without a picture, and complains; wait for one. Only
  // on X11 does Qt watch for a tray that comes later; elsewhere an icon
  // shown without one only makes Qt complain, so it waits for the next
  // change that finds one.
  const bool can_wait = QGuiApplication::platformName() == QLatin1String("xcb");
  const bool want = added_ && has_picture_ && (can_wait || Available());
  if (icon_.isVisible() != want) icon_.setVisible(want);
}

void QtTrayHost::SetForeground() {
  // Focus to a window of ours that is on screen, without raising or showing
  // anything: a hidden panel stays hidden while its menu is used.
  if (QApplication::activeWindow()) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    if ((type == Qt::Window || type == Qt::Dialog) && w->isVisible() && !w->isMinimized()) {
      w->activateWindow();
      return;
    }
  }
}

void QtTrayHost::Report(std::uint32_t mouseMessage) {
  if (!added_ || wnd_ == 0) return;
  // Posted, not sent: the menu that a right release opens runs an event loop
  // of its own, which is better not started inside Qt's mouse handling.
  PostMessage(wnd_, message_, 0, std::intptr_t(mouseMessage));
}

void QtTrayHost::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (raw_mouse_) return;
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      Report(WM_LBUTTONUP);
      break;
    case QSystemTrayIcon::DoubleClick:
      Report(WM_LBUTTONDBLCLK);
      break;
    case QSystemTrayIcon::Context:
      Report(WM_RBUTTONUP);
      break;
    default:  // the middle button means nothing to the icon
      break;
  }
}

bool QtTrayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) {
    // Seen through the application's filter: is it the icon's window?
    if (!watched->isWidgetType() || !watched->inherits("QSystemTrayIconSys")) return false;
    // This event goes on to the window's own filters, this one now among
    // them: it is looked at there.
    Adopt(watched);
    return false;
  }
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  raw_mouse_ = true;
  const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
  const bool left = button == Qt::LeftButton;
  const bool right = button == Qt::RightButton;
  if (type == QEvent::MouseButtonPress) {
    if (left) Report(WM_LBUTTONDOWN);
    if (right) Report(WM_RBUTTONDOWN);
    // Qt would open the menu on this press, so that a press, a drag and a
    // release on an item would choose it in one gesture: the press is kept
    // from it, and the menu opens on the release, as a right click acts.
    if (right && has_menu_) return true;
  } else if (type == QEvent::MouseButtonRelease) {
    if (left) Report(WM_LBUTTONUP);
    if (right && has_menu_) menu_.popup(QCursor::pos());
    if (right) Report(WM_RBUTTONUP);
  } else if (left) {
    Report(WM_LBUTTONDBLCLK);
  }
  return false;
}

std::unique_ptr<TTrayHost> QtDesktop::CreateTrayHost() {
  return std::make_unique<QtTrayHost>();
}

}  // namespace tk::qt
