// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/SeekButton.h"

// Seeks forward while held: two triangles pointing right.
class TSkipNextButton : public TSeekButton {
 public:
  explicit TSkipNextButton(tk::TComponent* owner) : TSeekButton(owner) {}

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;
};
