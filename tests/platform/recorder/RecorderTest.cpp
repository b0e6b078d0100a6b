// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "CountingFeed.h"
#include "platform/recorder/Recorder.h"
#include "platform/recorder/RecorderTap.h"
#include "platform/recorder/TapRecorder.h"
#include "platform/sound/NullSink.h"
#include "platform/sound/Output.h"
#include "platform/time/TimerQueue.h"
#include "platform/time/VirtualScheduler.h"

using namespace sound;

namespace {

// Frames 0, 1, 2, ... of a stereo signal with left = n and right = -n, so
// every frame tells where it came from.
std::vector<std::int16_t> Numbered(int from, int frames) {
  std::vector<std::int16_t> v;
  for (int n = from; n < from + frames; ++n) {
    v.push_back(std::int16_t(n));
    v.push_back(std::int16_t(-n));
  }
  return v;
}

TEST(RecorderTap, KeepsOrderAcrossTheWrapAndDropsWhatDoesNotFit) {
  RecorderTap tap(10);
  tap.Heard(Numbered(0, 7).data(), 7);
  std::vector<std::int16_t> out(20);
  EXPECT_EQ(tap.Read(out.data(), 5), 5u);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 10), Numbered(0, 5));
  tap.Heard(Numbered(7, 12).data(), 12);  // room for 8 of them
  EXPECT_EQ(tap.Available(), 10u);
  tap.Discard(3);
  EXPECT_EQ(tap.Read(out.data(), 10), 7u);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 14), Numbered(8, 7));
  EXPECT_EQ(tap.Available(), 0u);
  tap.Discard(5);
  EXPECT_EQ(tap.Available(), 0u);
}

// What the meter records: CD audio as it plays.
RecordFormat CdFormat() {
  RecordFormat f;
  f.channels = 2;
  f.frameRate = 44100;
  f.bits = 16;
  f.blockAlign = 4;
  f.bytesPerSecond = 176400;
  return f;
}

// The program's recorder on the virtual clock, with a log of its notices.
class RecorderOnTap : public ::testing::Test {
 protected:
  static RecordFormat Cd() { return CdFormat(); }

  int Open(const RecordFormat& f = Cd()) {
    return recorder.Open(Recorder::kDefaultDevice, f, [this](Notice n, RecordBuffer* b) {
      notices.push_back(n);
      if (n == Notice::kData) {
        returned.push_back(b);
        when.push_back(clock.Now());
        if (recycle) recorder.Add(*b);
      }
    });
  }

  // `count` buffers of `bytes` each, prepared and queued.
  void Queue(int count, std::uint32_t bytes = 8096) {
    for (int i = 0; i < count; ++i) {
      memory.emplace_back(bytes, std::uint8_t(0xA5));
      buffers.emplace_back();
    }
    for (std::size_t i = buffers.size() - std::size_t(count); i < buffers.size(); ++i) {
      buffers[i].data = memory[i].data();
      buffers[i].length = bytes;
      ASSERT_EQ(recorder.Prepare(buffers[i]), kRecordOk);
      ASSERT_EQ(recorder.Add(buffers[i]), kRecordOk);
    }
  }

  std::vector<std::int16_t> Samples(const RecordBuffer& b) const {
    std::vector<std::int16_t> s(b.recorded / 2);
    std::memcpy(s.data(), b.data, b.recorded);
    return s;
  }

  timing::VirtualScheduler clock;
  RecorderTap tap;
  TapRecorder recorder{clock, tap};
  std::vector<Notice> notices;
  std::vector<RecordBuffer*> returned;
  std::vector<timing::Duration> when;
  bool recycle = false;
  std::deque<std::vector<std::uint8_t>> memory;
  std::deque<RecordBuffer> buffers;
};

TEST_F(RecorderOnTap, RefusesWhatNoDeviceCouldDo) {
  EXPECT_EQ(recorder.Open(1, Cd(), {}), kRecordBadDevice);
  struct Bad {
    const char* what;
    void (*spoil)(RecordFormat&);
  };
  const Bad bad[] = {
      {"three channels",
       [](RecordFormat& f) {
         f.channels = 3;
         f.blockAlign = 6;
         f.bytesPerSecond = 6 * 44100;
       }},
      {"12 bits", [](RecordFormat& f) { f.bits = 12; }},
      {"no rate",
       [](RecordFormat& f) {
         f.frameRate = 0;
         f.bytesPerSecond = 0;
       }},
      {"frame size", [](RecordFormat& f) { f.blockAlign = 2; }},
      {"byte rate", [](RecordFormat& f) { f.bytesPerSecond = 44100; }},
  };
  for (const auto& b : bad) {
    RecordFormat f = Cd();
    b.spoil(f);
    EXPECT_EQ(recorder.Open(0, f, {}), kRecordBadFormat) << b.what;
  }
  EXPECT_FALSE(recorder.IsOpen());
  RecordBuffer buffer;
  EXPECT_EQ(recorder.Prepare(buffer), kRecordNotOpen);
  EXPECT_EQ(recorder.Add(buffer), kRecordNotOpen);
  EXPECT_EQ(recorder.Start(), kRecordNotOpen);
  EXPECT_EQ(recorder.Reset(), kRecordNotOpen);
  EXPECT_EQ(recorder.Close(), kRecordNotOpen);

  ASSERT_EQ(Open(), kRecordOk);
  EXPECT_EQ(Open(), kRecordAllocated);
  EXPECT_EQ(notices, std::vector<Notice>{Notice::kOpen});
}

TEST_F(RecorderOnTap, BuffersAreAddedOnlyOncePreparedAndNotTwice) {
  ASSERT_EQ(Open(), kRecordOk);
  std::vector<std::uint8_t> mem(64);
  RecordBuffer b;
  b.data = mem.data();
  b.length = 64;
  EXPECT_EQ(recorder.Add(b), kRecordUnprepared);
  RecordBuffer empty;
  EXPECT_EQ(recorder.Prepare(empty), kRecordBadBuffer);
  RecordBuffer tiny = b;
  tiny.length = 3;  // less than one frame
  EXPECT_EQ(recorder.Prepare(tiny), kRecordBadBuffer);
  ASSERT_EQ(recorder.Prepare(b), kRecordOk);
  ASSERT_EQ(recorder.Add(b), kRecordOk);
  EXPECT_EQ(recorder.Add(b), kRecordStillQueued);
  EXPECT_EQ(recorder.Unprepare(b), kRecordStillQueued);
  EXPECT_EQ(recorder.Close(), kRecordStillQueued);
  EXPECT_TRUE(recorder.IsOpen());
  EXPECT_EQ(recorder.Reset(), kRecordOk);
  EXPECT_EQ(recorder.Unprepare(b), kRecordOk);
  EXPECT_EQ(recorder.Close(), kRecordOk);
  EXPECT_EQ(notices, (std::vector<Notice>{Notice::kOpen, Notice::kData, Notice::kClose}));
}

TEST_F(RecorderOnTap, FillsInOrderAtTheRecordingRate) {
  ASSERT_EQ(Open(), kRecordOk);
  Queue(4);
  clock.Advance(timing::Millis(500));
  EXPECT_TRUE(returned.empty());  // nothing before Start
  ASSERT_EQ(recorder.Start(), kRecordOk);
  clock.Advance(timing::Millis(45));
  EXPECT_TRUE(returned.empty());
  clock.Advance(timing::Millis(1000));
  // 2024 frames each: full 45.9, 91.8, 137.7 and 183.6 ms after the start,
  // the notice comes on the millisecond tick that follows.
  const std::vector<timing::Duration> due = {timing::Millis(546), timing::Millis(592),
                                             timing::Millis(638), timing::Millis(684)};
  EXPECT_EQ(when, due);
  ASSERT_EQ(returned.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(returned[i], &buffers[i]) << i;
    EXPECT_EQ(returned[i]->recorded, 8096u);
    EXPECT_EQ(returned[i]->flags & (kBufferDone | kBufferQueued), kBufferDone);
  }
}

TEST_F(RecorderOnTap, KeepsTheRateOverALongRun) {
  recycle = true;
  ASSERT_EQ(Open(), kRecordOk);
  Queue(4);
  ASSERT_EQ(recorder.Start(), kRecordOk);
  clock.Advance(timing::Millis(600'000));
  // Ten minutes hold 26 460 000 frames: 13 073 whole buffers of 2024.
  EXPECT_EQ(returned.size(), 13073u);
  EXPECT_EQ(recorder.Queued(), 4u);
}

TEST_F(RecorderOnTap, RecordsWhatWasHeardAndSilenceWhereNothingWas) {
  ASSERT_EQ(Open(), kRecordOk);
  Queue(2, 400);                             // 100 frames each
  tap.Heard(Numbered(1000, 50).data(), 50);  // before the start: not recorded
  ASSERT_EQ(recorder.Start(), kRecordOk);
  tap.Heard(Numbered(0, 130).data(), 130);
  clock.Advance(timing::Millis(10));
  ASSERT_EQ(returned.size(), 2u);
  EXPECT_EQ(Samples(buffers[0]), Numbered(0, 100));
  std::vector<std::int16_t> second = Numbered(100, 30);
  second.resize(200, 0);
  EXPECT_EQ(Samples(buffers[1]), second);
}

TEST_F(RecorderOnTap, LagsAtMostOneBufferBehindWhatIsHeard) {
  ASSERT_EQ(Open(), kRecordOk);
  Queue(1, 400);
  ASSERT_EQ(recorder.Start(), kRecordOk);
  tap.Heard(Numbered(0, 350).data(), 350);
  clock.Advance(timing::Millis(3));
  ASSERT_EQ(returned.size(), 1u);
  // Of 350 frames waiting, the oldest 150 are dropped and the buffer takes
  // the next 100, leaving one buffer's worth.
  EXPECT_EQ(Samples(buffers[0]), Numbered(150, 100));
  EXPECT_EQ(tap.Available(), 100u);
}

// The program's null sink takes its sound twice a second; the recorder asks
// it for what has played each time it fills a buffer, so every buffer holds
// sound heard just before it came back, in order, never silence.
TEST_F(RecorderOnTap, HearsEveryBufferFromASinkThatTicksTwiceASecond) {
  sound::testing::CountingFeed feed;
  Output out(clock, nullptr, {}, NullSink::kProgramTick);
  out.SetTap(&tap);
  out.Start(feed);
  ASSERT_EQ(Open(), kRecordOk);
  Queue(64, 2024 * 4);  // 45.9 ms each, almost three seconds
  ASSERT_EQ(recorder.Start(), kRecordOk);
  clock.Advance(timing::Millis(3000));
  ASSERT_EQ(returned.size(), 64u);
  std::size_t checked = 0;
  for (std::size_t i = 0; i < returned.size(); ++i) {
    const std::vector<std::int16_t> s = Samples(*returned[i]);
    ASSERT_EQ(s.size(), 2u * 2024u);
    // Each buffer: consecutive frames of the feed, none missing, none silent.
    for (std::size_t f = 1; f < s.size() / 2; ++f) {
      const int step = (s[2 * f] - s[2 * (f - 1)] + 30000) % 30000;
      ASSERT_EQ(step, 1) << "buffer " << i << " frame " << f;
    }
    ASSERT_NE(s.front(), 0) << "buffer " << i;
    ++checked;
  }
  EXPECT_EQ(checked, returned.size());
  // The last buffer came back at most a buffer after what it holds played.
  const auto last = Samples(*returned.back());
  const std::uint64_t played = out.Played();
  const std::uint64_t newest = std::uint64_t(last[last.size() - 2] - 1);  // its frame, mod 30000
  EXPECT_LE((played + 30000 - newest % 30000) % 30000, 2u * 2024u);
  out.Stop();
}

TEST_F(RecorderOnTap, ConvertsToTheRequestedFormat) {
  RecordFormat f;
  f.channels = 1;
  f.frameRate = 22050;
  f.bits = 8;
  f.blockAlign = 1;
  f.bytesPerSecond = 22050;
  ASSERT_EQ(Open(f), kRecordOk);
  Queue(1, 4);
  ASSERT_EQ(recorder.Start(), kRecordOk);
  const std::vector<std::int16_t> heard = {1000, 3000,  9,     9, -32768, -32768, 9,
                                           9,    32767, 32767, 9, 9,      0,      0};
  tap.Heard(heard.data(), heard.size() / 2);
  clock.Advance(timing::Millis(1));
  ASSERT_EQ(returned.size(), 1u);
  // Every other frame at half the rate, the two channels averaged, then
  // unsigned 8-bit with silence at 128.
  const std::vector<std::uint8_t> want = {128 + 7, 0, 255, 128};
  EXPECT_EQ(std::vector<std::uint8_t>(memory[0].begin(), memory[0].end()), want);
}

TEST_F(RecorderOnTap, ResetHandsBackEveryBufferAndLetsGoOfThem) {
  ASSERT_EQ(Open(), kRecordOk);
  Queue(4);
  ASSERT_EQ(recorder.Start(), kRecordOk);
  clock.Advance(timing::Millis(50));
  ASSERT_EQ(returned.size(), 1u);
  ASSERT_EQ(recorder.Reset(), kRecordOk);
  ASSERT_EQ(returned.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(returned[i], &buffers[i]);
    EXPECT_EQ(buffers[i].recorded, 0u);
    EXPECT_EQ(buffers[i].flags & (kBufferDone | kBufferQueued), kBufferDone);
  }
  EXPECT_EQ(recorder.Queued(), 0u);
  // From here on the memory is the caller's alone.
  for (auto& m : memory)
    std::fill(m.begin(), m.end(), std::uint8_t(0x5A));
  tap.Heard(Numbered(0, 5000).data(), 5000);
  clock.Advance(timing::Millis(5000));
  for (auto& m : memory)
    EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](std::uint8_t x) { return x == 0x5A; }));
  EXPECT_EQ(returned.size(), 4u);
  EXPECT_EQ(clock.ActiveTimers(), 0u);
  EXPECT_EQ(recorder.Close(), kRecordOk);
  EXPECT_EQ(notices.back(), Notice::kClose);
}

TEST_F(RecorderOnTap, ABufferAddedToAnEmptyQueueStartsRecordingThen) {
  ASSERT_EQ(Open(), kRecordOk);
  ASSERT_EQ(recorder.Start(), kRecordOk);
  clock.Advance(timing::Millis(1000));
  Queue(1);
  clock.Advance(timing::Millis(45));
  EXPECT_TRUE(returned.empty());
  clock.Advance(timing::Millis(1));
  ASSERT_EQ(returned.size(), 1u);
  EXPECT_EQ(when.back(), timing::Millis(1046));
}

TEST_F(RecorderOnTap, DestroyedWhileRecordingLeavesNoTimer) {
  {
    TapRecorder other(clock, tap);
    ASSERT_EQ(other.Open(0, Cd(), {}), kRecordOk);
    std::vector<std::uint8_t> mem(400);
    RecordBuffer b;
    b.data = mem.data();
    b.length = 400;
    other.Prepare(b);
    other.Add(b);
    other.Start();
    EXPECT_EQ(clock.ActiveTimers(), 1u);
  }
  EXPECT_EQ(clock.ActiveTimers(), 0u);
}

// A clock whose timers fire `late` after they are due, as a real clock's
// slack lets them: several buffers may then be full at one wake.
class LateClock final : public timing::Scheduler {
 public:
  using Scheduler::StartTimer;
  explicit LateClock(timing::VirtualScheduler& clock) : clock_(clock) {}
  timing::Duration Now() const override { return clock_.Now(); }
  TimerId StartTimer(timing::Millis interval, timing::Millis slack,
                     std::function<void()> fire) override {
    return clock_.StartTimer(interval + late, slack, std::move(fire));
  }
  void StopTimer(TimerId id) override { clock_.StopTimer(id); }
  timing::Millis late{0};

 private:
  timing::VirtualScheduler& clock_;
};

// Buffers full at one wake all come back in it, in order, before any that
// their notices add again: the time the late wake missed is skipped, not
// made up for with buffers filled twice in the same wake.
TEST_F(RecorderOnTap, BuffersFullAtOneLateWakeComeBackOnceEachInOrder) {
  LateClock late(clock);
  TapRecorder slow(late, tap);
  std::vector<std::pair<RecordBuffer*, timing::Duration>> back;
  recycle = true;
  ASSERT_EQ(slow.Open(0, Cd(),
                      [&](Notice n, RecordBuffer* b) {
                        if (n != Notice::kData) return;
                        back.emplace_back(b, clock.Now());
                        late.late = timing::Millis(0);
                        if (recycle) slow.Add(*b);  // at once, from inside the notice
                      }),
            kRecordOk);
  std::vector<std::vector<std::uint8_t>> mem(2, std::vector<std::uint8_t>(2024 * 4));
  RecordBuffer b[2];
  for (int i = 0; i < 2; ++i) {
    b[i].data = mem[std::size_t(i)].data();
    b[i].length = 2024 * 4;
    ASSERT_EQ(slow.Prepare(b[i]), kRecordOk);
    ASSERT_EQ(slow.Add(b[i]), kRecordOk);
  }
  late.late = timing::Millis(200);  // the first wake comes 200 ms late
  ASSERT_EQ(slow.Start(), kRecordOk);
  clock.Advance(timing::Millis(400));
  ASSERT_GE(back.size(), 4u);
  // At 246 ms both are full and come back, once each; recording goes on
  // from then, so the next is full one buffer later.
  EXPECT_EQ(back[0], std::pair(&b[0], timing::Duration(timing::Millis(246))));
  EXPECT_EQ(back[1], std::pair(&b[1], timing::Duration(timing::Millis(246))));
  EXPECT_EQ(back[2], std::pair(&b[0], timing::Duration(timing::Millis(292))));
  EXPECT_EQ(back[3], std::pair(&b[1], timing::Duration(timing::Millis(338))));
  recycle = false;
  ASSERT_EQ(slow.Reset(), kRecordOk);
  EXPECT_EQ(slow.Close(), kRecordOk);
}

// A reset from inside a notice, while more buffers of that wake are still
// to come back: those come back from the reset, each once, in order, and
// nothing is held afterwards.
TEST_F(RecorderOnTap, AResetInsideANoticeHandsBackTheRestOfThatWakeToo) {
  LateClock late(clock);
  TapRecorder slow(late, tap);
  std::vector<RecordBuffer*> back;
  int closed = -1;
  ASSERT_EQ(slow.Open(0, Cd(),
                      [&](Notice n, RecordBuffer* b) {
                        if (n != Notice::kData) return;
                        back.push_back(b);
                        if (back.size() == 1) {
                          slow.Reset();
                          closed = slow.Close();
                        }
                      }),
            kRecordOk);
  std::vector<std::vector<std::uint8_t>> mem(3, std::vector<std::uint8_t>(2024 * 4));
  RecordBuffer b[3];
  for (int i = 0; i < 3; ++i) {
    b[i].data = mem[std::size_t(i)].data();
    b[i].length = 2024 * 4;
    ASSERT_EQ(slow.Prepare(b[i]), kRecordOk);
    ASSERT_EQ(slow.Add(b[i]), kRecordOk);
  }
  late.late = timing::Millis(60);  // two full at the first wake
  ASSERT_EQ(slow.Start(), kRecordOk);
  clock.Advance(timing::Millis(1000));
  EXPECT_EQ(back, (std::vector<RecordBuffer*>{&b[0], &b[1], &b[2]}));
  EXPECT_EQ(b[1].recorded, 2024u * 4u);  // it was full when the reset came
  EXPECT_EQ(b[2].recorded, 0u);
  EXPECT_EQ(closed, kRecordOk);
  EXPECT_EQ(slow.Queued(), 0u);
  EXPECT_EQ(clock.ActiveTimers(), 0u);
}

// The program's clock: the timer queue with its shared wakes, each wake a
// millisecond late, as the event loop's is.
class QueueClock final : public timing::Scheduler {
 public:
  using Scheduler::StartTimer;
  timing::Duration Now() const override { return now_; }
  TimerId StartTimer(timing::Millis interval, timing::Millis slack,
                     std::function<void()> fire) override {
    return queue_.Add(now_, interval, slack, std::move(fire));
  }
  void StopTimer(TimerId id) override { queue_.Remove(id); }
  void RunFor(timing::Duration span) {
    const timing::Duration end = now_ + span;
    while (auto wake = queue_.NextWake()) {
      if (*wake + timing::Millis(1) > end) break;
      now_ = std::max(now_, *wake + timing::Millis(1));
      ++wakes;
      queue_.FireDue(now_);
    }
    now_ = end;
  }
  int wakes = 0;

 private:
  timing::TimerQueue queue_;
  timing::Duration now_{0};
};

// Among the panel's slower timers (the device's watch every 50 ms with half
// a second of slack, the title's 200 ms step), every buffer still comes back
// in a wake of its own, when it is full: none is passed over by the meter
// for the next one in the same wake.
TEST(RecorderOnTheProgramsClock, EveryBufferHasAWakeOfItsOwnOnTime) {
  QueueClock clock;
  RecorderTap tap;
  TapRecorder recorder(clock, tap);
  std::vector<timing::Duration> back;
  std::vector<int> wake_of;
  ASSERT_EQ(recorder.Open(0, CdFormat(),
                          [&](Notice n, RecordBuffer* b) {
                            if (n != Notice::kData) return;
                            back.push_back(clock.Now());
                            wake_of.push_back(clock.wakes);
                            recorder.Add(*b);
                          }),
            kRecordOk);
  std::vector<std::vector<std::uint8_t>> mem(4, std::vector<std::uint8_t>(2024 * 4));
  RecordBuffer b[4];
  for (int i = 0; i < 4; ++i) {
    b[i].data = mem[std::size_t(i)].data();
    b[i].length = 2024 * 4;
    ASSERT_EQ(recorder.Prepare(b[i]), kRecordOk);
    ASSERT_EQ(recorder.Add(b[i]), kRecordOk);
  }
  const auto watch = clock.StartTimer(timing::Millis(50), timing::Millis(500), [] {});
  const auto title = clock.StartTimer(timing::Millis(200), [] {});
  ASSERT_EQ(recorder.Start(), kRecordOk);
  clock.RunFor(timing::Millis(10'000));
  EXPECT_EQ(back.size(), 217u);  // 10 s of 2024-frame buffers
  for (std::size_t n = 0; n < back.size(); ++n) {
    const auto full = timing::Duration((2024 * std::int64_t(n + 1) * 1'000'000 + 44099) / 44100);
    EXPECT_GE(back[n], full) << "buffer " << n;
    EXPECT_LE(back[n], full + timing::Millis(2)) << "buffer " << n;
    if (n > 0) {
      EXPECT_NE(wake_of[n], wake_of[n - 1]) << "buffer " << n << " shares a wake";
    }
  }
  EXPECT_EQ(clock.wakes, 217) << "the slower timers ride on the buffers' wakes";
  clock.StopTimer(watch);
  clock.StopTimer(title);
  recorder.Reset();
}

TEST(RecorderErrors, EveryCodeHasItsOwnText) {
  const int codes[] = {kRecordOk,        kRecordBadDevice, kRecordAllocated,   kRecordNotOpen,
                       kRecordBadBuffer, kRecordBadFormat, kRecordStillQueued, kRecordUnprepared};
  std::vector<std::string> texts;
  for (int c : codes)
    texts.push_back(RecorderErrorText(c));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
  EXPECT_EQ(RecorderErrorText(999), "Unknown recording error 999.");
}

}  // namespace
