// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store on a real file: synced writes (what every setting and
// catalogue name costs), reads, what the media controls ask when nothing
// changed, and opening a store that holds a large disc catalogue (part of
// the program's start-up, health check included).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/store/Registry.h"

namespace {

namespace fs = std::filesystem;
using store::Store;
using store::TRegIniFile;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "qv-store-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string File() const { return (dir_ / "registry.sqlite3").string(); }

 private:
  fs::path dir_;
};

// The catalogue of `discs` discs of 14 tracks, as the program writes it.
void FillCatalogue(const std::shared_ptr<Store>& s, int discs) {
  const store::KeyId root = s->CreateKey(Store::kRoot, "Quorvane\\CD Player");
  for (int d = 0; d < discs; ++d) {
    char serial[9];
    std::snprintf(serial, sizeof serial, "%08X", 0x10000000u + unsigned(d) * 7919u);
    const store::KeyId disc = s->CreateKey(root, serial);
    s->SetValue(disc, "Artist", {store::ValueType::String, "Some Artist"});
    s->SetValue(disc, "Title", {store::ValueType::String, "Some Album Title"});
    for (int t = 1; t <= 14; ++t)
      s->SetValue(disc, "Track " + std::to_string(t), {store::ValueType::String, "A Track Name"});
  }
}

// A store holding 50 discs, with the catalogue's key open for reading.
struct Catalogue {
  Catalogue() : store(Store::Open(scratch.File())), ini(store, "Quorvane") {
    FillCatalogue(store, 50);
    ini.OpenKey("CD Player", false);
  }
  Scratch scratch;
  std::shared_ptr<Store> store;
  TRegIniFile ini;
};

// Overwrites a value that exists: a setting saved at close.
void BM_WriteString(benchmark::State& state) {
  Scratch scratch;
  TRegIniFile ini(Store::Open(scratch.File()), "Quorvane");
  ini.OpenKey("CD Player", true);
  int i = 0;
  for (auto _ : state)
    ini.WriteString("0012AB9F", "Track " + std::to_string(++i % 20), "Name");
}
BENCHMARK(BM_WriteString)->Unit(benchmark::kMicrosecond);

// Adds a new value each time, so the file grows: what naming a new disc
// costs per name.
void BM_WriteNewValue(benchmark::State& state) {
  Scratch scratch;
  TRegIniFile ini(Store::Open(scratch.File()), "Quorvane");
  ini.OpenKey("CD Player", true);
  int i = 0;
  for (auto _ : state)
    ini.WriteString("0012AB9F", "Track " + std::to_string(++i), "A Track Name");
}
BENCHMARK(BM_WriteNewValue)->Unit(benchmark::kMicrosecond);

void BM_ReadString(benchmark::State& state) {
  Catalogue c;
  for (auto _ : state)
    benchmark::DoNotOptimize(c.ini.ReadString("1000ABCD", "Track 7", "?"));
}
BENCHMARK(BM_ReadString)->Unit(benchmark::kMicrosecond);

// The track's, the album's and the artist's names of a disc in the
// catalogue (the second FillCatalogue makes), as the media controls read
// them when the track or the catalogue changed (and, before they asked for
// the revision, on every poll): six statements.
void BM_ReadTrackNames(benchmark::State& state) {
  Catalogue c;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.ini.ReadString("10001EEF", "Track 7", "?"));
    benchmark::DoNotOptimize(c.ini.ReadString("10001EEF", "Title", "?"));
    benchmark::DoNotOptimize(c.ini.ReadString("10001EEF", "Artist", "?"));
  }
  if (c.ini.ReadString("10001EEF", "Artist", "?") != "Some Artist")
    state.SkipWithError("no such disc");
}
BENCHMARK(BM_ReadTrackNames)->Unit(benchmark::kMicrosecond);

// What the media controls ask once a second when nothing changed: whether
// another program committed anything (one statement).
void BM_Revision(benchmark::State& state) {
  Catalogue c;
  for (auto _ : state)
    benchmark::DoNotOptimize(c.store->Revision());
}
BENCHMARK(BM_Revision)->Unit(benchmark::kMicrosecond);

void BM_OpenCatalogue(benchmark::State& state) {
  // The library calls this several times while it sizes the run; the
  // catalogue is built once per size, it takes thousands of synced writes.
  static std::map<int, std::unique_ptr<Scratch>> files;
  auto& scratch = files[int(state.range(0))];
  if (!scratch) {
    scratch = std::make_unique<Scratch>();
    FillCatalogue(Store::Open(scratch->File()), int(state.range(0)));
  }
  state.counters["bytes"] = double(fs::file_size(scratch->File()));
  for (auto _ : state)
    benchmark::DoNotOptimize(Store::Open(scratch->File()));
}
BENCHMARK(BM_OpenCatalogue)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
