// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/MprisService.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <cstdio>
#include <exception>

#include "Identity.h"
#include "app/desktop/MprisModel.h"

namespace {

// Puts the player on the session bus as an MPRIS2 object and answers its D-Bus calls by hand. A
// call enters at handleMessage, moves to the object's own thread if need be, and goes through
// Answer to Dispatch, which runs a model command or reads a property map built from the model's
// state at that moment. In the other direction the model's poll calls OnChanged, and Announce
// turns the report into PropertiesChanged and Seeked signals. The service makes the model before
// the object that borrows it, and registers the object path before it claims the bus name.
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");

// The error names D-Bus itself defines, so that a client can tell a misspelt property from a
// read-only one without parsing the text.
const char kUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
const char kUnknownInterface[] = "org.freedesktop.DBus.Error.UnknownInterface";
const char kUnknownProperty[] = "org.freedesktop.DBus.Error.UnknownProperty";
const char kReadOnly[] = "org.freedesktop.DBus.Error.PropertyReadOnly";
const char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
const char kNotSupported[] = "org.freedesktop.DBus.Error.NotSupported";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The C++ type put into each QVariant decides the D-Bus type on the wire: the id must be a
// QDBusObjectPath to go out as "o", where a plain string would go as "s".
QVariantMap MetadataOf(const TMprisTrack& t) {
  QVariantMap m;
  m[QStringLiteral("mpris:trackid")] = QVariant::fromValue(QDBusObjectPath(Q(t.id)));
  // Without a disc the map holds the id alone; a length or title here would describe a track that
  // is not there.
  if (t.id == TMprisModel::kNoTrack) return m;
  m[QStringLiteral("mpris:length")] = qlonglong(t.length_us);
  m[QStringLiteral("xesam:title")] = Q(t.title);
  if (!t.album.empty()) m[QStringLiteral("xesam:album")] = Q(t.album);
  // xesam:artist is a list of strings in the metadata standard, so the one artist goes out as a
  // list of one. An empty name leaves the key out rather than sending an empty entry.
  if (!t.artist.empty()) m[QStringLiteral("xesam:artist")] = QStringList{Q(t.artist)};
  m[QStringLiteral("xesam:trackNumber")] = t.number;
  return m;
}

// Fixed values that do not depend on the model. Set also uses this map to tell a read-only
// property from one that does not exist, so a name declared in Introspection belongs here too.
QVariantMap RootProperties() {
  return {
      {QStringLiteral("CanQuit"), true},
      {QStringLiteral("CanRaise"), true},
      {QStringLiteral("HasTrackList"), false},
      {QStringLiteral("Identity"), QStringLiteral("Quorvane CD Player")},
      // The launcher entry's id, without ".desktop": the desktop's media
      // controls take the player's icon and name from it.
      {QStringLiteral("DesktopEntry"), QString::fromLatin1(kAppId)},
      // What OpenUri takes: the files and CD drives a drop takes.
      {QStringLiteral("SupportedUriSchemes"),
       QStringList{QStringLiteral("file"), QStringLiteral("cdda")}},
      {QStringLiteral("SupportedMimeTypes"),
       QStringList{QStringLiteral("application/x-cue"), QStringLiteral("application/x-cdrdao-toc"),
                   QStringLiteral("x-content/audio-cdda")}}};
}

// The keys must match the names TMprisModel::Poll reports, since Announce looks the changed values
// up here, and the value types must match those in Introspection: position_us is cast to qlonglong
// to go out as "x". Equal minimum and maximum rates tell clients that the speed cannot be changed.
QVariantMap PlayerProperties(const TMprisState& s) {
  return {{QStringLiteral("PlaybackStatus"), Q(s.playback_status)},
          {QStringLiteral("Rate"), 1.0},
          {QStringLiteral("MinimumRate"), 1.0},
          {QStringLiteral("MaximumRate"), 1.0},
          {QStringLiteral("Metadata"), MetadataOf(s.track)},
          {QStringLiteral("Volume"), s.volume},
          {QStringLiteral("Position"), qlonglong(s.position_us)},
          {QStringLiteral("CanGoNext"), s.can_go_next},
          {QStringLiteral("CanGoPrevious"), s.can_go_previous},
          {QStringLiteral("CanPlay"), s.can_play},
          {QStringLiteral("CanPause"), s.can_pause},
          {QStringLiteral("CanSeek"), s.can_seek},
          {QStringLiteral("CanControl"), true},
          {QStringLiteral("Shuffle"), s.shuffle},
          {QStringLiteral("LoopStatus"), Q(s.loop_status)}};
}

// Gives the interface elements without the enclosing node, which Dispatch adds for its own answer.
// The %1 in the text is the place of Volume's access, filled in by arg() at the end; another %
// followed by a digit in the XML would be taken for a place marker as well.
QString Introspection(bool volume_settable) {
  const QString volume = volume_settable ? QStringLiteral("readwrite") : QStringLiteral("read");
  return QStringLiteral(R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="%1"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
    <property name="Shuffle" type="b" access="readwrite"/>
    <property name="LoopStatus" type="s" access="readwrite"/>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="xml_data" type="s" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="properties" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/>
      <arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
)")
      .arg(volume);
}

}  // namespace

// The object at /org/mpris/MediaPlayer2: every call is answered here, by
// hand, so that errors say exactly what went wrong.
class TMprisService::Object final : public QDBusVirtualObject {
 public:
  // The callback captures this object, so the model must outlive it and the destructor must take
  // the callback back.
  explicit Object(TMprisModel& model) : model_(model) {
    model_.OnChanged = [this](const TMprisState& now, const TMprisModel::Changes& changes) {
      Announce(now, changes);
    };
  }
  // The model's poll timer may still fire after this object is gone; with OnChanged empty, Poll
  // skips the report instead of calling into a destroyed object.
  ~Object() override { model_.OnChanged = nullptr; }

  // Volume's access follows the state at the time of asking: "readwrite" while the volume can be
  // set, "read" otherwise.
  QString introspect(const QString&) const override {
    return Introspection(model_.State().can_set_volume);
  }

  // True tells Qt that the call is taken care of and that the reply is sent from here, even when
  // the answer is still queued for the main thread. Signals and replies are left to Qt.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    // The player is not thread-safe: its calls are made on the main thread.
    if (QThread::currentThread() == thread()) {
      Answer(message, connection);
    } else {
      // The message and the connection are captured by copy because the references end when
      // handleMessage returns. With this object as the context, a call still queued when it is
      // destroyed is dropped.
      QMetaObject::invokeMethod(
          this, [this, message, connection] { Answer(message, connection); }, Qt::QueuedConnection);
    }
    return true;
  }

 private:
  // Nothing thrown may reach Qt's event loop: a catalogue that cannot be
  // read fails the one call.
  void Answer(const QDBusMessage& m, const QDBusConnection& bus) {
    try {
      Dispatch(m, bus);
    } catch (const std::exception& e) {
      bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                  QString::fromUtf8(e.what())));
    }
  }

  // Tries Introspectable, then Properties, then the two player interfaces. Each branch has to end
  // in reply or fail: one that returned without either would leave the caller waiting until its
  // timeout.
  void Dispatch(const QDBusMessage& m, const QDBusConnection& bus) {
    const QString iface = m.interface();
    const QString member = m.member();
    const QVariantList args = m.arguments();
    const QString signature = m.signature();
    auto reply = [&](const QVariantList& out = {}) { bus.send(m.createReply(out)); };
    auto fail = [&](const char* name, const QString& text) {
      bus.send(m.createErrorReply(QString::fromLatin1(name), text));
    };

    if (iface == kIntrospectable && member == QLatin1String("Introspect")) {
      return reply({QStringLiteral("<!DOCTYPE node PUBLIC "
                                   "\"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
                                   "\"http://www.freedesktop.org/standards/dbus/1.0/"
                                   "introspect.dtd\">\n<node>") +
                    introspect(QString()) + QStringLiteral("</node>\n")});
    }
    if (iface == kProperties) {
      // The signature is compared before args is indexed, so both arguments are known to be there
      // and to be strings. A Get with other arguments falls through to UnknownMethod below.
      if (member == QLatin1String("Get") && signature == QLatin1String("ss")) {
        bool known = false;
        const QVariantMap all = PropertiesOf(args[0].toString(), &known);
        if (!known) return fail(kUnknownInterface, args[0].toString());
        const auto at = all.find(args[1].toString());
        if (at == all.end()) return fail(kUnknownProperty, args[1].toString());
        // Get returns a variant, so the value is wrapped in QDBusVariant; unwrapped, a bool would
        // go out as "b" instead of "v".
        return reply({QVariant::fromValue(QDBusVariant(*at))});
      }
      if (member == QLatin1String("GetAll") && signature == QLatin1String("s")) {
        bool known = false;
        const QVariantMap all = PropertiesOf(args[0].toString(), &known);
        if (!known) return fail(kUnknownInterface, args[0].toString());
        return reply({all});
      }
      if (member == QLatin1String("Set") && signature == QLatin1String("ssv")) {
        // The new value arrives wrapped as a D-Bus variant; Set gets what is inside it, with its
        // own type.
        return Set(args[0].toString(), args[1].toString(), args[2].value<QDBusVariant>().variant(),
                   reply, fail);
      }
      return fail(kUnknownMethod, member);
    }

    // D-Bus lets a caller leave the interface out, and then both are searched by member name. No
    // name is in both, so "Play" without an interface finds the player, while "Play" sent to the
    // root interface ends in UnknownMethod.
    const bool root = iface == kRoot || iface.isEmpty();
    const bool player = iface == kPlayer || iface.isEmpty();
    if (root && member == QLatin1String("Raise")) {
      model_.Raise();
      return reply();
    }
    if (root && member == QLatin1String("Quit")) {
      reply();  // before the player goes away
      model_.Quit();
      return;
    }
    if (player) {
      if (member == QLatin1String("Play")) return Run(&TMprisModel::Play, reply);
      if (member == QLatin1String("Pause")) return Run(&TMprisModel::Pause, reply);
      if (member == QLatin1String("PlayPause")) return Run(&TMprisModel::PlayPause, reply);
      if (member == QLatin1String("Stop")) return Run(&TMprisModel::Stop, reply);
      if (member == QLatin1String("Next")) return Run(&TMprisModel::Next, reply);
      if (member == QLatin1String("Previous")) return Run(&TMprisModel::Previous, reply);
      if (member == QLatin1String("Seek")) {
        // Checked before args[0] is read, which would be out of range for a call without
        // arguments. The match is exact: a 32-bit offset, signature "i", is refused rather than
        // widened.
        if (signature != QLatin1String("x")) return fail(kInvalidArgs, QStringLiteral("Seek(x)"));
        model_.Seek(args[0].toLongLong());
        return reply();
      }
      if (member == QLatin1String("SetPosition")) {
        if (signature != QLatin1String("ox")) {
          return fail(kInvalidArgs, QStringLiteral("SetPosition(o, x)"));
        }
        // The model ignores an id that is no longer the current track and a position outside it;
        // the caller still gets an empty reply, not an error.
        model_.SetPosition(args[0].value<QDBusObjectPath>().path().toStdString(),
                           args[1].toLongLong());
        return reply();
      }
      if (member == QLatin1String("OpenUri")) {
        if (signature != QLatin1String("s"))
          return fail(kInvalidArgs, QStringLiteral("OpenUri(s)"));
        // The model's answer is one line saying why it refused, or empty when it accepted the URI;
        // the line becomes the error's text.
        const std::string refusal = model_.OpenUri(args[0].toString().toStdString());
        if (!refusal.empty()) return fail(kInvalidArgs, Q(refusal));
        return reply();
      }
    }
    fail(kUnknownMethod, member);
  }

  // The commands return nothing, so a press the panel does not allow, with a disabled button for
  // instance, is answered just like one that worked. The reply goes out after the command has run,
  // and an exception from it becomes an error reply in Answer instead.
  template <class Reply>
  void Run(void (TMprisModel::*command)(), Reply& reply) {
    (model_.*command)();
    reply();
  }

  // Looks the name up before anything else, which keeps two errors apart: a made-up name gives
  // UnknownProperty, while "CanQuit", which exists but has no branch below, falls to the end and
  // gives PropertyReadOnly.
  template <class Reply, class Fail>
  void Set(const QString& iface, const QString& name, const QVariant& value, Reply& reply,
           Fail& fail) {
    bool known = false;
    const QVariantMap all = PropertiesOf(iface, &known);
    if (!known) return fail(kUnknownInterface, iface);
    if (!all.contains(name)) return fail(kUnknownProperty, name);
    if (iface == kPlayer && name == QLatin1String("Volume")) {
      bool ok = false;
      const double v = value.toDouble(&ok);
      if (!ok) return fail(kInvalidArgs, QStringLiteral("Volume is a double"));
      // False means there is no volume to set at the moment, the same condition under which
      // Introspection declares the property read-only.
      if (!model_.SetVolume(v)) return fail(kReadOnly, QStringLiteral("No master volume control"));
      return reply();
    }
    if (iface == kPlayer && name == QLatin1String("Shuffle")) {
      // The type is checked, not converted: QVariant would turn the string "no" into true, as it
      // does nearly every non-empty string.
      if (value.typeId() != QMetaType::Bool)
        return fail(kInvalidArgs, QStringLiteral("Shuffle is a boolean"));
      model_.SetShuffle(value.toBool());
      return reply();
    }
    if (iface == kPlayer && name == QLatin1String("LoopStatus")) {
      if (value.typeId() != QMetaType::QString)
        return fail(kInvalidArgs, QStringLiteral("LoopStatus is a string"));
      const QString status = value.toString();
      // "Track" is a valid MPRIS value that this player does not offer, so it gets NotSupported.
      // It has to be caught before SetLoopStatus, which returns false for it too and would have it
      // reported as an invalid argument.
      if (status == QLatin1String("Track"))
        return fail(kNotSupported, QStringLiteral("A disc repeats whole or not at all"));
      if (!model_.SetLoopStatus(status.toStdString()))
        return fail(kInvalidArgs, QStringLiteral("LoopStatus is None, Track or Playlist"));
      return reply();
    }
    if (iface == kPlayer && name == QLatin1String("Rate")) {
      // Setting the rate it already has succeeds and changes nothing. A value that is no number
      // converts to 0.0 and is refused with the other rates.
      if (value.toDouble() == 1.0) return reply();
      return fail(kNotSupported, QStringLiteral("A disc plays at its own rate"));
    }
    fail(kReadOnly, name);
  }

  // An unknown interface gives an empty map and sets known to false, so callers check known first.
  // The player's map comes from a fresh State(), which makes Position current for this call rather
  // than as old as the last poll.
  QVariantMap PropertiesOf(const QString& iface, bool* known) const {
    *known = iface == kRoot || iface == kPlayer;
    if (iface == kRoot) return RootProperties();
    if (iface == kPlayer) return PlayerProperties(model_.State());
    return {};
  }

  // Takes the names from changes and the values from now. Position is not among the names Poll
  // reports, so ordinary playing sends no signal; clients run their own clock and correct it on
  // Seeked.
  void Announce(const TMprisState& now, const TMprisModel::Changes& changes) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!changes.properties.empty()) {
      const QVariantMap all = PlayerProperties(now);
      QVariantMap changed;
      // A name that PlayerProperties lacks would yield an invalid QVariant here, which D-Bus
      // cannot carry.
      for (const std::string& name : changes.properties)
        changed[Q(name)] = all[Q(name)];
      QDBusMessage signal = QDBusMessage::createSignal(
          QString::fromLatin1(kObjectPath), kProperties, QStringLiteral("PropertiesChanged"));
      // The order is fixed by the signal's signature: interface, changed values, invalidated
      // names. The last list is empty because every changed property is sent with its value.
      signal << kPlayer << changed << QStringList{};
      bus.send(signal);
    }
    // Sent in addition to the signal above when one poll finds both, for instance a seek command
    // together with a changed playback status.
    if (changes.seeked) {
      QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), kPlayer,
                                                       QStringLiteral("Seeked"));
      // Cast so that it goes out as the 64-bit "x" the signal declares.
      signal << qlonglong(now.position_us);
      bus.send(signal);
    }
  }

  // Borrowed from the service, which has to keep the model alive until this object's destructor
  // has cleared OnChanged.
  TMprisModel& model_;
};

// A failed step prints one line and returns with registered_ still false; the player itself runs
// on without media controls.
TMprisService::TMprisService(TMainForm& form, timing::Scheduler& scheduler) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Returns before the model exists, so without a bus no poll timer runs and the destructor finds
  // nothing to undo.
  if (!bus.isConnected()) {
    std::fprintf(stderr,
                 "quorvane-cdplayer: no session bus (%s); media keys and the desktop's media "
                 "controls are off\n",
                 qPrintable(bus.lastError().message()));
    return;
  }
  model_ = std::make_unique<TMprisModel>(form, scheduler);
  object_ = std::make_unique<Object>(*model_);
  // The object is put in place before the name is claimed: a client that reacts to the name
  // appearing calls at once and must find something that answers.
  if (!bus.registerVirtualObject(QString::fromLatin1(kObjectPath), object_.get())) {
    std::fprintf(stderr, "quorvane-cdplayer: %s is taken on the session bus; no media controls\n",
                 kObjectPath);
    return;
  }
  // Fails when another process already owns the name, such as a second running player. The object
  // path is then taken back, since nobody would look for it without the name.
  if (!bus.registerService(QString::fromLatin1(kBusName))) {
    std::fprintf(stderr,
                 "quorvane-cdplayer: cannot own %s on the session bus (%s); no media "
                 "controls\n",
                 kBusName, qPrintable(bus.lastError().message()));
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    return;
  }
  // Set once the name is really ours, so that the destructor does not release a name this service
  // never got.
  registered_ = true;
}

// Undoes the constructor in reverse: the name goes first so that clients see the player leave,
// then the path, while the object behind it is still alive. The members are destroyed after this
// body.
TMprisService::~TMprisService() {
  if (object_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (registered_) bus.unregisterService(QString::fromLatin1(kBusName));
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
  }
}
