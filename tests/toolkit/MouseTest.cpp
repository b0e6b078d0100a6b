// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"

namespace tk {
namespace {

// Writes down every mouse call and component message it gets.
class Recorder : public TGraphicControl {
 public:
  // Recorders and the form write to one log, so its order shows who was told first. The overrides
  // only write and do not call the base class.
  Recorder(TComponent* owner, std::vector<std::string>& log, std::string name, TControlStyle style)
      : TGraphicControl(owner), log_(log), name_(std::move(name)) {
    SetControlStyle(style);
  }

 protected:
  void MouseDown(TMouseButton, TShiftState, int x, int y) override { Note("down", x, y); }
  void MouseMove(TShiftState, int x, int y) override { Note("move", x, y); }
  void MouseUp(TMouseButton, TShiftState, int x, int y) override { Note("up", x, y); }
  void Click() override { log_.push_back(name_ + " click"); }
  void DblClick() override { log_.push_back(name_ + " dblclick"); }
  void CMMouseEnter(TMessage&) override { log_.push_back(name_ + " enter"); }
  void CMMouseLeave(TMessage&) override { log_.push_back(name_ + " leave"); }

 private:
  // Positions are the control's own: a press at (15, 15) on the form, over a control placed at
  // (10, 10), is noted as "a down 5,5".
  void Note(const char* what, int x, int y) {
    log_.push_back(name_ + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string>& log_;
  std::string name_;
};

class Mouse : public ::testing::Test, public testing::ToolkitFixture {
 protected:
  // The form notes presses and releases in its own coordinates but has no handler for moves, so a
  // move that reaches it leaves no line.
  Mouse() {
    form = new TForm(app);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetClientWidth(100);
    form->SetClientHeight(40);
    form->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
      log.push_back("form down " + std::to_string(x) + "," + std::to_string(y));
    };
    form->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
      log.push_back("form up " + std::to_string(x) + "," + std::to_string(y));
    };
  }
  // Every control is 20 x 20 with its top at 10: left 10 covers columns 10 to 29, left 50 covers
  // 50 to 69. Capture is the default style; a test passes 0 to go without.
  Recorder* Add(const std::string& name, int left, TControlStyle style = csCaptureMouse) {
    auto* r = new Recorder(form, log, name, style);
    r->SetParent(form);
    r->SetBounds(left, 10, 20, 20);
    return r;
  }
  std::vector<std::string> log;
  TForm* form;
};

TEST_F(Mouse, CaptureSendsMovesAndTheReleaseToThePressedControl) {
  Add("a", 10);
  Add("b", 50);
  form->Show();
  form->HostMouseMove(0, 15, 15);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 15, 15);
  form->HostMouseMove(ssLeft, 55, 15);  // over b, but a holds the mouse
  form->HostMouseUp(TMouseButton::mbLeft, 0, 55, 15);
  form->HostMouseMove(0, 56, 15);  // free again: b hears it
  // Capture redirects moves and the release, so a hears x = 55 as 45, outside its own box. Enter
  // and leave still follow the pointer, which is why b is entered before a gets its release and
  // hears no second enter afterwards.
  EXPECT_EQ(log, (std::vector<std::string>{"a move 5,5", "a enter", "a down 5,5", "a move 45,5",
                                           "a leave", "b enter", "a up 45,5", "b move 6,5"}));
}

TEST_F(Mouse, WithoutCaptureMovesGoToWhatIsUnderThePointer) {
  Add("a", 10, 0);
  Add("b", 50, 0);
  form->Show();
  form->HostMouseMove(0, 15, 15);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 15, 15);
  form->HostMouseMove(ssLeft, 55, 15);
  form->HostMouseUp(TMouseButton::mbLeft, 0, 55, 15);
  // The release goes to b, which was never pressed, and a does not hear that its press has ended.
  EXPECT_EQ(log, (std::vector<std::string>{"a move 5,5", "a enter", "a down 5,5", "b move 5,5",
                                           "a leave", "b enter", "b up 5,5"}));
}

TEST_F(Mouse, ADisabledOrHiddenControlPassesThePressToTheForm) {
  Recorder* a = Add("a", 10);
  Recorder* b = Add("b", 50);
  a->SetEnabled(false);
  b->Hide();
  form->Show();
  form->HostMouseMove(0, 15, 15);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 15, 15);
  form->HostMouseUp(TMouseButton::mbLeft, 0, 15, 15);
  form->HostMouseMove(0, 55, 15);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 55, 15);
  // The disabled control still hears the pointer come and go (it decides
  // itself whether to show that); the hidden one hears nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "form down 15,15", "form up 15,15", "a leave",
                                           "form down 55,15"}));
}

TEST_F(Mouse, EnterAndLeaveArriveOnceEach) {
  Add("a", 10);
  form->Show();
  // Steps of 3 are inside the control from 12 to 27 and outside again at 30: six moves, but one
  // enter and one leave.
  for (int x = 0; x < 40; x += 3)
    form->HostMouseMove(0, x, 15);
  form->HostMouseMove(0, 15, 15);
  // The pointer leaves the window straight from inside the control, with no move outside it to
  // bring the second leave.
  form->HostMouseLeave();
  std::vector<std::string> messages;
  for (const auto& l : log)
    if (l.find("move") == std::string::npos) messages.push_back(l);
  EXPECT_EQ(messages, (std::vector<std::string>{"a enter", "a leave", "a enter", "a leave"}));
}

TEST_F(Mouse, TheToolkitClicksOnAReleaseInsideOnlyForControlsThatAskForIt) {
  Add("a", 10, csCaptureMouse | csClickEvents);
  Add("b", 50, csCaptureMouse);
  form->Show();
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 15, 15);
  form->HostMouseUp(TMouseButton::mbLeft, 0, 15, 15);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 15, 15);
  form->HostMouseUp(TMouseButton::mbLeft, 0, 45, 15);  // released outside: no click
  // This press and release are both inside b, but b lacks csClickEvents and so gets no click.
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 55, 15);
  form->HostMouseUp(TMouseButton::mbLeft, 0, 55, 15);
  int clicks = 0;
  // Matches "dblclick" as well, so a stray double click would also upset the count.
  for (const auto& l : log)
    clicks += l.find("click") != std::string::npos;
  EXPECT_EQ(clicks, 1);
  EXPECT_NE(std::find(log.begin(), log.end(), "a click"), log.end());
}

TEST_F(Mouse, ADoublePressIsAPlainPressUnlessTheControlTakesDoubleClicks) {
  Add("a", 10, csCaptureMouse);
  Add("b", 50, csCaptureMouse | csDoubleClicks);
  form->Show();
  // ssDouble marks the second press of a pair. Without csDoubleClicks the control gets it as an
  // ordinary down, so quick presses are not lost.
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, 15, 15);
  // The press gave a the mouse; it has to be released before a press over b can reach b.
  form->HostMouseUp(TMouseButton::mbLeft, 0, 15, 15);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, 55, 15);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a down 5,5"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a dblclick"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "b dblclick"), 1);
}

TEST_F(Mouse, AControlDestroyedByItsOwnHandlerIsNotTouchedAgain) {
  // A Recorder would not do here: its Click only writes to the log, and this test needs OnClick to
  // run.
  auto* a = new TPaintBox(form);
  a->SetParent(form);
  a->SetBounds(10, 10, 20, 20);
  a->SetControlStyle(csCaptureMouse | csClickEvents);
  a->OnClick = [a](TObject*) { delete a; };
  form->Show();
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 15, 15);
  // The release brings the click, and the click frees the control while the form is still handling
  // the release.
  form->HostMouseUp(TMouseButton::mbLeft, 0, 15, 15);
  // Moves over the place where the control was, so a pointer kept for hovering or capture would be
  // used here.
  form->HostMouseMove(0, 16, 15);
  EXPECT_EQ(form->ControlCount(), 0);
  EXPECT_EQ(form->CaptureControl(), nullptr);
}

TEST_F(Mouse, ADisabledFormTakesNoInput) {
  Add("a", 10);
  form->Show();
  form->SetEnabled(false);
  // One press over the control and one over the bare form: neither may be noted.
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 15, 15);
  form->HostMouseDown(TMouseButton::mbLeft, ssLeft, 70, 15);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tk

namespace tk {
namespace {

TEST_F(Mouse, AHintShowsAfterThePauseAndGoesWhenThePointerLeaves) {
  Recorder* a = Add("a", 10);
  a->SetHint("Play");
  a->SetShowHint(true);
  Recorder* b = Add("b", 50);
  b->SetHint("Stop");  // ShowHint off: never shown
  form->Show();
  form->HostMouseMove(0, 15, 15);
  // Stops one millisecond short of the 500 ms pause; the next Advance completes it.
  Advance(499);
  EXPECT_TRUE(desktop.hints.empty());
  Advance(1);
  EXPECT_EQ(desktop.hints, std::vector<std::string>{"Play"});
  // Hides may have been counted already, so only the rise caused by leaving a is checked.
  const int hides = desktop.hint_hides;
  form->HostMouseMove(0, 55, 15);
  EXPECT_GT(desktop.hint_hides, hides);
  // Four times the pause over b, whose hint is set but not switched on, adds no second hint.
  Advance(2000);
  EXPECT_EQ(desktop.hints.size(), 1u);

  app->SetShowHint(false);  // switched off for the whole program
  // Back over a, whose own ShowHint is still on: the application's switch overrules it.
  form->HostMouseMove(0, 15, 15);
  Advance(1000);
  EXPECT_EQ(desktop.hints.size(), 1u);
}

}  // namespace
}  // namespace tk
