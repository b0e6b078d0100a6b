// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/sound/Feed.h"
#include "platform/sound/NullSink.h"
#include "platform/sound/Output.h"
#include "platform/time/VirtualScheduler.h"

namespace sound {
namespace {

using std::chrono::milliseconds;

// A feed that gives what it holds; the test tops it up or lets it run dry.
class Tank final : public Feed {
 public:
  Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration) override {
    const std::size_t n = std::min<std::uint64_t>(frames, held);
    std::fill(out, out + 2 * n, std::int16_t(100));
    held -= n;
    return {n, finished && held == 0 && n < frames};
  }
  std::uint64_t held = 0;
  bool finished = false;
};

constexpr std::uint64_t kPlenty = 1'000'000;

class SoundUnderruns : public ::testing::Test {
 protected:
  void Advance(int ms) { clock.Advance(milliseconds(ms)); }
  timing::VirtualScheduler clock;
  Tank feed;
};

TEST_F(SoundUnderruns, AFeedThatKeepsUpCostsNone) {
  feed.held = kPlenty;
  NullSink sink(clock, {});
  sink.Start(feed, nullptr);
  Advance(2000);
  EXPECT_EQ(sink.Played(), 88200u);
  EXPECT_EQ(sink.Underruns(), 0u);
}

TEST_F(SoundUnderruns, EachStretchOfSilenceCountsOnce) {
  NullSink sink(clock, {});
  sink.Start(feed, nullptr);
  // Waiting for the first frames is not running out: a card starts with them.
  Advance(100);
  EXPECT_EQ(sink.Underruns(), 0u);

  feed.held = 4410;  // a tenth of a second, then nothing for a while
  Advance(300);
  EXPECT_EQ(sink.Played(), 4410u);
  EXPECT_EQ(sink.Underruns(), 1u);

  feed.held = kPlenty;
  Advance(100);
  EXPECT_EQ(sink.Underruns(), 1u);
  EXPECT_EQ(sink.Played(), 4410u + 4410u);  // the lost time is not made up

  feed.held = 0;
  Advance(50);
  EXPECT_EQ(sink.Underruns(), 2u);
}

TEST_F(SoundUnderruns, TheEndOfTheStreamIsNoUnderrun) {
  feed.held = 4410;
  feed.finished = true;
  NullSink sink(clock, {});
  sink.Start(feed, nullptr);
  Advance(300);
  EXPECT_EQ(sink.State(), SinkState::kDrained);
  EXPECT_EQ(sink.Underruns(), 0u);
}

TEST_F(SoundUnderruns, ANewStartCountsAfresh) {
  NullSink sink(clock, {});
  feed.held = 441;
  sink.Start(feed, nullptr);
  Advance(100);
  EXPECT_EQ(sink.Underruns(), 1u);
  feed.held = kPlenty;
  sink.Start(feed, nullptr);
  Advance(100);
  EXPECT_EQ(sink.Underruns(), 0u);
}

TEST_F(SoundUnderruns, TheOutputAddsUpEveryStartOfTheRun) {
  Output out(clock, nullptr);
  feed.held = 4410;
  out.Start(feed);
  Advance(200);  // plays a tenth, then runs out
  EXPECT_EQ(out.TotalUnderruns(), 1u);
  out.Stop();
  EXPECT_EQ(out.TotalPlayed(), 4410u);
  EXPECT_EQ(out.TotalUnderruns(), 1u);

  feed.held = 8820;
  out.Start(feed);
  Advance(300);
  EXPECT_EQ(out.Played(), 8820u);
  EXPECT_EQ(out.TotalPlayed(), 4410u + 8820u);
  EXPECT_EQ(out.TotalUnderruns(), 2u);
  out.Stop();
  EXPECT_EQ(out.TotalPlayed(), 4410u + 8820u);
  EXPECT_EQ(out.TotalUnderruns(), 2u);
}

}  // namespace
}  // namespace sound
