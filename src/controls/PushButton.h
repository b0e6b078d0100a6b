// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/Control.h"

// Whether the button shows its pressed look.
enum class TPushState { psUp, psPressed };

// Which stretch of the rim shows beside the disc: the lower-right quarter or
// the whole lower half.
enum class TRimShape { Quarter, Half };

// The orange of the transport glyphs under the pointer ($00BBGGRR).
constexpr tk::TColor clOrange = 0x004080FF;

// The round push button of the front panel: a black disc with a thin rim,
// dark when up and light when pressed, and a glyph that each kind of button
// draws on it. This class holds what all of them share: the face, pressing,
// dragging, releasing and clicking, the pointer-over highlight and the
// enabled state. Buttons click on their own release (not through the
// toolkit's click), so a double press is simply two clicks.
class TPushButton : public tk::TGraphicControl {
 public:
  // `size` is the square box; the face always takes the top-left 18 x 18.
  // An opaque button paints straight over its old picture (the face covers
  // the same pixels every time); the others get the parent's background first.
  TPushButton(tk::TComponent* owner, int size, TRimShape rim, bool opaque);

  TPushState State() const { return FState; }
  bool MouseOver() const { return FMouseOver; }

 protected:
  void Paint() final;
  // Draws the button's symbol over the face, by the colour rule below.
  virtual void PaintGlyph(tk::TCanvas& canvas) = 0;

  // The glyph colour of an enabled button: its hover colour while the pointer
  // is over it and it is not pressed, white otherwise.
  tk::TColor GlyphColor(tk::TColor hover) const;
  // Pen and brush both take `color`, so filled shapes are lit to their edges.
  static void UseColor(tk::TCanvas& canvas, tk::TColor color);

  // The row just below the button counts as inside, the column just right of
  // it does not.
  bool Inside(int x, int y) const;
  bool UpdateMouseOver();

  void MouseDown(tk::TMouseButton button, tk::TShiftState shift, int x, int y) override;
  void MouseMove(tk::TShiftState shift, int x, int y) override;
  void MouseUp(tk::TMouseButton button, tk::TShiftState shift, int x, int y) override;
  void CMEnabledChanged(tk::TMessage& message) override;
  void CMMouseEnter(tk::TMessage& message) override;
  void CMMouseLeave(tk::TMessage& message) override;
  // A push button named by its hint, pressed as by a left click.
  void DescribeAccessible(tk::TAccessibleInfo& info) const override;

  bool FTracking = false;  // a left press began here and is not yet released
  bool FMouseOver = false;
  TPushState FState = TPushState::psUp;

 private:
  TRimShape rim_;
};
