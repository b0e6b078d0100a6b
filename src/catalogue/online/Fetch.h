// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace online {

// One HTTP GET.
struct Request {
  std::string url;  // http:// or https://, already percent-encoded
  std::string user_agent;
  std::string accept;         // the Accept header; empty for none
  std::size_t max_bytes = 0;  // a longer answer is cut off and fails
  // Reads a 200 answer's body into what the caller takes from it. A fetcher
  // with threads of its own runs it there, so a large answer never holds up
  // the panel, and hands over only its result (Response::read, the body
  // left empty); one without runs nothing and the caller reads the body.
  // It must not touch anything the main thread uses.
  std::function<std::any(std::string_view body)> read;
};

// What came back. Every field is the server's word and untrusted.
struct Response {
  enum class Outcome {
    kAnswered,  // an HTTP status and a body (any status, 404 and 503 too)
    kFailed,    // no answer: no network, DNS, refused, TLS, a broken transfer
    kTooLarge,  // more than max_bytes
  };
  Outcome outcome = Outcome::kFailed;
  int status = 0;
  std::string body;
  // Retry-After in whole seconds from now, when the server sent a number or
  // a date.
  std::optional<int> retry_after;
  std::string error;  // what went wrong, for kFailed
  // For kFailed, whose fault: the network's (a name not resolved, a
  // connection refused or reset, a timeout, no route), asked again soon, or
  // the server's (TLS, a broken protocol), asked again much later.
  enum class Failure { kNetwork, kServer };
  Failure failure = Failure::kNetwork;
  std::any read;  // the request's reader's result, when the fetcher ran it
};

// A request in flight. Dropping it abandons the request at once: the answer,
// if one still comes, is thrown away and the callback never runs.
class Fetch {
 public:
  virtual ~Fetch() = default;
};

// Sends requests without waiting for them: `done` runs later on the main
// thread, once, never from inside Get. The program's fetcher is libcurl on
// threads of its own; tests use a local server or a scripted fetcher.
class Fetcher {
 public:
  using Done = std::function<void(Response)>;
  virtual ~Fetcher() = default;
  virtual std::unique_ptr<Fetch> Get(const Request& request, Done done) = 0;
  // From now on `back` runs, on the main thread, each time the system says
  // the network became reachable; null stops that. Where nothing can say
  // so, never.
  virtual void WatchNetwork(std::function<void()> back) { (void)back; }
};

}  // namespace online
