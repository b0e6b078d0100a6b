// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Form.h"

#include <algorithm>

#include "toolkit/Application.h"
#include "toolkit/Native.h"

namespace tk {

namespace {

// Runs a top-level window as one bitmap that the controls paint into and the host shows.
// InvalidateFrom queues a start control and a rectangle in dirty_; an idle job composes and
// presents them, then ends the frame. RepaintFrom composes at once but leaves the end of the frame
// to that same job. Mouse input goes to the capture holder or the control under the pointer,
// tracked in capture_, clicked_ and hot_. The host is made by the first Show that finds an
// Application, so setters store their value and pass it on only if a host exists.
std::uint32_t StyleFor(TFormBorderStyle b) {
  switch (b) {
    case TFormBorderStyle::bsNone:
      return 0;
    case TFormBorderStyle::bsSingle:
      return WS_CAPTION | WS_BORDER;
    case TFormBorderStyle::bsSizeable:
      return WS_CAPTION | WS_THICKFRAME;
    case TFormBorderStyle::bsDialog:
      return WS_CAPTION | DS_MODALFRAME | WS_DLGFRAME;
    case TFormBorderStyle::bsToolWindow:
      return WS_CAPTION | WS_BORDER;
    case TFormBorderStyle::bsSizeToolWin:
      return WS_CAPTION | WS_THICKFRAME;
  }
  return 0;
}

// Handlers and paints run under the application's guard, so an exception in
// one is shown and the program goes on.
void Guarded(const std::function<void()>& f) {
  if (Application) {
    Application->Guard(f);
  } else {
    f();
  }
}

}  // namespace

// border_style_ is declared before window_style_, so its default is already set when StyleFor
// reads it here. Keep the members in that order.
TForm::TForm(TComponent* owner) : TWinControl(owner), window_style_(StyleFor(border_style_)) {
  SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque);
  SetVisible(false);
}

TForm::~TForm() {
  accessible_.reset();
  MessageQueue::Instance().CancelIdle(this);
  MessageQueue::Instance().CancelIdle(&dirty_);
  MessageQueue::Instance().CancelIdle(&after_first_frame_);
  if (Application && Application->MainForm() == this) Application->MainFormGone();
}

// --- frame -----------------------------------------------------------------

int TForm::FrameBorder() const {
  // WS_CAPTION contains both WS_DLGFRAME and WS_BORDER, so the order of the tests matters:
  // bsSizeable gives 4, a captioned style without WS_THICKFRAME gives 3, and 1 is left for
  // WS_BORDER without WS_DLGFRAME.
  if (window_style_ & WS_THICKFRAME) return 4;
  if (window_style_ & WS_DLGFRAME) return 3;
  if (window_style_ & WS_BORDER) return 1;
  return 0;
}

int TForm::FrameCaption() const {
  // Both bits must be set; either one alone is a frame without a title.
  if ((window_style_ & WS_CAPTION) != WS_CAPTION) return 0;
  return Application ? Application->Desktop().CaptionHeight() : 18;
}

int TForm::ClientWidth() const {
  return std::max(0, Width() - 2 * FrameBorder());
}
int TForm::ClientHeight() const {
  return std::max(0, Height() - 2 * FrameBorder() - FrameCaption());
}
void TForm::SetClientWidth(int w) {
  SetWidth(w + 2 * FrameBorder());
}
void TForm::SetClientHeight(int h) {
  // Adds back what ClientHeight takes off: for a sizeable form with an 18 pixel caption, 200
  // becomes 200 + 8 + 18 = 226.
  SetHeight(h + 2 * FrameBorder() + FrameCaption());
}

void TForm::SetBounds(int left, int top, int width, int height) {
  // Compared before the base call, which stores the new size.
  const bool resized = width != Width() || height != Height();
  TControl::SetBounds(left, top, width, height);
  if (resized) ResizePicture();
  if (host_) host_->SetBounds(Left(), Top(), Width(), Height());
}

void TForm::SetWindowStyle(std::uint32_t style) {
  if (style == window_style_) return;
  window_style_ = style;
  // The client size follows from the style, so the picture must too: going from bsSizeable to
  // bsNone makes it 8 pixels wider at the same outer width.
  ResizePicture();
  if (host_) {
    host_->SetWindowStyle(style);
    host_->SetBounds(Left(), Top(), Width(), Height());
  }
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == border_style_) return;
  border_style_ = style;
  SetWindowStyle(StyleFor(style));
}

void TForm::SetIcon(const TBitmap& icon) {
  icon_.Assign(icon);
  if (host_) host_->SetIcon(icon_);
}

void TForm::SetPopupParent(TForm* parent) {
  popup_parent_ = parent;
  if (host_) host_->SetOwner(parent != nullptr ? parent->Host() : nullptr);
}

void TForm::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  if (host_) host_->SetCaption(caption_);
}

void TForm::ResizePicture() {
  // A style change that leaves the client size alone, such as bsSingle to bsDialog, ends here
  // without a repaint.
  if (picture_.Width() == ClientWidth() && picture_.Height() == ClientHeight()) return;
  picture_.SetSize(ClientWidth(), ClientHeight());
  InvalidateFrom(this, ClientRect());
}

// --- showing ---------------------------------------------------------------

void TForm::Show() {
  // The host is made once and given what the setters stored before it existed; a later Show reuses
  // it. Without an Application there is no host, yet the form still counts as shown and paints
  // into its picture.
  if (!host_ && Application) {
    host_ = Application->Desktop().CreateFormHost(*this);
    host_->SetCaption(caption_);
    host_->SetWindowStyle(window_style_);
    // popup_parent_ is a plain pointer that may outlast its form, so it is checked before Host()
    // is read.
    if (popup_parent_ != nullptr && TControl::IsAlive(popup_parent_))
      host_->SetOwner(popup_parent_->Host());
    host_->SetEnabled(Enabled());
    if (icon_.Width() > 0) host_->SetIcon(icon_);
    AttachNativeControls(*this);
  }
  if (!placed_ && position_ == TPosition::poScreenCenter && Application) {
    const TRect area = Application->Desktop().WorkArea();
    // Centres on the first Show only, as placed_ is set below. In a work area 1000 wide starting
    // at 0, a form 400 wide gets Left 300. The base version is enough: the size stays the same and
    // the host gets its bounds next.
    TControl::SetBounds(area.Left + (area.Width() - Width()) / 2,
                        area.Top + (area.Height() - Height()) / 2, Width(), Height());
  }
  placed_ = true;
  if (host_) host_->SetBounds(Left(), Top(), Width(), Height());
  // Taken before the flags change, so that ScreenChanged can tell a real change from a second Show
  // of a form already on screen.
  const bool was = OnScreen();
  SetVisible(true);
  shown_ = true;
  exposed_ = true;  // a window being shown is taken to be seen
  // Comes after shown_ is set, since PresentRect passes nothing on for a hidden form, and before
  // the host shows the window, so that a picture is ready by then.
  RepaintFrom(this, ClientRect());
  if (host_) host_->SetVisible(true);
  ScreenChanged(was);
  if (OnShow) OnShow(this);
}

void TForm::Hide() {
  if (!shown_) return;
  const bool was = OnScreen();
  shown_ = false;
  SetVisible(false);
  if (host_) host_->SetVisible(false);
  ScreenChanged(was);
  if (OnHide) OnHide(this);
}

void TForm::HostExposed(bool exposed) {
  if (exposed == exposed_) return;
  const bool was = OnScreen();
  exposed_ = exposed;
  // Back in sight: the whole picture from the current state, before the
  // window system shows what it last had.
  if (OnScreen()) RepaintFrom(this, ClientRect());
  ScreenChanged(was);
}

void TForm::HostFramePresented() {
  if (first_presented_) return;
  first_presented_ = true;
  if (!after_first_frame_.empty()) AfterFirstFrame(nullptr);
}

void TForm::AfterFirstFrame(std::function<void()> work) {
  if (work) after_first_frame_.push_back(std::move(work));
  if (!first_presented_ || after_first_frame_.empty()) return;
  MessageQueue::Instance().DeferIdle(&after_first_frame_, [this] {
    std::vector<std::function<void()>> due;
    due.swap(after_first_frame_);
    for (auto& job : due)
      job();
  });
}

void TForm::ScreenChanged(bool was) {
  if (OnScreen() == was) return;
  auto run = [&] { Perform(CM_SHOWINGCHANGED, OnScreen() ? 1 : 0); };
  Guarded(run);
}

void TForm::Close() {
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  // For the main form any answer but caNone ends the application, so caFree and caMinimize do
  // nothing of their own there.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case TCloseAction::caHide:
      Hide();
      break;
    case TCloseAction::caMinimize:
      if (host_) host_->Minimize();
      break;
    case TCloseAction::caFree:
      Hide();
      // Freed once the handler that closed it has returned.
      MessageQueue::Instance().DeferIdle(&dirty_, [this] { delete this; });
      break;
    case TCloseAction::caNone:
      break;
  }
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::WndProc(TMessage& m) {
  if (m.Msg == WM_CLOSE) {
    Close();
    return;
  }
  TWinControl::WndProc(m);
}

void TForm::CMEnabledChanged(TMessage& message) {
  if (host_) host_->SetEnabled(Enabled());
  TWinControl::CMEnabledChanged(message);
}

void TForm::HostSystemColorsChanged() {
  Perform(CM_SYSCOLORCHANGE);
  InvalidateFrom(this, ClientRect());
}

// --- painting --------------------------------------------------------------

void TForm::Paint() {
  TCanvas& c = Canvas();
  c.Brush().Color = Color();
  c.Brush().Style = TBrushStyle::bsSolid;
  c.FillRect(ClientRect());
}

void TForm::InvalidateFrom(TControl* start, const TRect& formRect) {
  const TRect r = formRect.Intersect(ClientRect());
  if (r.IsEmpty() || !start) return;
  for (Dirty& d : dirty_) {
    // Requests with the same start share one entry, whose rectangle grows to cover both. No new
    // job is needed, because adding that entry already scheduled one.
    if (d.start == start) {
      d.rect = d.rect.Union(r);
      return;
    }
  }
  dirty_.push_back({start, r});
  SchedulePaint();
}

void TForm::SchedulePaint() {
  // The hot control is worked out again after painting, because controls may have moved, appeared
  // or gone under a pointer that stayed still.
  MessageQueue::Instance().DeferIdle(this, [this] {
    PaintPending();
    UpdateHot();
  });
}

void TForm::RepaintFrom(TControl* start, const TRect& formRect) {
  const TRect r = formRect.Intersect(ClientRect());
  // A shown form that is out of sight is skipped, as HostExposed repaints it whole later. A form
  // not yet shown is still painted into its picture.
  if (r.IsEmpty() || !start || (shown_ && !exposed_)) return;
  Compose(start, r);
  PresentRect(r);
  // The picture is painted now; it reaches the window with the rest of this
  // pass's frame, once the queue is empty: one frame for what was painted
  // at once and what was invalidated, not one each.
  SchedulePaint();
}

void TForm::PaintPending() {
  // Out of sight nothing is painted; coming back paints everything.
  if (shown_ && !exposed_) {
    dirty_.clear();
    frame_rects_.clear();
    return;
  }
  // Painting may schedule more (a control that invalidates while painting).
  for (int round = 0; round < 4 && !dirty_.empty(); ++round) {
    std::vector<Dirty> work;
    work.swap(dirty_);
    for (const Dirty& d : work) {
      Compose(d.start, d.rect);
      PresentRect(d.rect);
    }
  }
  if (host_ && shown_) host_->EndFrame();
  frame_rects_.clear();
}

void TForm::PresentRect(const TRect& r) {
  if (!host_ || !shown_ || r.IsEmpty()) return;
  // The host reads the picture when the frame ends, so a rectangle inside
  // one this frame already presented goes out with it: a control that
  // blacks its box and then draws into it puts the box once.
  for (const TRect& p : frame_rects_)
    if (p.Union(r) == p) return;
  frame_rects_.push_back(r);
  host_->Present(r);
}

// Paints, clipped to `formRect`, everything that lies at or above `start` in
// painting order: `start` with all it holds, then every later sibling of it
// and of each of its parents.
void TForm::Compose(TControl* start, const TRect& formRect) {
  composing_ = true;
  PaintNode(start, formRect);
  // Climbs to the form, painting at each level the siblings that come later in the list. In a form
  // holding a panel, a label and a button in that order, starting at the label paints the label
  // and then the button, but not the panel.
  for (TControl* c = start; c->Parent(); c = c->Parent()) {
    const auto& siblings = c->Parent()->Controls();
    auto it = std::find(siblings.begin(), siblings.end(), c);
    if (it == siblings.end()) continue;
    for (++it; it != siblings.end(); ++it)
      PaintNode(*it, formRect);
  }
  composing_ = false;
}

void TForm::PaintNode(TControl* c, const TRect& formRect) {
  if (!c->Visible()) return;
  const TRect clip = c->VisibleFormRect().Intersect(formRect);
  if (clip.IsEmpty()) return;
  TCanvas& canvas = c->Canvas();  // bound before `painting_` pins it
  canvas.SetTarget(&picture_, c->FormOffset(), clip);
  c->painting_ = true;
  auto paint = [c] { c->Paint(); };
  Guarded(paint);
  c->painting_ = false;
  if (TWinControl* w = c->AsWinControl()) {
    // By index, not a copy made for each frame: a Paint only reads state,
    // and should one add or take away a child, the walk still stays in the
    // list.
    const std::vector<TControl*>& children = w->Controls();
    for (std::size_t i = 0; i < children.size(); ++i)
      PaintNode(children[i], formRect);
  }
}

void TForm::AccessibleChanged(TControl& control, TAccessibleChange change) {
  if (!host_ || !host_->AccessibilityActive()) return;
  if (!accessible_) accessible_ = std::make_unique<TAccessibleNotifier>(*this);
  accessible_->Changed(control, change);
}

// Drops the pointers to a control that the form keeps between events; a later paint pass or mouse
// event would otherwise use one that is gone.
void TForm::Forget(TControl* c) {
  if (accessible_) accessible_->Forget(c);
  if (host_) host_->AccessibleChanged(*c, TAccessibleChange::acRemoved);
  dirty_.erase(
      std::remove_if(dirty_.begin(), dirty_.end(), [c](const Dirty& d) { return d.start == c; }),
      dirty_.end());
  if (capture_ == c) capture_ = nullptr;
  if (clicked_ == c) clicked_ = nullptr;
  if (hot_ == c) {
    // Its hint goes with it; any other control's hint stays up.
    hot_ = nullptr;
    if (Application) Application->HintTargetChanged(nullptr);
  }
}

// --- mouse -----------------------------------------------------------------

TControl* TForm::HitTest(TPoint p, bool allowDisabled) {
  if (!ClientRect().Contains(p)) return this;
  return ControlAtPos(p, allowDisabled);
}

namespace {
TPoint Local(const TControl* c, int x, int y) {
  // With an offset of (20, 30), the form point (25, 32) becomes (5, 2).
  const TPoint o = c->FormOffset();
  return {x - o.X, y - o.Y};
}
}  // namespace

TControl* TForm::MouseTarget(int x, int y) {
  pointer_ = {x, y};
  pointer_inside_ = ClientRect().Contains(pointer_);
  return capture_ ? capture_ : HitTest(pointer_, false);
}

void TForm::HostMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Enabled()) return;
  auto run = [&] {
    if (Application) Application->CancelHint();
    TControl* target = MouseTarget(x, y);
    if (button == TMouseButton::mbLeft) {
      // Capture sends later moves and the release here even when the pointer has left the control;
      // clicked_ remembers where the press began, for HostMouseUp.
      if (target->ControlStyle() & csCaptureMouse) capture_ = target;
      clicked_ = (target->ControlStyle() & csClickEvents) ? target : nullptr;
    }
    const bool dbl = (shift & ssDouble) && (target->ControlStyle() & csDoubleClicks);
    // A control without csDoubleClicks gets the second press as a plain one.
    if (!dbl) shift &= ~TShiftState(ssDouble);
    const TPoint p = Local(target, x, y);
    if (dbl) target->DblClick();
    // DblClick runs a handler that may destroy the target.
    if (TControl::IsAlive(target)) target->MouseDown(button, shift, p.X, p.Y);
    UpdateHot();
  };
  Guarded(run);
}

void TForm::HostMouseMove(TShiftState shift, int x, int y) {
  if (!Enabled()) return;
  auto run = [&] {
    TControl* target = MouseTarget(x, y);
    const TPoint p = Local(target, x, y);
    target->MouseMove(shift, p.X, p.Y);
    UpdateHot();
  };
  Guarded(run);
}

void TForm::HostMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!Enabled()) return;
  auto run = [&] {
    TControl* target = MouseTarget(x, y);
    const TPoint p = Local(target, x, y);
    bool click = false;
    if (button == TMouseButton::mbLeft) {
      // The press is forgotten before Click runs, so a handler that lets further events in finds
      // none still held.
      if (capture_ == target) capture_ = nullptr;
      // Capture can bring the release here from anywhere, so the point is tested too: pressing a
      // button and letting go outside it is no click.
      click = clicked_ == target && target->ClientRect().Contains(p);
      clicked_ = nullptr;
    }
    if (click) target->Click();
    if (TControl::IsAlive(target)) target->MouseUp(button, shift, p.X, p.Y);
    UpdateHot();
  };
  Guarded(run);
}

bool TForm::StartSystemMove() {
  if (!host_ || !host_->StartSystemMove()) return false;
  capture_ = nullptr;
  clicked_ = nullptr;
  return true;
}

void TForm::HostMouseLeave() {
  pointer_inside_ = false;
  auto run = [&] { UpdateHot(); };
  Guarded(run);
}

void TForm::HostKeyDown(std::uint16_t key, TShiftState shift) {
  if (!Enabled() || !OnKeyDown) return;
  auto run = [&] { OnKeyDown(this, key, shift); };
  Guarded(run);
}

void TForm::HostKeyUp(std::uint16_t key, TShiftState shift) {
  if (!Enabled() || !OnKeyUp) return;
  auto run = [&] { OnKeyUp(this, key, shift); };
  Guarded(run);
}

void TForm::HostDropFiles(const std::vector<std::string>& paths) {
  if (!Enabled() || !OnDropFiles || paths.empty()) return;
  auto run = [&] { OnDropFiles(this, paths); };
  Guarded(run);
}

void TForm::UpdateHot() {
  // Unlike in MouseTarget, a disabled control counts, so it can become hot.
  TControl* now = pointer_inside_ ? HitTest(pointer_, true) : nullptr;
  if (now == this) now = nullptr;
  if (now == hot_) return;
  TControl* old = hot_;
  // Set before either message goes out, because a handler may destroy a control or lead back here.
  // CM_MOUSEENTER is then sent only if hot_ still names the same control.
  hot_ = now;
  if (TControl::IsAlive(old)) old->Perform(CM_MOUSELEAVE);
  if (TControl::IsAlive(now) && hot_ == now) now->Perform(CM_MOUSEENTER);
  if (Application) Application->HintTargetChanged(hot_);
}

}  // namespace tk
