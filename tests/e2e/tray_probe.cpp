// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon on the real Qt back end, with nothing else around it: every
// event it reports is written to stdout, one line each, for the script that
// clicks it under a real X server with a notification area.
#include <QApplication>
#include <cstdio>

#include "app/PlayerIcon.h"
#include "app/TrayIcon.h"
#include "toolkit/Application.h"
#include "toolkit/Menus.h"
#include "toolkit/qt/QtDesktop.h"

namespace {
void Say(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  tk::qt::QtScheduler scheduler;
  tk::qt::QtDesktop desktop;
  tk::TApplication app(desktop, scheduler);

  auto* menu = new tk::TPopupMenu(&app);
  auto* hello = new tk::TMenuItem(&app);
  hello->SetCaption("&Hello");
  hello->OnClick = [](tk::TObject*) { Say("menu hello"); };
  auto* exit = new tk::TMenuItem(&app);
  exit->SetCaption("&Exit");
  exit->OnClick = [&app](tk::TObject*) { app.Terminate(); };
  menu->Add(hello);
  menu->Add(exit);

  auto* tray = new TTrayIcon(&app);
  tray->OnClick = [](tk::TObject*) { Say("click"); };
  tray->OnDblClick = [](tk::TObject*) { Say("dblclick"); };
  tray->OnRightClick = [](tk::TObject*, tk::TMouseButton, tk::TShiftState, int, int) {
    Say("right");
  };
  tray->SetPopupMenu(menu);
  // In the order a stored layout gives them: Active before the picture.
  tray->SetActive(true);
  tk::TBitmap icon;
  PaintPlayerIcon(icon);
  tray->SetIcon(icon);
  tray->SetToolTip("Quorvane CD Player");
  Say(tray->Available() ? "available" : "unavailable");
  desktop.RunLoop();
  Say("bye");
  return 0;
}
