// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Accessible.h"

#include <algorithm>
#include <numeric>

#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/Native.h"

namespace tk {

namespace {

// Works out which controls a screen reader sees and tells the form's host when they change.
// Collect flattens containers without a role, and AccessibleChildren puts the result in
// ReadingOrder. Changed maps a control to its described item, then either hands the change to the
// host or sends it through TextChanged, which limits how often TellText speaks. The per-item state
// in texts_ links these steps, and Forget must drop a control's entry before its pointer goes
// stale.
void Collect(const TWinControl& root, std::vector<TControl*>& out) {
  for (TControl* c : root.Controls()) {
    if (!c->Visible() || dynamic_cast<TNativeControl*>(c)) continue;
    if (c->AccessibleInfo().Role != TAccessibleRole::arNone) {
      out.push_back(c);
    } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
      Collect(*w, out);
    }
  }
}

}  // namespace

std::vector<std::size_t> ReadingOrder(const std::vector<TRect>& boxes) {
  std::vector<std::size_t> order(boxes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return boxes[a].Top != boxes[b].Top ? boxes[a].Top < boxes[b].Top
                                        : boxes[a].Left < boxes[b].Left;
  });
  // Cut the top-down list into rows, then read each row from the left.
  auto row = order.begin();
  while (row != order.end()) {
    const TRect& first = boxes[*row];
    // Tops are already ascending, so only the lower edge needs testing. With a first box from 10
    // to 30, one from 20 to 36 (middle 28) joins the row, while one from 24 to 40 (middle 32)
    // starts the next.
    auto end = std::find_if(row + 1, order.end(), [&](std::size_t i) {
      const int middle = (boxes[i].Top + boxes[i].Bottom) / 2;
      return middle >= first.Bottom;
    });
    std::stable_sort(row, end,
                     [&](std::size_t a, std::size_t b) { return boxes[a].Left < boxes[b].Left; });
    row = end;
  }
  return order;
}

std::vector<TControl*> AccessibleChildren(const TWinControl& root) {
  std::vector<TControl*> found;
  Collect(root, found);
  std::vector<TRect> boxes;
  boxes.reserve(found.size());
  for (const TControl* c : found)
    boxes.push_back(c->VisibleFormRect());
  std::vector<TControl*> sorted;
  sorted.reserve(found.size());
  for (std::size_t i : ReadingOrder(boxes))
    sorted.push_back(found[i]);
  return sorted;
}

// The walk ends before a control that has no parent, so a top-level form is never returned, even
// if it has a role.
TControl* AccessibleItemOf(TControl& c) {
  // The outermost described control wins: what a read-out holds is part of it.
  TControl* item = nullptr;
  for (TControl* p = &c; p && p->Parent(); p = p->Parent())
    if (p->AccessibleInfo().Role != TAccessibleRole::arNone) item = p;
  return item;
}

// ---------------------------------------------------------------------------

TAccessibleNotifier::TAccessibleNotifier(TForm& form) : form_(form) {}

// Pending timers hold `this`, so they must be stopped before it goes.
TAccessibleNotifier::~TAccessibleNotifier() {
  for (auto& [control, state] : texts_)
    if (state.pending != timing::Scheduler::kNoTimer && Application)
      Application->Scheduler().StopTimer(state.pending);
}

// Uses the pointer only as a key. The timer's callback holds the same pointer and is stopped
// before the entry is erased.
void TAccessibleNotifier::Forget(const TControl* c) {
  auto it = texts_.find(c);
  if (it == texts_.end()) return;
  if (it->second.pending != timing::Scheduler::kNoTimer && Application)
    Application->Scheduler().StopTimer(it->second.pending);
  texts_.erase(it);
}

void TAccessibleNotifier::Changed(TControl& c, TAccessibleChange change) {
  TFormHost* host = form_.Host();
  if (!host) return;
  TControl* item = AccessibleItemOf(c);
  if (!item) return;
  if (item != &c || change == TAccessibleChange::acText) {
    // A part of a read-out changed (a digit, the colon): its text may have.
    if (item->AccessibleInfo().Role == TAccessibleRole::arStaticText) TextChanged(*item);
    return;
  }
  host->AccessibleChanged(c, change);
  // A read-out may also show the state of other controls (paused, no disc).
  TextsMayHaveChanged();
}

void TAccessibleNotifier::TextsMayHaveChanged() {
  // The keys are copied first, so no iterator into texts_ is held while TextChanged calls out to
  // the host.
  std::vector<TControl*> items;
  for (auto& [control, state] : texts_)
    items.push_back(const_cast<TControl*>(control));
  for (TControl* item : items)
    TextChanged(*item);
}

void TAccessibleNotifier::TextChanged(TControl& item) {
  TextState& s = texts_[&item];
  if (s.pending != timing::Scheduler::kNoTimer) return;  // the latest goes out when due
  if (!Application) return TellText(item);
  timing::Scheduler& clock = Application->Scheduler();
  // A new entry's `last` is minus one second, so a first text goes out at once even at clock zero.
  // After a text told at 5000 ms, a change at 5300 waits 700 ms, and one at 5500 just joins that
  // wait.
  const timing::Duration since = clock.Now() - s.last;
  if (since >= kTextInterval) return TellText(item);
  // Rounded up, so that the timer cannot fire before the full interval has passed.
  const auto wait = std::chrono::ceil<timing::Millis>(kTextInterval - since);
  TControl* target = &item;
  s.pending = clock.SingleShot(wait, [this, target] {
    auto it = texts_.find(target);
    if (it == texts_.end()) return;
    // Cleared first, or TextChanged would take later changes as already waiting.
    it->second.pending = timing::Scheduler::kNoTimer;
    TellText(*target);
  });
}

void TAccessibleNotifier::TellText(TControl& item) {
  TextState& s = texts_[&item];
  TFormHost* host = form_.Host();
  if (!host || !item.Showing()) return;
  std::string text = item.AccessibleInfo().Name;
  // An unchanged text leaves `last` alone, so it does not delay the next real change.
  if (text == s.told) return;
  s.told = std::move(text);
  s.last = Application ? Application->Scheduler().Now() : timing::Duration{};
  host->AccessibleChanged(item, TAccessibleChange::acText);
}

}  // namespace tk
