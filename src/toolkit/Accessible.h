// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/time/Scheduler.h"
#include "toolkit/Types.h"

// How the toolkit tells a screen reader what is on a form. The controls are
// drawn into one picture, so the window system cannot see them by itself:
// each control describes itself here, and the desktop's back end maps that
// description onto the window system's accessibility interfaces.

namespace tk {

class TControl;
class TForm;
class TWinControl;

// What a control is to a screen reader. A control of role arNone is not
// there for it; a container of role arNone shows its children in its place.
// A control with a role is one item: what it holds is part of it.
enum class TAccessibleRole { arNone, arPushButton, arToggleButton, arStaticText, arSlider };

// What a reader may do with a control; each one goes the mouse's way.
enum TAccessibleAction : unsigned {
  aaPress = 1u << 0,      // a left click
  aaIncrement = 1u << 1,  // a step up (a slider's left click)
  aaDecrement = 1u << 2,  // a step down (a slider's right click)
};

// What changed in what a reader was told.
enum class TAccessibleChange {
  acName,     // what it is called
  acState,    // enabled, checked
  acValue,    // a slider's value
  acText,     // a read-out's text; told at most once a second
  acShown,    // it came into the tree
  acHidden,   // it left the tree
  acBounds,   // it moved or changed size
  acRemoved,  // it left the form or is being destroyed: only its address is left
};

// A control as a screen reader sees it.
struct TAccessibleInfo {
  TAccessibleRole Role = TAccessibleRole::arNone;
  // What the reader says it is: a button by what it does now (its hint), a
  // read-out by what it shows.
  std::string Name;
  // What kind of read-out it is ("Time", "Title"), or how a button is used.
  std::string Description;
  bool Enabled = true;
  bool Checked = false;  // toggle buttons
  int Value = 0;         // sliders
  int Minimum = 0;
  int Maximum = 0;
  unsigned Actions = 0;  // TAccessibleAction flags, only those it takes now
};

// The controls of `root` that a reader sees, in the order a sighted user
// reads the panel: rows from top to bottom, each from left to right.
// Containers without a role give their children in their place; hidden and
// native controls (which the window system shows itself) are left out.
std::vector<TControl*> AccessibleChildren(const TWinControl& root);

// Sorts boxes (form coordinates) into reading order: a box whose vertical
// middle lies within the first box of a row belongs to that row.
std::vector<std::size_t> ReadingOrder(const std::vector<TRect>& boxes);

// The nearest of `c` and its parents that a reader sees as an item; null
// when there is none (the control is part of nothing described).
TControl* AccessibleItemOf(TControl& c);

// Hands on the changes of one form's controls to its host while a reader
// listens. Read-outs change often (the time while seeking ten times a
// second): their text goes out at most once a second, the latest one, and
// only when it differs from what was last told.
class TAccessibleNotifier {
 public:
  static constexpr timing::Millis kTextInterval{1000};

  explicit TAccessibleNotifier(TForm& form);
  ~TAccessibleNotifier();
  TAccessibleNotifier(const TAccessibleNotifier&) = delete;
  TAccessibleNotifier& operator=(const TAccessibleNotifier&) = delete;

  // Any change but acRemoved.
  void Changed(TControl& c, TAccessibleChange change);
  // The control is going: nothing more is told about it.
  void Forget(const TControl* c);

 private:
  struct TextState {
    std::string told;
    timing::Duration last{-kTextInterval};
    timing::Scheduler::TimerId pending = timing::Scheduler::kNoTimer;
  };
  void TextChanged(TControl& item);
  void TellText(TControl& item);
  void TextsMayHaveChanged();

  TForm& form_;
  std::unordered_map<const TControl*, TextState> texts_;
};

}  // namespace tk
