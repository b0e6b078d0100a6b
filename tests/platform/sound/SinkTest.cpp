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
  Pulled Pull(std::int16_t* out, std::size_t frames, timing::Duration) override {
    const std::size_t n = std::min<std::uint64_t>(frames, allowed - given);
    for (std::size_t i = 0; i < n; ++i) {
      out[2 * i] = std::int16_t(++given);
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
  NullSink sink(clock, {}, NullSink::kProgramTick);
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
  feed.allowed = 0;
  NullSink sink(clock, {});
  sink.Start(feed, nullptr);
  Advance(100);
  EXPECT_EQ(sink.Played(), 0u);
  feed.allowed = ~0ull;
  Advance(100);  // plays on from now, without making up the lost tenth
  EXPECT_EQ(sink.Played(), 4410u);
}

TEST_F(SoundNullSink, WithCatchUpItWaitsForAProducerThread) {
  Ring ring(1000);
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
  EXPECT_EQ(sink.Played(), 44620u);
  EXPECT_EQ(sink.State(), SinkState::kDrained);
  EXPECT_EQ(heard.total, 44620u);
  EXPECT_EQ(clock.ActiveTimers(), 0u);
}

TEST(SoundGain, ScalesEachChannelByItsLevel) {
  Gain gain;
  EXPECT_TRUE(gain.IsUnity());
  std::vector<std::int16_t> pcm = {32767, -32768, 1000, -1000};
  gain.Apply(pcm.data(), 2);
  EXPECT_EQ(pcm, (std::vector<std::int16_t>{32767, -32768, 1000, -1000}));

  gain.Set(0x7FFF, 0);
  EXPECT_FALSE(gain.IsUnity());
  EXPECT_EQ(gain.Left(), 0x7FFF);
  EXPECT_EQ(gain.Right(), 0);
  gain.Apply(pcm.data(), 2);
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
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(out.OnNullSink());
  EXPECT_EQ(err, "quorvane-cdplayer: no sound output (no card); playing silently\n");
  clock.Advance(milliseconds(10));
  EXPECT_EQ(out.Played(), 441u);
}

TEST(SoundAlsa, AnUnknownDeviceDoesNotOpen) {
  std::string why;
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
    ASSERT_TRUE(ring.Push(pcm.data(), 10000));
    ring.Finish(false);
    ASSERT_TRUE(WaitFor(*sink, SinkState::kDrained));
    EXPECT_EQ(sink->Played(), 10000u);
    EXPECT_EQ(heard.total, 10000u);
    sink->Stop();
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(file);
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
  EXPECT_LE(sink->Played(), 1000u);
}

}  // namespace
}  // namespace sound
