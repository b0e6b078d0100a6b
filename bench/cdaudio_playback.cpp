// SPDX-License-Identifier: GPL-3.0-or-later
// What playing costs: CPU time per second of audio through the null sink
// (worker, ring, gain and sink together), set against a plain copy of the
// same bytes and, for a FLAC image and each kind the FFmpeg module decodes
// (beside the ffmpeg tool decoding the same file), against the raw one; the time to open a
// 74-minute single-FLAC sheet; the time from the play command to the first
// frame reaching the sink, and how often the worker wakes while playing.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "DiscImages.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/cdaudio/ImageDrive.h"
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

enum class Kind { kRaw, kFlac, kDemo, kApe, kWavPack, kAlac, kVorbis, kOpus };

// The kinds the FFmpeg module decodes: the file, and how the ffmpeg tool
// writes it (jmac for Monkey's Audio). Lossless ones hold the marked disc, lossy ones a music-like
// signal (a lossy coder of the marks' noise would cost what no rip does).
struct Coded {
  const char* file;
  const char* codec;
  bool lossless;
};
Coded CodedKind(Kind kind) {
  switch (kind) {
    case Kind::kApe:
      return {"minute.ape", "jmac c2", true};
    case Kind::kWavPack:
      return {"minute.wv", "-c:a wavpack", true};
    case Kind::kAlac:
      return {"minute.m4a", "-c:a alac", true};
    case Kind::kVorbis:
      return {"minute.ogg", "-c:a libvorbis -q:a 4", false};
    default:
      return {"minute.opus", "-c:a libopus -b:a 128k", false};
  }
}

// Writes the minute as `kind` with the ffmpeg tool; its path, or "".
std::string WriteCoded(const testing::TempDir& dir, Kind kind) {
  const Coded c = CodedKind(kind);
  const std::int64_t frames = std::int64_t(kDiscSeconds) * 44100;
  const std::string raw = c.lossless ? testing::WriteMarkedRaw(dir, "minute.raw", 0, frames)
                                     : testing::WriteTones(dir, "minute.raw", frames);
  return testing::EncodeWithTool(dir, raw, c.file, c.codec);
}

// CPU seconds (user and system) of the ffmpeg tool decoding `file` as
// `-f s16le` into nothing, one run in a child of its own.
double FfmpegDecodeCpu(const std::string& file) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  if (!testing::RunFfmpeg("-threads 1 -i " + testing::ShellQuoted(file) +
                          " -ar 44100 -ac 2 -f s16le /dev/null"))
    return -1;
  getrusage(RUSAGE_CHILDREN, &after);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
         seconds(before.ru_stime);
}

// The real device on a one-minute image (a raw .bin or one FLAC) or the demo
// disc, the null sink and a virtual clock: a minute of playing takes as long
// as the work does.
struct Rig {
  explicit Rig(Kind disc) {
    if (disc == Kind::kDemo) {
      list = "demo";
    } else if (disc == Kind::kRaw) {
      list = testing::WriteCueBin(dir, "minute", {{kDiscSeconds * 75}});
    } else {
      if (disc == Kind::kFlac) {
        testing::WriteMarkedAudio(dir, "minute.flac", 0, std::int64_t(kDiscSeconds) * 44100,
                                  SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
      } else {
        coded = WriteCoded(dir, disc);
      }
      list = testing::WriteFile(dir, "minute.cue",
                                "FILE \"minute.wav\" WAVE\n  TRACK 01 AUDIO\n"
                                "    INDEX 01 00:00:00\n");
    }
    drives = Drives::FromList(list, clock);
    device = MakeDevice(*drives, clock, output);
    device->Open('D');
  }
  ~Rig() { device.reset(); }

  testing::TempDir dir;
  timing::VirtualScheduler clock;
  sound::Output output{clock, nullptr, std::chrono::seconds(30)};
  std::string list;
  std::string coded;  // the file the FFmpeg module decodes, for the kinds it takes
  std::unique_ptr<Drives> drives;
  std::unique_ptr<Device> device;
};

// CPU seconds per second of audio for one play of the whole disc.
double PlayOnce(Rig& rig) {
  bool ended = false;
  rig.device->SeekToStart();
  const double start = ProcessCpuSeconds();
  rig.device->Play([&](std::uint32_t, std::uint16_t) { ended = true; });
  rig.clock.Advance(std::chrono::seconds(kDiscSeconds));
  const double cpu = ProcessCpuSeconds() - start;
  benchmark::DoNotOptimize(ended);
  return cpu / kDiscSeconds;
}

void PlayThroughNullSink(benchmark::State& state, Kind disc) {
  Rig rig(disc);
  const double copy = CopySecondCost();
  double cpu = 0;
  std::int64_t plays = 0;
  for (auto _ : state) {
    cpu += PlayOnce(rig);
    ++plays;
  }
  const double per_second = cpu / double(plays);
  state.counters["cpu_s_per_audio_s"] = per_second;
  state.counters["copy_s_per_audio_s"] = copy;
  state.counters["ratio_to_copy"] = per_second / copy;
  if (disc != Kind::kRaw && disc != Kind::kDemo) {
    // The same minute from a raw .bin, played as often, for the ratio the
    // decoding costs.
    Rig raw(Kind::kRaw);
    double raw_cpu = 0;
    for (std::int64_t i = 0; i < std::max<std::int64_t>(plays, 3); ++i)
      raw_cpu += PlayOnce(raw);
    raw_cpu /= double(std::max<std::int64_t>(plays, 3));
    state.counters["raw_cpu_s_per_audio_s"] = raw_cpu;
    state.counters["ratio_to_raw"] = per_second / raw_cpu;
  }
  if (!rig.coded.empty()) {
    // The ffmpeg tool decoding the same file, in the same run; a second of
    // it alone is what the tool costs to start and end.
    const double tool = FfmpegDecodeCpu(rig.coded);
    state.counters["ffmpeg_cpu_s_per_audio_s"] = tool / kDiscSeconds;
    testing::TempDir short_dir;
    testing::WriteFile(short_dir, "s.raw", std::string(44100 * 4, '\0'));
    const Coded c = CodedKind(disc);
    const std::string one_second =
        testing::EncodeWithTool(short_dir, short_dir.File("s.raw"), c.file, c.codec);
    if (!one_second.empty()) state.counters["ffmpeg_start_cpu_s"] = FfmpegDecodeCpu(one_second);
  }
  if (!rig.drives->HoldsAudioDisc('D')) state.SkipWithError("the image did not open");
}

void BM_PlayImageThroughNullSink(benchmark::State& state) {
  PlayThroughNullSink(state, Kind::kRaw);
}
BENCHMARK(BM_PlayImageThroughNullSink)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PlayFlacImageThroughNullSink(benchmark::State& state) {
  PlayThroughNullSink(state, Kind::kFlac);
}
BENCHMARK(BM_PlayFlacImageThroughNullSink)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The FFmpeg module's kinds, each beside the raw .bin and the ffmpeg tool.
void BM_PlayCodedImageThroughNullSink(benchmark::State& state) {
  const Kind kinds[] = {Kind::kApe, Kind::kWavPack, Kind::kAlac, Kind::kVorbis, Kind::kOpus};
  const char* names[] = {"Monkey's Audio", "WavPack", "ALAC", "Vorbis", "Opus"};
  state.SetLabel(names[state.range(0)]);
  PlayThroughNullSink(state, kinds[state.range(0)]);
}
BENCHMARK(BM_PlayCodedImageThroughNullSink)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Reading a cue sheet whose one FLAC holds 74 minutes: the table of contents
// comes from the sheet and the FLAC's header, never from decoding it.
void BM_OpenLongFlacSheet(benchmark::State& state) {
  testing::TempDir dir;
  constexpr std::int64_t kFrames = std::int64_t(74) * 60 * 44100;
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(dir.File("album.flac").c_str(), SFM_WRITE, &info);
    // A soft tone, cheap to encode: a 74-minute file is written in seconds.
    std::vector<std::int16_t> block(44100 * 2);
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = std::int16_t((i / 2 % 100) * 40 - 2000);
    for (std::int64_t at = 0; at < kFrames; at += 44100)
      sf_writef_short(sf, block.data(), std::min<std::int64_t>(44100, kFrames - at));
    sf_close(sf);
  }
  std::string sheet = "PERFORMER \"Night Ferry\"\nFILE \"album.flac\" WAVE\n";
  for (int t = 0; t < 18; ++t) {
    char line[80];
    std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %02d:00:00\n", t + 1, t * 4);
    sheet += line;
  }
  const std::string cue = testing::WriteFile(dir, "album.cue", sheet);
  for (auto _ : state) {
    Disc disc;
    const std::string why = ReadDiscImage(cue, &disc);
    if (!why.empty() || disc.toc.Count() != 18) {
      state.SkipWithError(why.c_str());
      break;
    }
    // Opening it for play and reading its first sector belongs to opening.
    std::vector<std::int16_t> sector(kFramesPerSector * 2);
    disc.open_source()->Read(0, 1, sector.data());
    benchmark::DoNotOptimize(sector.data());
  }
}
BENCHMARK(BM_OpenLongFlacSheet)->Unit(benchmark::kMillisecond);

void BM_PlayDemoThroughNullSink(benchmark::State& state) {
  PlayThroughNullSink(state, Kind::kDemo);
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
  Rig rig(Kind::kRaw);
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
// Argument 0: a drive's read-ahead, 1: a disc image's.
void BM_WorkerWakeupsWhilePlaying(benchmark::State& state) {
  const ReadAhead ahead = state.range(0) == 0 ? kDriveReadAhead : kFileReadAhead;
  constexpr std::size_t kPeriod = sound::kSampleRate / 100;
  constexpr int kSpeedUp = 20;
  constexpr int kSoundSeconds = 30;
  constexpr std::size_t kChunk = std::size_t(Playback::kChunkSectors) * kFramesPerSector;
  std::uint64_t waits = 0;
  std::uint64_t pulled = 0;
  for (auto _ : state) {
    sound::Ring ring(ahead.frames, ahead.refill);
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
BENCHMARK(BM_WorkerWakeupsWhilePlaying)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
