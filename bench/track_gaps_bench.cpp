// SPDX-License-Identifier: GPL-3.0-or-later
// The silence between two tracks: the real form on the real device, an
// image of six tracks of about 5 s (their ends off the half-second grid),
// the null sink at the program's half-second tick, the program's clock
// (timers share wakes within their slack) and the panel hidden in the tray,
// so that nothing else wakes the program. The disc plays once shuffled and
// once in disc order; the clock moves a millisecond at a time (which wakes
// nothing), and every millisecond in which the sink played nothing, between
// the first frame and the last, counts as silence.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "DiscImages.h"
#include "RealPlayerFixture.h"
#include "app/FMainForm.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/cdaudio/Mci.h"
#include "platform/sound/NullSink.h"
#include "platform/sound/Output.h"
#include "platform/store/Store.h"
#include "toolkit/Messages.h"

namespace {

struct Gaps {
  std::vector<int> silences_ms;  // one a change of track
  int tracks_heard = 0;
  int wakes = 0;  // of the program's clock
  int ms = 0;     // from the first frame to the last
};

class HiddenPlayer : public RealPlayerTest {
 public:
  explicit HiddenPlayer(bool shuffle) {
    scheduler.ShareWakes(true);  // before any timer starts
    // The program's null sink; the fixture's catch-up keeps the worker
    // thread in step with the virtual clock, so every run hears the same.
    null_tick = sound::NullSink::kProgramTick;
    // One fixed order, so that every run hears the same changes.
    shuffle_random = [rng = std::mt19937(7)](std::size_t bound) mutable {
      return std::uniform_int_distribution<std::size_t>(0, bound - 1)(rng);
    };
    store = store::Store::Open(dir.File("registry.sqlite3"));
    {
      store::TRegIniFile ini(store, "Quorvane");
      ini.OpenKey("CD Player", true);
      ini.WriteString("", "Shuffle", shuffle ? "1" : "0");
    }
    Start(cdaudio::testing::WriteCueBin(dir, "gaps", {{392}, {401}, {377}, {415}, {388}, {430}}));
    form->Hide();
  }
  void TestBody() override {}

  Gaps PlayTheDisc() {
    Gaps gaps;
    std::uint64_t last = output->TotalPlayed();
    bool heard_any = false;
    int quiet = 0;
    std::uint8_t track = 0;
    int first_ms = -1;
    for (int ms = 0; ms < 60'000 && form->FPlayerMode == cdaudio::MCI_MODE_PLAY; ++ms) {
      // As Advance(1), counting the program's wakes on the way.
      ProcessMessages();
      scheduler.Advance(timing::Millis(1), [&gaps] {
        ++gaps.wakes;
        tk::MessageQueue::Instance().DispatchPending();
      });
      ProcessMessages();
      const std::uint64_t now = output->TotalPlayed();
      if (now == last) {
        if (heard_any) ++quiet;
        continue;
      }
      if (quiet > 0) gaps.silences_ms.push_back(quiet);
      quiet = 0;
      if (first_ms < 0) first_ms = ms;
      gaps.ms = ms - first_ms + 1;
      heard_any = true;
      last = now;
      if (form->FTrack != track && form->FPlayerMode == cdaudio::MCI_MODE_PLAY) {
        track = form->FTrack;
        ++gaps.tracks_heard;
      }
    }
    // The stretch after the last frame is the end of the disc, not a gap.
    return gaps;
  }
};

void SilenceBetweenTracks(benchmark::State& state, bool shuffle) {
  Gaps gaps;
  for (auto _ : state) {
    HiddenPlayer player(shuffle);
    gaps = player.PlayTheDisc();
  }
  int total = 0;
  for (int s : gaps.silences_ms)
    total += s;
  state.counters["tracks"] = gaps.tracks_heard;
  state.counters["gaps"] = double(gaps.silences_ms.size());
  state.counters["silence_ms_total"] = total;
  state.counters["silence_ms_max"] =
      gaps.silences_ms.empty()
          ? 0
          : *std::max_element(gaps.silences_ms.begin(), gaps.silences_ms.end());
  state.counters["silence_ms_per_change"] = total / 5.0;  // six tracks, five changes
  state.counters["wakes"] = gaps.wakes;
  state.counters["wakes_per_s"] = gaps.wakes * 1000.0 / std::max(gaps.ms, 1);
}

void BM_SilenceBetweenShuffledTracks(benchmark::State& state) {
  SilenceBetweenTracks(state, true);
}
void BM_SilenceBetweenTracksInDiscOrder(benchmark::State& state) {
  SilenceBetweenTracks(state, false);
}
BENCHMARK(BM_SilenceBetweenShuffledTracks)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilenceBetweenTracksInDiscOrder)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
