// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start: one player per user, then the front panel.
#include <QApplication>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Identity.h"
#include "app/DriveWatch.h"
#include "app/FMainForm.h"
#include "app/Settings.h"
#include "app/desktop/DesktopNotifications.h"
#include "app/desktop/ModuleFetcher.h"
#include "app/desktop/MprisService.h"
#include "catalogue/online/NameLookup.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/DigitalDevice.h"
#include "platform/cdaudio/Drives.h"
#include "platform/hotplug/Monitor.h"
#include "platform/instance/Guard.h"
#include "platform/mixer/Mixer.h"
#include "platform/modules/Module.h"
#include "platform/recorder/RecorderTap.h"
#include "platform/sound/NullSink.h"
#include "platform/sound/Output.h"
#include "platform/sound/PulseModule.h"
#include "toolkit/Application.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtTranslations.h"

int main(int argc, char** argv) {
  // The panel repaints small areas many times a second (the meter, the title).
  // Through X shared memory each repaint first waits for the server to let go
  // of the segment, a round trip that wakes a second thread; the few
  // kilobytes cost less sent on the socket. Qt reads this as it connects.
  qputenv("QT_XCB_NO_MITSHM", "1");
  // While playing the loop wakes for every tick of the sound; Qt's own event
  // dispatcher does less on each wake than GLib's, and nothing here needs
  // GLib's loop. A user's own setting wins.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  // Whole scale factors keep every drawn pixel a crisp square.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  // The window's X11 class is this resource name and the application's name;
  // both are the desktop entry's id, so that docks and task bars match the
  // window to the launcher (StartupWMClass). A user's own setting wins.
  if (!qEnvironmentVariableIsSet("RESOURCE_NAME")) qputenv("RESOURCE_NAME", kAppId);
  // The program takes no arguments, and Qt is given none either: its own
  // options (-platform, -display, -style ...) would change what runs, or
  // abort the start.
  int qt_argc = argc > 0 ? 1 : 0;
  char* qt_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication qapp(qt_argc, qt_argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(kAppId));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
  // Wayland's app_id, and the entry the session's portals look up.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
  QApplication::setQuitOnLastWindowClosed(false);
  tk::qt::InstallTranslations(modules::BesideProgram(QV_TRANSLATIONS), "quorvane-cdplayer");

  tk::qt::QtScheduler scheduler;
  tk::qt::QtDesktop desktop;
  tk::TApplication app(desktop, scheduler);
  // While it looks for a running player it goes by another name, so that it
  // cannot find itself.
  app.SetTitle("Quorvane Cdplayer Pre");
  instance::Guard guard;
  if (!guard.Warning().empty())
    std::fprintf(stderr, "quorvane-cdplayer: %s\n", guard.Warning().c_str());
  if (guard.IsDuplicate()) {
    if (guard.RequestDelivered()) return 0;  // the running one comes forward instead
    // Not an exit as if it had come forward: the user would see nothing.
    std::fprintf(stderr, "quorvane-cdplayer: %s\n", guard.Problem().c_str());
    return 1;
  }
  const bool unguarded = !guard.Problem().empty();
  if (unguarded)
    std::fprintf(stderr, "quorvane-cdplayer: %s; running without the single-instance check\n",
                 guard.Problem().c_str());
  app.SetTitle("Quorvane Cdplayer");
  // The launcher's token for the first window on Wayland, used once (Qt's
  // X11 platform ends an X11 launch's DESKTOP_STARTUP_ID by itself).
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    app.SetActivationToken(qEnvironmentVariable("XDG_ACTIVATION_TOKEN").toStdString());
    qunsetenv("XDG_ACTIVATION_TOKEN");
  }

  auto settings = OpenSettings();
  if (!settings) return 1;

  // In the desktop's sound settings the stream is the player's, with its
  // icon, in the music role, named after the track that plays.
  const sound::StreamIdentity stream{"Quorvane CD Player", kAppId, kAppId};
  // One connection to the sound server, for the stream and the volume.
  sound::SoundServer server(stream, modules::PathOf("pulse.so"));
  const sound::Output* named = nullptr;
  sound::Output output(
      scheduler,
      [&server, &named](std::string* why) {
        return sound::OpenDesktopSink(server, named->MediaName(), why);
      },
      {}, sound::NullSink::kProgramTick);
  named = &output;
  // The panel's first look needs no sound: nothing is opened before it.
  output.Hold();
  sound::RecorderTap heard;  // the level meter records what the output plays
  output.SetTap(&heard);
  auto mixer = sound::CreateUnlistedMixer(output.SoftwareGain());
  auto list_volumes = [&] {
    mixer->Replace(sound::ProgramVolumes(output.SoftwareGain(), server.Current()));
  };
  // The server that comes or goes takes the stream and the volume with it.
  output.SetWatch([&](const sound::Sink* playing) {
    if (server.Check()) list_volumes();
    return playing != nullptr && !playing->Served() && server.Current() != nullptr;
  });
  // Watching before the drives are listed: a drive plugged in between is
  // not missed, only told twice.
  std::string no_watch;
  auto monitor = hotplug::MakeUdevMonitor(&no_watch);
  if (!monitor)
    std::fprintf(stderr, "quorvane-cdplayer: drives plugged in later are not seen (udev: %s)\n",
                 no_watch.c_str());
  auto drives = cdaudio::Drives::FromSystem(scheduler);
  auto device = std::make_unique<cdaudio::DigitalDevice>(*drives, scheduler, output);

  // Names for new discs from the online databases, on the event loop; the
  // HTTP module is loaded at the first request.
  TModuleFetcher fetcher;
  online::LookupCache lookup_cache(online::LookupCache::DefaultPath());
  online::NameLookup lookup(
      scheduler, fetcher, lookup_cache,
      [] {
        return std::int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count());
      },
      "QuorvaneCDPlayer/" QV_VERSION " ( " QV_CONTACT " )", QV_VERSION);

  TMainFormServices services;
  services.drives = drives.get();
  services.device = device.get();
  services.store = settings;
  services.heard = &heard;
  services.mixer = mixer.get();
  services.track_shown = [&output](const std::string& title) { output.SetMediaName(title); };
  services.lookup = &lookup;
  // A word to the desktop on a new track while the panel is out of sight.
  TDesktopNotifications notifications;
  services.notify = [&notifications](const TTrackNotice& notice) { notifications.Show(notice); };
  auto* form = app.CreateForm<TMainForm>(services);
  if (form->StartFailed()) {
    delete form;  // before the device and the mixer it holds
    return 1;
  }

  // The sound and the volumes once the first frame is out (or a second on,
  // for a panel that starts unseen).
  auto open_sound = [&] {
    if (!output.Held()) return;
    server.Connection(nullptr);
    server.Check();
    list_volumes();
    output.OpenWays();
  };
  form->OnFirstFrame = [&](tk::TObject*) {
    scheduler.SingleShot(timing::Millis(0), timing::Millis(0), open_sound);
  };
  scheduler.SingleShot(timing::Millis(1000), timing::Millis(0), open_sound);

  // Only now, under its final title, does the player answer later starts.
  guard.OnComeForward = [form] { form->ComeForward(); };
  if (guard.StartAnswering()) {
    auto* notifier = new QSocketNotifier(guard.NotifyFd(), QSocketNotifier::Read, &qapp);
    QObject::connect(notifier, &QSocketNotifier::activated, [&guard] { guard.Poll(); });
  } else if (!unguarded) {
    std::fprintf(stderr, "quorvane-cdplayer: %s; later starts cannot bring this player forward\n",
                 guard.Problem().c_str());
  }
  tk::qt::InstallTerminationHandler([form] { form->Close(); });
  // Drives that come and go: the monitor's descriptor on the event loop, so
  // nothing wakes while nothing happens.
  TDriveWatch watch(*drives, *form, !cdaudio::Drives::Listed());
  std::unique_ptr<QSocketNotifier> drive_news;
  if (monitor) {
    drive_news = std::make_unique<QSocketNotifier>(monitor->Fd(), QSocketNotifier::Read);
    QObject::connect(drive_news.get(), &QSocketNotifier::activated,
                     [&watch, &monitor] { watch.HandleWaiting(*monitor); });
  }
  // Media keys and the desktop's media controls; the player runs without them.
  auto mpris = std::make_unique<TMprisService>(*form, scheduler);
  app.Run();

  // QUORVANE_REPORT names a file for an account of the run's playing, for
  // measurements from outside.
  if (const char* path = std::getenv("QUORVANE_REPORT"); path != nullptr && *path != '\0') {
    std::string why;
    if (!cdaudio::WritePlayReport(path, device->Report(), &why))
      std::fprintf(stderr, "quorvane-cdplayer: cannot write the report %s: %s\n", path,
                   why.c_str());
  }
  // The window's components hold the device, the mixer and what is heard:
  // they go first, while those still exist.
  mpris.reset();
  drive_news.reset();
  delete form;
  return 0;
}
