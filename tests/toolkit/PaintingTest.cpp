// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "PixelGrid.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"

namespace tk {
namespace {

using testing::Grid;
using testing::Rows;

// Paints one white pixel wherever it is told to, and nothing else.
class Dot : public TGraphicControl {
 public:
  Dot(TComponent* owner, bool opaque) : TGraphicControl(owner) {
    SetControlStyle(opaque ? TControlStyle(csOpaque) : TControlStyle(0));
  }
  void MoveDot(TPoint p) {
    at = p;
    Invalidate();
  }
  TPoint at{};
  int paints = 0;

 protected:
  void Paint() override {
    ++paints;
    Canvas().SetPixels(at.X, at.Y, clWhite);
  }
};

class Painting : public ::testing::Test, public testing::ToolkitFixture {
 protected:
  Painting() {
    form = new TForm(app);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetColor(clBlack);
    form->SetClientWidth(8);
    form->SetClientHeight(3);
  }
  std::string picture() const {
    return Grid(form->Picture(), form->Picture().BoundsRect(), {{clBlack, '.'}, {clWhite, 'w'}});
  }
  TForm* form;
};

TEST_F(Painting, ANonOpaqueRepaintRestoresTheBackgroundFirstAnOpaqueOneDoesNot) {
  auto* clear = new Dot(form, false);
  clear->SetParent(form);
  clear->SetBounds(0, 0, 4, 3);
  auto* opaque = new Dot(form, true);
  opaque->SetParent(form);
  opaque->SetBounds(4, 0, 4, 3);
  form->Show();
  ProcessMessages();

  clear->MoveDot({2, 1});
  opaque->MoveDot({2, 1});
  ProcessMessages();
  clear->MoveDot({3, 2});
  opaque->MoveDot({3, 2});
  ProcessMessages();
  // The opaque control's earlier dots are still there: it was trusted to
  // cover its box.
  EXPECT_EQ(picture(), Rows(R"(
    ....w...
    ......w.
    ...w...w
  )"));
}

TEST_F(Painting, InvalidateWaitsForTheQueueRepaintDrawsAtOnce) {
  auto* dot = new Dot(form, false);
  dot->SetParent(form);
  dot->SetBounds(0, 0, 8, 3);
  form->Show();
  ProcessMessages();  // the frame of the show goes out whole
  const int presents_before = desktop.hosts.at(0)->presents;

  dot->MoveDot({5, 1});
  dot->MoveDot({6, 1});  // two invalidations, one paint
  EXPECT_EQ(picture(), Rows(R"(
    w.......
    ........
    ........
  )"));
  const int paints = dot->paints;
  ProcessMessages();
  EXPECT_EQ(dot->paints, paints + 1);
  EXPECT_EQ(form->Picture().PixelAt(6, 1), PixelFromColor(clWhite));
  EXPECT_GT(desktop.hosts[0]->presents, presents_before);

  dot->at = {1, 2};
  dot->Repaint();
  EXPECT_EQ(dot->paints, paints + 2);
  EXPECT_EQ(picture(), Rows(R"(
    ........
    ........
    .w......
  )"));
}

// The player hidden in the tray keeps its meter moving: nothing of that is
// painted until the form is shown again, and then it shows the latest.
TEST_F(Painting, AHiddenFormPaintsNothingAndShowsTheLatestWhenShown) {
  auto* dot = new Dot(form, false);
  dot->SetParent(form);
  dot->SetBounds(0, 0, 8, 3);
  form->Show();
  ProcessMessages();
  form->Hide();
  const int paints = dot->paints;
  for (int x = 0; x < 8; ++x) {
    dot->MoveDot({x, 1});
    ProcessMessages();
  }
  EXPECT_EQ(dot->paints, paints);
  form->Show();
  EXPECT_EQ(dot->paints, paints + 1);
  EXPECT_EQ(picture(), Rows(R"(
    ........
    .......w
    ........
  )"));
}

// Minimised (the window system no longer shows it) the form paints nothing;
// seen again it paints the latest at once. Its controls hear each change.
TEST_F(Painting, AnUnexposedFormPaintsNothingAndTellsItsControls) {
  class Watcher : public Dot {
   public:
    using Dot::Dot;
    std::vector<std::uintptr_t> told;

   protected:
    void CMShowingChanged(TMessage& m) override { told.push_back(m.WParam); }
  };
  auto* dot = new Watcher(form, false);
  dot->SetParent(form);
  dot->SetBounds(0, 0, 8, 3);
  form->Show();
  ProcessMessages();
  EXPECT_EQ(dot->told, (std::vector<std::uintptr_t>{1}));
  form->HostExposed(false);
  EXPECT_FALSE(form->OnScreen());
  const int paints = dot->paints;
  for (int x = 0; x < 8; ++x) {
    dot->MoveDot({x, 2});
    ProcessMessages();
  }
  dot->Repaint();
  EXPECT_EQ(dot->paints, paints);
  form->HostExposed(false);  // told once only
  form->HostExposed(true);
  EXPECT_TRUE(form->OnScreen());
  EXPECT_EQ(dot->paints, paints + 1);
  EXPECT_EQ(picture(), Rows(R"(
    ........
    ........
    .......w
  )"));
  form->Hide();
  form->HostExposed(false);  // hidden already: no news
  form->Show();
  EXPECT_EQ(dot->told, (std::vector<std::uintptr_t>{1, 0, 1, 0, 1}));
}

TEST_F(Painting, HidingAControlShowsWhatLiesBeneath) {
  auto* under = new Dot(form, false);
  under->SetParent(form);
  under->SetBounds(0, 0, 8, 3);
  under->at = {1, 1};
  auto* over = new Dot(form, true);
  over->SetParent(form);
  over->SetBounds(0, 0, 4, 3);
  over->at = {3, 0};
  form->Show();
  EXPECT_EQ(picture(), Rows(R"(
    ...w....
    .w......
    ........
  )"));
  over->Hide();
  ProcessMessages();
  EXPECT_EQ(picture(), Rows(R"(
    ........
    .w......
    ........
  )"));
}

TEST_F(Painting, ALoweredPanelHasShadowTopLeftAndHighlightBottomRight) {
  form->SetClientWidth(6);
  form->SetClientHeight(4);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 6, 4);
  panel->SetColor(clBlack);
  panel->SetBevelOuter(TPanelBevel::bvLowered);
  form->Show();
  EXPECT_EQ(Grid(form->Picture(), form->Picture().BoundsRect(),
                 {{clBlack, '.'}, {clBtnShadow, 's'}, {clBtnHighlight, 'w'}}),
            Rows(R"(
              sssssw
              s....w
              s....w
              wwwwww
            )"));
}

TEST_F(Painting, ChildrenAreClippedToTheirContainer) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(2, 0, 3, 3);
  panel->SetColor(clBlack);
  panel->SetBevelOuter(TPanelBevel::bvNone);
  auto* box = new TPaintBox(form);
  box->SetParent(panel);
  box->SetBounds(1, 1, 10, 10);
  box->OnPaint = [box](TObject*) {
    box->Canvas().Brush().Color = clWhite;
    box->Canvas().FillRect({-5, -5, 50, 50});
  };
  form->Show();
  EXPECT_EQ(picture(), Rows(R"(
    ........
    ...ww...
    ...ww...
  )"));
}

TEST_F(Painting, DrawingOnACanvasOutsidePaintShowsAtOnceAndIsPresented) {
  auto* box = new TPaintBox(form);
  box->SetParent(form);
  box->SetBounds(1, 1, 3, 1);
  form->Show();
  ProcessMessages();  // the frame of the show goes out whole
  desktop.hosts.at(0)->presented = {};
  box->Canvas().SetPixels(2, 0, clWhite);
  box->Canvas().SetPixels(7, 0, clWhite);  // beyond the box: clipped
  EXPECT_EQ(picture(), Rows(R"(
    ........
    ...w....
    ........
  )"));
  EXPECT_EQ(desktop.hosts[0]->presented, Bounds(3, 1, 1, 1));
  box->Refresh();  // a repaint of a box with no paint handler shows what is beneath
  EXPECT_EQ(form->Picture().PixelAt(3, 1), PixelFromColor(clBlack));
}

TEST_F(Painting, TheFrameKeepsItsOuterSizeWhenItsStyleChanges) {
  form->SetBorderStyle(TFormBorderStyle::bsDialog);
  form->SetClientWidth(350);
  form->SetClientHeight(69);
  const int outer = form->Height();
  EXPECT_EQ(outer, 69 + desktop.CaptionHeight() + 6);
  // The caption goes, the dialog frame stays: the client area takes the
  // caption's rows until the form is made shorter by them.
  form->SetWindowStyle((form->WindowStyle() & ~WS_CAPTION) | DS_MODALFRAME | WS_DLGFRAME);
  EXPECT_EQ(form->Height(), outer);
  EXPECT_EQ(form->ClientHeight(), 69 + desktop.CaptionHeight());
  form->SetHeight(form->Height() - desktop.CaptionHeight());
  EXPECT_EQ(form->ClientHeight(), 69);
  EXPECT_EQ(form->ClientWidth(), 350);
  EXPECT_EQ(form->Picture().Height(), 69);
}

}  // namespace
}  // namespace tk
