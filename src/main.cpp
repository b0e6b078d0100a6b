// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start: one player per user, then the front panel.
#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Identity.h"
#include "app/DriveWatch.h"
#include "app/DroppedDisc.h"
#include "app/FMainForm.h"
#include "app/PanelCommands.h"
#include "app/Settings.h"
#include "app/desktop/Browser.h"
#include "app/desktop/DesktopNotifications.h"
#include "app/desktop/ModuleFetcher.h"
#include "app/desktop/MprisService.h"
#include "catalogue/online/LookupsModule.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/DigitalDevice.h"
#include "platform/cdaudio/Drives.h"
#include "platform/hotplug/Monitor.h"
#include "platform/instance/Guard.h"
#include "platform/mixer/Mixer.h"
#include "platform/modules/Module.h"
#include "platform/recorder/RecorderTap.h"
#include "platform/sound/AlsaSink.h"
#include "platform/sound/NullSink.h"
#include "platform/sound/Output.h"
#include "platform/sound/PulseModule.h"
#include "platform/time/StartTrace.h"
#include "toolkit/Application.h"
#include "toolkit/qt/QtDesktop.h"
#include "toolkit/qt/QtTranslations.h"

namespace {

// Qt's own options, taken by its application object from any command line:
// not honoured here (they would change what runs, or abort the start), and
// passed over as before, with the value each takes.
constexpr const char* kQtOptionsWithValue[] = {"platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "qwindowicon",
                                               "qwindowtitle",
                                               "display",
                                               "geometry",
                                               "style",
                                               "stylesheet",
                                               "session",
                                               "name",
                                               "title",
                                               "visual",
                                               "ncols",
                                               "cmap",
                                               "qmljsdebugger"};
constexpr const char* kQtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

bool Named(const char* const* begin, const char* const* end, const std::string& name) {
  for (auto it = begin; it != end; ++it)
    if (name == *it) return true;
  return false;
}

// The arguments less Qt's own options.
QStringList OurArguments(int argc, char** argv) {
  QStringList args{QStringLiteral("quorvane-cdplayer")};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const std::size_t dashes = a.rfind("--", 0) == 0 ? 2 : a.rfind('-', 0) == 0 ? 1 : 0;
    const std::string name = a.substr(dashes);
    if (dashes > 0 && Named(std::begin(kQtOptionsWithValue), std::end(kQtOptionsWithValue), name)) {
      ++i;  // and its value
      continue;
    }
    if (dashes > 0 && Named(std::begin(kQtFlags), std::end(kQtFlags), name)) continue;
    args << QString::fromLocal8Bit(argv[i]);
  }
  return args;
}

void Say(const std::string& line) {
  std::fprintf(stderr, "quorvane-cdplayer: %s\n", line.c_str());
}

// What the command line asks; nothing when the start ends here, with
// `exit_code` set.
struct TStartRequest {
  std::string command;             // a remote command, "" for none
  std::vector<std::string> discs;  // absolute paths and cdda:// URIs
};

std::optional<TStartRequest> ParseCommandLine(int argc, char** argv, int* exit_code) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("A small player for audio CDs, disc images and a built-in demo disc.\n"
                     "A second start hands its discs or its command to the player that runs."));
  // Not Qt's help option: that one offers --help-all, Qt's own options,
  // which are not honoured here.
  parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("Show this help and exit.")));
  parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                      QStringLiteral("Show the version and exit.")));
  struct Command {
    const char* name;
    const char* help;
  };
  // The remote commands: each acts on the running player as its button does.
  const Command commands[] = {
      {"play-pause", "Play or pause, as the play button does."},
      {"play", "Play (starts a player when none runs)."},
      {"pause", "Pause a playing disc."},
      {"stop", "Stop the disc."},
      {"next", "Go to the next track."},
      {"previous", "Go to the previous track."},
      {"eject", "Stop the disc and open the drive's tray."},
  };
  for (const Command& c : commands)
    parser.addOption(QCommandLineOption(QString::fromLatin1(c.name), QString::fromLatin1(c.help)));
  parser.addPositionalArgument(
      QStringLiteral("disc"),
      QStringLiteral("A cue sheet or cdrdao .toc, an audio file with its sheet beside it, a "
                     "folder with one sheet, a file:// URI of one, a CD drive (/dev/sr0, "
                     "cdda://sr0). The first plays; further sheets go to Recent Discs."),
      QStringLiteral("[disc...]"));
  *exit_code = 0;
  if (!parser.parse(OurArguments(argc, argv))) {
    Say(parser.errorText().toStdString() + " (--help lists the options)");
    *exit_code = 1;
    return std::nullopt;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    // Without an application object Qt cannot know the program's name.
    QString help = parser.helpText();
    help.replace(QStringLiteral("<executable_name>"), QStringLiteral("quorvane-cdplayer"));
    std::fputs(help.toLocal8Bit().constData(), stdout);
    return std::nullopt;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    std::printf("quorvane-cdplayer %s\n", kAppVersion);
    return std::nullopt;
  }
  TStartRequest request;
  for (const Command& c : commands) {
    if (!parser.isSet(QString::fromLatin1(c.name))) continue;
    if (!request.command.empty()) {
      Say("one command at a time (--" + request.command + ", --" + c.name + ")");
      *exit_code = 1;
      return std::nullopt;
    }
    request.command = c.name;
  }
  for (const QString& arg : parser.positionalArguments()) {
    std::string item = arg.toLocal8Bit().toStdString();
    // The running player knows no working folder of ours; a URI says what
    // it names by itself, and is the player's to judge.
    if (!item.empty() && item[0] != '/' && !instance::IsUri(item)) {
      std::error_code ec;
      item = std::filesystem::absolute(item, ec).string();
    }
    request.discs.push_back(item);
  }
  if (!request.discs.empty() && !request.command.empty() && request.command != "play") {
    Say("--" + request.command + " takes no discs");
    *exit_code = 1;
    return std::nullopt;
  }
  return request;
}

// The desktop's activation token for the window a launch raises: Wayland's
// or X11's startup id. Only a plain one travels.
std::string ActivationToken() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0' || std::strlen(v) > instance::kMaxTokenBytes) continue;
    bool plain = true;
    for (const char* c = v; *c != '\0'; ++c)
      plain = plain && *c > 0x20 && *c < 0x7F;
    if (plain) return v;
  }
  return {};
}

instance::Ask AskOf(const TStartRequest& request, const std::string& token) {
  instance::Ask ask;
  ask.token = token;
  if (!request.discs.empty()) {
    ask.kind = instance::Ask::Kind::kOpen;
    ask.targets = request.discs;
  } else if (!request.command.empty()) {
    ask.kind = instance::Ask::Kind::kCommand;
    ask.command = request.command;
  }
  return ask;
}

// How long a later start waits for the running player's answer.
constexpr int kAnswerWaitMs = 2000;

// Qt's own word on a runtime folder it does not like (wrong permissions, not
// set): the instance guard judges that folder and says so in one line of
// its own, so Qt's would only say it twice. Everything else goes through.
QtMessageHandler qt_handler = nullptr;
void WithoutRuntimeFolderWarnings(QtMsgType type, const QMessageLogContext& context,
                                  const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: ")) &&
      (message.contains(QLatin1String("runtime directory")) ||
       message.contains(QLatin1String("XDG_RUNTIME_DIR"))))
    return;
  if (qt_handler != nullptr) qt_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  qt_handler = qInstallMessageHandler(WithoutRuntimeFolderWarnings);
  timing::TraceStartStep("main");
  // --help and --version, and a remote command to a running player, touch
  // neither the display nor the store.
  int exit_code = 0;
  const std::optional<TStartRequest> request = ParseCommandLine(argc, argv, &exit_code);
  if (!request) return exit_code;
  const std::string token = ActivationToken();
  instance::Guard guard(instance::kInstanceName, AskOf(*request, token));
  timing::TraceStartStep("instance");
  if (!guard.Warning().empty())
    std::fprintf(stderr, "quorvane-cdplayer: %s\n", guard.Warning().c_str());
  if (guard.IsDuplicate()) {
    // Not an exit as if it had come forward: the user would see nothing.
    if (!guard.RequestDelivered() || !guard.AwaitAnswer(kAnswerWaitMs)) {
      std::fprintf(stderr, "quorvane-cdplayer: %s\n", guard.Problem().c_str());
      return 1;
    }
    if (!guard.Refusal().empty()) {
      Say(guard.Refusal());
      return 1;
    }
    return 0;  // the running one took it
  }
  // A command for a player that does not run; only --play starts one.
  if (!request->command.empty() && request->command != "play") {
    Say("no player is running");
    return 1;
  }

  // In the desktop's sound settings the stream is the player's, with its
  // icon, in the music role, named after the track that plays. What ALSA's
  // plugins read of it is set here, before any thread exists.
  const sound::StreamIdentity stream{"Quorvane CD Player", kAppId, kAppId};
  sound::NameAlsaStreams(stream);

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
  // Qt is given no arguments: its own options (-platform, -display, -style
  // ...) would change what runs, or abort the start.
  int qt_argc = argc > 0 ? 1 : 0;
  char* qt_argv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication qapp(qt_argc, qt_argv);
  timing::TraceStartStep("qt");
  QCoreApplication::setApplicationName(QString::fromLatin1(kAppId));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
  // Wayland's app_id, and the entry the session's portals look up.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
  QApplication::setQuitOnLastWindowClosed(false);
  tk::qt::InstallTranslations(modules::BesideProgram(QV_TRANSLATIONS), "quorvane-cdplayer");

  tk::qt::QtScheduler scheduler;
  tk::qt::QtDesktop desktop;
  tk::TApplication app(desktop, scheduler);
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
  timing::TraceStartStep("store");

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
  // A server that comes is seen as its socket is made, not at the next look.
  server.Watch(scheduler, [&output] { output.LookNow(); });
  timing::TraceStartStep("sound");
  // Watching before the drives are listed: a drive plugged in between is
  // not missed, only told twice.
  std::string no_watch;
  auto monitor = hotplug::MakeUdevMonitor(&no_watch);
  if (!monitor)
    std::fprintf(stderr, "quorvane-cdplayer: drives plugged in later are not seen (udev: %s)\n",
                 no_watch.c_str());
  auto drives = cdaudio::Drives::FromSystem(scheduler);
  auto device = std::make_unique<cdaudio::DigitalDevice>(*drives, scheduler, output);
  timing::TraceStartStep("drives");

  // Names for new discs from the online databases, on the event loop; the
  // lookups' module is loaded at the first disc looked up, the HTTP module
  // at the first request.
  TModuleFetcher fetcher;
  online::LookupsOnFirstUse lookup(
      modules::PathOf("lookups.so"), scheduler, fetcher,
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
  services.open_url = [](const std::string& url) {
    const std::vector<std::string> withheld(std::begin(sound::kAlsaStreamVariables),
                                            std::end(sound::kAlsaStreamVariables));
    if (!OpenInBrowser(url, withheld))
      std::fprintf(stderr, "quorvane-cdplayer: no browser opened %s\n", url.c_str());
  };
  auto* form = app.CreateForm<TMainForm>(services);
  timing::TraceStartStep("form");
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
  form->AfterFirstFrame(open_sound);
  scheduler.SingleShot(timing::Millis(1000), timing::Millis(0), open_sound);
  // The store's whole-file check waits for the first frame; its backups
  // are made hourly and at a clean close.
  CheckSettingsWhenIdle(settings);
  TSettingsBackups backups(scheduler, settings);

  // Only now, under its final title, does the player answer later starts.
  // What they ask comes from outside: the guard takes only well-formed
  // requests, and what they name is checked again here as a drop's is.
  guard.OnRequest = [form](const instance::Ask& ask) { return AnswerLaterStart(*form, ask); };
  guard.OnRefused = [](const std::string& why) {
    Say("a later start's request was refused: " + why);
  };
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
  // Media keys and the desktop's media controls; the player runs without
  // them. The session bus is reached once the panel has shown itself (or a
  // second after the start, where no frame comes).
  std::unique_ptr<TMprisService> mpris;
  auto start_mpris = [&mpris, form, &scheduler] {
    if (mpris) return;
    mpris = std::make_unique<TMprisService>(*form, scheduler);
    timing::TraceStartStep("mpris");
  };
  form->AfterFirstFrame(start_mpris);
  scheduler.SingleShot(timing::Millis(1000), start_mpris);
  // The discs named on the command line, once the loop runs, as a drop.
  if (!request->discs.empty())
    QTimer::singleShot(
        0, &qapp, [form, &app, &request] { app.Guard([&] { form->OpenDiscs(request->discs); }); });
  app.Run();
  backups.AtCleanClose();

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
