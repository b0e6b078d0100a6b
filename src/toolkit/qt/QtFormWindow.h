// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/wayland/SurfacePut.h"
#include "platform/x11/CoverWatch.h"
#include "platform/x11/WindowPut.h"
#include "toolkit/Form.h"

namespace tk::qt {

// Qt's key as the toolkit's virtual-key code; 0 for keys it does not name.
std::uint16_t VirtualKeyOf(int qtKey);

// How a window's frames reach the screen.
enum class PresentPath {
  kQt,      // Qt's paint event and backing store
  kDirect,  // straight from the form's picture to the X11 window or Wayland surface
};

// Shows one form's picture and hands the mouse back to the form. Pixels stay
// crisp on dense screens: the picture is scaled by whole factors, nearest
// neighbour.
//
// On X11 each frame's changed rectangles go from the form's picture to the
// window in one batch of image requests on Qt's own connection, without
// Qt's repaint bookkeeping and backing store; Qt's paint event then serves
// only exposures and resizes, painting the whole current picture. On
// Wayland at scale 1, for a window without native controls, they go the
// same way into one buffer of ours, attached to Qt's surface and damaged by
// those rectangles alone. Elsewhere
// (offscreen), on a window whose pixels are not ours as they stand, at a
// scale that is not a whole number (on Wayland: not 1), or with
// QUORVANE_PRESENT=qt, every frame goes through Qt's paint event.
//
// The form is on screen while Qt says the window is exposed and, on X11,
// the server does not say that other windows cover it wholly: covered, it
// stops painting as when it is minimised, and nothing is put on the window.
class QtFormWindow final : public QWidget, public TFormHost {
 public:
  explicit QtFormWindow(TForm& form);
  ~QtFormWindow() override;

  // The path the frames take now.
  PresentPath Path() const;
  // Whether the X server says that other windows cover the window wholly.
  bool Covered() const { return cover_ && cover_->Covered(); }
  // Frames put on the window so far, by either path.
  std::uint64_t Frames() const { return frames_; }

  void Present(const TRect& r) override;
  void EndFrame() override;
  void SetVisible(bool visible) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetCaption(const std::string& caption) override;
  void SetWindowStyle(std::uint32_t style) override;
  void SetEnabled(bool enabled) override;
  void BringToFront() override;
  void SetActivationToken(const std::string& token) override;
  void Minimize() override;
  void Restore() override;
  bool IsMinimized() const override;
  bool StartSystemMove() override;
  void SetIcon(const TBitmap& icon) override;
  void SetOwner(TFormHost* owner) override;
  // Native controls become child widgets (QtNative.h).
  std::unique_ptr<TNativeHost> CreateNative(TNativeControl& control) override;
  // Screen readers (QtAccessible.h).
  bool AccessibilityActive() const override;
  void AccessibleChanged(TControl& control, TAccessibleChange change) override;

  TForm& Form() const { return form_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window flags and the transient parent for the style and the owner.
  void ApplyFrame();
  // Asks for the keyboard with the desktop's token, if one came.
  void Activate();

  // Whether the direct path for the window as it is now is open; opened on
  // first use and again after Qt made a new native window or surface or the
  // scale changed; false where frames go through Qt.
  bool Direct();
  // Why the direct path is refused here, or null where it may be tried.
  const char* Refused(int scale) const;
  bool DirectWayland(int scale);
  // Device pixels per form pixel, or 0 where not whole; read once per
  // screen (or change of its density), not once per frame.
  int Scale();
  void ScreenChanged();
  // Asks the X server to tell when the window as it is now is covered.
  void WatchCover();
  // An event from Qt's X connection, before Qt handles it.
  void TakeXEvent(const void* event);
  // Tells the form whether it is seen now.
  void TellExposed();
  void CountFrame();

  TForm& form_;
  std::uint32_t style_ = 0;
  QPointer<QWidget> owner_;
  std::unique_ptr<x11::WindowPut> put_;
  int scale_ = -1;  // not read yet
  QMetaObject::Connection screen_density_;
  std::unique_ptr<wayland::SurfacePut> wl_put_;
  const wl_surface* tried_surface_ = nullptr;
  // The surface Qt has painted on. Only a surface the compositor has
  // configured may take a buffer, and Qt paints none before that: a new
  // surface's first frame goes through Qt, the next ones straight.
  const wl_surface* painted_surface_ = nullptr;
  // The window and scale the direct path was last asked for.
  std::uint32_t tried_window_ = 0;
  int tried_scale_ = -1;
  QPointer<QObject> watched_window_;
  std::vector<x11::Area> pending_;
  std::unique_ptr<x11::CoverWatch> cover_;
  bool watch_cover_ = false;  // asked for at the next frame
  // Hands Qt's X events to TakeXEvent, from the first cover watch on.
  class XEvents;
  std::unique_ptr<XEvents> x_events_;
  std::uint64_t frames_ = 0;
  std::string token_;
  // Minimised on Wayland, where nothing says when it ends (Minimize).
  bool minimised_ = false;
};

}  // namespace tk::qt
