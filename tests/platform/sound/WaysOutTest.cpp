// SPDX-License-Identifier: GPL-3.0-or-later
// The output's ways out: asked for the best at every start, held until the
// program opens them, a server's stream kept corked over a pause, a better
// way out noticed by the watch, one line for each change.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/sound/NullSink.h"
#include "platform/sound/Output.h"
#include "platform/time/VirtualScheduler.h"

namespace sound {
namespace {

using std::chrono::milliseconds;

class Endless final : public Feed {
 public:
  Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration) override {
    std::fill(out, out + 2 * frames, std::int16_t(100));
    return {frames, false};
  }
};

// A way out that plays on the clock as the null sink does, under a name of
// its own; the test can make it fail.
class FakeWay final : public Sink {
 public:
  FakeWay(timing::Scheduler& clock, std::string name, bool served, int* alive)
      : inner_(clock, timing::Duration{}), name_(std::move(name)), served_(served), alive_(alive) {
    ++*alive_;
  }
  ~FakeWay() override { --*alive_; }
  std::string Name() const override { return name_; }
  void Start(Feed& feed, Tap* tap) override {
    ++starts;
    inner_.Start(feed, tap);
  }
  void Stop() override { inner_.Stop(); }
  std::uint64_t Played() const override { return inner_.Played(); }
  SinkState State() const override { return failed ? SinkState::kFailed : inner_.State(); }
  bool Served() const override { return served_; }
  int starts = 0;
  bool failed = false;

 private:
  NullSink inner_;
  const std::string name_;
  const bool served_;
  int* const alive_;
};

// Opens what the test lines up, one way out per start; "" for none.
class Ways {
 public:
  explicit Ways(timing::Scheduler& clock) : clock_(clock) {}
  Output::SinkFactory Factory() {
    return [this](std::string* why) -> std::unique_ptr<Sink> {
      ++asked;
      const std::string name = next.empty() ? std::string() : next.front();
      if (!next.empty()) next.pop_front();
      if (name.empty()) {
        *why = "none here";
        return nullptr;
      }
      auto way = std::make_unique<FakeWay>(clock_, name, name.starts_with("Server"), &alive);
      last = way.get();
      return way;
    };
  }
  std::deque<std::string> next;
  int asked = 0;
  int alive = 0;
  FakeWay* last = nullptr;

 private:
  timing::Scheduler& clock_;
};

class SoundWaysOut : public ::testing::Test {
 protected:
  timing::VirtualScheduler clock;
  Ways ways{clock};
  Output out{clock, ways.Factory()};
  Endless feed;
};

TEST_F(SoundWaysOut, AHeldOutputOpensNothingUntilOpenedThenPlaysTheStartThatWaited) {
  out.Hold();
  ways.next = {"Server A"};
  out.Start(feed);
  clock.Advance(milliseconds(500));
  EXPECT_EQ(ways.asked, 0);
  EXPECT_EQ(out.Played(), 0u);
  out.OpenWays();
  ASSERT_EQ(ways.asked, 1);
  EXPECT_EQ(out.SinkName(), "Server A");
  clock.Advance(milliseconds(100));
  EXPECT_EQ(out.Played(), 4410u);
  out.Stop();

  // A start that was stopped before the opening plays nothing at it.
  Output other(clock, ways.Factory());
  other.Hold();
  other.Start(feed);
  other.Stop();
  other.OpenWays();
  EXPECT_EQ(ways.asked, 1);
  EXPECT_EQ(other.State(), SinkState::kIdle);
}

TEST_F(SoundWaysOut, APauseKeepsTheServersStreamForTheResumeAndLetsAnyOtherGo) {
  ways.next = {"Server A"};
  out.Start(feed);
  FakeWay* stream = ways.last;
  out.Pause();
  EXPECT_EQ(ways.alive, 1) << "the stream was let go of on pause";
  out.Start(feed);
  EXPECT_EQ(ways.asked, 1) << "the resume opened another stream";
  EXPECT_EQ(stream->starts, 2);
  EXPECT_EQ(out.SinkName(), "Server A");

  // Stopped, the stream goes.
  out.Stop();
  EXPECT_EQ(ways.alive, 0);

  // A way out that is not the server's is let go of on pause too.
  ways.next = {"ALSA default", "ALSA default"};
  out.Start(feed);
  out.Pause();
  EXPECT_EQ(ways.alive, 0);
  out.Start(feed);
  EXPECT_EQ(ways.asked, 3);
  out.Stop();

  // A kept stream whose server went meanwhile is replaced at the resume.
  ways.next = {"Server A", "Server B"};
  out.Start(feed);
  stream = ways.last;
  out.Pause();
  stream->failed = true;
  out.Start(feed);
  EXPECT_EQ(out.SinkName(), "Server B");
  EXPECT_EQ(ways.alive, 1);
}

TEST_F(SoundWaysOut, EachChangeOfTheWayOutIsOneLine) {
  struct Step {
    const char* opens;  // "" for none: the null sink
    bool fail_after;    // the way out fails while playing
    const char* line;   // what stderr gets at this start
  };
  const Step steps[] = {
      {"ALSA default", false, ""},  // the first way out is not worth a line
      {"ALSA default", false, ""},
      {"Server A", false, "quorvane-cdplayer: sound output now Server A\n"},
      {"Server A", true, ""},
      {"ALSA default", false,
       "quorvane-cdplayer: sound output Server A failed while playing; now ALSA default\n"},
      {"", false, "quorvane-cdplayer: no sound output (none here); playing silently\n"},
      {"", false, ""},
      {"Server B", true, "quorvane-cdplayer: sound output now Server B\n"},
      {"", false,
       "quorvane-cdplayer: sound output Server B failed while playing; playing silently\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.opens);
    ways.next = {step.opens};
    ::testing::internal::CaptureStderr();
    out.Start(feed);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), step.line);
    clock.Advance(milliseconds(20));
    if (step.fail_after) {
      if (*step.opens != '\0') ways.last->failed = true;
      out.SinkFailed();
    }
    out.Stop();
  }
  EXPECT_EQ(ways.asked, int(std::size(steps)));
}

TEST_F(SoundWaysOut, TheWatchLooksEveryHalfSecondAndTellsOfABetterWayOnlyWhilePlaying) {
  int looks = 0;
  bool server_there = false;
  const Sink* seen = nullptr;
  out.Hold();
  out.SetWatch([&](const Sink* playing) {
    ++looks;
    seen = playing;
    return playing != nullptr && !playing->Served() && server_there;
  });
  clock.Advance(milliseconds(2000));
  EXPECT_EQ(looks, 0) << "a held output watches nothing";
  out.OpenWays();
  clock.Advance(milliseconds(5000));
  EXPECT_EQ(looks, 10) << "not once every " << Output::kWatchEvery.count() << " ms";
  EXPECT_EQ(seen, nullptr);

  ways.next = {"ALSA default", "Server A"};
  out.Start(feed);
  clock.Advance(milliseconds(1000));
  EXPECT_NE(seen, nullptr);
  EXPECT_FALSE(out.BetterWayOut());
  server_there = true;
  clock.Advance(milliseconds(500));
  EXPECT_TRUE(out.BetterWayOut());
  // The player starts again where it is, on the server now.
  out.Start(feed);
  EXPECT_FALSE(out.BetterWayOut());
  EXPECT_EQ(out.SinkName(), "Server A");
  clock.Advance(milliseconds(1000));
  EXPECT_FALSE(out.BetterWayOut()) << "the server's stream is the best there is";
  out.Stop();
}

}  // namespace
}  // namespace sound
