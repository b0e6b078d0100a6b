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
  std::vector<QAction*> actions;
  for (const TMenuLine& line : lines) {
    if (line.Separator) {
      actions.push_back(menu.addSeparator());
      continue;
    }
    QAction* action =
        menu.addAction(QString::fromUtf8(line.Caption.data(), qsizetype(line.Caption.size())));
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
