// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "toolkit/qt/QtNativeBase.h"

namespace tk {
class TListView;
}

namespace tk::qt {

class QtFormWindow;

// The list view's host: a QListWidget in icon mode whose items are edited in
// place (Enter ends the edit, Shift+Enter starts a new line).
std::unique_ptr<QtNativeBase> CreateQtListHost(QtFormWindow& window, TListView& view);

}  // namespace tk::qt
