// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/online/Fetch.h"

class TNetworkWatch;

// HTTP GETs through libcurl, each on a thread of its own, for the name
// lookups; the answer (or what the request's reader made of it) comes back
// on the Qt main loop. Every bound is hard, whatever the server does: the
// body stops being read at the request's cap and the connection is closed
// there, at the time limit and whenever the fetch is dropped; nothing is
// resent on its own; redirects are followed at most three times, only to
// https, and each host gets at most one request a second, redirects
// included. QtNetwork could not promise this: its abort() let the transfer
// run on, and it resends a request whose connection closed early.
class THttpFetcher final : public online::Fetcher {
 public:
  using Clock = std::chrono::steady_clock;
  // The time between requests to one host. Production waits on the real
  // clock; a test gives its own, which says how long it was asked to wait.
  struct Pace {
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    // Waits until `until` or until `stop` says the fetch was dropped.
    std::function<void(Clock::time_point until, const std::function<bool()>& stop)> wait;
  };
  struct Options {
    Options() {}
    std::chrono::milliseconds time_limit{10000};  // for the whole fetch, redirects included
    std::chrono::milliseconds spacing{1000};      // per host
    int most_redirects = 3;
    // Where a redirect may lead. Tests widen it to plain http on their
    // local server, which has no TLS.
    std::string redirect_schemes = "https";
    Pace pace;
  };

  THttpFetcher();
  explicit THttpFetcher(Options options);
  // Drops every fetch in flight and waits for their threads, which stop
  // at their next read.
  ~THttpFetcher() override;
  THttpFetcher(const THttpFetcher&) = delete;
  THttpFetcher& operator=(const THttpFetcher&) = delete;

  std::unique_ptr<online::Fetch> Get(const online::Request& request, Done done) override;
  void WatchNetwork(std::function<void()> back) override;

  // Bytes taken off the wire for bodies since this fetcher was made (the
  // benchmark's measure of where a download really stopped).
  std::size_t BodyBytesRead() const;

  // One request's state, shared by its handle and its thread (the .cpp's).
  struct Job;

 private:
  class Handle;
  void Run(const std::shared_ptr<Job>& job);
  // Claims the next slot for `host` and waits for it. False when dropped.
  bool WaitTurn(const std::string& host, Job& job);
  void JoinFinished();

  Options options_;
  mutable std::mutex lock_;
  std::map<std::string, Clock::time_point> next_slot_;  // per host
  std::vector<std::shared_ptr<Job>> jobs_;
  std::atomic<std::size_t> body_bytes_{0};
  std::unique_ptr<TNetworkWatch> watch_;
};

namespace http {
// Retry-After's value in seconds from `now` (seconds since 1970): a whole
// number, or an HTTP date (as curl_getdate reads it); a date past gives 0.
// Nothing for what is neither.
std::optional<int> RetryAfterSeconds(const std::string& value, long long now);
}  // namespace http
