#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sound
