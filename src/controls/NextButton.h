// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PushButton.h"

// On to the next track: a triangle pointing right and a bar.
class TNextButton : public TPushButton {
 public:
  explicit TNextButton(tk::TComponent* owner);

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;
};
