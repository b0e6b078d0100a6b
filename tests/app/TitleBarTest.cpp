// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "FakeDesktop.h"
#include "app/TitleBar.h"
#include "toolkit/Form.h"

using namespace tk;
using tk::testing::FakeDesktop;

namespace {

// Hides and shows a form's caption through TTitlebar and checks the style bits, the outer bounds,
// the client area and what the window's host was told. For single, sizeable and dialog borders,
// hiding shrinks the outer size while the client area stays 350 by 69, and showing undoes that
// exactly. With other borders, in a designer or without an owning form, just the Visible value
// changes. MakeForm has to run before a test uses form, bar or Host().
constexpr int kCaption = 18;  // the fake desktop's caption height

class Titlebar : public ::testing::Test {
 protected:
  // A shown form with a 350 x 69 client area, as the main window has.
  TForm* MakeForm(TFormBorderStyle border) {
    form = new TForm(fx.app);
    form->SetBorderStyle(border);
    form->SetClientWidth(350);
    form->SetClientHeight(69);
    form->Show();
    // The form is passed as owner, and that is how the component finds the window to change; see
    // the last test for an owner that is no form.
    bar = new TTitlebar(form);
    return form;
  }
  // Gives the host created last, so it belongs to the current form only as long as no newer window
  // has been made.
  FakeDesktop::HostLog& Host() { return *fx.desktop.hosts.back(); }

  tk::testing::ToolkitFixture fx;
  TForm* form = nullptr;
  TTitlebar* bar = nullptr;
};

struct Framed {
  const char* name;
  TFormBorderStyle border;
  std::uint32_t kept;  // the frame bits left once the caption is gone
  int frame;           // how much thinner each side of the frame gets with it
};
// With bsSingle the outer height drops by 18 + 2 * 2 = 22 and the width by 4; with the other two
// the height drops by 18 and the width stays.
const std::vector<Framed> kFramed = {
    {"single", TFormBorderStyle::bsSingle, WS_BORDER, 2},
    {"sizeable", TFormBorderStyle::bsSizeable, WS_BORDER | WS_THICKFRAME, 0},
    {"dialog", TFormBorderStyle::bsDialog, WS_DLGFRAME | DS_MODALFRAME, 0},
};

TEST_F(Titlebar, HidingTakesTheCaptionOffTheFrameAndTheHeight) {
  for (const Framed& f : kFramed) {
    MakeForm(f.border);
    const TRect outer = form->BoundsRect();
    bar->SetVisible(false);
    EXPECT_FALSE(bar->Visible()) << f.name;
    EXPECT_EQ(form->WindowStyle(), f.kept) << f.name;
    EXPECT_EQ(form->Height(), outer.Height() - kCaption - 2 * f.frame) << f.name;
    EXPECT_EQ(form->Width(), outer.Width() - 2 * f.frame) << f.name;
    // The top left corner stays put, so the window gives up its space at the right and the bottom.
    EXPECT_EQ(form->Left(), outer.Left) << f.name;
    EXPECT_EQ(form->Top(), outer.Top) << f.name;
    EXPECT_EQ(form->ClientWidth(), 350) << f.name;
    EXPECT_EQ(form->ClientHeight(), 69) << f.name;
    // The window system is told, and the picture keeps the client size.
    EXPECT_EQ(Host().style, f.kept) << f.name;
    EXPECT_EQ(Host().bounds, form->BoundsRect()) << f.name;
    EXPECT_EQ(form->Picture().Height(), 69) << f.name;
    delete form;
  }
}

// A repeated hide must not take another 18 pixels, which would come out of the client area.
TEST_F(Titlebar, HidingTwiceShrinksOnce) {
  MakeForm(TFormBorderStyle::bsDialog);
  const int height = form->Height();
  bar->SetVisible(false);
  bar->SetVisible(false);
  EXPECT_EQ(form->Height(), height - kCaption);
  EXPECT_EQ(form->ClientHeight(), 69);
}

// A new title bar counts as visible, so showing it first must not add a caption's height that was
// never taken off.
TEST_F(Titlebar, ShowingAShownCaptionChangesNothing) {
  MakeForm(TFormBorderStyle::bsDialog);
  const std::uint32_t style = form->WindowStyle();
  const TRect bounds = form->BoundsRect();
  bar->SetVisible(true);
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(form->WindowStyle(), style);
  EXPECT_EQ(form->BoundsRect(), bounds);
}

TEST_F(Titlebar, HideThenShowRestoresCaptionAndOuterHeight) {
  for (const Framed& f : kFramed) {
    MakeForm(f.border);
    const std::uint32_t style = form->WindowStyle();
    const TRect bounds = form->BoundsRect();
    bar->SetVisible(false);
    bar->SetVisible(true);
    EXPECT_TRUE(bar->Visible()) << f.name;
    EXPECT_EQ(form->WindowStyle(), style) << f.name;
    EXPECT_EQ(form->BoundsRect(), bounds) << f.name;
    EXPECT_EQ(form->ClientHeight(), 69) << f.name;
    EXPECT_EQ(Host().style, style) << f.name;
    delete form;
  }
}

TEST_F(Titlebar, FormsWithoutAFrameOrWithAToolCaptionAreNeverChanged) {
  for (TFormBorderStyle border : {TFormBorderStyle::bsNone, TFormBorderStyle::bsToolWindow,
                                  TFormBorderStyle::bsSizeToolWin}) {
    MakeForm(border);
    const std::uint32_t style = form->WindowStyle();
    const TRect bounds = form->BoundsRect();
    bar->SetVisible(false);
    EXPECT_FALSE(bar->Visible()) << "the value is still recorded";
    bar->SetVisible(true);
    // The run ends on a hide, so a shrink that the show before it had undone would still be seen
    // below.
    bar->SetVisible(false);
    EXPECT_EQ(form->WindowStyle(), style);
    EXPECT_EQ(form->BoundsRect(), bounds);
    delete form;
  }
}

TEST_F(Titlebar, ACaptionTheFormGotBackIsTakenOffWithoutShrinkingAgain) {
  MakeForm(TFormBorderStyle::bsDialog);
  bar->SetVisible(false);
  const int hidden_height = form->Height();
  // Something else puts the caption back: the outer size stays, the client
  // area gives the caption its room.
  form->SetWindowStyle(WS_CAPTION | DS_MODALFRAME | WS_DLGFRAME);
  EXPECT_EQ(form->ClientHeight(), 69 - kCaption);
  // Visible is already false, so the setter cannot stop at an unchanged value; it has to look at
  // the window's style. The client area grows from 51 back to 69 inside the same outer height.
  bar->SetVisible(false);
  EXPECT_EQ(form->Height(), hidden_height);
  EXPECT_EQ(form->ClientHeight(), 69);
}

TEST_F(Titlebar, HidingRepaintsTheShownForm) {
  MakeForm(TFormBorderStyle::bsDialog);
  fx.ProcessMessages();
  const int presents = Host().presents;
  // The first paint has been dispatched and its area is cleared, so the full client rectangle can
  // only come from the hide, which repaints without waiting for the queue.
  Host().presented = {};
  bar->SetVisible(false);
  EXPECT_GT(Host().presents, presents);
  EXPECT_EQ(Host().presented, (TRect{0, 0, 350, 69}));
}

TEST_F(Titlebar, InADesignerOnlyRecords) {
  MakeForm(TFormBorderStyle::bsDialog);
  const std::uint32_t style = form->WindowStyle();
  const TRect bounds = form->BoundsRect();
  // Has to come before SetVisible, which would otherwise change the form at once.
  bar->SetDesigning(true);
  bar->SetVisible(false);
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(form->WindowStyle(), style);
  EXPECT_EQ(form->BoundsRect(), bounds);
  bar->SetVisible(true);
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(form->WindowStyle(), style);
}

TEST_F(Titlebar, WithoutAFormToOwnItNothingHappens) {
  // The owner is the application, so there is no form to restyle and only the value is kept.
  auto* loose = new TTitlebar(fx.app);
  loose->SetVisible(false);
  EXPECT_FALSE(loose->Visible());
  loose->SetVisible(true);
  EXPECT_TRUE(loose->Visible());
}

}  // namespace
