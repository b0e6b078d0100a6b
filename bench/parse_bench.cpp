// SPDX-License-Identifier: GPL-3.0-or-later
// The MusicBrainz answer's parse: the lookup's reader (linear, its depth
// bounded) beside nlohmann's plain DOM parse and the parse with a callback
// the reader used before, on answers of 10^4, 10^5 and 10^6 small objects
// (10^6 is 3 MB, under the 4 MB cap). Then the 10^6 answer fetched over a
// local connection and read as the player reads it, on the fetcher's
// thread, while the main loop ticks every 5 ms as the panel's timers do:
// the longest gap between two ticks is the panel's longest stall.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "RawHttpServer.h"
#include "app/desktop/HttpFetcher.h"
#include "catalogue/online/MusicBrainz.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Answer(std::size_t objects) {
  std::string s = R"({"releases":[{"title":"x","media":[{"tracks":[)";
  s.reserve(objects * 3 + 64);
  for (std::size_t i = 0; i < objects; ++i)
    s += i ? ",{}" : "{}";
  return s + "]}]}]}";
}

online::Disc TheDisc() {
  cdaudio::Toc toc;
  toc.tracks = {{1, 0, true}, {2, 15000, true}, {3, 30000, true}};
  toc.leadout = 60000;
  return *online::DescribeDisc(toc);
}

// Median of three runs, in ms.
template <class F>
double Ms(F&& f) {
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    f();
    runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[1];
}

double CallbackParseMs(const std::string& body) {
  return Ms([&] {
    const auto doc = nlohmann::json::parse(
        body, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= 32; },
        false);
    (void)doc;
  });
}

// Serves one fixed body to every request.
class Server {
 public:
  explicit Server(std::string body)
      : raw_(
            [body = std::move(body)](RawServer& s, int fd, const std::string&) {
              s.Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body);
            },
            0) {}
  std::string Url() const { return raw_.Base() + "/ws/2/discid"; }

 private:
  RawServer raw_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const online::Disc disc = TheDisc();
  std::printf(
      "| objects | answer | lookup's reader | nlohmann plain DOM parse | parse with a "
      "callback (before) |\n| --- | --- | --- | --- | --- |\n");
  double callback_100k = 0;
  for (const std::size_t n : {std::size_t(10000), std::size_t(100000), std::size_t(1000000)}) {
    const std::string body = Answer(n);
    std::size_t kept = 0;  // so that no parse is optimised away
    const double ours =
        Ms([&] { kept += online::musicbrainz::ReadAnswer(body, disc, false).why.size(); });
    const double plain = Ms([&] { kept += nlohmann::json::parse(body, nullptr, false).size(); });
    if (kept == 0) std::printf("(nothing read)\n");
    char callback[96];
    if (n <= 100000) {
      const double ms = CallbackParseMs(body);
      if (n == 100000) callback_100k = ms;
      std::snprintf(callback, sizeof callback, "%.1f ms", ms);
    } else {
      std::snprintf(callback, sizeof callback, "not run (grows with the square: ~%.0f s)",
                    callback_100k * 100 / 1000);
    }
    std::printf("| %zu | %.2f MB | %.1f ms | %.1f ms | %s |\n", n, double(body.size()) / 1e6, ours,
                plain, callback);
    std::fflush(stdout);
  }

  // The panel while the 10^6-object answer comes in and is read.
  Server server(Answer(1000000));
  THttpFetcher fetcher;
  online::Request request;
  request.url = server.Url();
  request.max_bytes = online::musicbrainz::kMaxAnswerBytes;
  std::atomic<double> read_ms{0};
  request.read = [&](std::string_view body) -> std::any {
    const auto start = Clock::now();
    auto answer = online::musicbrainz::ReadAnswer(body, disc, false);
    read_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return answer;
  };
  double longest = 0;
  auto last = Clock::now();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  });
  tick.start(5);
  bool done = false;
  const auto start = Clock::now();
  auto fetch = fetcher.Get(request, [&](online::Response r) { done = r.read.has_value(); });
  QElapsedTimer limit;
  limit.start();
  while (!done && limit.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf(
      "\n10^6 objects fetched and read: %s in %.0f ms, the read %.1f ms on the fetcher's "
      "thread; the main loop's longest gap between 5 ms ticks: %.1f ms\n",
      done ? "answered" : "NOT answered", total, read_ms.load(), longest);
  return done ? 0 : 1;
}
