// SPDX-License-Identifier: GPL-3.0-or-later
// What a hostile name server costs the player: an endless chunked answer and
// a 100 MB one with its length stated, against the 4 MB cap. For each, the
// program's fetcher (libcurl) and, as the peer in the same run, the
// QtNetwork fetcher the player had before (its reply handling kept here as
// it was). Figures: the peak resident memory over the player's own before
// the request, the bytes the client took off the wire, and how long after
// the cap the server saw the connection close.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "RawHttpServer.h"
#include "app/desktop/HttpFetcher.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kCap = 4 << 20;
constexpr int kGiveUpSeconds = 5;

long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

// Streams a body until the client goes (an endless one: 2 GB, within the
// bench's patience); RawServer counts what reached the wire and notes the
// close.
class Server {
 public:
  explicit Server(bool endless)
      : raw_(
            [endless](RawServer& s, int fd, const std::string&) {
              s.Write(fd, endless ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                  : "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n");
              const std::string piece(64 << 10, 'x');
              char size_line[16];
              std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
              const std::string chunk = endless ? std::string(size_line) + piece + "\r\n" : piece;
              const std::size_t total = endless ? std::size_t(2) << 30 : std::size_t(100) << 20;
              for (std::size_t body = 0; body < total; body += piece.size())
                if (!s.Write(fd, chunk)) return;
            },
            0) {}
  std::string Url() const { return raw_.Base() + "/answer"; }
  std::size_t Sent() const { return raw_.sent; }
  bool Closed() const { return raw_.closed_by_client; }
  std::int64_t ClosedAtUs() {
    std::lock_guard g(raw_.lock);
    return raw_.closed_at ? std::chrono::duration_cast<std::chrono::microseconds>(
                                raw_.closed_at->time_since_epoch())
                                .count()
                          : 0;
  }

 private:
  RawServer raw_;
};

// The player's QtNetwork fetcher before this change, reply for reply.
class QtPeer {
 public:
  QtPeer() { manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy); }
  // Runs one request; `done` when the reply said it was too large or ended.
  void Get(const std::string& url, std::function<void(online::Response::Outcome)> done) {
    QNetworkRequest q(QUrl(QString::fromStdString(url)));
    q.setMaximumRedirectsAllowed(3);
    reply_ = manager_.get(q);
    done_ = std::move(done);
    body_.clear();
    QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { Read(); });
    QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] {
      if (!done_) return;
      Read();
      if (done_) Deliver(online::Response::Outcome::kAnswered);
    });
  }
  std::size_t taken = 0;

 private:
  void Read() {
    if (!done_ || reply_.isNull()) return;
    const QByteArray got = reply_->readAll();
    taken += std::size_t(got.size());
    body_ += got.toStdString();
    if (body_.size() > kCap) Deliver(online::Response::Outcome::kTooLarge);
  }
  void Deliver(online::Response::Outcome outcome) {
    auto done = std::move(done_);
    done_ = nullptr;
    QNetworkReply* reply = reply_.data();
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    reply->abort();
    reply->deleteLater();
    body_.clear();
    body_.shrink_to_fit();
    done(outcome);
  }
  QNetworkAccessManager manager_;
  QPointer<QNetworkReply> reply_;
  std::function<void(online::Response::Outcome)> done_;
  std::string body_;
};

struct Row {
  long rss_before = 0, hwm = 0;
  std::size_t client_bytes = 0, server_bytes = 0;
  bool closed = false;
  double closed_after_cap_s = 0;  // from the fetch's report; below 0: closed before it
};

void Pump(const std::function<bool()>& until, int seconds) {
  QElapsedTimer t;
  t.start();
  while (!until() && t.elapsed() < seconds * 1000) {
    QTimer wake;
    wake.start(20);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

Row Measure(bool endless, bool curl) {
  Server server(endless);
  Row row;
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  row.rss_before = StatusKiB("VmRSS:");
  std::int64_t capped_at = 0;
  bool done = false;
  if (curl) {
    THttpFetcher fetcher;
    online::Request request;
    request.url = server.Url();
    request.max_bytes = kCap;
    auto fetch = fetcher.Get(request, [&](online::Response) {
      capped_at = NowUs();
      done = true;
    });
    Pump([&] { return done; }, kGiveUpSeconds);
    Pump([&] { return server.Closed(); }, kGiveUpSeconds);
    row.client_bytes = fetcher.BodyBytesRead();
  } else {
    QtPeer peer;
    peer.Get(server.Url(), [&](online::Response::Outcome) {
      capped_at = NowUs();
      done = true;
    });
    Pump([&] { return done; }, kGiveUpSeconds);
    Pump([&] { return server.Closed(); }, kGiveUpSeconds);
    row.client_bytes = peer.taken;
  }
  row.hwm = StatusKiB("VmHWM:");
  row.server_bytes = server.Sent();
  row.closed = server.Closed() && capped_at != 0;
  if (row.closed) row.closed_after_cap_s = double(server.ClosedAtUs() - capped_at) / 1e6;
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // libcurl's and its TLS library's first use (once per run, whatever the
  // answer) before the rows, so that they show the download; --cold counts
  // it in the first row.
  if (argc < 2 || std::string(argv[1]) != "--cold") {
    Server warm(false);
    THttpFetcher fetcher;
    online::Request request;
    request.url = warm.Url();
    request.max_bytes = 1;
    bool done = false;
    auto fetch = fetcher.Get(request, [&](online::Response) { done = true; });
    Pump([&] { return done; }, kGiveUpSeconds);
  }
  std::printf(
      "| answer | fetcher | peak RSS over the player's own | bytes the client took | bytes "
      "sent | connection closed, from the fetch's report of the cap |\n| --- | --- | --- | --- | "
      "--- | --- |\n");
  for (const bool endless : {true, false}) {
    for (const bool curl : {true, false}) {
      const Row r = Measure(endless, curl);
      char closed[64];
      if (!r.closed)
        std::snprintf(closed, sizeof closed, "still open %d s after", kGiveUpSeconds);
      else if (r.closed_after_cap_s <= 0)
        std::snprintf(closed, sizeof closed, "before the fetch reported (%.1f ms)",
                      -r.closed_after_cap_s * 1000);
      else
        std::snprintf(closed, sizeof closed, "%.3f s after", r.closed_after_cap_s);
      std::printf("| %s | %s | %.1f MiB | %.2f MB (cap %.2f) | %.1f MB | %s |\n",
                  endless ? "endless, chunked" : "100 MB, length stated",
                  curl ? "libcurl (player)" : "QtNetwork (before)",
                  double(r.hwm - r.rss_before) / 1024, double(r.client_bytes) / 1e6,
                  double(kCap) / 1e6, double(r.server_bytes) / 1e6, closed);
      std::fflush(stdout);
    }
  }
  return 0;
}
