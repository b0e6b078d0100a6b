// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/QtDesktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <atomic>
#include <map>
#include <optional>

#include "platform/time/TimerQueue.h"
#include "toolkit/Messages.h"
#include "toolkit/qt/QtFixedWindow.h"
#include "toolkit/qt/QtFormWindow.h"

namespace tk::qt {

// --- scheduler ---------------------------------------------------------------

namespace {
// The event-loop level at which the scheduler is firing timers on the main
// thread, or -1. What those timers post or paint on the main thread is
// dispatched at the end of the same wake, not in a loop pass of its own; a
// modal loop run inside a timer's callback, and every other thread, post
// as usual.
std::atomic<int> g_wake_level{-1};

bool InsideWake() {
  const int level = g_wake_level.load(std::memory_order_relaxed);
  if (level < 0) return false;
  QThread* here = QThread::currentThread();
  return here == qApp->thread() && here->loopLevel() == level;
}
}  // namespace

struct QtScheduler::Impl {
  QElapsedTimer clock;
  timing::TimerQueue queue;
  // One repeating precise Qt timer, set for the queue's next wake. While the
  // wakes come at its interval (the sound's tick, every slower timer riding
  // on it) Qt carries it on by itself, which costs far less than setting a
  // timer afresh for every wake.
  QTimer wake;
  // When it fires next, at the earliest; nothing while it is stopped.
  std::optional<timing::Duration> fires_at;
  bool firing = false;
  std::map<WatchId, std::unique_ptr<QSocketNotifier>> watched;
  WatchId next_watch = 1;

  timing::Duration Now() const { return timing::Duration(clock.nsecsElapsed() / 1000); }

  void Rearm() {
    if (firing) return;  // FireDue's caller re-arms once it is done
    const std::optional<timing::Duration> next = queue.NextWake();
    if (!next) {
      wake.stop();
      fires_at.reset();
      return;
    }
    // Qt counts whole milliseconds: a timer that fires at the wake or less
    // than one after it is as good as can be had.
    if (fires_at && *fires_at >= *next && *fires_at - *next < timing::Millis(1)) return;
    // Rounded up, never under 1 ms: Qt never fires early, so neither do we,
    // and an interval of 0 would spin.
    const timing::Duration now = Now();
    const auto ahead = std::max<timing::Duration::rep>((*next - now).count(), 0);
    const int ms = std::max(1, int((ahead + 999) / 1000));
    wake.start(ms);
    fires_at = now + timing::Millis(ms);
  }

  void Wake() {
    const timing::Duration now = Now();
    // The repeating timer's next timeout is one interval on, unless this one
    // came more than an interval late and Qt counted afresh from now.
    if (fires_at) {
      const timing::Duration after = *fires_at + timing::Millis(wake.interval());
      fires_at = now < after ? std::optional(after) : std::nullopt;
    }
    firing = true;
    const int outer_level = g_wake_level.load(std::memory_order_relaxed);
    g_wake_level.store(QThread::currentThread()->loopLevel(), std::memory_order_relaxed);
    try {
      queue.FireDue(Now());
    } catch (...) {
      g_wake_level.store(outer_level, std::memory_order_relaxed);
      firing = false;
      Rearm();
      throw;
    }
    g_wake_level.store(outer_level, std::memory_order_relaxed);
    firing = false;
    Rearm();
    // The messages and paints of this wake, now: one loop pass a wake.
    MessageQueue::Instance().DispatchPending();
  }
};

QtScheduler::QtScheduler() : impl_(std::make_unique<Impl>()) {
  impl_->clock.start();
  impl_->wake.setTimerType(Qt::PreciseTimer);
  QObject::connect(&impl_->wake, &QTimer::timeout, [impl = impl_.get()] { impl->Wake(); });
}

QtScheduler::~QtScheduler() = default;

timing::Duration QtScheduler::Now() const {
  return impl_->Now();
}

QtScheduler::TimerId QtScheduler::StartTimer(timing::Millis interval, timing::Millis slack,
                                             std::function<void()> fire) {
  const TimerId id = impl_->queue.Add(impl_->Now(), interval, slack, std::move(fire));
  impl_->Rearm();
  return id;
}

QtScheduler::TimerId QtScheduler::SingleShot(timing::Millis delay, timing::Millis slack,
                                             std::function<void()> fire) {
  const TimerId id = impl_->queue.AddOnce(impl_->Now(), delay, slack, std::move(fire));
  impl_->Rearm();
  return id;
}

void QtScheduler::StopTimer(TimerId id) {
  impl_->queue.Remove(id);
  impl_->Rearm();
}

QtScheduler::WatchId QtScheduler::WatchReadable(int fd, std::function<void()> readable) {
  auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated,
                   [readable = std::move(readable)] { readable(); });
  const WatchId id = impl_->next_watch++;
  impl_->watched[id] = std::move(notifier);
  return id;
}

void QtScheduler::StopWatching(WatchId id) {
  // Later, not now: the notifier may be the one whose signal runs. The
  // application takes it meanwhile, in case no loop runs again.
  auto it = impl_->watched.find(id);
  if (it == impl_->watched.end()) return;
  it->second->setEnabled(false);
  it->second->setParent(QCoreApplication::instance());
  it->second.release()->deleteLater();
  impl_->watched.erase(it);
}

// --- desktop -----------------------------------------------------------------

namespace {

// Receives the wake-up events that posted messages send to the event loop.
class Dispatcher final : public QObject {
 public:
  static constexpr QEvent::Type kWake = QEvent::Type(QEvent::User + 1);
  bool event(QEvent* e) override {
    if (e->type() != kWake) return QObject::event(e);
    MessageQueue::Instance().DispatchPending();
    return true;
  }
};

TColor ColorOf(const QColor& c) {
  return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QString TextOf(const std::string& s) {
  QString text = QString::fromUtf8(s.data(), qsizetype(s.size()));
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

struct QtDesktop::Impl {
  Dispatcher dispatcher;
};

QtDesktop::QtDesktop() : impl_(std::make_unique<Impl>()) {
  LoadSystemPalette();
  Dispatcher* d = &impl_->dispatcher;
  MessageQueue::Instance().SetWakeup([d] {
    if (!InsideWake()) QCoreApplication::postEvent(d, new QEvent(Dispatcher::kWake));
  });
}

QtDesktop::~QtDesktop() {
  MessageQueue::Instance().SetWakeup(nullptr);
}

bool QtDesktop::LoadSystemPalette() {
  const QPalette p = QApplication::palette();
  SystemPalette& s = SystemPalette::Current();
  const std::pair<unsigned, QColor> entries[] = {
      {COLOR_BTNFACE, p.color(QPalette::Button)},
      {COLOR_BTNHIGHLIGHT, p.color(QPalette::Light)},
      {COLOR_BTNSHADOW, p.color(QPalette::Dark)},
      {COLOR_3DDKSHADOW, p.color(QPalette::Shadow)},
      {COLOR_3DLIGHT, p.color(QPalette::Midlight)},
      {COLOR_BTNTEXT, p.color(QPalette::ButtonText)},
      {COLOR_INFOBK, p.color(QPalette::ToolTipBase)},
      {COLOR_INFOTEXT, p.color(QPalette::ToolTipText)},
      {COLOR_WINDOW, p.color(QPalette::Base)},
      {COLOR_WINDOWTEXT, p.color(QPalette::WindowText)},
      {COLOR_HIGHLIGHT, p.color(QPalette::Highlight)},
      {COLOR_HIGHLIGHTTEXT, p.color(QPalette::HighlightedText)},
      {COLOR_GRAYTEXT, p.color(QPalette::Disabled, QPalette::Text)},
  };
  bool changed = false;
  for (const auto& [index, color] : entries) {
    if (s.Get(index) == ColorOf(color)) continue;
    s.Set(index, ColorOf(color));
    changed = true;
  }
  return changed;
}

std::unique_ptr<TFormHost> QtDesktop::CreateFormHost(TForm& form) {
  return std::make_unique<QtFormWindow>(form);
}

std::string QtDesktop::ChooseFileToOpen(TForm* owner, const std::string& caption,
                                        const std::string& folder, const std::string& filter) {
  QWidget* parent = owner ? dynamic_cast<QtFormWindow*>(owner->Host()) : nullptr;
  // The platform's own dialog (the desktop portal's where the platform theme
  // asks for it), modal, with its event loop running meanwhile.
  const QString chosen =
      QFileDialog::getOpenFileName(parent, TextOf(caption), TextOf(folder), TextOf(filter));
  return chosen.toStdString();
}

int QtDesktop::MessageBox(TForm* owner, const std::string& text, const std::string& caption,
                          unsigned type) {
  QWidget* parent = owner ? dynamic_cast<QtFormWindow*>(owner->Host()) : nullptr;
  QMessageBox box(parent);
  // A box, not a window to maximise: its modal loop must not end, so it is
  // only asked back to normal.
  box.setWindowFlags(DialogFlags());
  KeepNormal(
      box, [] { return false; }, /*recreate=*/false);
  box.setWindowTitle(TextOf(caption));
  box.setText(TextOf(text));
  box.setTextFormat(Qt::PlainText);  // names users typed are shown, never interpreted
  switch (type & 0xF0) {
    case MB_ICONERROR:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONWARNING:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      return IDOK;
  }
}

void QtDesktop::ShowHint(const std::string& text, TPoint screen, TColor color) {
  QPalette p = QToolTip::palette();
  const TColor rgb = ColorToRGB(color);
  p.setColor(QPalette::ToolTipBase, QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
  QToolTip::setPalette(p);
  QToolTip::showText(QPoint(screen.X, screen.Y), TextOf(text));
}

void QtDesktop::HideHint() {
  QToolTip::hideText();
}

TRect QtDesktop::WorkArea() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {0, 0, 1024, 768};
  const QRect r = screen->availableGeometry();
  return Bounds(r.x(), r.y(), r.width(), r.height());
}

bool QtDesktop::IsActive() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

TPoint QtDesktop::ClientOrigin(const TForm& form) const {
  const auto* w = dynamic_cast<const QtFormWindow*>(form.Host());
  if (!w) return {form.Left(), form.Top()};
  const QPoint p = w->mapToGlobal(QPoint(0, 0));
  return {p.x(), p.y()};
}

void QtDesktop::RunLoop() {
  QApplication::exec();
}

void QtDesktop::Quit() {
  // exit(), not quit(): Qt's quit asks every window to close first, and ours
  // leave closing to their forms. Deferred so the asking handler returns.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void QtDesktop::ProcessEvents() {
  QCoreApplication::processEvents();
}

// --- signals -----------------------------------------------------------------

namespace {
int g_signal_pipe[2] = {-1, -1};
void OnSignal(int) {
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_signal_pipe[1], &c, 1);
}
}  // namespace

void InstallTerminationHandler(std::function<void()> onSignal) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) != 0) return;
  ::fcntl(g_signal_pipe[1], F_SETFL, O_NONBLOCK);
  auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, [onSignal = std::move(onSignal)] {
    char buf[16];
    [[maybe_unused]] ssize_t n = ::read(g_signal_pipe[0], buf, sizeof buf);
    onSignal();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    ::sigaction(sig, &sa, nullptr);
}

std::string MessageBoxText(const std::string& text) {
  return TextOf(text).toStdString();
}

bool SaveFormPicture(const TForm& form, const std::string& path) {
  const TBitmap& picture = form.Picture();
  if (picture.Width() == 0 || picture.Height() == 0) return false;
  const QImage image(reinterpret_cast<const uchar*>(picture.Scanline(0)), picture.Width(),
                     picture.Height(), picture.Width() * 4, QImage::Format_RGB32);
  return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace tk::qt
