// SPDX-License-Identifier: GPL-3.0-or-later
// The level meter: the analysis of one captured buffer, and the meter's
// whole path for one second of playback (the recorder filling buffers from
// the output's tap, the notices, the analysis and the repaint of the
// columns that changed), on the virtual clock.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "FakeDesktop.h"
#include "audio/AudioIO.h"
#include "audio/LevelMeter.h"
#include "controls/Mbar.h"
#include "platform/recorder/RecorderTap.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"

namespace {

// One second of CD audio that moves the meter: two tones whose loudness
// swells and fades a few times a second, different in each channel.
std::vector<std::int16_t> Music() {
  std::vector<std::int16_t> s(44100 * 2);
  for (int n = 0; n < 44100; ++n) {
    const double t = n / 44100.0;
    const double swell = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t);
    s[std::size_t(2 * n)] = std::int16_t(30000 * swell * std::sin(2 * std::numbers::pi * 220 * t));
    s[std::size_t(2 * n + 1)] =
        std::int16_t(30000 * (1 - swell) * std::sin(2 * std::numbers::pi * 330 * t));
  }
  return s;
}

void BM_AudioInBufferFilled(benchmark::State& state) {
  const std::vector<std::int16_t> music = Music();
  std::size_t at = 0;
  for (auto _ : state) {
    TMeterLevels levels = MeterLevels(&music[at], 8096);
    benchmark::DoNotOptimize(levels);
    at = (at + 4048) % (music.size() - 4048);
  }
}
BENCHMARK(BM_AudioInBufferFilled);

void BM_MeterPerSecondOfPlayback(benchmark::State& state) {
  tk::testing::ToolkitFixture fx;
  auto* form = new tk::TForm(fx.app);
  form->SetBorderStyle(tk::TFormBorderStyle::bsNone);
  form->SetBounds(0, 0, 350, 69);
  auto* panel = new tk::TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 350, 69);
  panel->SetColor(tk::clBlack);
  TMBar* LBars[8];
  TMBar* RBars[8];
  for (int k = 0; k < 8; ++k) {
    for (auto [bars, x] : {std::pair{LBars, 4 + 8 * k}, std::pair{RBars, 124 - 8 * k}}) {
      bars[k] = new TMBar(form);
      bars[k]->SetParent(panel);
      bars[k]->SetBounds(x, 4, 8, 16);
      bars[k]->SetColor(tk::clBtnHighlight);
    }
  }
  form->Show();
  fx.ProcessMessages();

  sound::RecorderTap tap;
  auto* AudioIn = new TAudioIn(form, sound::CreateRecorder(fx.scheduler, tap));
  AudioIn->SetBufferSize(8096);
  AudioIn->SetFrameRate(44100);
  AudioIn->SetStereo(true);
  std::int64_t buffers = 0;
  AudioIn->OnBufferFilled = [&](void* buffer, std::int32_t& size) {
    ShowMeterLevels(MeterLevels(buffer, size), LBars, RBars);
    ++buffers;
    return true;
  };
  // The sink plays in 10 ms blocks, handing each to the tap.
  const std::vector<std::int16_t> music = Music();
  std::size_t played = 0;
  fx.scheduler.StartTimer(timing::Millis(10), [&] {
    tap.Heard(&music[played * 2], 441);
    played = (played + 441) % 44100;
  });
  if (!AudioIn->StartCapture(&AudioIn)) state.SkipWithError("capture did not start");

  const int presents = fx.desktop.hosts.front()->presents;
  for (auto _ : state)
    fx.Advance(1000);
  state.counters["buffers/s"] = benchmark::Counter(double(buffers) / double(state.iterations()));
  state.counters["repaints/s"] = benchmark::Counter(
      double(fx.desktop.hosts.front()->presents - presents) / double(state.iterations()));
  AudioIn->StopNow();
}
// Each iteration is one second of playback; its CPU time is the meter's CPU
// seconds per second played.
BENCHMARK(BM_MeterPerSecondOfPlayback)->Unit(benchmark::kMicrosecond);

}  // namespace
