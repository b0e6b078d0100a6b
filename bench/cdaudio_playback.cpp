// What playing costs: CPU time per second of audio through the null sink
// (worker, ring, gain and sink together), set against a plain copy of the
// same bytes, the time from the play command to the first frame reaching the
// sink, and how often the worker wakes while playing.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "DiscImages.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/cdaudio/Playback.h"
#include "platform/sound/Output.h"
#include "platform/sound/Pcm.h"
#include "platform/sound/Ring.h"
#include "platform/time/VirtualScheduler.h"

namespace {

using namespace cdaudio;
using std::chrono::milliseconds;

constexpr int kDiscSeconds = 60;
constexpr std::size_t kSecondBytes = sound::kSampleRate * sound::kBytesPerFrame;

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds per second of audio to copy the disc's bytes once from one
// buffer to another: a minute of audio, too big for the caches, as playing it
// is.
double CopySecondCost() {
  const std::size_t bytes = kDiscSeconds * kSecondBytes;
  std::vector<char> from(bytes, 1);
  std::vector<char> to(bytes, 2);
  const int copies = 20;
  const double start = ProcessCpuSeconds();
  for (int i = 0; i < copies; ++i) {
    from[std::size_t(i) * 4096] = char(i);
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  return (ProcessCpuSeconds() - start) / copies / kDiscSeconds;
}

// The real device on a one-minute image (or the demo disc), the null sink
// and a virtual clock: a minute of playing takes as long as the work does.
struct Rig {
  explicit Rig(bool demo) {
    list = demo ? "demo" : testing::WriteCueBin(dir, "minute", {{kDiscSeconds * 75}});
    drives = Drives::FromList(list, clock);
    device = MakeDevice(*drives, clock, output);
    device->Open('D');
  }
  ~Rig() { device.reset(); }

  testing::TempDir dir;
  timing::VirtualScheduler clock;
  sound::Output output{clock, nullptr, std::chrono::seconds(30)};
  std::string list;
  std::unique_ptr<Drives> drives;
  std::unique_ptr<Device> device;
};

void PlayThroughNullSink(benchmark::State& state, bool demo) {
  Rig rig(demo);
  const double copy = CopySecondCost();
  double cpu = 0;
  std::int64_t seconds = 0;
  for (auto _ : state) {
    bool ended = false;
    rig.device->SeekToStart();
    const double start = ProcessCpuSeconds();
    rig.device->Play([&](std::uint32_t, std::uint16_t) { ended = true; });
    rig.clock.Advance(std::chrono::seconds(kDiscSeconds));
    cpu += ProcessCpuSeconds() - start;
    seconds += kDiscSeconds;
    benchmark::DoNotOptimize(ended);
  }
  const double per_second = cpu / double(seconds);
  state.counters["cpu_s_per_audio_s"] = per_second;
  state.counters["copy_s_per_audio_s"] = copy;
  state.counters["ratio_to_copy"] = per_second / copy;
}

void BM_PlayImageThroughNullSink(benchmark::State& state) {
  PlayThroughNullSink(state, false);
}
BENCHMARK(BM_PlayImageThroughNullSink)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PlayDemoThroughNullSink(benchmark::State& state) {
  PlayThroughNullSink(state, true);
}
BENCHMARK(BM_PlayDemoThroughNullSink)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_CopyAMinuteOfAudio(benchmark::State& state) {
  const std::size_t bytes = kDiscSeconds * kSecondBytes;
  std::vector<char> from(bytes, 1);
  std::vector<char> to(bytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_CopyAMinuteOfAudio)->Unit(benchmark::kMillisecond);

// Wall time from Play to the first frame the sink takes: starting the
// worker, opening the source, the first read and the hand-over. The null
// sink's first tick comes 10 ms of clock after the play; on the virtual
// clock that wait costs nothing, so what is measured is the work alone.
class FirstFrame final : public sound::Tap {
 public:
  void Heard(const std::int16_t*, std::size_t) override {
    if (!seen) at = std::chrono::steady_clock::now();
    seen = true;
  }
  bool seen = false;
  std::chrono::steady_clock::time_point at;
};

void BM_PlayToFirstFrame(benchmark::State& state) {
  Rig rig(false);
  FirstFrame first;
  rig.output.SetTap(&first);
  for (auto _ : state) {
    rig.device->Stop();
    rig.device->SeekTo(MakeTmsf(1, 0, std::uint8_t(state.iterations() % 50), 0));
    first.seen = false;
    const auto start = std::chrono::steady_clock::now();
    rig.device->Play({});
    rig.clock.Advance(milliseconds(10));
    if (!first.seen) {
      state.SkipWithError("no frame reached the sink on its first tick");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(first.at - start).count());
  }
  rig.output.SetTap(nullptr);
}
BENCHMARK(BM_PlayToFirstFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// How often the worker wakes while playing: the worker's ring, filled in the
// worker's chunks by a producer far faster than the sound (as a disc is),
// drained in 10 ms periods at twenty times the playing rate so that a run is
// short. Waits per second of sound do not depend on the pace while the
// producer stays ahead; the wall clock paces the consumer, as a card does.
void BM_WorkerWakeupsWhilePlaying(benchmark::State& state) {
  constexpr std::size_t kPeriod = sound::kSampleRate / 100;
  constexpr int kSpeedUp = 20;
  constexpr int kSoundSeconds = 30;
  constexpr std::size_t kChunk = std::size_t(Playback::kChunkSectors) * kFramesPerSector;
  std::uint64_t waits = 0;
  std::uint64_t pulled = 0;
  for (auto _ : state) {
    sound::Ring ring(Playback::kRingFrames);
    std::thread producer([&ring] {
      const std::vector<std::int16_t> chunk(kChunk * sound::kChannels, 1);
      while (ring.Push(chunk.data(), kChunk)) {
      }
    });
    std::vector<std::int16_t> out(kPeriod * sound::kChannels);
    const auto step = std::chrono::microseconds(10'000 / kSpeedUp);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < kSoundSeconds * 100; ++i) {
      next += step;
      std::this_thread::sleep_until(next);
      pulled += ring.Pull(out.data(), kPeriod, milliseconds(50)).frames;
    }
    waits += ring.ProducerWaits();
    ring.Close();
    producer.join();
  }
  state.counters["producer_waits_per_audio_s"] =
      double(waits) / (double(pulled) / double(sound::kSampleRate));
}
BENCHMARK(BM_WorkerWakeupsWhilePlaying)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
