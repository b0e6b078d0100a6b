// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cctype>

namespace {

// Accepts connections on the Qt event loop, gathers the bytes of each socket until a request head
// is whole, records what was asked and picks a reply from the routes. The reply goes out at once
// and closes the connection, or waits in held_ until Release. Since everything runs from socket
// signals, a test has to keep the event loop turning, for which PumpUntil serves, before it can
// expect an answer.
std::string Lower(std::string s) {
  for (char& c : s)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer() : server_(std::make_unique<QTcpServer>()) {
  // Port 0 lets the system pick a free port; port_ keeps the number so that SetListening can take
  // the same one again.
  server_->listen(QHostAddress::LocalHost, 0);
  port_ = server_->serverPort();
  QObject::connect(server_.get(), &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
      // Indexing makes an empty entry, so the destructor also finds sockets that have sent nothing
      // yet.
      buffers_[socket];
      QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Serve(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
        buffers_.erase(socket);
        // A held reply has to go with its socket, or Release would write to a deleted one.
        held_.erase(std::remove_if(held_.begin(), held_.end(),
                                   [socket](const auto& h) { return h.first == socket; }),
                    held_.end());
        socket->deleteLater();
      });
    }
  });
}

LocalHttpServer::~LocalHttpServer() {
  for (auto& [socket, buffer] : buffers_) {
    // The signals are cut first because abort() emits disconnected, whose handler would erase from
    // buffers_ while this loop walks it.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
  }
}

std::string LocalHttpServer::Base() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

bool LocalHttpServer::SetListening(bool on) {
  if (!on) {
    server_->close();
    return true;
  }
  return server_->isListening() || server_->listen(QHostAddress::LocalHost, port_);
}

void LocalHttpServer::Route(std::string piece, std::vector<Reply> replies) {
  routes_.push_back({std::move(piece), std::move(replies)});
}

void LocalHttpServer::Serve(QTcpSocket* socket) {
  std::string& buffer = buffers_[socket];
  buffer += socket->readAll().toStdString();
  const std::size_t end = buffer.find("\r\n\r\n");
  // A head may arrive in pieces; what has come so far stays in the buffer for the next readyRead.
  if (end == std::string::npos) return;
  const std::string head = buffer.substr(0, end);
  buffer.erase(0, end + 4);

  Seen s;
  std::size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const std::size_t a = request_line.find(' ');
  const std::size_t b = request_line.find(' ', a + 1);
  // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so this takes 4 characters from 4: "/a?b".
  s.target = request_line.substr(a + 1, b - a - 1);
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    // On the last header line_end is npos, and the huge count left after subtracting start makes
    // substr run to the end.
    const std::string line = head.substr(start, line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = Lower(line.substr(0, colon));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    if (name == "user-agent") s.user_agent = value;
    if (name == "accept") s.accept = value;
  }
  if (clock) s.at = clock();
  seen.push_back(s);

  Reply reply{404, "{\"error\":\"Not Found\"}", {}, false};
  for (Route_& r : routes_) {
    if (s.target.find(r.piece) == std::string::npos || r.replies.empty()) continue;
    // With two replies, used counts 0, 1, 2 and picks 0, 1, 1. Empty lists were skipped above, so
    // size() - 1 cannot wrap.
    reply = r.replies[std::min(r.used, r.replies.size() - 1)];
    ++r.used;
    break;
  }
  if (reply.hold) {
    reply.hold = false;
    held_.push_back({socket, reply});
    return;
  }
  Send(socket, reply);
}

void LocalHttpServer::Send(QTcpSocket* socket, const Reply& reply) {
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                    "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                    "\r\nConnection: close\r\n";
  for (const auto& [name, value] : reply.headers)
    out += name + ": " + value + "\r\n";
  out += "\r\n" + reply.body;
  socket->write(out.data(), qint64(out.size()));
  // Qt sends the bytes still waiting to be written before it closes the connection.
  socket->disconnectFromHost();
}

void LocalHttpServer::Release() {
  std::vector<std::pair<QTcpSocket*, Reply>> held;
  // The list is emptied before sending, so a disconnect during Send can change held_ without
  // upsetting the loop.
  held.swap(held_);
  for (const auto& [socket, reply] : held)
    Send(socket, reply);
}

bool PumpUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    if (elapsed.elapsed() > seconds * 1000) return false;
    // Waits for the next socket event; the timer only bounds the wait.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(50);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}
