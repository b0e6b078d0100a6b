#include <QApplication>

#include "app/FMainForm.h"
#include "platform/time/Scheduler.h"
#include "toolkit/Application.h"
#include "toolkit/qt/QtDesktop.h"

int main(int argc, char** argv) {
  // Whole scale factors keep every drawn pixel a crisp square.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication qapp(argc, argv);  // the program takes no arguments; Qt's own are honoured
  QApplication::setQuitOnLastWindowClosed(false);

  tk::qt::QtScheduler scheduler;
  tk::qt::QtDesktop desktop;
  tk::TApplication app(desktop, scheduler);
  app.SetTitle("Quorvane Cdplayer");

  auto* form = app.CreateForm<TMainForm>();
  tk::qt::InstallTerminationHandler([form] { form->Close(); });
  app.Run();
  return 0;
}
