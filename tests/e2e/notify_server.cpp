// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in notification server for the whole-program tests: owns
// org.freedesktop.Notifications on the session bus and writes one line per
// Notify to stdout, "replaces_id|app_icon|summary|body", answering with ids
// from 1. Says "ready" on stderr once the name is its own.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cstdio>

namespace {

class Server final : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.type() != QDBusMessage::MethodCallMessage) return false;
    if (m.member() != QLatin1String("Notify") || m.signature() != QLatin1String("susssasa{sv}i")) {
      bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                  m.member()));
      return true;
    }
    const QVariantList a = m.arguments();
    std::printf("%u|%s|%s|%s\n", a[1].toUInt(), qPrintable(a[2].toString()),
                qPrintable(a[3].toString()), qPrintable(a[4].toString()));
    std::fflush(stdout);
    bus.send(m.createReply(QVariantList{++next_}));
    return true;
  }
  QString introspect(const QString&) const override { return {}; }

 private:
  uint next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Server server;
  if (!bus.isConnected() ||
      !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server) ||
      !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
    std::fprintf(stderr, "notify_server: cannot serve on the session bus\n");
    return 1;
  }
  std::fprintf(stderr, "ready\n");
  return app.exec();
}
