// SPDX-License-Identifier: GPL-3.0-or-later
// The media controls read the panel four times a second for as long as the
// player runs: one look at the player's state, with the disc's names from
// the catalogue, must stay far below what a frame of the panel costs. On the
// real form, the demo disc playing through the null sink, the catalogue on a
// store file, the fake desktop.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "FakeDesktop.h"
#include "FakeMixer.h"
#include "app/FMainForm.h"
#include "app/desktop/MprisModel.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/sound/Output.h"
#include "platform/store/Store.h"

namespace {

namespace fs = std::filesystem;

class Bench : public tk::testing::ToolkitFixture {
 public:
  Bench() {
    std::string pattern = (fs::temp_directory_path() / "qv-desktop-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
    store_ = store::Store::Open((dir_ / "registry.sqlite3").string());
    drives_ = cdaudio::Drives::FromList("demo", scheduler);
    output_ = std::make_unique<sound::Output>(scheduler, nullptr, std::chrono::seconds(20));
    device_ = cdaudio::MakeDevice(*drives_, scheduler, *output_);
    std::vector<std::unique_ptr<sound::MixerDevice>> devices;
    devices.push_back(std::make_unique<FakeMixerDevice>("default: Master", 0x80008000));
    mixer_ = std::make_unique<sound::Mixer>(std::move(devices));
    TMainFormServices services;
    services.heard = &heard_;
    services.mixer = mixer_.get();
    services.drives = drives_.get();
    services.device = device_.get();
    services.store = store_;
    form = app->CreateForm<TMainForm>(services);
    form->Show();
    model = std::make_unique<TMprisModel>(*form, scheduler);
    Advance(3000);  // playing, the first reads done
  }
  ~Bench() {
    model.reset();
    delete form;
    device_.reset();
    store_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  TMainForm* form = nullptr;
  std::unique_ptr<TMprisModel> model;

 private:
  fs::path dir_;
  std::shared_ptr<store::Store> store_;
  std::unique_ptr<cdaudio::Drives> drives_;
  std::unique_ptr<sound::Output> output_;
  std::unique_ptr<cdaudio::Device> device_;
  sound::RecorderTap heard_;
  std::unique_ptr<sound::Mixer> mixer_;
};

// One poll while the disc plays and nothing changes: the state, the names
// and the comparison with the last look.
void BM_PollWhilePlaying(benchmark::State& state) {
  Bench bench;
  int changes = 0;
  bench.model->OnChanged = [&](const TMprisState&, const TMprisModel::Changes&) { ++changes; };
  for (auto _ : state)
    bench.model->Poll();
  state.counters["reports"] = changes;
}
BENCHMARK(BM_PollWhilePlaying)->Unit(benchmark::kMicrosecond);

// A client's GetAll: the whole state once.
void BM_State(benchmark::State& state) {
  Bench bench;
  for (auto _ : state)
    benchmark::DoNotOptimize(bench.model->State());
}
BENCHMARK(BM_State)->Unit(benchmark::kMicrosecond);

}  // namespace
