// SPDX-License-Identifier: GPL-3.0-or-later
// The naming dialog on a store on a real file: what the user waits for when
// it opens (the scratch entry is written, one synced write per track) and
// when "&Okey" writes every name back. On the fake desktop, so only the
// dialog's own work and the store's are measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "FakeDesktop.h"
#include "catalogue/FSetName.h"
#include "platform/store/Store.h"

namespace {

namespace fs = std::filesystem;

class Bench : public tk::testing::ToolkitFixture {
 public:
  Bench() {
    std::string pattern = (fs::temp_directory_path() / "qv-dialog-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
    store_ = store::Store::Open((dir_ / "registry.sqlite3").string());
    main_ = app->CreateForm<tk::TForm>();
    names_ = new TMyDiscMan(main_, store_);
  }
  ~Bench() {
    delete main_;
    store_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  TSetNameForm* Open(std::uint8_t tracks) {
    names_->OpenDisc("0012AB9F", tracks);
    auto* dialog = app->CreateForm<TSetNameForm>(
        TSetNameSource{"0012AB9F", tracks, [] { return std::uint8_t(1); }, names_, nullptr, nullptr,
                       std::nullopt});
    dialog->Show();
    return dialog;
  }

 private:
  fs::path dir_;
  std::shared_ptr<store::Store> store_;
  tk::TForm* main_;
  TMyDiscMan* names_;
};

// Opening the dialog and cancelling it at once.
void BM_OpenAndCancel(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    bench.Open(std::uint8_t(state.range(0)));
    bench.desktop.Click("Button2");
    bench.ProcessMessages();
  }
}
BENCHMARK(BM_OpenAndCancel)->Arg(12)->Arg(99)->Unit(benchmark::kMillisecond);

// "&Okey" after typing one character: every track is written back.
void BM_Okey(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    state.PauseTiming();
    bench.Open(std::uint8_t(state.range(0)));
    bench.desktop.Type("Edit1", "x");
    state.ResumeTiming();
    bench.desktop.Click("Button1");
    bench.ProcessMessages();
  }
}
BENCHMARK(BM_Okey)->Arg(12)->Arg(99)->Unit(benchmark::kMillisecond);

}  // namespace
