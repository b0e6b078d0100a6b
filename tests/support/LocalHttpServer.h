// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/Scheduler.h"

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 and a free port, in the test's own
// process and event loop, standing in for the online databases. Each route
// answers the requests whose target (path and query) contains its piece, in
// the order the routes were added; a route's replies are used one per
// request, the last one again and again. Unrouted requests get a 404.
class LocalHttpServer {
 public:
  struct Reply {
    Reply(int s = 200, std::string b = {}, std::vector<std::pair<std::string, std::string>> h = {},
          bool held = false)
        : status(s), body(std::move(b)), headers(std::move(h)), hold(held) {}
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Accepted, read, and not answered until Release() (never, if the test
    // does not call it).
    bool hold = false;
  };
  struct Seen {
    std::string target;  // "/ws/2/discid/...?inc=..."
    std::string user_agent;
    std::string accept;
    timing::Duration at{};  // on `clock`, when the request was read
  };

  LocalHttpServer();
  ~LocalHttpServer();

  // "http://127.0.0.1:<port>"
  std::string Base() const;
  // Off, connections to the port are refused, as with no network; on again,
  // it listens on the same port. False when the port could not be had back.
  bool SetListening(bool on);
  void Route(std::string piece, std::vector<Reply> replies);
  // Answers every held request with the reply it was held with (hold off).
  void Release();
  std::size_t Held() const { return held_.size(); }

  // Stamps each request (the test's virtual clock); unset: zero.
  std::function<timing::Duration()> clock;
  std::vector<Seen> seen;

 private:
  struct Route_ {
    std::string piece;
    std::vector<Reply> replies;
    std::size_t used = 0;
  };
  void Serve(QTcpSocket* socket);
  static void Send(QTcpSocket* socket, const Reply& reply);

  std::unique_ptr<QTcpServer> server_;
  std::uint16_t port_ = 0;
  std::vector<Route_> routes_;
  std::map<QTcpSocket*, std::string> buffers_;
  std::vector<std::pair<QTcpSocket*, Reply>> held_;
};

// Runs the Qt event loop until `done` holds or `seconds` of real time have
// passed (then false): for network I/O, which no virtual clock can hurry.
bool PumpUntil(const std::function<bool()>& done, int seconds = 10);
