// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include <QString>

#include "toolkit/Native.h"

class QWidget;

namespace tk::qt {

class QtFormWindow;

// The Qt widget for a native control, as a child of its form's window at the
// control's place: QLabel, QLineEdit, QPushButton, or QListWidget in icon
// mode with an in-place editor. Texts are plain text everywhere.
std::unique_ptr<TNativeHost> CreateQtNative(QtFormWindow& window, TNativeControl& control);

// The widget that shows `control`, or null while it has none.
QWidget* NativeWidget(const TNativeControl& control);

// UTF-8 in both directions.
QString ToQt(const std::string& s);
std::string FromQt(const QString& s);

// A caption as a widget shows it: carriage returns (alone or before a line
// feed) become line feeds.
QString DisplayText(const std::string& caption);

}  // namespace tk::qt
