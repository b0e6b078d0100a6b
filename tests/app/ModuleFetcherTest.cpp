// SPDX-License-Identifier: GPL-3.0-or-later
// The program's fetcher loads the HTTP module at its first request only, and
// a module that cannot be loaded fails requests as a missing network would:
// later, from the event loop, and not at all once the request is dropped.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <QCoreApplication>
#include <optional>

#include "LocalHttpServer.h"
#include "QtTestApp.h"
#include "app/desktop/ModuleFetcher.h"

namespace {

online::Request Ask(const std::string& url) {
  online::Request request;
  request.url = url;
  request.user_agent = "QuorvaneCDPlayer/test ( tests@example.org )";
  return request;
}

// Where the loader found a library this process has loaded.
std::string LoadedPath(const char* soname) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  link_map* map = nullptr;
  if (handle == nullptr || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
    return "";
  std::string path = map->l_name;
  ::dlclose(handle);
  return path;
}

}  // namespace

TEST(ModuleFetcher, TheBuiltModuleIsLoadedAtTheFirstRequestAndAnswers) {
  QtTestApp();
  LocalHttpServer server;
  server.Route("/names", {LocalHttpServer::Reply(200, "three names")});
  TModuleFetcher fetcher(QV_TEST_HTTP_MODULE);
  EXPECT_FALSE(fetcher.Loaded()) << "loaded before anything was asked";

  std::optional<online::Response> got;
  auto fetch =
      fetcher.Get(Ask(server.Base() + "/names"), [&](online::Response r) { got = std::move(r); });
  EXPECT_TRUE(fetcher.Loaded());
  ASSERT_TRUE(PumpUntil([&] { return got.has_value(); })) << "no answer came";
  EXPECT_EQ(got->outcome, online::Response::Outcome::kAnswered) << got->error;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "three names");
  ASSERT_EQ(server.seen.size(), 1u);
  EXPECT_EQ(server.seen[0].user_agent, "QuorvaneCDPlayer/test ( tests@example.org )");
}

// Each module that cannot serve: the failure names why, comes from the event
// loop and not from inside Get, every request gets one, and a dropped
// request gets none.
TEST(ModuleFetcher, AModuleThatCannotServeFailsEveryRequestLaterAndOnlyOnce) {
  QtTestApp();
  struct Case {
    const char* what;
    std::string path;
    const char* why;  // a piece of the error
  };
  const Case cases[] = {
      {"missing", "/nonexistent/quorvane-cdplayer/http.so", "cannot load /nonexistent/"},
      {"another library", LoadedPath("libm.so.6"), "libm.so.6 is not the player's HTTP module"},
      // Never looked for along the library path or from the working folder.
      {"a bare name", "libm.so.6", "\"libm.so.6\" is not an absolute path"},
      {"a relative path", "modules/http.so", "\"modules/http.so\" is not an absolute path"},
      {"no place", "", "the HTTP module's place is unknown"},
  };
  ASSERT_EQ(cases[1].path.front(), '/');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TModuleFetcher fetcher(c.path);
    std::vector<online::Response> got;
    auto first = fetcher.Get(Ask("http://127.0.0.1:1/"),
                             [&](online::Response r) { got.push_back(std::move(r)); });
    auto second = fetcher.Get(Ask("http://127.0.0.1:1/"),
                              [&](online::Response r) { got.push_back(std::move(r)); });
    bool dropped_called = false;
    auto dropped =
        fetcher.Get(Ask("http://127.0.0.1:1/"), [&](online::Response) { dropped_called = true; });
    EXPECT_FALSE(fetcher.Loaded());
    EXPECT_TRUE(got.empty()) << "answered from inside Get";
    dropped.reset();
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; })) << "no failure came";
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 2u);
    for (const online::Response& r : got) {
      EXPECT_EQ(r.outcome, online::Response::Outcome::kFailed);
      EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
    }
    EXPECT_FALSE(dropped_called) << "a dropped request was answered";
  }
}
