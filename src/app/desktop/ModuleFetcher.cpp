// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/ModuleFetcher.h"

#include <QObject>
#include <QTimer>
#include <cstdio>

#include "app/desktop/HttpModule.h"
#include "platform/modules/Module.h"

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
      response.failure = online::Response::Failure::kServer;  // nothing a network brings back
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
  return modules::BesideProgram(QV_HTTP_MODULE);
}

void TModuleFetcher::Load() {
  // Set before the attempt, so that a failed load is not tried again at later requests.
  tried_ = true;
  const modules::Entry entry = modules::LoadEntry(path_, kHttpModuleEntry, "HTTP module", &why_);
  if (entry.function != nullptr) {
    // The entry comes back untyped; the cast takes its signature from the header's declaration,
    // and real_ owns the fetcher the call makes.
    real_.reset(reinterpret_cast<decltype(&quorvane_http_fetcher)>(entry.function)());
    return;
  }
  std::fprintf(stderr, "quorvane-cdplayer: %s; names are not looked up online\n", why_.c_str());
}

std::unique_ptr<online::Fetch> TModuleFetcher::Get(const online::Request& request, Done done) {
  // The first request pays for the loading. If that failed, real_ stays null and each request gets
  // its own Refused with the same reason.
  if (!tried_) Load();
  if (real_ == nullptr) return std::make_unique<Refused>(why_, std::move(done));
  return real_->Get(request, std::move(done));
}

void TModuleFetcher::WatchNetwork(std::function<void()> back) {
  // Only after a request went through the module: it is loaded by then.
  if (real_ != nullptr) real_->WatchNetwork(std::move(back));
}
