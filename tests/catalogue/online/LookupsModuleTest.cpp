// SPDX-License-Identifier: GPL-3.0-or-later
// The program's lookups through the lookups' module, built beside the tests:
// this test program does not link the lookups, so the module is all that
// can answer.
#include "catalogue/online/LookupsModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Mapped.h"
#include "TestDisc.h"
#include "platform/time/VirtualScheduler.h"

namespace {

using namespace std::chrono_literals;

// Records each request and keeps its answer for the test to give.
class Fetcher final : public online::Fetcher {
 public:
  std::unique_ptr<online::Fetch> Get(const online::Request& request, Done done) override {
    asked.push_back(request);
    pending = std::move(done);
    return std::make_unique<online::Fetch>();
  }
  void WatchNetwork(std::function<void()>) override {}

  std::vector<online::Request> asked;
  Done pending;
};

online::Response Http(int status, std::string body) {
  online::Response r;
  r.outcome = online::Response::Outcome::kAnswered;
  r.status = status;
  r.body = std::move(body);
  return r;
}

class LookupsModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lookups' memory in a folder of this test's own.
    ::setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Waits on the virtual clock for request `n`, then answers it.
  void Answer(std::size_t n, online::Response response) {
    for (int i = 0; i < 100 && fetcher.asked.size() <= n; ++i)
      clock.Advance(100ms);
    ASSERT_EQ(fetcher.asked.size(), n + 1);
    auto done = std::move(fetcher.pending);
    ASSERT_TRUE(done);
    done(std::move(response));
  }

  const std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("qv-lookups-" + std::to_string(::getpid()));
  timing::VirtualScheduler clock;
  Fetcher fetcher;
  std::int64_t wall_offset = 0;
  const online::Servers servers{"https://mb.example", "https://cddb.example/cddb.cgi", ""};
};

// Nothing of the lookups is mapped until the first disc is looked up; then
// the module asks the databases, and what it finds or has to say comes back
// through the program's own callbacks.
TEST_F(LookupsModuleTest, TheFirstLookLoadsTheModuleWhichFindsTheNames) {
  ASSERT_FALSE(modules::testing::Mapped("/lookups.so")) << "the test program maps the lookups";
  online::LookupsOnFirstUse lookups(QV_TEST_MODULE_DIR "/lookups.so", clock, fetcher,
                                    WallClockOn(clock, wall_offset), "Test/1.0 ( t@example.org )",
                                    "1.0");
  std::vector<std::pair<std::string, std::string>> found;
  std::vector<std::string> problems;
  lookups.OnNames = [&](const std::string& serial, const online::Found& f) {
    found.emplace_back(serial, f.names.title);
  };
  lookups.OnProblem = [&](const std::string& line) { problems.push_back(line); };
  lookups.CancelAll();
  EXPECT_FALSE(modules::testing::Mapped("/lookups.so")) << "loaded before any disc was asked about";

  ASSERT_TRUE(lookups.Look("0012AB9F", TestToc({200, 180, 240}), servers));
  EXPECT_TRUE(modules::testing::Mapped(QV_TEST_MODULE_DIR "/lookups.so"));
  Answer(0, Http(404, ""));
  Answer(1, Http(200, R"({"release-count":0,"releases":[]})"));
  Answer(2, Http(200, "200 rock 0a0b0c03 Cddb / Album\n"));
  Answer(3, Http(200, "210 rock 0a0b0c03\nDTITLE=Cddb / Album\nTTITLE0=c1\n.\n"));
  ASSERT_EQ(fetcher.asked.size(), 4u);
  EXPECT_NE(fetcher.asked[0].url.find("https://mb.example/"), std::string::npos)
      << fetcher.asked[0].url;
  EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{{"0012AB9F", "Album"}}));

  // A server's failure is one line, to the program's OnProblem.
  ASSERT_TRUE(lookups.Look("0034CD01", TestToc({100, 100}), servers));
  Answer(4, Http(500, ""));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("the server failed"), std::string::npos) << problems[0];
}

// A module that cannot be loaded is said once; no disc is looked up.
TEST_F(LookupsModuleTest, AModuleThatCannotBeLoadedIsSaidOnce) {
  const std::string missing = (dir_ / "none.so").string();
  online::LookupsOnFirstUse lookups(missing, clock, fetcher, WallClockOn(clock, wall_offset),
                                    "Test/1.0", "1.0");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(lookups.Look("0012AB9F", TestToc({200, 180, 240}), servers));
  EXPECT_FALSE(lookups.Look("0012AB9F", TestToc({200, 180, 240}), servers));
  lookups.CancelAll();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(said.starts_with("quorvane-cdplayer: cannot load " + missing + ": ")) << said;
  EXPECT_TRUE(said.ends_with("; names are not looked up online\n")) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(fetcher.asked.empty());
}

}  // namespace
