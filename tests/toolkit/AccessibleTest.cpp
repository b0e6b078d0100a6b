// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "toolkit/Accessible.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/StdCtrls.h"

namespace tk {
namespace {

TEST(ReadingOrder, RowsFromTheTopEachFromTheLeft) {
  struct Case {
    const char* what;
    std::vector<TRect> boxes;
    std::vector<std::size_t> order;
  };
  const Case cases[] = {
      {"one row, given right to left",
       {{40, 0, 50, 10}, {20, 0, 30, 10}, {0, 0, 10, 10}},
       {2, 1, 0}},
      {"two rows",
       {{20, 20, 30, 30}, {0, 20, 10, 30}, {20, 0, 30, 10}, {0, 0, 10, 10}},
       {3, 2, 1, 0}},
      // A taller or lower box whose middle lies within the row's first box
      // reads with that row, left of the boxes to its right.
      {"a box set lower within the row",
       {{0, 8, 18, 26}, {181, 12, 196, 28}, {208, 8, 226, 26}},
       {0, 1, 2}},
      // A middle below the first box's bottom starts the next row, even when
      // the box reaches up into the row.
      {"a middle below the row", {{0, 0, 18, 18}, {100, 10, 110, 40}, {50, 0, 60, 18}}, {0, 2, 1}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadingOrder(c.boxes), c.order);
  }
}

// A box that says what it is: a button named by its hint, or a read-out
// named by `text`.
class Item : public TPaintBox {
 public:
  Item(TComponent* owner, TAccessibleRole role) : TPaintBox(owner), role_(role) {
    SetControlStyle(csCaptureMouse | csClickEvents);
  }
  std::vector<std::string> log;

 protected:
  void DescribeAccessible(TAccessibleInfo& info) const override {
    info.Role = role_;
    info.Name = Hint();
    if (role_ == TAccessibleRole::arPushButton) info.Actions = aaPress;
  }
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    log.push_back("down " + std::to_string(x) + "," + std::to_string(y) +
                  (s & ssLeft ? " left" : ""));
    TPaintBox::MouseDown(b, s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    log.push_back("up");
    TPaintBox::MouseUp(b, s, x, y);
  }
  void Click() override {
    log.push_back("click");
    TPaintBox::Click();
  }

 private:
  TAccessibleRole role_;
};

class Accessible : public ::testing::Test, public testing::ToolkitFixture {
 protected:
  Accessible() {
    form = new TForm(app);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetClientWidth(200);
    form->SetClientHeight(60);
    button = Make(TAccessibleRole::arPushButton, form, 100, 5, "Play");
    panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 30, 100, 20);
    inner = Make(TAccessibleRole::arPushButton, panel, 5, 2, "Inner");
    left = Make(TAccessibleRole::arPushButton, form, 10, 5, "Left");
    // A read-out of two parts that only its owner can put into words.
    readout = new TPanel(form);
    readout->SetParent(form);
    readout->SetBounds(150, 30, 40, 20);
    readout->OnAccessibleInfo = [this](const TControl*, TAccessibleInfo& info) {
      info.Role = TAccessibleRole::arStaticText;
      info.Name = "Time " + std::to_string(digit->Tag) + (paused ? ", paused" : "");
    };
    digit = new Part(form);
    digit->SetParent(readout);
    digit->SetBounds(2, 2, 5, 9);
    native = new TLabel(form);
    native->SetParent(form);
    native->SetBounds(0, 50, 40, 10);
    form->Show();
    log = desktop.hosts.back().get();
    desktop.reader = true;
  }

  // A digit: its changes are the read-out's.
  class Part : public TPaintBox {
   public:
    using TPaintBox::TPaintBox;
    int Tag = 0;
    void Set(int v) {
      Tag = v;
      AccessibleChanged(TAccessibleChange::acText);
    }
  };

  Item* Make(TAccessibleRole role, TWinControl* parent, int x, int y, const char* hint) {
    auto* i = new Item(form, role);
    i->SetParent(parent);
    i->SetBounds(x, y, 18, 18);
    i->SetHint(hint);
    return i;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (TControl* c : AccessibleChildren(*form))
      names.push_back(c->AccessibleInfo().Name);
    return names;
  }

  // The notices since the last call, as "name change @ms".
  std::vector<std::string> Notices() {
    std::vector<std::string> out;
    for (const auto& n : log->accessible) {
      if (n.change == TAccessibleChange::acRemoved) continue;
      std::string what = n.control == button    ? "button"
                         : n.control == readout ? "readout"
                         : n.control == inner   ? "inner"
                                                : "other";
      const char* kinds[] = {"name", "state", "value", "text", "shown", "hidden", "bounds", ""};
      out.push_back(what + " " + kinds[int(n.change)] + " @" + std::to_string(n.at_ms));
    }
    log->accessible.clear();
    return out;
  }

  TForm* form;
  Item* button;
  TPanel* panel;
  Item* inner;
  Item* left;
  TPanel* readout;
  Part* digit;
  TLabel* native;
  bool paused = false;
  testing::FakeDesktop::HostLog* log;
};

TEST_F(Accessible, TheFormListsWhatItShowsInReadingOrder) {
  // The plain panel gives its button in its place; the read-out is one item
  // and its digit part of it; the native label is the window system's.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Left", "Play", "Inner", "Time 0"}));
  inner->Hide();
  left->SetEnabled(false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Left", "Play", "Time 0"}));
  panel->Hide();
  inner->Show();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Left", "Play", "Time 0"}));
  EXPECT_EQ(AccessibleItemOf(*digit), readout);
  EXPECT_EQ(AccessibleItemOf(*panel), nullptr);
}

TEST_F(Accessible, APressIsALeftClickInTheMiddleAndOnlyWhereAClickWouldWork) {
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  EXPECT_TRUE(button->AccessibleAction(aaPress));
  EXPECT_EQ(button->log, (std::vector<std::string>{"down 9,9 left", "click", "up"}));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->AccessibleAction(aaIncrement));  // not one it takes

  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }},
      {"hidden", [&] { button->Hide(); }, [&] { button->Show(); }},
      {"on a disabled form", [&] { form->SetEnabled(false); }, [&] { form->SetEnabled(true); }},
      {"on a hidden form", [&] { form->Hide(); }, [&] { form->Show(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    button->log.clear();
    c.make();
    EXPECT_FALSE(button->AccessibleAction(aaPress));
    EXPECT_TRUE(button->log.empty());
    c.undo();
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(button->AccessibleAction(aaPress));
  EXPECT_EQ(clicks, 2);
}

TEST_F(Accessible, AFailingPressIsShownAndTheProgramGoesOn) {
  button->OnClick = [](TObject*) { throw std::runtime_error("the drive went away"); };
  EXPECT_FALSE(button->AccessibleAction(aaPress));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_NE(desktop.boxes[0].text.find("the drive went away"), std::string::npos);
}

TEST_F(Accessible, ChangesAreToldOnlyWhileAReaderListens) {
  desktop.reader = false;
  button->SetHint("Pause");
  button->SetEnabled(false);
  digit->Set(4);
  Advance(2000);
  EXPECT_TRUE(Notices().empty());

  desktop.reader = true;
  button->SetHint("Play");
  button->SetHint("Play");  // the same hint again tells nothing
  button->SetEnabled(true);
  inner->Hide();
  inner->Show();
  panel->SetBounds(12, 30, 100, 20);  // a container without a role is nothing to tell
  EXPECT_EQ(Notices(), (std::vector<std::string>{"button name @2000", "button state @2000",
                                                 "inner hidden @2000", "inner shown @2000"}));
}

TEST_F(Accessible, AReadOutsTextGoesOutAtMostOnceASecondAndOnlyWhenItChanged) {
  // Ten changes a second, as while seeking: the first at once, then the
  // latest once a second.
  for (int i = 1; i <= 25; ++i) {
    digit->Set(i);
    Advance(100);
  }
  EXPECT_EQ(Notices(), (std::vector<std::string>{"readout text @0", "readout text @1000",
                                                 "readout text @2000"}));
  Advance(1000);
  EXPECT_EQ(Notices(), (std::vector<std::string>{"readout text @3000"}));  // the 25
  EXPECT_EQ(readout->AccessibleInfo().Name, "Time 25");

  // The same text again tells nothing; nor does a change and back within
  // the second after one that was told.
  Advance(5000);
  digit->Set(25);
  EXPECT_TRUE(Notices().empty());
  digit->Set(26);
  digit->Set(27);
  digit->Set(26);
  Advance(2000);
  EXPECT_EQ(Notices(), (std::vector<std::string>{"readout text @8500"}));

  // What else the read-out shows (paused) is told once another control
  // changes with it.
  paused = true;
  button->SetHint("Pause");
  EXPECT_EQ(Notices(), (std::vector<std::string>{"button name @10500", "readout text @10500"}));
  EXPECT_EQ(readout->AccessibleInfo().Name, "Time 26, paused");
}

TEST_F(Accessible, AReadOutGoneBeforeItsTurnIsNotTold) {
  digit->Set(1);
  digit->Set(2);
  EXPECT_EQ(Notices(), (std::vector<std::string>{"readout text @0"}));
  delete readout;  // with its digit
  Advance(3000);
  EXPECT_TRUE(Notices().empty());
}

}  // namespace
}  // namespace tk
