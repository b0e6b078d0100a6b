// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PushButton.h"

// Hides the panel to the notification area: a triangle pointing down. Its box
// is 19 x 19 with the face in the top-left 18 x 18.
class TminimizeButton : public TPushButton {
 public:
  explicit TminimizeButton(tk::TComponent* owner);

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;
};
