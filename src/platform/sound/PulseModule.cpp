// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/PulseModule.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/modules/Module.h"
#include "platform/sound/HoldingSink.h"
#include "platform/sound/ServerWatch.h"

namespace sound {

namespace {

namespace fs = std::filesystem;

// A lookup that fails, for want of permission say, counts as not there instead of throwing.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// Something listens on the socket: a connection is taken (and let go).
bool Accepts(const fs::path& path) {
  const std::string name = path.string();
  sockaddr_un address{};
  // The path must fit with its closing zero: where sun_path has 108 bytes, 107 characters still
  // do. A longer path cannot be asked this way, so its existence has to do.
  if (name.size() >= sizeof(address.sun_path)) return Exists(path);
  address.sun_family = AF_UNIX;
  name.copy(address.sun_path, name.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Exists(path);
  const bool taken =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return taken;
}

// Unset and empty both come back as "", so callers treat an empty variable as not given.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A server string's entries (servers apart by spaces, each maybe after
// "{machine}"): the sockets, and whether a host or a port is named.
void AddServers(const std::string& servers, ServerPlaces& places) {
  std::istringstream in(servers);
  // "{m}unix:/run/a tcp:box" adds the socket /run/a and sets host for the second entry, as
  // whatever does not begin with a slash after the prefixes counts as a host. An entry with an
  // unclosed brace is skipped.
  for (std::string server; in >> server;) {
    if (server.front() == '{') {
      const auto end = server.find('}');
      if (end == std::string::npos) continue;
      server.erase(0, end + 1);
    }
    if (server.starts_with("unix:")) server.erase(0, 5);
    if (server.empty()) continue;
    if (server.front() != '/') {
      places.host = true;
      continue;
    }
    places.AddSocket(server);
  }
}

// The last default-server of a client.conf file ("" when none), as libpulse
// reads it: ";" or "#" begins a comment.
std::string DefaultServerIn(const fs::path& file, std::string found) {
  // A file that cannot be opened yields no lines, so the value passed in comes back unchanged.
  // That lets calls be chained over several files, a later entry replacing an earlier one, even
  // with an empty value.
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // "default-server = unix:/run/a ; old" is cut to the part before the semicolon, and trimming
    // around the equals sign leaves "unix:/run/a".
    line = line.substr(0, line.find_first_of(";#"));
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    auto trim = [](std::string s) {
      const auto b = s.find_first_not_of(" \t\r");
      const auto e = s.find_last_not_of(" \t\r");
      return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    if (trim(line.substr(0, eq)) == "default-server") found = trim(line.substr(eq + 1));
  }
  return found;
}

// Passes the value found so far from file to file, so the last default-server read wins. Places
// are added as sources whether or not they exist, since a file that appears later may change the
// answer.
std::string ConfiguredServer(const fs::path& config_home, ServerPlaces& places) {
  std::string server;
  if (const std::string file = Env("PULSE_CLIENTCONFIG"); !file.empty()) {
    places.AddSource(file);
    server = DefaultServerIn(file, server);
  } else {
    const fs::path user = config_home / "pulse/client.conf";
    const fs::path system = "/etc/pulse/client.conf";
    places.AddSource(user);
    places.AddSource(system);
    // The user's file stands in for the system's and is not merged with it: if it exists without a
    // default-server, the system's file is still not read.
    server = DefaultServerIn(Exists(user) ? user : system, server);
  }
  // The .d folders' files in order, the user's after the system's.
  for (const fs::path& dir :
       {fs::path("/etc/pulse/client.conf.d"), config_home / "pulse/client.conf.d"}) {
    places.sources.push_back({dir.string(), "", ".conf"});
    std::error_code error;
    std::vector<fs::path> files;
    // With the error code a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(dir, error))
      if (entry.path().extension() == ".conf") files.push_back(entry.path());
    // Folder iteration has no set order; sorted, 20-b.conf is read after 10-a.conf and overrides
    // it.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
      server = DefaultServerIn(file, server);
  }
  return server;
}

void AddRuntimeSocketsIn(const fs::path& dir, ServerPlaces& places) {
  // The folder is noted even when it holds no match yet, so that a runtime entry made later falls
  // under a source.
  places.sources.push_back({dir.string(), "", "-runtime"});
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (entry.path().filename().string().ends_with("-runtime"))
      places.AddSocket(entry.path() / "native");
}

}  // namespace

void ServerPlaces::AddSocket(const std::string& path) {
  sockets.push_back(path);
  AddSource(path);
}

void ServerPlaces::AddSource(const std::string& path) {
  // "/run/a/native" becomes the folder "/run/a" and the name "native", with the suffix left empty
  // to mean an exact name.
  const fs::path p(path);
  sources.push_back({p.parent_path().string(), p.filename().string(), ""});
}

// The first setting that names a server ends the search, and places further down are neither tried
// nor noted as sources. With PULSE_SERVER set, for example, no client.conf is read.
ServerPlaces FindServerPlaces() {
  ServerPlaces places;
  if (const std::string server = Env("PULSE_SERVER"); !server.empty()) {
    AddServers(server, places);
    return places;
  }
  const fs::path home = Env("HOME");
  const std::string xdg_config = Env("XDG_CONFIG_HOME");
  const fs::path config_home = !xdg_config.empty() ? fs::path(xdg_config) : home / ".config";
  if (const std::string server = ConfiguredServer(config_home, places); !server.empty()) {
    AddServers(server, places);
    return places;
  }
  if (const std::string runtime = Env("PULSE_RUNTIME_PATH"); !runtime.empty()) {
    places.AddSocket((fs::path(runtime) / "native").string());
    places.AddSocket("/var/run/pulse/native");
    return places;
  }
  if (const std::string runtime = Env("XDG_RUNTIME_DIR"); !runtime.empty())
    places.AddSocket((fs::path(runtime) / "pulse/native").string());
  if (!home.empty()) {
    AddRuntimeSocketsIn(config_home / "pulse", places);
    AddRuntimeSocketsIn(home / ".pulse", places);
  }
  places.AddSocket("/var/run/pulse/native");
  return places;
}

bool AnyServerAt(const ServerPlaces& places, bool answering) {
  // A host or a port cannot be asked without waiting on it: it may be
  // there unless only what answers at once counts.
  if (places.host && !answering) return true;
  // With no sockets this is false, so when only answers count, a server known just by its host is
  // reported as absent.
  return std::any_of(places.sockets.begin(), places.sockets.end(),
                     [answering](const auto& s) { return answering ? Accepts(s) : Exists(s); });
}

namespace {

// The module, shared by the connections and sinks made through it.
struct Loaded {
  explicit Loaded(const modules::Entry& e)
      : handle(e.module),
        connect(reinterpret_cast<decltype(&quorvane_pulse_connect)>(e.function)) {}
  // Runs when the last share goes; code or objects of the module must not be used after that.
  ~Loaded() { ::dlclose(handle); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  void* const handle;
  decltype(&quorvane_pulse_connect) const connect;
};

// Guards the three variables below. It is held through loading and connecting too, so two callers
// cannot both load the module.
std::mutex lock;
std::weak_ptr<Loaded> loaded;  // while anything of it lives
std::string cannot_load;       // why the module did not load, once it did not
std::string cannot_load_path;  // ... from there

// A sink of the module keeps its connection, and so the module, while it
// lives.
using ModuleSink = HoldingSink<std::shared_ptr<ServerConnection>>;

}  // namespace

bool SoundServerMayBeThere() {
  return AnyServerAt(FindServerPlaces(), false);
}

bool SoundServerMayAnswer() {
  return AnyServerAt(FindServerPlaces(), true);
}

std::shared_ptr<ServerConnection> ConnectPulseFromModule(const StreamIdentity& identity,
                                                         std::string* why,
                                                         const std::string& module_path) {
  // What libpulse says when it finds no server: the same words either way.
  if (!SoundServerMayBeThere()) {
    if (why) *why = "Connection refused";
    return nullptr;
  }
  std::lock_guard hold(lock);
  // A failed load is remembered for its path, so later calls neither try it again nor print the
  // line again; another path still gets its try.
  if (!cannot_load.empty() && cannot_load_path == module_path) {
    if (why) *why = cannot_load;
    return nullptr;
  }
  std::shared_ptr<Loaded> module = loaded.lock();
  if (module == nullptr) {
    std::string problem;
    const modules::Entry entry =
        modules::LoadEntry(module_path, kPulseModuleEntry, "sound-server module", &problem);
    if (entry.function == nullptr) {
      cannot_load = problem;
      cannot_load_path = module_path;
      std::fprintf(stderr, "quorvane-cdplayer: %s; the sound server is not tried\n",
                   problem.c_str());
      if (why) *why = problem;
      return nullptr;
    }
    module = std::make_shared<Loaded>(entry);
    loaded = module;
  }
  ServerConnection* connection = module->connect(identity, why);
  // No server answered: the module goes with `module` unless something of
  // it is left.
  if (connection == nullptr) return nullptr;
  // The deleter holds a share of the module, so the connection is destroyed while its code is
  // still loaded, and only then can the module be closed.
  return std::shared_ptr<ServerConnection>(connection, [module](ServerConnection* c) { delete c; });
}

std::unique_ptr<Sink> OpenPulseSinkFromModule(const StreamIdentity& identity,
                                              const std::string& media_name, std::string* why,
                                              const std::string& module_path) {
  auto connection = ConnectPulseFromModule(identity, why, module_path);
  if (!connection) return nullptr;
  auto stream = connection->OpenStream(media_name, why);
  if (!stream) return nullptr;
  // Nothing else holds this connection, so it lasts as long as the sink; had the stream failed to
  // open, it would have gone on return.
  return std::make_unique<ModuleSink>(std::move(connection), std::move(stream));
}

SoundServer::SoundServer(StreamIdentity identity, std::string module_path)
    : identity_(std::move(identity)), module_path_(std::move(module_path)) {}

SoundServer::~SoundServer() = default;

void SoundServer::Watch(timing::Scheduler& scheduler, std::function<void()> changed) {
  watch_ = std::make_unique<ServerWatch>(scheduler, std::move(changed));
}

std::shared_ptr<ServerConnection> SoundServer::Connection(std::string* why) {
  // Dropping and making each count as a change. If a server restarts between two Checks, changes_
  // goes from 1 to 3 and the new connection is noticed, though there was one both times.
  if (connection_ && !connection_->Alive()) {
    connection_.reset();
    ++changes_;
  }
  if (!connection_) {
    connection_ = ConnectPulseFromModule(identity_, why, module_path_);
    if (connection_) ++changes_;
  }
  return connection_;
}

bool SoundServer::Check() {
  auto may_answer = [this] { return watch_ ? watch_->MayAnswer() : SoundServerMayAnswer(); };
  // A connection that is alive is left alone, and places are looked at only when there is none.
  // Connection then does the dropping and the connecting, with no one to tell the reason.
  if (connection_ ? !connection_->Alive() : may_answer()) Connection(nullptr);
  const bool changed = changes_ != checked_;
  checked_ = changes_;
  return changed;
}

std::unique_ptr<Sink> OpenServedSink(SoundServer& server, const std::string& media_name,
                                     std::string* why) {
  auto connection = server.Connection(why);
  if (!connection) return nullptr;
  auto stream = connection->OpenStream(media_name, why);
  if (!stream) return nullptr;
  // The sink shares the server's connection, so a stream still playing keeps it alive even after
  // SoundServer has let go of it.
  return std::make_unique<ModuleSink>(std::move(connection), std::move(stream));
}

}  // namespace sound
