// SPDX-License-Identifier: GPL-3.0-or-later
// What the front panel's own controls cost while a disc plays: the meter's
// sixteen columns about 22 times a second, the title strip's tick five times
// a second, the colon and the time digits twice a second. BM_PlayingSecond
// runs one second of all of it, so its time per iteration is the panel's
// share of one CPU.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "controls/Beeper.h"
#include "controls/Digit.h"
#include "controls/Mbar.h"
#include "controls/PlayButton.h"
#include "controls/TitleStrip.h"
#include "controls/TrackButton.h"
#include "controls/Volumebar.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"

namespace {

using namespace tk;

// Every control is created with the form as owner and set into its parent, so the pointers kept
// here are for reaching the controls only and the struct deletes nothing through them. The
// constructor shows the form and processes messages before it returns, which keeps building the
// panel out of the timed loops.
struct FrontPanel {
  FrontPanel() {
    form = new TForm(fixture.app);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetClientWidth(350);
    form->SetClientHeight(69);
    auto* panel1 = new TPanel(form);
    panel1->SetParent(form);
    panel1->SetBounds(48, 8, 153, 36);
    panel1->SetColor(clBlack);
    panel1->SetBevelOuter(TPanelBevel::bvLowered);
    panel1->SetBorderWidth(2);
    // Columns are 8 pixels wide and touch: the first starts at x 4, the last at 4 + 8 * 15 = 124
    // and ends just short of the volume bar at 133.
    for (int i = 0; i < 16; ++i) {
      auto* bar = new TMBar(form);
      bar->SetParent(panel1);
      bar->SetBounds(4 + 8 * i, 4, 8, 16);
      bar->SetColor(clBtnHighlight);
      bars.push_back(bar);
    }
    auto* volume = new TVolumebar(form);
    volume->SetParent(panel1);
    volume->SetBounds(133, 4, 15, 16);
    volume->SetVolume(5);
    strip = new TTitleStrip(form);
    strip->SetParent(panel1);
    strip->SetBounds(4, 23, 145, 11);
    auto* panel2 = new TPanel(form);
    panel2->SetParent(form);
    panel2->SetBounds(96, 48, 65, 17);
    panel2->SetColor(clBlack);
    panel2->SetBevelOuter(TPanelBevel::bvLowered);
    // The order matters, since BM_PlayingSecond picks digits by index: 4 and 5 are the pair at 47
    // and 55, right of the colon that fills the gap at 41.
    for (int left : {4, 12, 26, 34, 47, 55}) {
      auto* d = new TDigit(form);
      d->SetParent(panel2);
      d->SetBounds(left, 4, 5, 9);
      d->SetColor(clBtnHighlight);
      digits.push_back(d);
    }
    beeper = new TBeeper(form);
    beeper->SetParent(panel2);
    beeper->SetBounds(41, 4, 4, 9);
    beeper->SetColor(clBtnHighlight);
    for (int i = 0; i < 12; ++i) {
      auto* b = new TTrackButton(form);
      b->SetParent(form);
      // Two rows of six: i = 7 gives column 1 of the lower row, at 232, 28, and carries number 8.
      b->SetBounds(208 + 24 * (i % 6), i < 6 ? 8 : 28, 18, 18);
      b->SetNumber(static_cast<std::uint8_t>(i + 1));
    }
    auto* play = new TPlayButton(form);
    play->SetParent(form);
    play->SetBounds(256, 48, 18, 18);
    form->Show();
    fixture.ProcessMessages();
  }

  // One captured buffer: a new peak on every column, as music gives.
  void MeterBuffer() {
    ++buffer;
    // Each buffer moves every column on by 3 modulo 8, so no column gets the same peak twice
    // running. Column 0 goes 3, 6, 1, and column 1 starts at (3 + 5) % 8 = 0.
    for (std::size_t k = 0; k < bars.size(); ++k)
      bars[k]->SetPeak(static_cast<std::uint8_t>((buffer * 3 + k * 5) % 8));
    fixture.ProcessMessages();
  }

  tk::testing::ToolkitFixture fixture;
  TForm* form;
  std::vector<TMBar*> bars;
  std::vector<TDigit*> digits;
  TBeeper* beeper;
  TTitleStrip* strip;
  unsigned buffer = 0;
};

void BM_MeterBuffer(benchmark::State& state) {
  FrontPanel p;
  for (auto _ : state) {
    p.MeterBuffer();
    benchmark::DoNotOptimize(p.form->Picture().PixelAt(60, 20));
  }
}
BENCHMARK(BM_MeterBuffer);

void BM_TitleStripTick(benchmark::State& state) {
  FrontPanel p;
  p.strip->SetTitleText("Quorvane Ensemble Live at the Old Hall 1998");
  for (auto _ : state) {
    p.fixture.Advance(TTitleStrip::kScrollMs);
    benchmark::DoNotOptimize(p.form->Picture().PixelAt(60, 32));
  }
}
BENCHMARK(BM_TitleStripTick);

void BM_RenderLongestTitle(benchmark::State& state) {
  FrontPanel p;
  const std::string a(255, 'A');
  const std::string b(255, 'B');
  bool flip = false;
  for (auto _ : state) {
    // The flip comes first, so the first pass sets a. Alternating two texts of equal length means
    // no call repeats the text already set.
    p.strip->SetTitleText((flip = !flip) ? a : b);
    benchmark::DoNotOptimize(p.strip->TitleBitmap().PixelAt(1, 0));
  }
}
BENCHMARK(BM_RenderLongestTitle);

void BM_PlayingSecond(benchmark::State& state) {
  FrontPanel p;
  p.strip->SetTitleText("Track 7");
  int seconds = 0;
  for (auto _ : state) {
    ++seconds;
    // The clock moves 400 ms, then 600 ms, which adds up to the full second. The eleven buffers of
    // each half run in a burst before it moves, 22 in all.
    for (int half = 0; half < 2; ++half) {
      p.beeper->SetActive(half == 0);
      p.digits[5]->SetValue(static_cast<std::uint8_t>(seconds % 10));
      // Tens of seconds wrap at the minute: at 83 the pair shows 2 and 3, as in 1:23.
      p.digits[4]->SetValue(static_cast<std::uint8_t>(seconds / 10 % 6));
      for (int i = 0; i < 11; ++i)
        p.MeterBuffer();
      // Two and a half strip ticks per half second.
      p.fixture.Advance(half == 0 ? 400 : 600);
    }
    benchmark::DoNotOptimize(p.form->Picture().PixelAt(60, 20));
  }
}
BENCHMARK(BM_PlayingSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
