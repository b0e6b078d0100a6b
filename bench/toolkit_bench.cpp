// SPDX-License-Identifier: GPL-3.0-or-later
// Composing the front panel: a whole frame of twenty controls, and the
// repaint of one meter column, the commonest repaint while a disc plays.
#include <benchmark/benchmark.h>

#include "FakeDesktop.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"

namespace {

using namespace tk;

// Draws roughly what a panel control draws: a disc, a rim and a glyph.
class Knob : public TGraphicControl {
 public:
  explicit Knob(TComponent* owner) : TGraphicControl(owner) {}

 protected:
  void Paint() override {
    TCanvas& c = Canvas();
    c.Pen().Color = clBtnShadow;
    c.Arc(1, 1, 17, 17, 9, 18, 18, 9);
    c.Pen().Color = clBlack;
    c.Brush().Color = clBlack;
    c.Ellipse(0, 0, 17, 17);
    c.Pen().Color = clWhite;
    c.Brush().Color = clWhite;
    c.Polygon({{7, 4}, {7, 12}, {11, 8}});
  }
};

// A meter column: short lines from the bottom up.
class Column : public TGraphicControl {
 public:
  explicit Column(TComponent* owner) : TGraphicControl(owner) {}
  int peak = 5;

 protected:
  void Paint() override {
    Canvas().Pen().Color = clBtnHighlight;
    for (int n = 1; n <= peak; ++n) {
      Canvas().MoveTo(1, Height() - (2 * n - 1));
      Canvas().LineTo(Width() - 1, Height() - (2 * n - 1));
    }
  }
};

struct Panel {
  Panel() {
    form = new TForm(fixture.app);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetClientWidth(350);
    form->SetClientHeight(69);
    auto* meter = new TPanel(form);
    meter->SetParent(form);
    meter->SetBounds(48, 8, 153, 36);
    meter->SetColor(clBlack);
    meter->SetBevelOuter(TPanelBevel::bvLowered);
    meter->SetBorderWidth(2);
    for (int i = 0; i < 8; ++i) {
      auto* k = new Knob(form);
      k->SetParent(form);
      k->SetBounds(208 + 24 * (i % 6), i < 6 ? 48 : 8, 18, 18);
    }
    for (int i = 0; i < 11; ++i) {
      auto* col = new Column(form);
      col->SetParent(meter);
      col->SetBounds(4 + 8 * i, 4, 8, 16);
      column = col;
    }
    form->Show();
    fixture.ProcessMessages();
  }
  tk::testing::ToolkitFixture fixture;
  TForm* form;
  Column* column = nullptr;
};

void BM_FullFrame(benchmark::State& state) {
  Panel p;
  for (auto _ : state) {
    p.form->RepaintFrom(p.form, p.form->ClientRect());
    benchmark::DoNotOptimize(p.form->Picture().PixelAt(0, 0));
  }
}
BENCHMARK(BM_FullFrame);

void BM_OneColumn(benchmark::State& state) {
  Panel p;
  for (auto _ : state) {
    p.column->peak = p.column->peak == 5 ? 6 : 5;
    p.column->Invalidate();
    p.form->PaintPending();
    benchmark::DoNotOptimize(p.form->Picture().PixelAt(60, 20));
  }
}
BENCHMARK(BM_OneColumn);

}  // namespace
