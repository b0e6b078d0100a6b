// SPDX-License-Identifier: GPL-3.0-or-later
// One wake of the program's clock with the timers the panel has while it
// plays, shown: the meter's buffer (a one-shot of 46 ms, started again from
// its callback), the null sink's tick, the status poll, the title's step,
// the volume poll, the media controls' poll, the device's watch and the
// store's look for renames. What a wake costs the timer queue alone.
#include <benchmark/benchmark.h>

#include "platform/time/TimerQueue.h"

namespace {

using timing::Duration;
using timing::Millis;

void BM_WakeWhilePlaying(benchmark::State& state) {
  timing::TimerQueue queue;
  Duration now{0};
  std::function<void()> buffer = [&] { queue.AddOnce(now, Millis(46), Millis(0), buffer); };
  queue.AddOnce(now, Millis(46), Millis(0), buffer);
  int ticks = 0;
  auto count = [&ticks] { ++ticks; };
  queue.Add(now, Millis(500), Millis(0), count);      // the null sink's tick
  queue.Add(now, Millis(500), Millis(50), count);     // status
  queue.Add(now, Millis(200), Millis(50), count);     // the title's step
  queue.Add(now, Millis(500), Millis(500), count);    // the volume poll
  queue.Add(now, Millis(250), Millis(250), count);    // the media controls
  queue.Add(now, Millis(50), Millis(500), count);     // the device's watch
  queue.Add(now, Millis(1000), Millis(1000), count);  // the store's renames
  for (auto _ : state) {
    now = *queue.NextWake();
    queue.FireDue(now);
  }
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_WakeWhilePlaying);

}  // namespace
