// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// For the HTTP fetcher's tests and benchmarks, beside LocalHttpServer (which
// speaks proper HTTP on the test's event loop).
// A server on its own thread with raw sockets, so that it can do what no
// proper server does. Each connection is served by `serve`, which gets the
// request's text and writes what it likes; the server counts requests and
// the bytes it got onto the wire, and notes when the client closed.
class RawServer {
 public:
  using Serve = std::function<void(RawServer& server, int fd, const std::string& request)>;
  // `send_buffer`: the socket's send buffer, small so that what the client
  // took is near what was sent; 0 leaves the system's.
  explicit RawServer(Serve serve, int send_buffer = 16 << 10)
      : serve_(std::move(serve)), send_buffer_(send_buffer) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) port_ = -1;
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(listen_, 16);
    thread_ = std::thread([this] { Loop(); });
  }
  ~RawServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  // "http://127.0.0.1:<port>"; the port is -1 when no socket could be had.
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Writes all of `data` unless the client has gone; false then.
  bool Write(int fd, std::string_view data) {
    while (!data.empty()) {
      if (stop_) return false;
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) {
        NoteClosed();
        return false;
      }
      sent += std::size_t(n);
      data.remove_prefix(std::size_t(n));
    }
    return true;
  }
  // Holds the connection until the client closes it (or the test ends).
  void WaitForClose(int fd) {
    char scrap[4096];
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      if (::recv(fd, scrap, sizeof scrap, 0) <= 0) {
        NoteClosed();
        return;
      }
    }
  }

  std::atomic<int> requests{0};
  std::atomic<std::size_t> sent{0};
  std::atomic<bool> closed_by_client{false};
  std::mutex lock;
  std::vector<std::string> targets;
  std::optional<std::chrono::steady_clock::time_point> closed_at;

 private:
  void NoteClosed() {
    std::lock_guard g(lock);
    closed_by_client = true;
    if (!closed_at) closed_at = std::chrono::steady_clock::now();
  }
  void Loop() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      if (send_buffer_ > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &send_buffer_, sizeof send_buffer_);
      std::string request;
      char buf[4096];
      while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{fd, POLLIN, 0};
        if (::poll(&q, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, std::size_t(n));
      }
      if (request.rfind("GET ", 0) == 0) {
        ++requests;
        std::lock_guard g(lock);
        targets.push_back(request.substr(4, request.find(' ', 4) - 4));
      }
      serve_(*this, fd, request);
      ::close(fd);
    }
  }

  Serve serve_;
  int send_buffer_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
