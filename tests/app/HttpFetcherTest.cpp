// SPDX-License-Identifier: GPL-3.0-or-later
// The program's HTTP fetcher against servers that misbehave on purpose: an
// endless body, one far over the cap with or without its length stated, a
// server that never answers, one that closes mid-header or speaks no HTTP,
// redirect loops and a redirect to plain http. Each bound is checked on the
// wire: what the fetcher took, how many requests the server saw, when the
// connection was closed. The spacing between requests runs on a clock of
// the test's own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "LocalHttpServer.h"
#include "QtTestApp.h"
#include "RawHttpServer.h"
#include "app/desktop/HttpFetcher.h"

namespace {

using Clock = std::chrono::steady_clock;
using Outcome = online::Response::Outcome;
using Failure = online::Response::Failure;
constexpr std::size_t kCap = 4 << 20;

// A clock of the test's own for the spacing: a wait moves it on at once
// and is written down.
struct TestPace {
  std::mutex lock;
  Clock::time_point now = Clock::now();
  std::vector<std::chrono::milliseconds> waits;

  THttpFetcher::Options Options() {
    THttpFetcher::Options options;
    options.pace.now = [this] {
      std::lock_guard g(lock);
      return now;
    };
    options.pace.wait = [this](Clock::time_point until, const std::function<bool()>&) {
      std::lock_guard g(lock);
      waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(until - now));
      now = until;
    };
    return options;
  }
};

online::Request Ask(const std::string& url, std::size_t cap = kCap) {
  online::Request request;
  request.url = url;
  request.user_agent = "QuorvaneCDPlayer/test ( tests@example.org )";
  request.max_bytes = cap;
  return request;
}

struct Got {
  std::optional<online::Response> response;
  online::Fetcher::Done Done() {
    return [this](online::Response r) { response = std::move(r); };
  }
  bool Wait(int seconds = 10) {
    return PumpUntil([this] { return response.has_value(); }, seconds);
  }
};

void Headers(RawServer& s, int fd, const std::string& head) {
  s.Write(fd, head);
}

// Writes `total` bytes of body (endless when 0) in pieces, until the
// client goes.
void Stream(RawServer& s, int fd, std::size_t total, bool chunked) {
  const std::string piece(16 << 10, 'x');
  char size_line[32];
  std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
  for (std::size_t written = 0; total == 0 || written < total; written += piece.size()) {
    const bool ok = chunked ? s.Write(fd, size_line) && s.Write(fd, piece) && s.Write(fd, "\r\n")
                            : s.Write(fd, piece);
    if (!ok) return;
  }
  s.WaitForClose(fd);
}

}  // namespace

// Every answer too large for its cap: the fetch fails as too large, the
// fetcher took at most one read's worth past the cap, and the connection is
// closed by the fetcher (the server sees it go) within a second.
TEST(HttpFetcher, AnAnswerOverTheCapStopsAtTheCapAndTheConnectionIsClosed) {
  QtTestApp();
  struct Case {
    const char* what;
    RawServer::Serve serve;
  };
  const Case cases[] = {
      {"an endless chunked body",
       [](RawServer& s, int fd, const std::string&) {
         Headers(s, fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
         Stream(s, fd, 0, true);
       }},
      {"100 MB with its length stated",
       [](RawServer& s, int fd, const std::string&) {
         Headers(s, fd, "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n");
         Stream(s, fd, 100 << 20, false);
       }},
      {"100 MB without a length, to the close",
       [](RawServer& s, int fd, const std::string&) {
         Headers(s, fd, "HTTP/1.0 200 OK\r\n\r\n");
         Stream(s, fd, 100 << 20, false);
       }},
      {"a lying length, short of what comes",
       [](RawServer& s, int fd, const std::string&) {
         Headers(s, fd,
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 10\r\n\r\n");
         Stream(s, fd, 0, true);
       }},
      {"endless headers",
       [](RawServer& s, int fd, const std::string&) {
         Headers(s, fd, "HTTP/1.1 200 OK\r\n");
         while (s.Write(fd, "X-Padding: " + std::string(1000, 'p') + "\r\n")) {
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawServer server(c.serve);
    THttpFetcher fetcher;
    Got got;
    auto fetch = fetcher.Get(Ask(server.Base() + "/big"), got.Done());
    ASSERT_TRUE(got.Wait()) << "no end came";
    EXPECT_NE(got.response->outcome, Outcome::kAnswered);
    EXPECT_TRUE(got.response->body.empty());
    EXPECT_LE(fetcher.BodyBytesRead(), kCap + (64 << 10));
    EXPECT_TRUE(PumpUntil([&] { return server.closed_by_client.load(); }, 1))
        << "the connection was still open a second after the end";
    EXPECT_EQ(server.requests, 1);
  }
}

TEST(HttpFetcher, AnAnswerWithinItsCapIsDeliveredWhole) {
  QtTestApp();
  const std::string body(kCap, 'n');
  RawServer server([&](RawServer& s, int fd, const std::string&) {
    s.Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nRetry-After: 7\r\n\r\n");
    s.Write(fd, body);
    s.WaitForClose(fd);
  });
  THttpFetcher fetcher;
  Got got;
  auto fetch = fetcher.Get(Ask(server.Base() + "/exact"), got.Done());
  ASSERT_TRUE(got.Wait());
  ASSERT_EQ(got.response->outcome, Outcome::kAnswered) << got.response->error;
  EXPECT_EQ(got.response->status, 200);
  EXPECT_EQ(got.response->body.size(), body.size());
  EXPECT_EQ(got.response->retry_after, 7);
}

// A server that accepts and says nothing, or trickles: the fetch fails at
// the time limit and the connection is closed then, not held on.
TEST(HttpFetcher, ASilentOrSlowServerIsLeftAtTheTimeLimit) {
  QtTestApp();
  struct Case {
    const char* what;
    RawServer::Serve serve;
  };
  const Case cases[] = {
      {"silent", [](RawServer& s, int fd, const std::string&) { s.WaitForClose(fd); }},
      {"one byte at a time",
       [](RawServer& s, int fd, const std::string&) {
         s.Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
         while (!s.closed_by_client && s.Write(fd, "x")) {
           pollfd none{-1, 0, 0};
           ::poll(&none, 0, 20);  // the trickle's own pace, on the server's thread
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawServer server(c.serve);
    THttpFetcher::Options options;
    options.time_limit = std::chrono::milliseconds(300);
    THttpFetcher fetcher(options);
    Got got;
    const auto start = Clock::now();
    auto fetch = fetcher.Get(Ask(server.Base() + "/slow"), got.Done());
    ASSERT_TRUE(got.Wait(5));
    EXPECT_EQ(got.response->outcome, Outcome::kFailed);
    EXPECT_EQ(got.response->error, "no answer in time");
    EXPECT_EQ(got.response->failure, Failure::kNetwork);
    EXPECT_TRUE(PumpUntil([&] { return server.closed_by_client.load(); }, 2));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(server.requests, 1);
  }
}

// What breaks off mid-answer is one failed request: nothing is sent again.
// A connection that ends before a byte or inside a body is the network's
// fault (asked again soon); headers that stop short, or what no HTTP server
// would send, are the server's.
TEST(HttpFetcher, ABrokenAnswerFailsWithoutBeingAskedAgain) {
  QtTestApp();
  struct Case {
    const char* what;
    const char* sent;
    Failure failure;
  };
  const Case cases[] = {
      {"closed mid-header", "HTTP/1.1 200 OK\r\nContent-Le", Failure::kServer},
      {"closed before a byte", "", Failure::kNetwork},
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n", Failure::kServer},
      {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nonly this",
       Failure::kNetwork},
      {"a status line of nonsense", "HTTP/1.1 abc\r\n\r\n", Failure::kServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawServer server([&](RawServer& s, int fd, const std::string&) { s.Write(fd, c.sent); });
    THttpFetcher fetcher;
    Got got;
    auto fetch = fetcher.Get(Ask(server.Base() + "/broken"), got.Done());
    ASSERT_TRUE(got.Wait());
    EXPECT_EQ(got.response->outcome, Outcome::kFailed);
    EXPECT_FALSE(got.response->error.empty());
    EXPECT_EQ(got.response->failure, c.failure) << got.response->error;
    // Long enough for a resend to have come, had there been one.
    PumpUntil([] { return false; }, 1);
    EXPECT_EQ(server.requests, 1);
  }
}

// Nothing listening where the server was: the network's fault, not the
// server's, so the lookup asks again soon.
TEST(HttpFetcher, AConnectionRefusedIsTheNetworksFault) {
  QtTestApp();
  std::string base;
  {
    RawServer gone([](RawServer&, int, const std::string&) {});
    base = gone.Base();
  }
  THttpFetcher fetcher;
  Got got;
  auto fetch = fetcher.Get(Ask(base + "/nobody"), got.Done());
  ASSERT_TRUE(got.Wait());
  EXPECT_EQ(got.response->outcome, Outcome::kFailed);
  EXPECT_EQ(got.response->failure, Failure::kNetwork) << got.response->error;
}

// One fetch from `path` on `server`, redirects followed to plain http too
// (the local server has no TLS), on the test's clock; the waits it asked for.
online::Response FetchFollowing(RawServer& server, const std::string& path,
                                std::vector<std::chrono::milliseconds>* waits) {
  TestPace pace;
  auto options = pace.Options();
  options.redirect_schemes = "http,https";
  THttpFetcher fetcher(options);
  Got got;
  auto fetch = fetcher.Get(Ask(server.Base() + path), got.Done());
  EXPECT_TRUE(got.Wait());
  *waits = pace.waits;
  return got.response.value_or(online::Response{});
}

// Redirects: at most three followed, only where the schemes allow, and each
// request to a host a second after the last, on the fetcher's clock.
TEST(HttpFetcher, RedirectsAreFewSpacedAndOnlyWhereAllowed) {
  QtTestApp();
  std::vector<std::chrono::milliseconds> waits;
  {
    SCOPED_TRACE("a loop to itself");
    RawServer server([](RawServer& s, int fd, const std::string&) {
      s.Write(fd, "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    });
    const auto response = FetchFollowing(server, "/start", &waits);
    EXPECT_EQ(response.outcome, Outcome::kFailed);
    EXPECT_EQ(response.error, "more than 3 redirects");
    EXPECT_EQ(response.failure, Failure::kServer);
    EXPECT_EQ(server.requests, 4);
    const std::vector<std::chrono::milliseconds> second_apart(3, std::chrono::milliseconds(1000));
    EXPECT_EQ(waits, second_apart);
  }
  {
    SCOPED_TRACE("two redirects, then the answer");
    RawServer server([](RawServer& s, int fd, const std::string& request) {
      if (request.rfind("GET /third", 0) == 0)
        s.Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nnames");
      else if (request.rfind("GET /second", 0) == 0)
        s.Write(fd, "HTTP/1.1 307 Temporary\r\nLocation: /third\r\nContent-Length: 0\r\n\r\n");
      else
        s.Write(fd, "HTTP/1.1 301 Moved\r\nLocation: /second\r\nContent-Length: 0\r\n\r\n");
    });
    const auto response = FetchFollowing(server, "/first", &waits);
    ASSERT_EQ(response.outcome, Outcome::kAnswered) << response.error;
    EXPECT_EQ(response.body, "names");
    EXPECT_EQ(server.targets, (std::vector<std::string>{"/first", "/second", "/third"}));
    EXPECT_EQ(waits.size(), 2u);
  }
  {
    SCOPED_TRACE("to plain http, which the program never follows");
    RawServer server([](RawServer& s, int fd, const std::string&) {
      s.Write(fd,
              "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 0\r\n\r\n");
    });
    THttpFetcher fetcher;
    Got got;
    auto fetch = fetcher.Get(Ask(server.Base() + "/start"), got.Done());
    ASSERT_TRUE(got.Wait());
    EXPECT_EQ(got.response->outcome, Outcome::kFailed);
    EXPECT_EQ(got.response->error, "a redirect to an address that is not https");
    EXPECT_EQ(got.response->failure, Failure::kServer);
    EXPECT_EQ(server.requests, 1);
  }
}

// Two fetches to one host at once: the second waits its turn.
TEST(HttpFetcher, RequestsToOneHostAreASecondApartAndOtherHostsDoNotWait) {
  QtTestApp();
  RawServer server([](RawServer& s, int fd, const std::string&) {
    s.Write(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  });
  TestPace pace;
  THttpFetcher fetcher(pace.Options());
  Got a, b, c;
  auto fa = fetcher.Get(Ask(server.Base() + "/a"), a.Done());
  ASSERT_TRUE(a.Wait());
  auto fb = fetcher.Get(Ask(server.Base() + "/b"), b.Done());
  ASSERT_TRUE(b.Wait());
  // Another name for the same machine is another host.
  auto fc = fetcher.Get(
      Ask("http://localhost:" + server.Base().substr(server.Base().rfind(':') + 1) + "/c"),
      c.Done());
  ASSERT_TRUE(c.Wait());
  EXPECT_EQ(a.response->status, 404);
  EXPECT_EQ(b.response->status, 404);
  EXPECT_EQ(pace.waits, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)}));
}

// A dropped fetch: its callback never runs and its connection closes
// within a second, mid-body; the fetcher's end does the same for all.
TEST(HttpFetcher, DroppingAFetchClosesItsConnectionAndSilencesIt) {
  QtTestApp();
  RawServer server([](RawServer& s, int fd, const std::string&) {
    Headers(s, fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    Stream(s, fd, 0, true);
  });
  auto fetcher = std::make_unique<THttpFetcher>();
  bool called = false;
  auto fetch =
      fetcher->Get(Ask(server.Base() + "/endless", 0), [&](online::Response) { called = true; });
  ASSERT_TRUE(PumpUntil([&] { return server.sent > (1 << 20); }));
  fetch.reset();
  EXPECT_TRUE(PumpUntil([&] { return server.closed_by_client.load(); }, 1));
  const auto before = Clock::now();
  fetcher.reset();
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(2));
  PumpUntil([] { return false; }, 0);
  EXPECT_FALSE(called);
}

// The request's reader runs on the fetcher's thread; only its result comes
// to the main thread, and the body stays behind.
TEST(HttpFetcher, TheReaderRunsOffTheMainThreadAndOnlyItsResultComesBack) {
  QtTestApp();
  RawServer server([](RawServer& s, int fd, const std::string& request) {
    if (request.rfind("GET /ok", 0) == 0)
      s.Write(fd, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nthree names");
    else
      s.Write(fd, "HTTP/1.1 503 Busy\r\nContent-Length: 4\r\n\r\nbusy");
  });
  THttpFetcher::Options options;
  options.spacing = std::chrono::milliseconds(0);
  THttpFetcher fetcher(options);
  const auto main = std::this_thread::get_id();
  std::atomic<bool> on_main{false};
  auto request = Ask(server.Base() + "/ok");
  request.read = [&](std::string_view body) -> std::any {
    on_main = std::this_thread::get_id() == main;
    return std::string(body.substr(0, 5));
  };
  Got got;
  auto fetch = fetcher.Get(request, got.Done());
  ASSERT_TRUE(got.Wait());
  ASSERT_EQ(got.response->outcome, Outcome::kAnswered);
  EXPECT_FALSE(on_main);
  EXPECT_TRUE(got.response->body.empty());
  ASSERT_TRUE(got.response->read.has_value());
  EXPECT_EQ(std::any_cast<std::string>(got.response->read), "three");

  // Not a 200: nothing is read, the body comes as it is.
  request.url = server.Base() + "/busy";
  Got busy;
  auto second = fetcher.Get(request, busy.Done());
  ASSERT_TRUE(busy.Wait());
  EXPECT_EQ(busy.response->status, 503);
  EXPECT_FALSE(busy.response->read.has_value());
  EXPECT_EQ(busy.response->body, "busy");
}

TEST(HttpFetcher, RetryAfterIsReadAsSecondsOrAsAnHttpDate) {
  const long long now = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
  struct Case {
    const char* value;
    std::optional<int> seconds;
  };
  const Case cases[] = {
      {"120", 120},
      {" 0 ", 0},
      {"Sun, 06 Nov 1994 08:51:37 GMT", 120},  // the IMF form
      {"Sunday, 06-Nov-94 08:50:07 GMT", 30},  // the old RFC 850 form
      {"Sun Nov  6 08:49:47 1994", 10},        // asctime's
      {"Sun, 06 Nov 1994 08:00:00 GMT", 0},    // past: at once
      {"99999999999999", 999999999},           // no overflow
      {"-5", std::nullopt},
      {"soon", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(http::RetryAfterSeconds(c.value, now), c.seconds);
  }
}
