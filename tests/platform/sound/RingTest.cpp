// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/sound/Ring.h"

namespace sound {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Frames numbered 1, 2, 3, ... in both channels.
std::vector<std::int16_t> Frames(int first, int count) {
  std::vector<std::int16_t> v;
  for (int i = 0; i < count; ++i) {
    v.push_back(std::int16_t(first + i));
    v.push_back(std::int16_t(-(first + i)));
  }
  return v;
}

// Until the producer has gone to wait `n` times. Its count is taken under the
// ring's lock, so once it shows, the producer is blocked (or past the wait).
void UntilProducerWaits(const Ring& ring, std::uint64_t n) {
  while (ring.ProducerWaits() < n)
    std::this_thread::yield();
}

// A producer pushing frames first, first + 1, ... in chunks, on its own
// thread. Going out of scope closes the ring, so a failed check cannot leave
// the test waiting on a blocked producer.
class Producer {
 public:
  Producer(Ring& ring, int first, int count, int chunk, bool finish = false)
      : ring_(ring), done_(std::async(std::launch::async, [&ring, first, count, chunk, finish] {
          bool all = true;
          for (int at = 0; at < count && all; at += chunk) {
            const int n = std::min(chunk, count - at);
            all = ring.Push(Frames(first + at, n).data(), std::size_t(n));
          }
          if (finish) ring.Finish(false);
          return all;
        })) {}
  ~Producer() { ring_.Close(); }

  // Until the producer is through: true if every push went in.
  bool Wait() { return done_.get(); }

 private:
  Ring& ring_;
  std::future<bool> done_;
};

TEST(SoundRing, HandsOverFramesInOrderAcrossTheWrap) {
  Ring ring(10);
  std::vector<std::int16_t> out(20);
  ASSERT_TRUE(ring.Push(Frames(1, 7).data(), 7));
  EXPECT_EQ(ring.Pull(out.data(), 5, {}).frames, 5u);
  ASSERT_TRUE(ring.Push(Frames(8, 8).data(), 8));  // wraps round the end
  EXPECT_EQ(ring.Buffered(), 10u);
  const Pulled got = ring.Pull(out.data(), 20, {});
  EXPECT_EQ(got.frames, 10u);
  EXPECT_FALSE(got.ended);
  EXPECT_EQ(out, Frames(6, 10));
}

TEST(SoundRing, TheEndComesWithTheFirstShortPullAfterTheLastFrame) {
  Ring ring(10);
  std::vector<std::int16_t> out(20);
  ASSERT_TRUE(ring.Push(Frames(1, 6).data(), 6));
  ring.Finish(false);
  // Exactly what is left: not the end yet, whichever came first.
  EXPECT_EQ(ring.Pull(out.data(), 6, {}).frames, 6u);
  const Pulled last = ring.Pull(out.data(), 6, {});
  EXPECT_EQ(last.frames, 0u);
  EXPECT_TRUE(last.ended);
  EXPECT_FALSE(ring.Failed());

  Ring short_one(10);
  ASSERT_TRUE(short_one.Push(Frames(1, 4).data(), 4));
  short_one.Finish(true);
  const Pulled got = short_one.Pull(out.data(), 6, seconds(5));
  EXPECT_EQ(got.frames, 4u);
  EXPECT_TRUE(got.ended);
  EXPECT_TRUE(short_one.Failed());
}

TEST(SoundRing, APullWaitsForTheProducerUpToItsBound) {
  Ring ring(100);
  std::vector<std::int16_t> out(200);
  // Nobody produces: the pull gives what there is once the bound has passed.
  ASSERT_TRUE(ring.Push(Frames(1, 3).data(), 3));
  EXPECT_EQ(ring.Pull(out.data(), 50, milliseconds(1)).frames, 3u);

  std::thread producer([&] {
    for (int i = 0; i < 5; ++i)
      ring.Push(Frames(10 * i, 10).data(), 10);
  });
  const Pulled got = ring.Pull(out.data(), 50, seconds(30));
  producer.join();
  EXPECT_EQ(got.frames, 50u);
}

TEST(SoundRing, AFullRingHoldsTheProducerUntilThereIsRoom) {
  Ring ring(8);
  ASSERT_TRUE(ring.Push(Frames(1, 8).data(), 8));
  auto pushed = std::async(std::launch::async, [&] { return ring.Push(Frames(9, 4).data(), 4); });
  EXPECT_EQ(pushed.wait_for(milliseconds(20)), std::future_status::timeout);
  std::vector<std::int16_t> out(8);
  ASSERT_EQ(ring.Pull(out.data(), 4, {}).frames, 4u);
  EXPECT_TRUE(pushed.get());
  EXPECT_EQ(ring.Buffered(), 8u);
}

TEST(SoundRing, ClosingReleasesBothSidesForGood) {
  Ring ring(4);
  ASSERT_TRUE(ring.Push(Frames(1, 4).data(), 4));
  auto blocked = std::async(std::launch::async, [&] { return ring.Push(Frames(5, 4).data(), 4); });
  ring.Close();
  EXPECT_FALSE(blocked.get());
  std::vector<std::int16_t> out(8);
  const Pulled got = ring.Pull(out.data(), 4, seconds(30));
  EXPECT_EQ(got.frames, 0u);
  EXPECT_TRUE(got.abandoned);
  EXPECT_FALSE(got.ended);  // abandoned is not finished: nothing is drained
  EXPECT_FALSE(ring.Push(Frames(1, 1).data(), 1));
}

TEST(SoundRing, TheProducerWaitsForAQuarterOfTheRingThenFillsItInOneGo) {
  Ring ring(40);  // a quarter is 10 frames
  ASSERT_TRUE(ring.Push(Frames(1, 40).data(), 40));
  EXPECT_EQ(ring.ProducerWaits(), 0u);  // nothing was full yet
  // Chunks of 3: the last one of each refill fits only in part.
  Producer produced(ring, 41, 30, 3);
  UntilProducerWaits(ring, 1);

  std::vector<std::int16_t> out(80);
  std::vector<std::int16_t> heard;
  const auto take = [&](std::size_t n) {
    ASSERT_EQ(ring.Pull(out.data(), n, {}).frames, n);
    heard.insert(heard.end(), out.begin(), out.begin() + std::ptrdiff_t(2 * n));
  };
  for (std::size_t k = 1; k < 10; ++k) {
    take(1);
    EXPECT_EQ(ring.Buffered(), 40 - k) << "the producer wrote with " << k << " frames free";
    EXPECT_EQ(ring.ProducerWaits(), 1u);
  }
  take(1);  // a quarter free: the producer tops the ring up and waits again
  UntilProducerWaits(ring, 2);
  EXPECT_EQ(ring.Buffered(), 40u);

  take(10);
  UntilProducerWaits(ring, 3);
  EXPECT_EQ(ring.Buffered(), 40u);

  take(10);  // room for the last 10
  EXPECT_TRUE(produced.Wait());
  EXPECT_EQ(ring.ProducerWaits(), 3u);
  EXPECT_EQ(ring.Buffered(), 40u);
  take(40);
  EXPECT_EQ(heard, Frames(1, 70));
}

// A refill set apart from the ring's size (a disc image's second, refilled
// each half second): the producer waits for all of it and no more, so a
// smaller ring wakes its worker as often as a larger one.
TEST(SoundRing, TheProducerWaitsForTheRefillItWasGiven) {
  for (const std::size_t refill : {std::size_t(20), std::size_t(40), std::size_t(1)}) {
    SCOPED_TRACE(refill);
    Ring ring(40, refill);
    ASSERT_TRUE(ring.Push(Frames(1, 40).data(), 40));
    Producer produced(ring, 41, 2 * int(refill), 1);
    UntilProducerWaits(ring, 1);
    std::vector<std::int16_t> out(80);
    ASSERT_EQ(ring.Pull(out.data(), refill - 1, {}).frames, refill - 1);
    EXPECT_EQ(ring.Buffered(), 40 - (refill - 1)) << "the producer wrote before its refill";
    ASSERT_EQ(ring.Pull(out.data(), 1, {}).frames, 1u);  // the refill's last frame
    UntilProducerWaits(ring, 2);
    EXPECT_EQ(ring.Buffered(), 40u);
    ASSERT_EQ(ring.Pull(out.data(), refill, {}).frames, refill);
    EXPECT_TRUE(produced.Wait());
    EXPECT_EQ(ring.ProducerWaits(), 2u);
    EXPECT_EQ(ring.Buffered(), 40u);
  }
}

// A consumer wanting more than is buffered while the producer waits for its
// quarter (or for its whole chunk) must get it: the producer writes what
// fits rather than leaving the consumer to wait out its bound.
struct RingCase {
  std::size_t capacity;
  int chunk;  // frames the producer pushes at a time
  std::size_t pull;
};

class SoundRingShortConsumer : public ::testing::TestWithParam<RingCase> {};

TEST_P(SoundRingShortConsumer, IsServedWhileTheProducerWaits) {
  const RingCase c = GetParam();
  Ring ring(c.capacity);
  const int cap = int(c.capacity);
  ASSERT_TRUE(ring.Push(Frames(1, cap).data(), c.capacity));
  const int total = 4 * cap + 3;
  Producer produced(ring, cap + 1, total - cap, c.chunk, true);
  UntilProducerWaits(ring, 1);

  std::vector<std::int16_t> out(2 * c.pull);
  std::vector<std::int16_t> heard;
  // Leave one frame fewer than the consumer will want; the room this frees
  // is less than the producer waits for (a quarter of the ring, or its chunk
  // if more), so only the short pull can wake it.
  const std::size_t first = c.capacity - c.pull + 1;
  ASSERT_LT(first, std::min(c.capacity, std::max((c.capacity + 3) / 4, std::size_t(c.chunk))));
  ASSERT_EQ(ring.Pull(out.data(), first, {}).frames, first);
  heard.insert(heard.end(), out.begin(), out.begin() + std::ptrdiff_t(2 * first));
  EXPECT_EQ(ring.Buffered(), c.pull - 1);

  const Pulled served = ring.Pull(out.data(), c.pull, seconds(30));
  EXPECT_EQ(served.frames, c.pull);
  heard.insert(heard.end(), out.begin(), out.begin() + std::ptrdiff_t(2 * served.frames));
  // And so on to the end: every pull is served in full until the stream runs
  // out.
  for (;;) {
    const Pulled got = ring.Pull(out.data(), c.pull, seconds(30));
    heard.insert(heard.end(), out.begin(), out.begin() + std::ptrdiff_t(2 * got.frames));
    if (got.frames < c.pull) {
      EXPECT_EQ(heard.size(), 2u * std::size_t(total));
    }
    if (got.ended || got.abandoned) break;
  }
  EXPECT_TRUE(produced.Wait());
  EXPECT_EQ(heard, Frames(1, total));
}

INSTANTIATE_TEST_SUITE_P(SmallAndOddRings, SoundRingShortConsumer,
                         ::testing::Values(RingCase{2, 2, 2}, RingCase{3, 3, 2}, RingCase{3, 2, 3},
                                           RingCase{5, 4, 3}, RingCase{5, 1, 5}, RingCase{7, 1, 7},
                                           RingCase{8, 8, 8}, RingCase{13, 5, 11},
                                           RingCase{40, 3, 35}, RingCase{41, 50, 37}));

TEST(SoundRing, ClosingReleasesAProducerWaitingForItsQuarter) {
  Ring ring(40);
  ASSERT_TRUE(ring.Push(Frames(1, 40).data(), 40));
  Producer produced(ring, 41, 3, 3);
  UntilProducerWaits(ring, 1);
  std::vector<std::int16_t> out(10);
  ASSERT_EQ(ring.Pull(out.data(), 5, {}).frames, 5u);  // room, but not a quarter
  ring.Close();
  EXPECT_FALSE(produced.Wait());
  EXPECT_EQ(ring.Buffered(), 35u);
  EXPECT_TRUE(ring.Pull(out.data(), 5, {}).abandoned);
}

// The whole stream, through rings small and odd, chunks smaller and larger
// than the ring, and pulls up to more than the ring holds.

class SoundRingStream : public ::testing::TestWithParam<RingCase> {};

TEST_P(SoundRingStream, ArrivesWholeAndInOrder) {
  const RingCase c = GetParam();
  constexpr int kTotal = 6000;
  Ring ring(c.capacity);
  Producer produced(ring, 1, kTotal, c.chunk, true);
  std::vector<std::int16_t> out(2 * c.pull);
  std::vector<std::int16_t> heard;
  const std::size_t most = std::min(c.pull, c.capacity);
  for (;;) {
    const Pulled got = ring.Pull(out.data(), c.pull, seconds(30));
    ASSERT_FALSE(got.abandoned);
    heard.insert(heard.end(), out.begin(), out.begin() + std::ptrdiff_t(2 * got.frames));
    // Short only at the end: never left waiting on a producer that waits.
    if (got.frames < most) {
      ASSERT_EQ(heard.size(), 2u * kTotal);
    }
    if (got.ended) break;
  }
  EXPECT_TRUE(produced.Wait());
  EXPECT_FALSE(ring.Failed());
  EXPECT_EQ(heard, Frames(1, kTotal));
}

INSTANTIATE_TEST_SUITE_P(RingsChunksAndPulls, SoundRingStream,
                         ::testing::Values(RingCase{1, 1, 1}, RingCase{1, 3, 2}, RingCase{2, 1, 2},
                                           RingCase{3, 2, 3}, RingCase{5, 7, 4}, RingCase{5, 3, 9},
                                           RingCase{7, 3, 6}, RingCase{8, 8, 8},
                                           RingCase{13, 5, 11}, RingCase{64, 17, 50},
                                           RingCase{100, 1, 3}, RingCase{4000, 588, 441}));

}  // namespace
}  // namespace sound
