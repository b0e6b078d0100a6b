// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/PulseModule.h"

#include <dlfcn.h>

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

namespace sound {

namespace {

namespace fs = std::filesystem;

// The error_code overload keeps a path that cannot be examined from throwing; such a path counts
// as absent.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// An unset variable and one set to nothing both come back as "", so callers test with empty() and
// treat the two alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A server string: servers apart by spaces, each maybe after "{machine}".
bool AnyMayAnswer(const std::string& servers) {
  std::istringstream in(servers);
  for (std::string server; in >> server;) {
    if (server.front() == '{') {
      // For example "{abc}unix:/run/p" loses "{abc}" here and "unix:" below, leaving "/run/p" to
      // look for on disk. An entry whose brace is never closed is passed over, and the next one is
      // tried.
      const auto end = server.find('}');
      if (end == std::string::npos) continue;
      server.erase(0, end + 1);
    }
    if (server.starts_with("unix:")) server.erase(0, 5);
    if (server.empty()) continue;
    // What does not begin with "/" is taken for a host or another network address and believed
    // without a lookup, so no time goes into resolving names here.
    if (server.front() != '/' || Exists(server)) return true;
  }
  return false;
}

// The last default-server of a client.conf file ("" when none), as libpulse
// reads it: ";" or "#" begins a comment.
std::string DefaultServerIn(const fs::path& file, std::string found) {
  // A file that cannot be opened yields no lines, so `found` goes back to the caller unchanged.
  // That lets the files be chained, each call passing on the result of the one before.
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
    // There is no early exit: a later line overrides an earlier one, and one with nothing after
    // "=" sets the result back to "".
    if (trim(line.substr(0, eq)) == "default-server") found = trim(line.substr(eq + 1));
  }
  return found;
}

// Files are read from weakest to strongest, each result handed to the next read, so the last file
// that sets default-server wins.
std::string ConfiguredServer(const fs::path& config_home) {
  std::string server;
  if (const std::string file = Env("PULSE_CLIENTCONFIG"); !file.empty()) {
    server = DefaultServerIn(file, server);
  } else {
    const fs::path user = config_home / "pulse/client.conf";
    // The user's file replaces the system's rather than adding to it: once it exists,
    // /etc/pulse/client.conf is not read, even if the user's names no server.
    server = DefaultServerIn(Exists(user) ? user : fs::path("/etc/pulse/client.conf"), server);
  }
  // The .d folders' files in order, the user's after the system's.
  for (const fs::path& dir :
       {fs::path("/etc/pulse/client.conf.d"), config_home / "pulse/client.conf.d"}) {
    std::error_code error;
    std::vector<fs::path> files;
    // A folder that cannot be opened gives an end iterator through the error_code, so the loop
    // body does not run.
    for (const auto& entry : fs::directory_iterator(dir, error))
      if (entry.path().extension() == ".conf") files.push_back(entry.path());
    // Directory order is unspecified. Sorting makes the override order fixed: 20-b.conf is read
    // after 10-a.conf and wins over it.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
      server = DefaultServerIn(file, server);
  }
  return server;
}

// Looks one level down for <something>-runtime/native. The Exists call follows links, so a link
// left over from an earlier session, whose target is gone, does not count.
bool AnyRuntimeSocketIn(const fs::path& dir) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (entry.path().filename().string().ends_with("-runtime") && Exists(entry.path() / "native"))
      return true;
  return false;
}

// The module, shared by the sinks opened through it.
struct Loaded {
  explicit Loaded(const modules::Entry& e)
      : handle(e.module), open(reinterpret_cast<decltype(&quorvane_pulse_sink)>(e.function)) {}
  // This object owns the handle, hence the deleted copies: a second owner would close it twice. No
  // code or sink of the module may be used after this runs.
  ~Loaded() { ::dlclose(handle); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  void* const handle;
  decltype(&quorvane_pulse_sink) const open;
};

// Guards the three variables below, which carry the outcome of one open over to the next.
std::mutex lock;
std::shared_ptr<Loaded> loaded;  // while a server answered
std::string cannot_load;         // why the module did not load, once it did not
std::string cannot_load_path;    // ... from there

// A sink of the module, which keeps the module loaded while it lives.
class ModuleSink final : public Sink {
 public:
  // Takes ownership of the raw pointer that the module's entry released.
  ModuleSink(std::shared_ptr<Loaded> module, Sink* sink)
      : module_(std::move(module)), sink_(sink) {}
  std::string Name() const override { return sink_->Name(); }
  void Start(Feed& feed, Tap* tap) override { sink_->Start(feed, tap); }
  void Stop() override { sink_->Stop(); }
  std::uint64_t Played() const override { return sink_->Played(); }
  SinkState State() const override { return sink_->State(); }
  std::uint64_t Underruns() const override { return sink_->Underruns(); }
  void SetMediaName(const std::string& name) override { sink_->SetMediaName(name); }
  std::uint64_t Queued() const override { return sink_->Queued(); }

 private:
  const std::shared_ptr<Loaded> module_;  // destroyed after the sink
  const std::unique_ptr<Sink> sink_;
};

}  // namespace

// The steps go from the most explicit setting to the least, and a server string that is found
// settles the answer alone: if PULSE_SERVER names a missing socket, the result is false even where
// a default socket exists.
bool SoundServerMayBeThere() {
  if (const std::string server = Env("PULSE_SERVER"); !server.empty()) return AnyMayAnswer(server);
  const fs::path home = Env("HOME");
  const std::string xdg_config = Env("XDG_CONFIG_HOME");
  const fs::path config_home = !xdg_config.empty() ? fs::path(xdg_config) : home / ".config";
  if (const std::string server = ConfiguredServer(config_home); !server.empty())
    return AnyMayAnswer(server);
  // With PULSE_RUNTIME_PATH set, the other per-user places are not looked at; the system-wide
  // socket still is.
  if (const std::string runtime = Env("PULSE_RUNTIME_PATH"); !runtime.empty())
    return Exists(fs::path(runtime) / "native") || Exists("/var/run/pulse/native");
  if (const std::string runtime = Env("XDG_RUNTIME_DIR");
      !runtime.empty() && Exists(fs::path(runtime) / "pulse/native"))
    return true;
  if (!home.empty() &&
      (AnyRuntimeSocketIn(config_home / "pulse") || AnyRuntimeSocketIn(home / ".pulse")))
    return true;
  return Exists("/var/run/pulse/native");
}

std::unique_ptr<Sink> OpenPulseSinkFromModule(const StreamIdentity& identity,
                                              const std::string& media_name, std::string* why,
                                              const std::string& module_path) {
  // What libpulse says when it finds no server: the same words either way.
  if (!SoundServerMayBeThere()) {
    if (why) *why = "Connection refused";
    return nullptr;
  }
  // Held through both the load and the open, so two callers cannot load the module twice, and a
  // failing open cannot reset `loaded` while another caller is using it.
  std::lock_guard hold(lock);
  // A failed load is remembered with its path, so a retry neither loads nor prints again. A
  // different path gets its own attempt.
  if (!cannot_load.empty() && cannot_load_path == module_path) {
    if (why) *why = cannot_load;
    return nullptr;
  }
  std::string problem;
  if (loaded == nullptr) {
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
    loaded = std::make_shared<Loaded>(entry);
  }
  // The entry fills `why` itself when it returns null, so the failure branch leaves it alone.
  Sink* sink = loaded->open(identity, media_name, why);
  if (sink == nullptr) {
    // No server answered: the module goes once no sink of it is left.
    loaded.reset();
    return nullptr;
  }
  // The new sink takes its own share of the module. If a later open fails and resets `loaded`,
  // this sink still holds the code it runs, and dlclose waits until it is destroyed.
  return std::make_unique<ModuleSink>(loaded, sink);
}

}  // namespace sound
