// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>

#include "FakeDesktop.h"
#include "app/DsgnApp.h"
#include "toolkit/Form.h"

using namespace tk;

namespace {

// Checks how a TDesignApp component and the running TApplication share one set of values. The
// fixture provides a form that has begun loading; a test creates the component on it, calls
// setters as a form reader would, and usually ends with Loaded. In a running program the setters
// write through to the application and the getters read it back, while Loaded applies the stored
// values again, with the constructor's values for those not stored. In a designer the values stay
// inside the component.
class DesignApp : public ::testing::Test {
 protected:
  DesignApp() {
    form = new TForm(fx.app);
    form->BeginLoading();
  }

  // Gives the application settings nobody would choose, so that every value
  // the component applies shows.
  void Scramble() {
    TApplication& a = *fx.app;
    a.SetHelpFile("old.hlp");
    a.SetHintColor(clRed);
    // The three pauses differ from each other and from the constructor's 2500, 500 and 50, so
    // neither a skipped nor a swapped value can pass unnoticed.
    a.SetHintHidePause(1);
    a.SetHintPause(2);
    a.SetHintShortPause(3);
    a.SetShowHint(true);
    a.SetShowMainForm(false);
    a.SetTitle("Old title");
    a.SetUpdateFormatSettings(false);
    a.SetUpdateMetricSettings(false);
    a.OnActivate = [](TObject*) {};
    a.OnDeactivate = [](TObject*) {};
    a.OnException = [](TObject*, const std::exception&) {};
    a.OnHelp = [](unsigned, long, bool&) { return true; };
    a.OnHint = [](TObject*) {};
    a.OnIdle = [](TObject*, bool&) {};
    a.OnMessage = [](unsigned, bool&) {};
    a.OnMinimize = [](TObject*) {};
    a.OnRestore = [](TObject*) {};
    a.OnShowHint = [](std::string&, bool&) {};
  }

  tk::testing::ToolkitFixture fx;
  TForm* form;
};

// Both setters write through at once, so the second Scramble is what gives the test its force: it
// puts clRed and true back, and only Loaded can then produce clBtnFace and false.
TEST_F(DesignApp, LoadingAppliesStoredValuesAndTheConstructorsForTheRest) {
  Scramble();
  auto* settings = new TDesignApp(form);
  // The form stored these two only.
  settings->SetHintColor(clBtnFace);
  settings->SetShowHint(false);
  Scramble();  // whatever happened between reading the form and its end
  settings->Loaded();

  const TApplication& a = *fx.app;
  EXPECT_EQ(a.HintColor(), clBtnFace);
  EXPECT_FALSE(a.ShowHint());
  EXPECT_EQ(a.HintPause(), 500);
  EXPECT_EQ(a.HintShortPause(), 50);
  EXPECT_EQ(a.HintHidePause(), 2500);
  EXPECT_TRUE(a.ShowMainForm());
  EXPECT_TRUE(a.UpdateFormatSettings());
  EXPECT_TRUE(a.UpdateMetricSettings());
  EXPECT_EQ(a.HelpFile(), "");
  EXPECT_EQ(a.Title(), "");
  EXPECT_FALSE(a.OnActivate);
  EXPECT_FALSE(a.OnDeactivate);
  EXPECT_FALSE(a.OnException);
  EXPECT_FALSE(a.OnHelp);
  EXPECT_FALSE(a.OnHint);
  EXPECT_FALSE(a.OnIdle);
  EXPECT_FALSE(a.OnMessage);
  EXPECT_FALSE(a.OnMinimize);
  EXPECT_FALSE(a.OnRestore);
  EXPECT_FALSE(a.OnShowHint);
  EXPECT_FALSE(settings->IsLoading());
}

// Loaded blanks a title the form does not store, as the test above shows with "Old title", so a
// title set by the program survives only because the form stores the same text.
TEST_F(DesignApp, LoadingKeepsTheProgramsTitleWhenTheFormStoresIt) {
  fx.app->SetTitle("Quorvane Cdplayer");
  auto* settings = new TDesignApp(form);
  settings->SetHintColor(clBtnFace);
  settings->SetShowHint(false);
  settings->SetTitle("Quorvane Cdplayer");
  settings->Loaded();
  EXPECT_EQ(fx.app->Title(), "Quorvane Cdplayer");
  EXPECT_EQ(fx.app->HintColor(), clBtnFace);
}

TEST_F(DesignApp, ReadingGivesTheApplicationsCurrentValues) {
  auto* settings = new TDesignApp(form);
  settings->Loaded();
  // Changed behind the component's back.
  fx.app->SetHintColor(clYellow);
  fx.app->SetHintPause(900);
  fx.app->SetShowHint(false);
  fx.app->SetTitle("Elsewhere");
  int minimised = 0;
  fx.app->OnMinimize = [&](TObject*) { ++minimised; };

  EXPECT_EQ(settings->HintColor(), clYellow);
  EXPECT_EQ(settings->HintPause(), 900);
  EXPECT_FALSE(settings->ShowHint());
  EXPECT_EQ(settings->Title(), "Elsewhere");
  // An empty handler cannot be called, so the test stops here if the getter did not return the
  // application's own.
  ASSERT_TRUE(settings->OnMinimize());
  settings->OnMinimize()(nullptr);
  EXPECT_EQ(minimised, 1);
}

// Loaded is never called here: the setters reach the application even before loading has ended.
TEST_F(DesignApp, SettingPassesTheValueOnAtOnce) {
  auto* settings = new TDesignApp(form);
  settings->SetHintColor(clBtnFace);
  settings->SetHintShortPause(70);
  settings->SetHelpFile("player.hlp");
  bool idled = false;
  settings->SetOnIdle([&](TObject*, bool& done) {
    idled = true;
    done = true;
  });
  EXPECT_EQ(fx.app->HintColor(), clBtnFace);
  EXPECT_EQ(fx.app->HintShortPause(), 70);
  EXPECT_EQ(fx.app->HelpFile(), "player.hlp");
  ASSERT_TRUE(fx.app->OnIdle);
  bool done = false;
  fx.app->OnIdle(nullptr, done);
  EXPECT_TRUE(idled);
  EXPECT_TRUE(done);
}

TEST_F(DesignApp, AnExceptionHandlerSetThroughItCatchesWhatHandlersThrow) {
  auto* settings = new TDesignApp(form);
  std::string caught;
  settings->SetOnException([&](TObject*, const std::exception& e) { caught = e.what(); });
  // The handler was set before this call, so Loaded has to keep it rather than clear it like one
  // that was not stored.
  settings->Loaded();
  fx.app->Guard([] { throw std::runtime_error("drive gone"); });
  EXPECT_EQ(caught, "drive gone");
  EXPECT_TRUE(fx.desktop.boxes.empty());
}

TEST_F(DesignApp, InADesignerItRecordsAndReadsItsOwnValues) {
  fx.app->SetHintColor(clRed);
  fx.app->SetTitle("Running");
  auto* settings = new TDesignApp(form);
  // From here the getters give the constructor's values, such as clInfoBk, instead of the
  // application's clRed, and Loaded passes nothing on.
  settings->SetDesigning(true);
  EXPECT_EQ(settings->HintColor(), clInfoBk);
  EXPECT_EQ(settings->HintHidePause(), 2500);
  EXPECT_TRUE(settings->ShowHint());
  settings->SetHintColor(clBtnFace);
  settings->SetTitle("Designed");
  settings->SetOnHint([](TObject*) {});
  settings->Loaded();
  EXPECT_EQ(settings->HintColor(), clBtnFace);
  EXPECT_EQ(settings->Title(), "Designed");
  EXPECT_TRUE(settings->OnHint());
  EXPECT_EQ(fx.app->HintColor(), clRed);
  EXPECT_EQ(fx.app->Title(), "Running");
  EXPECT_FALSE(fx.app->OnHint);
}

}  // namespace
