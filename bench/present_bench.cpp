// SPDX-License-Identifier: GPL-3.0-or-later
// What one frame of the playing panel costs the program from the controls'
// invalidation to the pixels handed to the window system: the sixteen meter
// columns (every buffer), with the title strip (every scroll step) or
// alone. Under Xvfb (`xvfb-run -a build/bench/present_bench`) this is the
// player's own CPU time per frame; the X server's is not counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "platform/time/Scheduler.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/Messages.h"
#include "toolkit/qt/QtDesktop.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "present_bench";
  static char* argv[] = {name, nullptr};
  // As the player: X shared memory makes each repaint wait on the server.
  if (qEnvironmentVariableIsEmpty("BENCH_SHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A form of the panel's size with boxes where the meter's columns and the
// strip are, each filled with a colour that changes every frame.
class Panel {
 public:
  Panel() {
    App();
    desktop_ = std::make_unique<tk::qt::QtDesktop>();
    app_ = std::make_unique<tk::TApplication>(*desktop_, scheduler_);
    form_ = new tk::TForm(app_.get());
    form_->SetBorderStyle(tk::TFormBorderStyle::bsNone);
    form_->SetClientWidth(350);
    form_->SetClientHeight(69);
    form_->SetColor(tk::clBlack);
    for (int i = 0; i < 16; ++i)
      columns_.push_back(Box(209 + i * 8, 8, 7, 16));
    strip_ = Box(8, 30, 190, 11);
    form_->Show();
    Settle();
  }
  ~Panel() {
    app_.reset();
    desktop_.reset();
    tk::MessageQueue::Instance().Reset();
  }

  void Frame(bool with_strip) {
    ++frame_;
    for (tk::TPaintBox* c : columns_)
      c->Invalidate();
    if (with_strip) strip_->Invalidate();
    Settle();
  }

 private:
  tk::TPaintBox* Box(int left, int top, int width, int height) {
    auto* box = new tk::TPaintBox(form_);
    box->SetParent(form_);
    box->SetBounds(left, top, width, height);
    box->OnPaint = [this, box](tk::TObject*) {
      box->Canvas().Brush().Color = tk::TColor(0x203040 + 0x010203 * (frame_ % 64));
      box->Canvas().FillRect(box->ClientRect());
    };
    return box;
  }
  // Our posted paint, then Qt's repaint and flush.
  static void Settle() {
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  }

  tk::qt::QtScheduler scheduler_;
  std::unique_ptr<tk::qt::QtDesktop> desktop_;
  std::unique_ptr<tk::TApplication> app_;
  tk::TForm* form_ = nullptr;
  std::vector<tk::TPaintBox*> columns_;
  tk::TPaintBox* strip_ = nullptr;
  int frame_ = 0;
};

void BM_MeterFrame(benchmark::State& state) {
  Panel panel;
  for (auto _ : state)
    panel.Frame(false);
}
BENCHMARK(BM_MeterFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_MeterAndStripFrame(benchmark::State& state) {
  Panel panel;
  for (auto _ : state)
    panel.Frame(true);
}
BENCHMARK(BM_MeterAndStripFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
