// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for a desktop panel that hosts tray icons over D-Bus, for the
// whole-program test on a private session bus:
//   sni_host watch            owns org.kde.StatusNotifierWatcher, says
//                             "ready", then "item SERVICE PATH" for each
//                             icon that registers
//   sni_host props SERVICE    the item's properties, "Name=value" a line
//   sni_host layout SERVICE   the item's menu as the panel would show it:
//                             "ID<TAB>type<TAB>label<TAB>enabled<TAB>toggle" a line
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <cstdio>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenu = QStringLiteral("com.canonical.dbusmenu");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Flushes after each line because stdout into a pipe is block buffered: in watch mode the process
// stays in its event loop, and a script waiting for "ready" or "item" would otherwise see nothing.
void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// The watcher's side of the protocol: items and hosts register, and a host
// is always there.
class Watcher final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierWatcher\">"
        "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
        "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" direction=\"in\"/></method>"
        "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
        "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
        "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
        "<signal name=\"StatusNotifierItemRegistered\"><arg type=\"s\"/></signal>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    const QString member = m.member();
    if (m.interface() == kProperties) {
      const QVariantMap all{{QStringLiteral("RegisteredStatusNotifierItems"), items_},
                            {QStringLiteral("IsStatusNotifierHostRegistered"), true},
                            {QStringLiteral("ProtocolVersion"), 0}};
      // The map goes in as one QVariant, so the reply carries a single a{sv} argument. It is
      // rebuilt from items_ on each Properties call and so includes every registration up to then.
      if (member == QLatin1String("GetAll")) return bus.send(m.createReply(QVariant(all)));
      if (member == QLatin1String("Get") && m.arguments().size() == 2) {
        const QString name = m.arguments()[1].toString();
        if (!all.contains(name))
          return bus.send(m.createErrorReply(
              QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), name));
        // Properties.Get answers with a D-Bus variant, hence the QDBusVariant wrapper; without it
        // the reply would carry the bare type, such as "b", and a caller expecting "v" could not
        // unpack it.
        return bus.send(m.createReply(QVariant::fromValue(QDBusVariant(all[name]))));
      }
    }
    if (m.interface() == kWatcher && member == QLatin1String("RegisterStatusNotifierItem") &&
        m.arguments().size() == 1) {
      // A path means an item on the caller's own connection.
      const QString given = m.arguments()[0].toString();
      // Given "/Tray" by the caller :1.7, the service is ":1.7" and the path "/Tray". Given
      // "org.example.Icon", that is the service and the path falls back to "/StatusNotifierItem".
      const QString service = given.startsWith(QLatin1Char('/')) ? m.service() : given;
      const QString path =
          given.startsWith(QLatin1Char('/')) ? given : QStringLiteral("/StatusNotifierItem");
      // Property and signal both use the joined form, ":1.7/Tray", while the printed line keeps
      // service and path apart. Each registration appends, so an icon that registers twice is
      // listed twice.
      items_ << service + path;
      bus.send(m.createReply());
      bus.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                          QStringLiteral("StatusNotifierItemRegistered"))
               << service + path);
      Say(QStringLiteral("item ") + service + QLatin1Char(' ') + path);
      return true;
    }
    if (m.interface() == kWatcher && member == QLatin1String("RegisterStatusNotifierHost"))
      return bus.send(m.createReply());
    // False tells Qt DBus that the call was not handled here. Introspect calls take this way too,
    // and Qt then answers them with the text from introspect().
    return false;
  }

 private:
  QStringList items_;
};

// Declared ahead because Text and TextOfArgument call each other: a variant may hold a raw
// argument, and an argument's elements may be variants.
QString Text(const QVariant& v);

// Reading moves the cursor inside `a`, even though it is const. Each recursive call must consume
// exactly one element, or the atEnd() loops would not advance; every begin call needs its matching
// end call before the parent goes on reading. An icon picture list a(iiay) with one 2x2 picture of
// 16 bytes becomes "[(2,2,16)]".
QString TextOfArgument(const QDBusArgument& a) {
  QStringList parts;
  switch (a.currentType()) {
    case QDBusArgument::ArrayType:
      // Bytes are counted, not listed.
      if (a.currentSignature() == QLatin1String("ay")) {
        QByteArray bytes;
        a >> bytes;
        return QString::number(bytes.size());
      }
      a.beginArray();
      while (!a.atEnd())
        parts << TextOfArgument(a);
      a.endArray();
      return QStringLiteral("[") + parts.join(QLatin1Char(',')) + QStringLiteral("]");
    case QDBusArgument::StructureType:
      a.beginStructure();
      while (!a.atEnd())
        parts << TextOfArgument(a);
      a.endStructure();
      return QStringLiteral("(") + parts.join(QLatin1Char(',')) + QStringLiteral(")");
    default:
      return Text(a.asVariant());
  }
}

// The D-Bus types are tested before the final toString(), which has no text for them and would
// give an empty string. QDBusVariant is unwrapped first and its content sent through here again,
// so nested variants come out as their innermost value.
QString Text(const QVariant& v) {
  const QMetaType type = v.metaType();
  if (type == QMetaType::fromType<QDBusVariant>()) return Text(v.value<QDBusVariant>().variant());
  if (type == QMetaType::fromType<QDBusArgument>()) return TextOfArgument(v.value<QDBusArgument>());
  if (type == QMetaType::fromType<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
  // A byte array that Qt has already unpacked ends up here and reads "16 bytes"; one nested in a
  // raw argument is printed by TextOfArgument as the bare "16".
  if (type == QMetaType::fromType<QByteArray>())
    return QString::number(v.toByteArray().size()) + QStringLiteral(" bytes");
  if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
  return v.toString();
}

// Blocks for at most 5000 ms. An error reply, a timeout included, is printed and ends the process
// with status 1, so callers use the returned message without checking its type.
QDBusMessage Call(const QString& service, const QString& path, const QString& iface,
                  const QString& member, const QVariantList& args) {
  QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, member);
  m.setArguments(args);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    std::fprintf(stderr, "sni_host: %s.%s: %s\n", qPrintable(iface), qPrintable(member),
                 qPrintable(reply.errorMessage()));
    std::exit(1);
  }
  return reply;
}

int Props(const QString& service) {
  const QDBusMessage reply = Call(service, QStringLiteral("/StatusNotifierItem"), kProperties,
                                  QStringLiteral("GetAll"), {kItem});
  const QDBusArgument all = reply.arguments().value(0).value<QDBusArgument>();
  QMap<QString, QVariant> map;
  all >> map;
  // QMap iterates in key order, so the lines come out sorted by property name, whatever order the
  // item sent them in.
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    Say(it.key() + QLatin1Char('=') + Text(it.value()));
  return 0;
}

// (ia{sv}av): one item, then its children.
void PrintItem(const QDBusArgument& a) {
  int id = 0;
  QVariantMap props;
  a.beginStructure();
  a >> id;
  a >> props;
  QStringList out{QString::number(id)};
  // Menus may leave out properties that have their default value, so absent ones are filled in
  // here: type "standard", enabled true. Item 3 with just the label "Play" prints as 3, standard,
  // Play, enabled, -. With toggle-type "checkmark" and toggle-state 1 the last field is
  // "checkmark:1".
  out << props.value(QStringLiteral("type"), QStringLiteral("standard")).toString();
  out << props.value(QStringLiteral("label")).toString();
  out << (props.value(QStringLiteral("enabled"), true).toBool() ? QStringLiteral("enabled")
                                                                : QStringLiteral("disabled"));
  const QString toggle = props.value(QStringLiteral("toggle-type")).toString();
  out << (toggle.isEmpty()
              ? QStringLiteral("-")
              : toggle + QLatin1Char(':') +
                    QString::number(props.value(QStringLiteral("toggle-state")).toInt()));
  // Id 0 is the root that holds the menu and no entry of its own, so it is skipped while its
  // children are still walked.
  if (id != 0) Say(out.join(QLatin1Char('\t')));
  a.beginArray();
  // Each child is a variant around another (ia{sv}av) structure, which Qt leaves as a raw
  // QDBusArgument for the recursive call to read.
  while (!a.atEnd()) {
    QDBusVariant child;
    a >> child;
    PrintItem(child.variant().value<QDBusArgument>());
  }
  a.endArray();
  a.endStructure();
}

int Layout(const QString& service) {
  const QDBusMessage menu = Call(service, QStringLiteral("/StatusNotifierItem"), kProperties,
                                 QStringLiteral("Get"), {kItem, QStringLiteral("Menu")});
  const QString path =
      menu.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
  // A panel asks whether the menu is about to change before it reads it.
  Call(service, path, kMenu, QStringLiteral("AboutToShow"), {0});
  // Parent 0 is the root, depth -1 asks for all levels, and an empty name list asks for all
  // properties.
  const QDBusMessage layout =
      Call(service, path, kMenu, QStringLiteral("GetLayout"), {0, -1, QStringList{}});
  // Argument 0 of the reply is the layout's revision number; the tree itself is argument 1.
  PrintItem(layout.arguments().value(1).value<QDBusArgument>());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (!QDBusConnection::sessionBus().isConnected()) {
    std::fprintf(stderr, "sni_host: no session bus\n");
    return 1;
  }
  if (args.size() == 2 && args[1] == QLatin1String("watch")) {
    Watcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a client that reacts to the name appearing
    // already finds the object there. "ready" follows once both have succeeded.
    if (!bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
        !bus.registerService(kWatcher)) {
      std::fprintf(stderr, "sni_host: cannot own %s\n", qPrintable(kWatcher));
      return 1;
    }
    Say(QStringLiteral("ready"));
    return app.exec();
  }
  if (args.size() == 3 && args[1] == QLatin1String("props")) return Props(args[2]);
  if (args.size() == 3 && args[1] == QLatin1String("layout")) return Layout(args[2]);
  std::fprintf(stderr, "usage: sni_host watch | props SERVICE | layout SERVICE\n");
  return 2;
}
