// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <algorithm>

#include "toolkit/Menus.h"
#include "toolkit/qt/QtDesktop.h"

namespace tk::qt {

TPoint QtDesktop::CursorPos() const {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

int QtDesktop::TrackPopupMenu(const std::vector<TMenuLine>& lines, TPoint screen) {
  QMenu menu;
  QMenu* sub = nullptr;  // the submenu the level-1 lines go into
  std::vector<QAction*> actions;
  for (const TMenuLine& line : lines) {
    QMenu& into = line.Level > 0 && sub != nullptr ? *sub : menu;
    if (line.Separator) {
      actions.push_back(into.addSeparator());
      continue;
    }
    const QString text = QString::fromUtf8(line.Caption.data(), qsizetype(line.Caption.size()));
    if (line.Submenu && line.Level == 0) {
      sub = menu.addMenu(text);
      sub->setEnabled(line.Enabled);
      actions.push_back(sub->menuAction());
      continue;
    }
    QAction* action = into.addAction(text);
    // Only a checked item shows a mark, as check items in menus always have.
    action->setCheckable(line.Checked);
    action->setChecked(line.Checked);
    action->setEnabled(line.Enabled);
    actions.push_back(action);
  }
  // Runs an event loop of its own until the menu closes; posted messages are
  // handled meanwhile.
  QAction* chosen = menu.exec(QPoint(screen.X, screen.Y));
  auto it = std::find(actions.begin(), actions.end(), chosen);
  return chosen && it != actions.end() ? int(it - actions.begin()) : -1;
}

}  // namespace tk::qt
