// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/ModuleFetcher.h"

#include <dlfcn.h>

#include <QObject>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/desktop/HttpModule.h"

namespace {

// A request that cannot be sent: its failure comes from the event loop, as
// an answer would, never from inside Get; dropping it first drops the call.
class Refused final : public online::Fetch {
 public:
  Refused(std::string why, online::Fetcher::Done done) {
    QTimer::singleShot(0, &context_, [why = std::move(why), done = std::move(done)] {
      online::Response response;
      response.outcome = online::Response::Outcome::kFailed;
      response.error = why;
      done(std::move(response));
    });
  }

 private:
  QObject context_;
};

}  // namespace

TModuleFetcher::TModuleFetcher() : TModuleFetcher(DefaultPath()) {}

TModuleFetcher::TModuleFetcher(std::string path) : path_(std::move(path)) {}

TModuleFetcher::~TModuleFetcher() = default;

std::string TModuleFetcher::DefaultPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Never a path that counts from the working folder, where anybody may
  // have put a file of that name: without the program's place, no module.
  if (error || !program.is_absolute()) return "";
  return (program.parent_path() / QV_HTTP_MODULE).lexically_normal().string();
}

void TModuleFetcher::Load() {
  tried_ = true;
  // A bare name would be looked for along the library path, a relative one
  // from the working folder: only the module the program installed is run.
  const bool absolute = std::filesystem::path(path_).is_absolute();
  void* module = absolute ? ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!absolute) {
    why_ = "the HTTP module's place is unknown (\"" + path_ + "\" is not an absolute path)";
  } else if (module == nullptr) {
    const char* why = ::dlerror();
    why_ = "cannot load " + path_ + ": " + (why != nullptr ? why : "unknown error");
  } else if (void* entry = ::dlsym(module, kHttpModuleEntry)) {
    real_.reset(reinterpret_cast<decltype(&quorvane_http_fetcher)>(entry)());
    return;
  } else {
    why_ = path_ + " is not the player's HTTP module";
    ::dlclose(module);
  }
  std::fprintf(stderr, "quorvane-cdplayer: %s; names are not looked up online\n", why_.c_str());
}

std::unique_ptr<online::Fetch> TModuleFetcher::Get(const online::Request& request, Done done) {
  if (!tried_) Load();
  if (real_ == nullptr) return std::make_unique<Refused>(why_, std::move(done));
  return real_->Get(request, std::move(done));
}
