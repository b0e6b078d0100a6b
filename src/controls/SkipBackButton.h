// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/SeekButton.h"

// Seeks backward while held: two triangles pointing left.
class TSkipBackButton : public TSeekButton {
 public:
  explicit TSkipBackButton(tk::TComponent* owner) : TSeekButton(owner) {}

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;
};
