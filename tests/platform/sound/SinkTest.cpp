// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/sound/AlsaSink.h"
#include "platform/sound/Gain.h"
#include "platform/sound/NullSink.h"
#include "platform/sound/Output.h"
#include "platform/sound/Ring.h"
#include "platform/time/VirtualScheduler.h"

namespace sound {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A feed that has as many frames as it is allowed to give, numbered from 1.
class Counter final : public Feed {
 public:
  // Gives frames only up to the allowance and never reports an end, so a short pull looks like a
  // feed running late. With 10000 allowed, a first request for 44100 gives 10000 and the next
  // gives 0. The subtraction is unsigned, so a test must not set allowed below given.
  Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration) override {
    const std::size_t n = std::min<std::uint64_t>(frames, allowed - given);
    for (std::size_t i = 0; i < n; ++i) {
      // Counting up before the store makes the first frame 1. The cast wraps past 32767, which
      // Numbering matches by casting its own count the same way.
      out[2 * i] = std::int16_t(++given);
      // The right channel is constant, so a test can read the effect of the gain off any one
      // frame.
      out[2 * i + 1] = 1000;
    }
    return {n, false};
  }
  std::uint64_t allowed = ~0ull;
  std::uint64_t given = 0;
};

class Count final : public Tap {
 public:
  void Heard(const std::int16_t* interleaved, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i)
      last = interleaved[2 * i + 1];
    total += frames;
  }
  std::uint64_t total = 0;
  std::int16_t last = 0;
};

class SoundNullSink : public ::testing::Test {
 protected:
  void Advance(int ms) { clock.Advance(milliseconds(ms)); }
  timing::VirtualScheduler clock;
  Count heard;
};

TEST_F(SoundNullSink, PlaysAtTheRateOfTheClock) {
  Counter feed;
  NullSink sink(clock, {});
  sink.Start(feed, &heard);
  EXPECT_EQ(sink.State(), SinkState::kPlaying);
  Advance(1000);
  // The default tick is 10 ms, or 441 frames, so 1000 ms is 100 ticks. The 15 ms after it complete
  // one tick only: 44100 + 441 = 44541.
  EXPECT_EQ(sink.Played(), 44100u);
  Advance(15);  // one more tick, half of the next
  EXPECT_EQ(sink.Played(), 44541u);
  EXPECT_EQ(heard.total, sink.Played());
  sink.Stop();
  Advance(1000);
  EXPECT_EQ(sink.Played(), 44541u);
  EXPECT_EQ(sink.State(), SinkState::kIdle);
  EXPECT_EQ(clock.ActiveTimers(), 0u);
}

TEST_F(SoundNullSink, ALongerTickPlaysTheSameFramesInFewerSteps) {
  class Calls final : public Tap {
   public:
    void Heard(const std::int16_t*, std::size_t frames) override {
      ++calls;
      total += frames;
    }
    int calls = 0;
    std::uint64_t total = 0;
  } calls;
  Counter feed;
  // A 40 ms tick carries 1764 frames: 25 of them make 44100, and the 26th, at 1040 ms, brings
  // 45864.
  NullSink sink(clock, {}, milliseconds(40));
  sink.Start(feed, &calls);
  Advance(1000);
  EXPECT_EQ(sink.Played(), 44100u);
  EXPECT_EQ(calls.calls, 25);
  Advance(39);  // the next tick is due at 1040 ms
  EXPECT_EQ(sink.Played(), 44100u);
  Advance(1);
  EXPECT_EQ(sink.Played(), 45864u);
  EXPECT_EQ(calls.total, sink.Played());
}

TEST_F(SoundNullSink, ALateFeedCostsTimeAsOnARealCard) {
  Counter feed;
  // With nothing allowed every pull comes back empty, while the ticks go on.
  feed.allowed = 0;
  NullSink sink(clock, {});
  sink.Start(feed, nullptr);
  Advance(100);
  EXPECT_EQ(sink.Played(), 0u);
  feed.allowed = ~0ull;
  Advance(100);  // plays on from now, without making up the lost tenth
  // Only the second 100 ms count. A sink that made up the lost time would show 8820 here.
  EXPECT_EQ(sink.Played(), 4410u);
}

TEST_F(SoundNullSink, WithCatchUpItWaitsForAProducerThread) {
  Ring ring(1000);
  // The bound lets a pull wait in real time for the producer thread while the virtual clock stands
  // still, so the counts below do not depend on how the threads are scheduled.
  NullSink sink(clock, seconds(30));
  sink.Start(ring, &heard);
  std::thread producer([&] {
    const std::vector<std::int16_t> some(2 * 97, 7);
    for (int i = 0; i < 460; ++i)
      ring.Push(some.data(), 97);  // 44620 frames
    ring.Finish(false);
  });
  Advance(1000);
  EXPECT_EQ(sink.Played(), 44100u);
  Advance(1000);
  producer.join();
  // The last 520 frames take two ticks, 441 and then 79. That second pull is short on a finished
  // ring, which is how the sink learns of the end.
  EXPECT_EQ(sink.Played(), 44620u);
  EXPECT_EQ(sink.State(), SinkState::kDrained);
  EXPECT_EQ(heard.total, 44620u);
  EXPECT_EQ(clock.ActiveTimers(), 0u);
}

// The program's sink: it takes sound ahead on a slow tick and hands the tap
// what has played when the tap's reader asks.
class Numbering final : public Tap {
 public:
  void Heard(const std::int16_t* interleaved, std::size_t frames) override {
    for (std::size_t i = 0; i < frames; ++i)
      if (interleaved[2 * i] != std::int16_t(++next)) ++out_of_order;
    total += frames;
  }
  // The sink sets this when it starts and clears it when it stops or drains, so a null source
  // means there is nobody to ask for more.
  void SetSource(TapSource* s) override { source = s; }
  std::uint64_t total = 0;
  std::uint64_t next = 0;
  int out_of_order = 0;
  TapSource* source = nullptr;
};

class SoundHoldingSink : public SoundNullSink {
 protected:
  Counter feed;
  Numbering tap;
  // Declared last, so it is destroyed before the feed and the tap it points to; the clock belongs
  // to the base class and outlives all three.
  NullSink sink{clock, {}, NullSink::kProgramTick};
};

TEST_F(SoundHoldingSink, ReadsThePositionOffTheClockAndTakesTwoTicksAhead) {
  sink.Start(feed, &tap);
  EXPECT_EQ(tap.source, &sink);
  // A tick may come up to one interval late: what it holds lasts that long.
  EXPECT_EQ(feed.given, 44100u);
  EXPECT_EQ(tap.total, 0u);
  struct Step {
    int at_ms;
    std::uint64_t played, given;
  };
  // Played follows the clock between ticks, rounded down: 499 ms is 22005.9 frames, shown as
  // 22005. Given moves only at a tick, by 22050, so at 1250 ms it has grown twice, at 500 and at
  // 1000 ms.
  for (const Step& step : {Step{100, 4410, 44100}, Step{499, 22005, 44100}, Step{500, 22050, 66150},
                           Step{1250, 55125, 88200}}) {
    clock.AdvanceTo(milliseconds(step.at_ms));
    EXPECT_EQ(sink.Played(), step.played) << step.at_ms;
    EXPECT_EQ(feed.given, step.given) << step.at_ms;
  }
  // The tap heard what the ticks had played; a reader takes the rest.
  EXPECT_EQ(tap.total, 44100u);
  sink.CatchUp();
  // The tick at 1000 ms handed over 44100 frames; the reader's call adds the 11025 played in the
  // 250 ms since.
  EXPECT_EQ(tap.total, 55125u);
  EXPECT_EQ(tap.out_of_order, 0);
  EXPECT_EQ(sink.Underruns(), 0u);
}

TEST_F(SoundHoldingSink, DrainsWhenTheClockPassesTheLastFrame) {
  feed.allowed = 30000;  // then the feed ends
  class Ending final : public Feed {
   public:
    explicit Ending(Counter& c) : counter(c) {}
    Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration wait) override {
      Pulled got = counter.Pull(out, frames, wait);
      // Any short pull counts as the end here, unlike with the bare Counter, whose short pulls are
      // stalls.
      got.ended = got.frames < frames;
      return got;
    }
    Counter& counter;
  } ending(feed);
  sink.Start(ending, &tap);
  clock.AdvanceTo(milliseconds(680));  // frame 29988
  EXPECT_EQ(sink.State(), SinkState::kPlaying);
  EXPECT_EQ(sink.Played(), 29988u);
  // 30000 frames last 680.27 ms, so the end falls between these two steps. It shows at 681 ms,
  // well before the tick due at 1000 ms, and the position stops at the last frame rather than at
  // the clock's 30032.
  clock.AdvanceTo(milliseconds(681));
  EXPECT_EQ(sink.State(), SinkState::kDrained);
  EXPECT_EQ(sink.Played(), 30000u);
  clock.AdvanceTo(milliseconds(1000));
  EXPECT_EQ(tap.total, 30000u);
  EXPECT_EQ(tap.source, nullptr);
  EXPECT_EQ(clock.ActiveTimers(), 0u);
  EXPECT_EQ(sink.Underruns(), 0u);
}

TEST_F(SoundHoldingSink, AStalledFeedCostsTimeOnceAndPlayOnGoesFromThen) {
  feed.allowed = 10000;
  sink.Start(feed, &tap);
  clock.AdvanceTo(milliseconds(1500));
  EXPECT_EQ(sink.Played(), 10000u);
  // The 10000 frames run out at about 227 ms. The ticks at 500, 1000 and 1500 ms all find the feed
  // empty, yet the stall counts once.
  EXPECT_EQ(sink.Underruns(), 1u);
  feed.allowed = ~0ull;
  clock.AdvanceTo(milliseconds(2000));  // the tick at 1500 ms set the time anew
  // The 500 ms since the tick at 1500 ms give 22050 frames on top of the 10000; the silent stretch
  // adds nothing to the position.
  EXPECT_EQ(sink.Played(), 10000u + 22050u);
  EXPECT_EQ(sink.Underruns(), 1u);
  EXPECT_EQ(tap.out_of_order, 0);
}

TEST_F(SoundHoldingSink, StopDropsWhatItHeldAndKeepsThePositionOfTheClock) {
  sink.Start(feed, &tap);
  clock.AdvanceTo(milliseconds(700));
  sink.Stop();
  // 700 ms is 30870 frames, although the tap was last served at 500 ms with 22050. The 8820
  // between them count as played but are never handed to the tap.
  EXPECT_EQ(sink.Played(), 30870u);
  EXPECT_EQ(sink.State(), SinkState::kIdle);
  EXPECT_EQ(tap.source, nullptr);
  sink.CatchUp();  // nothing is handed over once stopped
  EXPECT_EQ(tap.total, 22050u);
  clock.AdvanceTo(milliseconds(2000));
  EXPECT_EQ(sink.Played(), 30870u);
  EXPECT_EQ(clock.ActiveTimers(), 0u);
}

TEST(SoundOutput, TheSinksSourceReachesATapSetLater) {
  timing::VirtualScheduler clock;
  Output out(clock, nullptr, {}, NullSink::kProgramTick);
  Counter feed;
  out.Start(feed);
  Numbering first, second;
  // The sink is already running, so the output has to pass its source on to the new tap and take
  // it back from the one replaced.
  out.SetTap(&first);
  ASSERT_NE(first.source, nullptr);
  out.SetTap(&second);
  EXPECT_EQ(first.source, nullptr);
  ASSERT_NE(second.source, nullptr);
  clock.AdvanceTo(milliseconds(300));
  // No tick has come by 300 ms, so all 13230 frames reach the tap through this call alone.
  second.source->CatchUp();
  EXPECT_EQ(second.total, 13230u);
  EXPECT_EQ(first.total, 0u);
  out.Stop();
  EXPECT_EQ(second.source, nullptr);
}

TEST(SoundGain, ScalesEachChannelByItsLevel) {
  Gain gain;
  EXPECT_TRUE(gain.IsUnity());
  std::vector<std::int16_t> pcm = {32767, -32768, 1000, -1000};
  // At unity the samples must come through unchanged, the extremes of the range included.
  gain.Apply(pcm.data(), 2);
  EXPECT_EQ(pcm, (std::vector<std::int16_t>{32767, -32768, 1000, -1000}));

  gain.Set(0x7FFF, 0);
  EXPECT_FALSE(gain.IsUnity());
  EXPECT_EQ(gain.Left(), 0x7FFF);
  EXPECT_EQ(gain.Right(), 0);
  gain.Apply(pcm.data(), 2);
  // Level 0x7FFF halves the left channel, 32767 to 16383 and 1000 to 500, while level 0 silences
  // the right.
  EXPECT_EQ(pcm, (std::vector<std::int16_t>{16383, 0, 500, 0}));

  gain.Set(Gain::kUnity, Gain::kUnity);
  EXPECT_TRUE(gain.IsUnity());
}

TEST(SoundOutput, PlaysThroughTheGainToTheTap) {
  timing::VirtualScheduler clock;
  Output out(clock, nullptr);
  Count heard;
  out.SetTap(&heard);
  out.SoftwareGain().Set(0x7FFF, 0x7FFF);
  Counter feed;
  out.Start(feed);
  EXPECT_EQ(out.SinkName(), "null");
  clock.Advance(milliseconds(100));
  EXPECT_EQ(out.Played(), 4410u);
  EXPECT_EQ(heard.total, 4410u);
  // The feed's right channel is 1000, so 500 shows that the tap hears the sound after the gain.
  EXPECT_EQ(heard.last, 500);
  out.SetTap(nullptr);
  clock.Advance(milliseconds(100));
  EXPECT_EQ(heard.total, 4410u);
  out.Stop();
  EXPECT_EQ(out.State(), SinkState::kIdle);
}

TEST(SoundOutput, FallsBackToTheNullSinkOnceAndSaysSoOnce) {
  timing::VirtualScheduler clock;
  int opened = 0;
  Output out(clock, [&](std::string* why) -> std::unique_ptr<Sink> {
    ++opened;
    *why = "no card";
    return nullptr;
  });
  Counter feed;
  ::testing::internal::CaptureStderr();
  out.Start(feed);
  out.Stop();
  out.Start(feed);
  // Captured after both starts, so the comparison with a single line also proves that the second
  // fallback was silent.
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(opened, 2) << "each start asks for the best way out there is then";
  EXPECT_TRUE(out.OnNullSink());
  EXPECT_EQ(err, "quorvane-cdplayer: no sound output (no card); playing silently\n");
  clock.Advance(milliseconds(10));
  EXPECT_EQ(out.Played(), 441u);
}

TEST(SoundAlsa, AnUnknownDeviceDoesNotOpen) {
  std::string why;
  // A null sink together with a reason is what the opener in the test above returns too, and what
  // makes the output fall back.
  EXPECT_EQ(OpenAlsaSink("qv_no_such_pcm", &why), nullptr);
  EXPECT_FALSE(why.empty());
}

// Waits on the writer thread reaching a state; the bound only guards a hang.
bool WaitFor(const Sink& sink, SinkState state) {
  const auto give_up = std::chrono::steady_clock::now() + seconds(30);
  while (sink.State() != state) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(SoundAlsa, WritesEveryFrameThenDrains) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("qv-alsa-" + std::to_string(::getpid()) + ".raw"))
          .string();
  std::vector<std::int16_t> pcm;
  for (int i = 0; i < 10000; ++i) {
    pcm.push_back(std::int16_t(i));
    pcm.push_back(std::int16_t(-i));
  }
  {
    std::string why;
    // ALSA's file plugin: everything written ends up in the file.
    auto sink = OpenAlsaSink("file:'" + file + "',raw", &why);
    ASSERT_NE(sink, nullptr) << why;
    EXPECT_EQ(sink->Name(), "ALSA file:'" + file + "',raw");
    Ring ring(4096);
    Count heard;
    sink->Start(ring, &heard);
    // The push is larger than the ring and blocks until the sink makes room, so the sink has to be
    // started first.
    ASSERT_TRUE(ring.Push(pcm.data(), 10000));
    ring.Finish(false);
    ASSERT_TRUE(WaitFor(*sink, SinkState::kDrained));
    EXPECT_EQ(sink->Played(), 10000u);
    EXPECT_EQ(heard.total, 10000u);
    // The ring and the tap were declared after the sink and are destroyed before it, so the sink
    // must be done with them by here.
    sink->Stop();
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(file);
  // Two bytes a sample, 40000 in all; the size has to match before memcmp may read that many from
  // both.
  ASSERT_EQ(bytes.size(), pcm.size() * 2);
  EXPECT_EQ(std::memcmp(bytes.data(), pcm.data(), bytes.size()), 0);
}

TEST(SoundAlsa, StopsWhileTheFeedIsStillRunning) {
  std::string why;
  auto sink = OpenAlsaSink("null", &why);
  ASSERT_NE(sink, nullptr) << why;
  Ring ring(4096);
  sink->Start(ring, nullptr);
  std::vector<std::int16_t> some(2 * 1000, 3);
  ASSERT_TRUE(ring.Push(some.data(), 1000));
  sink->Stop();  // the ring never ends; Stop must not wait for it
  EXPECT_EQ(sink->State(), SinkState::kIdle);
  // How much was written before the stop depends on the writer thread, so only the upper limit is
  // certain.
  EXPECT_LE(sink->Played(), 1000u);
}

}  // namespace
}  // namespace sound
