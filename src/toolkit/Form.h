// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Control.h"

namespace tk {

class TNativeControl;
class TNativeHost;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poScreenCenter };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// Files dropped on a form, as local paths.
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& Paths)>;

// Our own window styles: what the frame around a form's client area holds.
// The desktop host turns them into the window system's frame hints.
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
constexpr std::uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
constexpr std::uint32_t DS_MODALFRAME = 0x80;

// What a form needs from the window system; one per form, made by the desktop.
class TFormHost {
 public:
  virtual ~TFormHost() = default;
  // The form's picture changed in `r` (client coordinates).
  virtual void Present(const TRect& r) = 0;
  // Every rectangle of one frame has been presented: a host that gathers
  // them hands them to the window system now, together.
  virtual void EndFrame() {}
  virtual void SetVisible(bool visible) = 0;
  // Outer position and size, as the form computes them from its style.
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetWindowStyle(std::uint32_t style) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void BringToFront() = 0;
  // The token the desktop gave for the next activation (xdg-activation on
  // Wayland, a startup notification's id on X11); the next Restore or
  // BringToFront uses it, once.
  virtual void SetActivationToken(const std::string&) {}
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual bool IsMinimized() const = 0;
  // Hands a drag of the window to the window manager where the form cannot
  // place itself; returns false where it can (the caller then moves it).
  virtual bool StartSystemMove() { return false; }
  // The picture the window system shows for the window (title bars, task
  // switchers); transparent pixels are 0x00 in their top byte.
  virtual void SetIcon(const TBitmap&) {}
  // The window this one is a dialog of: kept above it, with a close box and
  // no minimise or maximise. Null: a window of its own.
  virtual void SetOwner(TFormHost*) {}
  // Whether a screen reader listens. While none does, the form works out
  // no changes for one at all.
  virtual bool AccessibilityActive() const { return false; }
  // A control of the form changed in what a reader was told
  // (toolkit/Accessible.h). acRemoved comes whether or not a reader listens.
  virtual void AccessibleChanged(TControl& control, TAccessibleChange change) {
    (void)control;
    (void)change;
  }
  // A native widget for `control` in this window (toolkit/Native.h); null
  // where the window system has none, and the control then shows nothing.
  virtual std::unique_ptr<TNativeHost> CreateNative(TNativeControl& control);
};

// A top-level window. Its client area is one bitmap that the controls paint
// on; the host shows that bitmap and feeds mouse input back in.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  const TForm* AsForm() const override { return this; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle style);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }

  // The frame's style bits; changing them keeps the outer size, so the client
  // area grows or shrinks by what the frame gained or lost.
  std::uint32_t WindowStyle() const { return window_style_; }
  void SetWindowStyle(std::uint32_t style);

  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int w);
  void SetClientHeight(int h);
  void SetBounds(int left, int top, int width, int height) override;

  void Show();
  void Hide();
  // Asks OnClose; the main form's close ends the application.
  void Close();
  bool IsShown() const { return shown_; }
  // Shown and not minimised or covered wholly: what it paints can be seen.
  // Off screen nothing is painted, controls hear CM_SHOWINGCHANGED and may
  // stop what only serves the eye; back on screen all is painted at once
  // from the current state.
  bool OnScreen() const { return shown_ && exposed_; }

  TBitmap& Picture() { return picture_; }
  const TBitmap& Picture() const { return picture_; }
  TFormHost* Host() const { return host_.get(); }
  const TBitmap& Icon() const { return icon_; }
  void SetIcon(const TBitmap& icon);
  // The form this one is a dialog of (set before Show); null by default.
  TForm* PopupParent() const { return popup_parent_; }
  void SetPopupParent(TForm* parent);

  // Called by TApplication::CreateForm once the form is fully built.
  void DoCreate();

  TNotifyEvent OnCreate;
  TCloseEvent OnClose;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  // Keys pressed while the form has the keyboard; a handler may set Key to 0
  // to say it took it.
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  // Files dropped on the form from a file manager.
  TDropFilesEvent OnDropFiles;

  // Input from the host, in client coordinates. A double press carries
  // ssDouble in `shift`.
  void HostMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void HostMouseMove(TShiftState shift, int x, int y);
  void HostMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void HostMouseLeave();
  void HostKeyDown(std::uint16_t key, TShiftState shift);
  void HostKeyUp(std::uint16_t key, TShiftState shift);
  void HostDropFiles(const std::vector<std::string>& paths);
  void HostCloseRequest() { Close(); }
  // A frame of the form went to the window system.
  void HostFramePresented();
  // The window system shows the window, or no longer does (minimised,
  // unmapped, covered wholly).
  void HostExposed(bool exposed);
  // Runs `work` from the idle loop once the form's first frame is on screen
  // (what may wait for it, such as writes that sync the disk), or at once
  // from there when it already was.
  void AfterFirstFrame(std::function<void()> work);
  bool FirstFrameShown() const { return first_presented_; }
  // The desktop's colours changed: every control hears of it, then all is
  // repainted with the new colours.
  void HostSystemColorsChanged();

  // Where the pointer is, if it is over the client area.
  bool PointerInside() const { return pointer_inside_; }
  TPoint PointerPos() const { return pointer_; }
  TControl* CaptureControl() const { return capture_; }
  // Hands the drag that the current press began to the window system, where
  // the form cannot place itself; false where it can (the caller then moves
  // it). Once handed over, the press is over for the form: the window
  // system takes the release, so the capture and the pending click end here
  // and the next press is a new one.
  bool StartSystemMove();

  // Painting, for controls and tests.
  void InvalidateFrom(TControl* start, const TRect& formRect);
  void RepaintFrom(TControl* start, const TRect& formRect);
  // Paints everything scheduled so far (normally done when the queue empties).
  void PaintPending();
  bool HasPendingPaint() const { return !dirty_.empty(); }
  void PresentRect(const TRect& r);
  bool Composing() const { return composing_; }

  // From a control: something a reader was told changed (toolkit/Accessible.h).
  void AccessibleChanged(TControl& control, TAccessibleChange change);

 protected:
  void Paint() override;
  void WndProc(TMessage& message) override;
  // A disabled form takes no input, in the toolkit and in the window system.
  void CMEnabledChanged(TMessage& message) override;

 private:
  friend class TControl;
  struct Dirty {
    TControl* start;
    TRect rect;
  };
  void Compose(TControl* start, const TRect& formRect);
  void PaintNode(TControl* c, const TRect& formRect);
  void Forget(TControl* c);
  void UpdateHot();
  TControl* HitTest(TPoint p, bool allowDisabled);
  // Notes where the pointer is and gives the control the mouse goes to: the
  // one holding the capture, else the one under the pointer.
  TControl* MouseTarget(int x, int y);
  void ResizePicture();
  // Paints what is pending and ends the frame once the queue is empty.
  void SchedulePaint();
  // Tells the controls when OnScreen() changed from `was`.
  void ScreenChanged(bool was);
  int FrameBorder() const;
  int FrameCaption() const;

  std::string caption_;
  TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
  TPosition position_ = TPosition::poDesigned;
  std::uint32_t window_style_;
  bool shown_ = false;
  bool exposed_ = true;           // until the window system says otherwise
  bool first_presented_ = false;  // a frame has gone to the window system
  std::vector<std::function<void()>> after_first_frame_;
  bool placed_ = false;
  TForm* popup_parent_ = nullptr;
  TBitmap picture_;
  TBitmap icon_;
  std::unique_ptr<TFormHost> host_;
  // Made when a reader first listens.
  std::unique_ptr<TAccessibleNotifier> accessible_;
  std::vector<Dirty> dirty_;
  // What the host was given in the frame under way.
  std::vector<TRect> frame_rects_;
  bool composing_ = false;
  TControl* capture_ = nullptr;
  TControl* hot_ = nullptr;
  TControl* clicked_ = nullptr;
  TPoint pointer_{};
  bool pointer_inside_ = false;
};

}  // namespace tk
