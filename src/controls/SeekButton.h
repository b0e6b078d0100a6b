// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PushButton.h"
#include "toolkit/Timer.h"

// The seek glyph's colour while pressed with the pointer over it ($00BBGGRR).
constexpr tk::TColor clLightOrange = 0x007DBEFF;

// The press-and-hold behaviour of the two seek buttons. They never click on
// release: held, they click about 400 ms after the press and then every
// 100 ms until released, wherever the pointer goes meanwhile. The player
// makes the first seek step in OnMouseDown, one more on every click and ends
// the seek in OnMouseUp. The right button is ignored altogether.
class TSeekButton : public TPushButton {
 public:
  explicit TSeekButton(tk::TComponent* owner);

  // Made on the first press and kept; null before.
  tk::TTimer* RepeatTimer() const { return FRepeatTimer; }

  static constexpr int kFirstRepeatMs = 400;
  static constexpr int kRepeatMs = 100;

 protected:
  // Orange under the pointer, light orange while also pressed, else white.
  tk::TColor SeekGlyphColor() const;

  void MouseDown(tk::TMouseButton button, tk::TShiftState shift, int x, int y) override;
  void MouseMove(tk::TShiftState shift, int x, int y) override;
  void MouseUp(tk::TMouseButton button, tk::TShiftState shift, int x, int y) override;

 private:
  void RepeatTimerExpired(tk::TObject* Sender);

  tk::TTimer* FRepeatTimer = nullptr;  // owned by the button
};
