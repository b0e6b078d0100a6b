// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/time/TimerQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace timing {
namespace {

using std::chrono::milliseconds;

Duration Ms(int ms) {
  return milliseconds(ms);
}

// A queue that records which timer fired at which wake, as names.
struct QueueFixture : ::testing::Test {
  TimerQueue queue;
  std::vector<std::string> fired;

  TimerQueue::TimerId Add(const std::string& name, int interval, int slack, int at = 0) {
    return queue.Add(Ms(at), Ms(interval), Ms(slack), [this, name] { fired.push_back(name); });
  }
  // Wakes when the queue asks to, as the program's event loop does.
  Duration WakeOnce() {
    const Duration at = *queue.NextWake();
    queue.FireDue(at);
    return at;
  }
};

// Timers due before the earliest one's slack runs out share one wake, which
// comes when the last of them is due; a timer alone is not kept waiting.
TEST_F(QueueFixture, WakesWhenTheLastTimerItServesIsDue) {
  EXPECT_FALSE(queue.NextWake().has_value());
  Add("meter", 46, 46);
  EXPECT_EQ(*queue.NextWake(), Ms(46)) << "alone: on time";
  Add("scroll", 80, 50);
  EXPECT_EQ(*queue.NextWake(), Ms(80)) << "due within the meter's slack: both at 80";
  Add("tick", 40, 0);
  EXPECT_EQ(*queue.NextWake(), Ms(40)) << "the tick cannot wait, and the others are not due";
}

// With a card the sound has no tick on our clock: the meter's buffers, one
// timer at a time with a buffer's slack, still come back one per wake and
// on time, not two at a time a buffer late.
TEST_F(QueueFixture, ATimerWithSlackAndNothingToShareWithFiresOnTime) {
  TimerQueue::TimerId buffer = 0;
  std::vector<Duration> wakes;
  std::function<void(int)> arm = [&](int due) {
    buffer = queue.Add(Ms(due - 46), Ms(46), Ms(46), [&, due] {
      queue.Remove(buffer);
      arm(due + 46);
    });
  };
  arm(46);
  for (int i = 0; i < 5; ++i)
    wakes.push_back(WakeOnce());
  EXPECT_EQ(wakes, (std::vector<Duration>{Ms(46), Ms(92), Ms(138), Ms(184), Ms(230)}));
}

// The sound's 40 ms tick, the meter's buffers of 46 ms with one buffer of
// slack and a 200 ms panel timer: every wake is a tick, every other timer
// fires on one of them, never before it is due and never after its slack.
TEST_F(QueueFixture, SlowTimersRideOnTheTicks) {
  struct Timer {
    std::string name;
    int interval, slack;
  };
  const std::vector<Timer> timers = {{"tick", 40, 0}, {"meter", 46, 46}, {"scroll", 200, 50}};
  for (const Timer& t : timers)
    Add(t.name, t.interval, t.slack);
  std::vector<int> next_due = {40, 46, 200};
  int wakes = 0;
  std::vector<int> count(timers.size(), 0);
  while (wakes < 250) {
    fired.clear();
    const Duration at = WakeOnce();
    ++wakes;
    ASSERT_EQ(at.count() % 40'000, 0) << "woke off the tick at " << at.count() << " us";
    ASSERT_FALSE(fired.empty());
    EXPECT_EQ(fired.front(), "tick") << "the tick comes first at " << at.count();
    for (std::size_t i = 0; i < timers.size(); ++i) {
      const bool due = Ms(next_due[i]) <= at;
      const bool did = std::find(fired.begin(), fired.end(), timers[i].name) != fired.end();
      ASSERT_EQ(due, did) << timers[i].name << " at " << at.count();
      if (!did) continue;
      EXPECT_LE(at - Ms(next_due[i]), Ms(timers[i].slack)) << timers[i].name;
      next_due[i] += timers[i].interval;  // on its grid: lateness does not add up
      ++count[i];
    }
  }
  // 10 s of ticks: every meter buffer and every scroll step happened.
  EXPECT_EQ(count[0], 250);
  EXPECT_EQ(count[1], 10'000 / 46);
  EXPECT_EQ(count[2], 10'000 / 200);
}

TEST_F(QueueFixture, TimersDueTogetherFireWithoutSlackFirstThenByDueThenByStart) {
  Add("late-b", 30, 20);
  Add("late-a", 30, 20);
  Add("early", 20, 30);
  Add("exact", 50, 0);
  queue.FireDue(Ms(50));
  EXPECT_EQ(fired, (std::vector<std::string>{"exact", "early", "late-b", "late-a"}));
}

TEST_F(QueueFixture, NothingFiresBeforeItIsDue) {
  Add("t", 100, 25);
  queue.FireDue(Ms(99));
  EXPECT_TRUE(fired.empty());
  queue.FireDue(Ms(100));
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(QueueFixture, AWakeMuchTooLateFiresOnceAndKeepsTheGrid) {
  Add("t", 100, 0);
  queue.FireDue(Ms(450));  // the machine was busy: four calls were missed
  EXPECT_EQ(fired.size(), 1u);
  EXPECT_EQ(*queue.NextWake(), Ms(500));
}

TEST_F(QueueFixture, CallbacksMayStopAndStartTimers) {
  TimerQueue::TimerId victim = 0;
  TimerQueue::TimerId self = 0;
  self = queue.Add(Ms(0), Ms(10), Ms(0), [&] {
    fired.push_back("self");
    queue.Remove(victim);
    queue.Remove(self);
    // Due at once, but waits for the next wake.
    queue.Add(Ms(0), Ms(1), Ms(0), [&] { fired.push_back("new"); });
  });
  victim = Add("victim", 10, 5);
  queue.FireDue(Ms(10));
  EXPECT_EQ(fired, (std::vector<std::string>{"self"}));
  queue.FireDue(Ms(10));
  EXPECT_EQ(fired, (std::vector<std::string>{"self", "new"}));
}

// A callback that runs an event loop of its own (a modal dialog) lets the
// queue fire inside it; what fired there does not fire again after it.
TEST_F(QueueFixture, ALoopRunInsideACallbackFiresNothingTwice) {
  queue.Add(Ms(0), Ms(10), Ms(0), [&] {
    fired.push_back("modal");
    if (fired.size() == 1) queue.FireDue(Ms(15));
  });
  Add("other", 10, 0);
  queue.FireDue(Ms(10));
  EXPECT_EQ(fired, (std::vector<std::string>{"modal", "other"}));
  queue.FireDue(Ms(20));
  EXPECT_EQ(fired, (std::vector<std::string>{"modal", "other", "modal", "other"}));
}

// A one-shot timer shares wakes as any other, fires once, and is gone by
// the time its callback runs: the callback may start the next one, and a
// loop run inside it does not fire it again.
TEST_F(QueueFixture, AOneShotFiresOnceAndIsGoneBeforeItsCallback) {
  Add("tick", 40, 0);
  std::function<void()> again;
  int shots = 0;
  again = [&] {
    fired.push_back("shot");
    if (++shots == 1) {
      queue.FireDue(Ms(41));  // a loop inside the callback: nothing is due
      queue.AddOnce(Ms(40), Ms(46), Ms(46), again);
    }
  };
  queue.AddOnce(Ms(0), Ms(30), Ms(20), again);
  EXPECT_EQ(WakeOnce(), Ms(40)) << "within its slack: with the tick";
  EXPECT_EQ(fired, (std::vector<std::string>{"tick", "shot"}));
  EXPECT_EQ(WakeOnce(), Ms(80)) << "the tick alone: the next shot is due at 86";
  EXPECT_EQ(WakeOnce(), Ms(120)) << "the shot waits within its slack for the tick at 120";
  EXPECT_EQ(fired, (std::vector<std::string>{"tick", "shot", "tick", "tick", "shot"}));
  EXPECT_EQ(WakeOnce(), Ms(160));
  EXPECT_EQ(fired.size(), 6u) << "and no more shots";
}

TEST_F(QueueFixture, IntervalsAndSlackHaveFloors) {
  Add("zero", 0, -5);
  EXPECT_EQ(*queue.NextWake(), Ms(1)) << "an interval of at least 1 ms, no negative slack";
}

// The rules written out plainly, every timer looked at on every wake: the
// queue, which looks only at the timers due first, must wake at the same
// times and fire the same timers in the same order, with timers started and
// stopped by the callbacks, one-shots among them.
TEST(TimerQueueAgainstThePlainRules, SameWakesAndFiringsForRandomTimers) {
  struct Plain {
    Duration interval, slack, due;
    std::uint64_t order;
    bool once;
  };
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    TimerQueue queue;
    std::map<int, Plain> plain;  // by name
    std::map<int, TimerQueue::TimerId> ids;
    std::vector<int> fired, expected;
    std::uint64_t order = 0;
    int next_name = 0;
    Duration now{0};
    std::function<void(int)> on_fire;
    auto start = [&](bool once) {
      const int name = next_name++;
      const Duration interval = Ms(int(random() % 300) + 1);
      const Duration slack = (random() % 3 == 0) ? Ms(0) : Ms(int(random() % 120));
      plain[name] = {interval, slack, now + interval, order++, once};
      ids[name] = once ? queue.AddOnce(now, interval, slack, [&, name] { on_fire(name); })
                       : queue.Add(now, interval, slack, [&, name] { on_fire(name); });
    };
    // What a callback does, decided by the one who fires: the same for both.
    // The timers each firing of this wake stopped.
    std::vector<std::vector<int>> stops;
    on_fire = [&](int name) {
      fired.push_back(name);
      stops.emplace_back();
      const unsigned dice = random() % 10;
      if (dice == 0 && plain.size() > 1) {
        auto victim = std::next(plain.begin(), long(random() % plain.size()));
        if (victim->first != name) {
          queue.Remove(ids[victim->first]);
          stops.back().push_back(victim->first);
        }
      } else if (dice <= 2) {
        start(dice == 1);
      }
    };
    for (int i = 0; i < 8; ++i)
      start(i % 4 == 0);
    for (int wake = 0; wake < 400 && !plain.empty(); ++wake) {
      // The plain rules' wake: the latest the earliest may wait, then the
      // last due time by then.
      Duration latest = Duration::max();
      for (const auto& [n, t] : plain)
        latest = std::min(latest, t.due + t.slack);
      Duration at{0};
      for (const auto& [n, t] : plain)
        if (t.due <= latest) at = std::max(at, t.due);
      ASSERT_EQ(queue.NextWake(), std::optional<Duration>(at)) << "wake " << wake;
      now = at;
      std::vector<std::tuple<bool, Duration, std::uint64_t, int>> due;
      for (const auto& [n, t] : plain)
        if (t.due <= now) due.emplace_back(t.slack > Duration(0), t.due, t.order, n);
      std::sort(due.begin(), due.end());
      fired.clear();
      expected.clear();
      stops.clear();
      queue.FireDue(now);
      // Replays the firings on the plain timers: each fires unless an earlier
      // callback of this wake stopped it; timers started here wait.
      for (const auto& [slack, when, o, n] : due) {
        (void)slack;
        (void)when;
        (void)o;
        if (!plain.count(n)) continue;
        const std::size_t firing = expected.size();
        expected.push_back(n);
        Plain& t = plain[n];
        if (t.once) {
          plain.erase(n);
        } else {
          do {
            t.due += t.interval;
          } while (t.due <= now);
        }
        if (firing < stops.size())
          for (int stopped : stops[firing])
            plain.erase(stopped);
      }
      ASSERT_EQ(fired, expected) << "wake " << wake << " at " << now.count();
    }
  }
}

TEST(DefaultSlack, NoneForPacingTimersAQuarterUpToTheMostForTheRest) {
  const struct {
    int interval, slack;
  } cases[] = {{10, 0}, {40, 0}, {99, 0}, {100, 25}, {200, 50}, {500, 50}, {8000, 50}};
  for (const auto& c : cases)
    EXPECT_EQ(Scheduler::DefaultSlack(Millis(c.interval)), Millis(c.slack)) << c.interval;
}

}  // namespace
}  // namespace timing
