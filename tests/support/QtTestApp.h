// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// One offscreen QApplication for the whole test program.
inline QApplication& QtTestApp() {
  static int argc = 1;
  static char name[] = "qv_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}
