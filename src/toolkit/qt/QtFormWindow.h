#pragma once

#include <QWidget>

#include "toolkit/Form.h"

namespace tk::qt {

// Shows one form's picture and hands the mouse back to the form. Pixels stay
// crisp on dense screens: the picture is scaled by whole factors, nearest
// neighbour.
// Qt's key as the toolkit's virtual-key code; 0 for keys it does not name.
std::uint16_t VirtualKeyOf(int qtKey);

class QtFormWindow final : public QWidget, public TFormHost {
 public:
  explicit QtFormWindow(TForm& form);
  ~QtFormWindow() override;

  void Present(const TRect& r) override;
  void SetVisible(bool visible) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetCaption(const std::string& caption) override;
  void SetWindowStyle(std::uint32_t style) override;
  void SetEnabled(bool enabled) override;
  void BringToFront() override;
  void Minimize() override;
  void Restore() override;
  bool IsMinimized() const override;
  bool StartSystemMove() override;
  void SetIcon(const TBitmap& icon) override;
  // Native controls become child widgets (QtNative.h).
  std::unique_ptr<TNativeHost> CreateNative(TNativeControl& control) override;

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

 private:
  TForm& form_;
};

}  // namespace tk::qt
