// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/PulseSink.h"
#include "platform/sound/Sink.h"
#include "platform/time/Scheduler.h"

namespace sound {

class ServerWatch;

// Whether a sound server can be there at all, from what libpulse itself
// would try: $PULSE_SERVER, else a default-server of its client.conf files,
// else the socket of a per-user server ($PULSE_RUNTIME_PATH, then
// $XDG_RUNTIME_DIR/pulse, then the older ~/.config/pulse/*-runtime) or of
// the system-wide one. A server named by a host or a TCP port may be there;
// one named by a socket only if the socket is.
bool SoundServerMayBeThere();
// The same, but a socket counts only when something takes a connection on
// it (a server killed leaves its socket behind), and a server named by a
// host or a port not at all (asking it may wait seconds). For watching,
// where libpulse would cost a thread for each refusal; such a server is
// tried at each start instead.
bool SoundServerMayAnswer();

// What those two look at, found once: the sockets a server may listen on,
// whether a host or a port is named, and the files and folders they were
// found from (a change there may change them).
struct ServerPlaces {
  std::vector<std::string> sockets;
  bool host = false;
  // A name in `dir`, or (`name` empty) any name there that ends in `suffix`.
  struct Source {
    std::string dir, name, suffix;
  };
  std::vector<Source> sources;

  void AddSocket(const std::string& path);
  void AddSource(const std::string& path);
};
// Reads the environment, the client.conf files and the older runtime
// folders.
ServerPlaces FindServerPlaces();
// SoundServerMayAnswer (`answering`), else SoundServerMayBeThere, on places
// found before.
bool AnyServerAt(const ServerPlaces& places, bool answering);

// ConnectPulse through the sound-server module (pulse.so, which alone links
// libpulse), loaded only when a server may be there. libpulse and what it
// pulls in (libsndfile and its codecs, X11's session libraries...) would
// otherwise be mapped and touched by every run, about 1.6 MiB, also where no
// server runs. The module is let go of when no server answers and nothing
// of it is left; libpulse itself stays mapped once loaded (it is built not
// to be unloaded). Returns null with why when no server answers; when the
// module cannot be loaded, says so once on stderr and returns null with why.
// The connection's streams keep the module loaded, as it does.
std::shared_ptr<ServerConnection> ConnectPulseFromModule(const StreamIdentity& identity,
                                                         std::string* why,
                                                         const std::string& module_path);
// A connection through the module and one stream on it, which holds it.
std::unique_ptr<Sink> OpenPulseSinkFromModule(const StreamIdentity& identity,
                                              const std::string& media_name, std::string* why,
                                              const std::string& module_path);

// The session's sound server as the program follows it: at most one
// connection at a time, made when a server may be there, dropped when the
// server goes, made again when one comes. Main thread.
class SoundServer {
 public:
  SoundServer(StreamIdentity identity, std::string module_path);
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // The live connection, connecting first if there is none and a server
  // may be there; null, with why, when none answers.
  std::shared_ptr<ServerConnection> Connection(std::string* why);
  // What Connection had, without connecting.
  std::shared_ptr<ServerConnection> Current() const { return connection_; }
  // Looks again without waiting on a server that is not there: drops a
  // connection whose server has gone, connects to a server that has come.
  // True when the connection is another than at the last Check (either of
  // those, or what Connection did meanwhile).
  bool Check();
  // From now on the places where a server would appear are watched
  // (ServerWatch.h): Check looks for a server only after something changed
  // there, and `changed` is called at each change, for the caller to Check
  // at once. Without it Check looks each time.
  void Watch(timing::Scheduler& scheduler, std::function<void()> changed);

  const StreamIdentity& Identity() const { return identity_; }

 private:
  const StreamIdentity identity_;
  const std::string module_path_;
  std::shared_ptr<ServerConnection> connection_;
  std::unique_ptr<ServerWatch> watch_;
  std::uint64_t changes_ = 0;  // each connection made or dropped
  std::uint64_t checked_ = 0;  // ... as the last Check saw them
};

// A stream on the server's connection (made first if there is none),
// which holds the connection while it lives.
std::unique_ptr<Sink> OpenServedSink(SoundServer& server, const std::string& media_name,
                                     std::string* why);

// The module's one function: ConnectPulse's connection, for the caller to own.
extern "C" ServerConnection* quorvane_pulse_connect(const StreamIdentity& identity,
                                                    std::string* why);
inline constexpr char kPulseModuleEntry[] = "quorvane_pulse_connect";

}  // namespace sound
