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

namespace sound {

namespace {

namespace fs = std::filesystem;

using There = bool (*)(const fs::path&);

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// Something listens on the socket: a connection is taken (and let go).
bool Accepts(const fs::path& path) {
  const std::string name = path.string();
  sockaddr_un address{};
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

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A server string: servers apart by spaces, each maybe after "{machine}".
bool AnyMayAnswer(const std::string& servers, There there) {
  std::istringstream in(servers);
  for (std::string server; in >> server;) {
    if (server.front() == '{') {
      const auto end = server.find('}');
      if (end == std::string::npos) continue;
      server.erase(0, end + 1);
    }
    if (server.starts_with("unix:")) server.erase(0, 5);
    if (server.empty()) continue;
    // A host or a port cannot be asked without waiting on it: it may be
    // there unless only what answers at once counts.
    if (server.front() != '/') {
      if (there != &Accepts) return true;
      continue;
    }
    if (there(server)) return true;
  }
  return false;
}

// The last default-server of a client.conf file ("" when none), as libpulse
// reads it: ";" or "#" begins a comment.
std::string DefaultServerIn(const fs::path& file, std::string found) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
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

std::string ConfiguredServer(const fs::path& config_home) {
  std::string server;
  if (const std::string file = Env("PULSE_CLIENTCONFIG"); !file.empty()) {
    server = DefaultServerIn(file, server);
  } else {
    const fs::path user = config_home / "pulse/client.conf";
    server = DefaultServerIn(Exists(user) ? user : fs::path("/etc/pulse/client.conf"), server);
  }
  // The .d folders' files in order, the user's after the system's.
  for (const fs::path& dir :
       {fs::path("/etc/pulse/client.conf.d"), config_home / "pulse/client.conf.d"}) {
    std::error_code error;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, error))
      if (entry.path().extension() == ".conf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
      server = DefaultServerIn(file, server);
  }
  return server;
}

bool AnyRuntimeSocketIn(const fs::path& dir, There there) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (entry.path().filename().string().ends_with("-runtime") && there(entry.path() / "native"))
      return true;
  return false;
}

bool ServerMayBe(There there) {
  if (const std::string server = Env("PULSE_SERVER"); !server.empty())
    return AnyMayAnswer(server, there);
  const fs::path home = Env("HOME");
  const std::string xdg_config = Env("XDG_CONFIG_HOME");
  const fs::path config_home = !xdg_config.empty() ? fs::path(xdg_config) : home / ".config";
  if (const std::string server = ConfiguredServer(config_home); !server.empty())
    return AnyMayAnswer(server, there);
  if (const std::string runtime = Env("PULSE_RUNTIME_PATH"); !runtime.empty())
    return there(fs::path(runtime) / "native") || there("/var/run/pulse/native");
  if (const std::string runtime = Env("XDG_RUNTIME_DIR");
      !runtime.empty() && there(fs::path(runtime) / "pulse/native"))
    return true;
  if (!home.empty() && (AnyRuntimeSocketIn(config_home / "pulse", there) ||
                        AnyRuntimeSocketIn(home / ".pulse", there)))
    return true;
  return there("/var/run/pulse/native");
}

// The module, shared by the connections and sinks made through it.
struct Loaded {
  explicit Loaded(const modules::Entry& e)
      : handle(e.module),
        connect(reinterpret_cast<decltype(&quorvane_pulse_connect)>(e.function)) {}
  ~Loaded() { ::dlclose(handle); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  void* const handle;
  decltype(&quorvane_pulse_connect) const connect;
};

std::mutex lock;
std::weak_ptr<Loaded> loaded;  // while anything of it lives
std::string cannot_load;       // why the module did not load, once it did not
std::string cannot_load_path;  // ... from there

// A sink of the module keeps its connection, and so the module, while it
// lives.
using ModuleSink = HoldingSink<std::shared_ptr<ServerConnection>>;

}  // namespace

bool SoundServerMayBeThere() {
  return ServerMayBe(&Exists);
}

bool SoundServerMayAnswer() {
  return ServerMayBe(&Accepts);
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
  return std::shared_ptr<ServerConnection>(connection, [module](ServerConnection* c) { delete c; });
}

std::unique_ptr<Sink> OpenPulseSinkFromModule(const StreamIdentity& identity,
                                              const std::string& media_name, std::string* why,
                                              const std::string& module_path) {
  auto connection = ConnectPulseFromModule(identity, why, module_path);
  if (!connection) return nullptr;
  auto stream = connection->OpenStream(media_name, why);
  if (!stream) return nullptr;
  return std::make_unique<ModuleSink>(std::move(connection), std::move(stream));
}

SoundServer::SoundServer(StreamIdentity identity, std::string module_path)
    : identity_(std::move(identity)), module_path_(std::move(module_path)) {}

std::shared_ptr<ServerConnection> SoundServer::Connection(std::string* why) {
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
  if (connection_ ? !connection_->Alive() : SoundServerMayAnswer()) Connection(nullptr);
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
  return std::make_unique<ModuleSink>(std::move(connection), std::move(stream));
}

}  // namespace sound
