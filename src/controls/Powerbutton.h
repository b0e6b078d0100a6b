// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PushButton.h"

// Ends the player: a red bar under the pointer; a disabled one is a bare face.
class TPowerButton : public TPushButton {
 public:
  explicit TPowerButton(tk::TComponent* owner);

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;
};
