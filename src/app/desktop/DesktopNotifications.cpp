// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "Identity.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

TDesktopNotifications::TDesktopNotifications()
    : self_(std::make_shared<TDesktopNotifications*>(this)) {}

TDesktopNotifications::~TDesktopNotifications() {
  *self_ = nullptr;
}

void TDesktopNotifications::Show(const TTrackNotice& notice) {
  // One call at a time, so that each replaces the one before by its id; of
  // the notices that come meanwhile only the newest is worth showing.
  if (pending_) {
    waiting_ = notice;
    return;
  }
  Send(notice);
}

void TDesktopNotifications::Send(const TTrackNotice& notice) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kService), QStringLiteral("Notify"));
  QVariantMap hints;
  hints[QStringLiteral("desktop-entry")] = QString::fromLatin1(kAppId);
  call << QStringLiteral("Quorvane CD Player") << uint(id_) << QString::fromLatin1(kAppId)
       << Q(notice.summary) << Q(notice.body) << QStringList{} << hints << int(-1);
  pending_ = true;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, self = self_] {
    watcher->deleteLater();
    if (*self == nullptr) return;
    const QDBusMessage reply = watcher->reply();
    std::optional<std::uint32_t> id;
    // Only the answer the interface promises: one unsigned number.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("u"))
      id = reply.arguments().at(0).toUInt();
    (*self)->Answered(id);
  });
}

void TDesktopNotifications::Answered(std::optional<std::uint32_t> id) {
  pending_ = false;
  // No server (or one that answered wrongly): the next notice starts afresh.
  id_ = id.value_or(0);
  if (!waiting_) return;
  const TTrackNotice next = *waiting_;
  waiting_.reset();
  Send(next);
}
