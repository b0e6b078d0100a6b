// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The part every native widget's host shares, for the kinds' own units.

#include <QApplication>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/Native.h"
#include "toolkit/qt/QtNative.h"

namespace tk::qt {

inline QColor QtColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// What every native widget shares: place, visibility, enabling, font, focus
// and the tab chain. The widget belongs to the form's window, which may
// delete it first; QPointer notices.
class QtNativeBase : public TNativeHost {
 public:
  QtNativeBase(TNativeControl& control, QWidget* widget, QPalette::ColorRole textRole)
      : control_(control),
        widget_(widget),
        text_role_(textRole),
        natural_focus_(widget->focusPolicy()) {}
  ~QtNativeBase() override {
    if (!widget_) return;
    // Later, not now: the widget may be the one whose event is running.
    widget_->hide();
    widget_->disconnect();
    widget_->deleteLater();
  }

  QWidget* Widget() const { return widget_; }

  // Called once the kind's own set-up is done.
  void Start() {
    for (TNativeAspect a :
         {TNativeAspect::Bounds, TNativeAspect::Font, TNativeAspect::Text, TNativeAspect::Options,
          TNativeAspect::Items, TNativeAspect::Selection, TNativeAspect::Enabled})
      Changed(a, -1);
    ApplyFocusPolicy();
    ChainTabOrder();
    widget_->setVisible(control_.VisibleOnForm());
  }

  void Changed(TNativeAspect aspect, int item) override {
    QWidget* w = widget_;
    if (!w) return;
    switch (aspect) {
      case TNativeAspect::Bounds: {
        const TRect r = control_.FormBounds();
        w->setGeometry(r.Left, r.Top, r.Width(), r.Height());
        BoundsChanged();
        break;
      }
      case TNativeAspect::Visible:
        w->setVisible(control_.VisibleOnForm());
        break;
      case TNativeAspect::Enabled:
        w->setEnabled(control_.Enabled());
        break;
      case TNativeAspect::Font:
        ApplyFont();
        break;
      case TNativeAspect::TabOrder:
        ApplyFocusPolicy();
        ChainTabOrder();
        break;
      default:
        ChangedOwn(aspect, item);
        break;
    }
  }

  void SetFocus() override {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
  }

  // Its window's focus widget, even while the window itself is not active.
  bool Focused() const override {
    if (!widget_) return false;
    const QWidget* f = widget_->window()->focusWidget();
    return f && (f == widget_ || widget_->isAncestorOf(f));
  }

 protected:
  virtual void ChangedOwn(TNativeAspect aspect, int item) = 0;
  virtual void FontChanged() {}
  virtual void BoundsChanged() {}

  TNativeControl& control_;
  QPointer<QWidget> widget_;

 private:
  void ApplyFont() {
    const TFont& font = control_.Font();
    QFont f = QApplication::font(widget_);
    if (!font.Name.empty()) {
      f.setFamilies({ToQt(font.Name)});
      // Family names from other systems rarely exist here; the hint picks a
      // font of the same kind.
      const bool serif = font.Name.find("Serif") != std::string::npos &&
                         font.Name.find("Sans") == std::string::npos;
      f.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    }
    if (font.Height != 0) f.setPixelSize(std::abs(font.Height));
    f.setBold(font.Bold);
    widget_->setFont(f);
    QPalette p = widget_->palette();
    const QPalette system = QApplication::palette(widget_);
    const QColor text = font.Color == clWindowText ? system.color(QPalette::Active, text_role_)
                                                   : QtColor(font.Color);
    // The font's colour is for an enabled control; a disabled one keeps the
    // style's disabled colour, so that it looks disabled.
    p.setColor(QPalette::Active, text_role_, text);
    p.setColor(QPalette::Inactive, text_role_, text);
    p.setColor(QPalette::Disabled, text_role_, system.color(QPalette::Disabled, text_role_));
    widget_->setPalette(p);
    FontChanged();
  }

  void ApplyFocusPolicy() {
    if (natural_focus_ == Qt::NoFocus) return;
    widget_->setFocusPolicy(control_.TabStop() ? natural_focus_ : Qt::ClickFocus);
  }

  // Tab walks the form's widgets by TabOrder.
  void ChainTabOrder() {
    TForm* form = control_.GetParentForm();
    if (!form) return;
    std::vector<TNativeControl*> natives = NativeControlsOf(*form);
    std::stable_sort(natives.begin(), natives.end(),
                     [](auto* a, auto* b) { return a->TabOrder() < b->TabOrder(); });
    QWidget* previous = nullptr;
    for (TNativeControl* n : natives) {
      // This widget is not yet known to its control while it is being made.
      QWidget* w = n == &control_ ? widget_.data() : NativeWidget(*n);
      if (!w || !n->TabStop() || w->focusPolicy() == Qt::NoFocus) continue;
      if (previous) QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }

  QPalette::ColorRole text_role_;
  Qt::FocusPolicy natural_focus_;
};

}  // namespace tk::qt
