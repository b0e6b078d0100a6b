// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's notifications against a stand-in notification server on a
// session bus of the test's own (the test runs under dbus-run-session).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QStringList>
#include <QVariantMap>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include "Identity.h"
#include "app/desktop/DesktopNotifications.h"

namespace {

// org.freedesktop.Notifications as a test needs it: every call written
// down, Notify answered as the test says.
class StandInServer final : public QDBusVirtualObject {
 public:
  // What Notify gets back. Only kId is a proper answer, a single unsigned number; kError is a
  // D-Bus error, kText a string where the number belongs, and kTwoIds a reply with one value too
  // many.
  enum class Answer { kId, kError, kText, kTwoIds };
  struct Call {
    QString member;
    QString signature;
    QVariantList args;
  };

  // False hands a message that is no method call back to Qt. The lock covers the whole answer, so
  // a test may read the calls or change the answer whichever thread Qt delivers on.
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.type() != QDBusMessage::MethodCallMessage) return false;
    std::lock_guard lock(mutex_);
    // Written down before the reply is sent: a test that sees the call counted cannot take it that
    // the sender has its answer yet.
    calls_.push_back({m.member(), m.signature(), m.arguments()});
    if (m.member() != QLatin1String("Notify")) {
      bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                  m.member()));
      return true;
    }
    switch (answer_) {
      case Answer::kId:
        // The counter moves on only here, so refused or malformed answers use up no id. Being a
        // uint, it goes out as D-Bus type u.
        bus.send(m.createReply(QVariantList{next_id_++}));
        break;
      case Answer::kError:
        bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                    QStringLiteral("not now")));
        break;
      case Answer::kText:
        bus.send(m.createReply(QVariantList{QStringLiteral("7")}));
        break;
      case Answer::kTwoIds:
        bus.send(m.createReply(QVariantList{7u, 8u}));
        break;
    }
    return true;
  }
  QString introspect(const QString&) const override { return {}; }

  // A copy taken under the lock, so a test can walk through it while more calls come in.
  std::vector<Call> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void SetAnswer(Answer a) {
    std::lock_guard lock(mutex_);
    answer_ = a;
  }

 private:
  std::mutex mutex_;
  std::vector<Call> calls_;
  Answer answer_ = Answer::kId;
  // Any start but 0 would do, as 0 is what the tests read as no notice shown.
  uint next_id_ = 41;
};

// Runs the event loop until `done`, for at most five seconds.
bool PumpUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(5000);
  // The condition is tried before the deadline, so one that already holds returns true without
  // running the loop at all.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A little more of the loop, for what should not come.
void PumpFor(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class Notifications : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected())
      GTEST_SKIP() << "no session bus: run under dbus-run-session";
    // A second connection under its own name, apart from sessionBus(), so that calls and answers
    // really travel over the bus.
    server_bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in"));
    ASSERT_TRUE(server_bus.isConnected());
    // Only the object is put up here. The service name waits for Serve(), which lets a test begin
    // without a server.
    ASSERT_TRUE(server_bus.registerVirtualObject(QString::fromLatin1(TDesktopNotifications::kPath),
                                                 &server));
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp too, and then the connection was never made.
    if (!server_bus.isConnected()) return;
    Leave();
    server_bus.unregisterObject(QString::fromLatin1(TDesktopNotifications::kPath));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
  }
  void Serve() {
    ASSERT_TRUE(server_bus.registerService(QString::fromLatin1(TDesktopNotifications::kService)));
    // Until the bus has told our own connection, a call may still miss it.
    ASSERT_TRUE(PumpUntil([] {
      return QDBusConnection::sessionBus().interface()->isServiceRegistered(
          QString::fromLatin1(TDesktopNotifications::kService));
    }));
  }
  void Leave() {
    server_bus.unregisterService(QString::fromLatin1(TDesktopNotifications::kService));
  }
  std::size_t Notifies() {
    std::size_t n = 0;
    // Calls of other members are recorded as well, though refused, so they are left out of the
    // count.
    for (const auto& c : server.Calls())
      n += c.member == QLatin1String("Notify");
    return n;
  }
  // Notify's second argument is the id of the notice to replace, 0 for a new one.
  uint ReplacesOf(std::size_t call) { return server.Calls().at(call).args.at(1).toUInt(); }

  // Declared before the server, so it is destroyed after it. The empty name gives an unconnected
  // handle until SetUp.
  QDBusConnection server_bus{QString()};
  StandInServer server;
};

TEST_F(Notifications, ANoticeGoesOutWithThePlayersNameIconAndTexts) {
  Serve();
  TDesktopNotifications desktop;
  desktop.Show({"Track 3: Name", "Artist - Title"});
  ASSERT_TRUE(PumpUntil([&] { return desktop.ShownId() != 0; }));
  const auto calls = server.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].member, QStringLiteral("Notify"));
  // In order: name, id replaced, icon, summary, body, actions, hints and timeout. A timeout of -1
  // leaves the duration to the server.
  EXPECT_EQ(calls[0].signature, QStringLiteral("susssasa{sv}i"));
  const QVariantList& a = calls[0].args;
  EXPECT_EQ(a[0].toString(), QStringLiteral("Quorvane CD Player"));
  EXPECT_EQ(a[1].toUInt(), 0u);
  EXPECT_EQ(a[2].toString(), QString::fromLatin1(kAppId));
  EXPECT_EQ(a[3].toString(), QStringLiteral("Track 3: Name"));
  EXPECT_EQ(a[4].toString(), QStringLiteral("Artist - Title"));
  EXPECT_TRUE(a[5].toStringList().isEmpty());
  EXPECT_EQ(a[7].toInt(), -1);
  EXPECT_EQ(desktop.ShownId(), 41u);
}

TEST_F(Notifications, EachNoticeReplacesTheOneBeforeAndOnlyTheNewestWaiting) {
  Serve();
  TDesktopNotifications desktop;
  desktop.Show({"Track 1", ""});
  // These come while the first is on its way: only the last is worth it.
  desktop.Show({"Track 2", ""});
  desktop.Show({"Track 3", ""});
  // No event loop has run since the first Show, so its answer cannot have been handled yet. Track
  // 1 gets 41; this one then goes out replacing 41 and gets 42, while Tracks 2 and 3 are never
  // sent.
  desktop.Show({"Track 4: Ü — ✓", "Ärtist - Tïtle"});
  ASSERT_TRUE(PumpUntil([&] { return desktop.ShownId() == 42; }));
  // Time for a wrongly kept Track 2 or 3 to turn up before the calls are counted.
  PumpFor(200);
  const auto calls = server.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args[3].toString(), QStringLiteral("Track 1"));
  EXPECT_EQ(calls[1].args[3].toString(), QString::fromUtf8("Track 4: Ü — ✓"));
  EXPECT_EQ(calls[1].args[4].toString(), QString::fromUtf8("Ärtist - Tïtle"));
  EXPECT_EQ(ReplacesOf(1), 41u);
  desktop.Show({"Track 5", ""});
  ASSERT_TRUE(PumpUntil([&] { return Notifies() == 3; }));
  EXPECT_EQ(ReplacesOf(2), 42u);
}

TEST_F(Notifications, WithoutAServerNothingIsShownAndALaterServerGetsTheNext) {
  TDesktopNotifications desktop;
  desktop.Show({"Track 1", ""});
  desktop.Show({"Track 2", ""});
  PumpFor(500);
  EXPECT_EQ(desktop.ShownId(), 0u);
  EXPECT_TRUE(server.Calls().empty());
  Serve();
  desktop.Show({"Track 3", ""});
  ASSERT_TRUE(PumpUntil([&] { return desktop.ShownId() != 0; }));
  // One call, not three: the notices shown without a server were dropped, not saved up for it.
  ASSERT_EQ(Notifies(), 1u);
  EXPECT_EQ(ReplacesOf(0), 0u);
  // The server goes: the id it gave means nothing to the next one.
  Leave();
  ASSERT_TRUE(PumpUntil([] {
    return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(TDesktopNotifications::kService));
  }));
  desktop.Show({"Track 4", ""});
  ASSERT_TRUE(PumpUntil([&] { return desktop.ShownId() == 0; }));
  Serve();
  desktop.Show({"Track 5", ""});
  // Tracks 3 and 5; Track 4 found no server. Index 1 is therefore Track 5, which must not name the
  // id the first server gave.
  ASSERT_TRUE(PumpUntil([&] { return Notifies() == 2; }));
  EXPECT_EQ(ReplacesOf(1), 0u);
}

TEST_F(Notifications, AnAnswerThatIsNotOneIdIsNoId) {
  Serve();
  TDesktopNotifications desktop;
  desktop.Show({"Track 1", ""});
  ASSERT_TRUE(PumpUntil([&] { return desktop.ShownId() == 41; }));
  for (auto answer : {StandInServer::Answer::kError, StandInServer::Answer::kText,
                      StandInServer::Answer::kTwoIds}) {
    server.SetAnswer(answer);
    // In the first round this is 1: the bad answer goes to call 1 and the good one to call 2,
    // which is before + 1. Each round ends with an id shown, so the next bad answer has one to
    // clear.
    const std::size_t before = Notifies();
    desktop.Show({"Track 2", ""});
    ASSERT_TRUE(PumpUntil([&] { return Notifies() == before + 1; }));
    ASSERT_TRUE(PumpUntil([&] { return desktop.ShownId() == 0; }));
    server.SetAnswer(StandInServer::Answer::kId);
    desktop.Show({"Track 3", ""});
    ASSERT_TRUE(PumpUntil([&] { return desktop.ShownId() != 0; }));
    EXPECT_EQ(ReplacesOf(before + 1), 0u);
  }
}

TEST_F(Notifications, AnAnswerAfterTheSenderWentIsDropped) {
  Serve();
  {
    TDesktopNotifications desktop;
    desktop.Show({"Track 1", ""});
  }
  // The call had left before the sender was destroyed; only its answer was outstanding.
  ASSERT_TRUE(PumpUntil([&] { return Notifies() == 1; }));
  PumpFor(200);  // the answer arrives to nobody, harmlessly
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's event loop, which PumpUntil and PumpFor run, needs the application object first.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
