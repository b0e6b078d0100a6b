// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PushButton.h"

// Back to the previous track: a bar and a triangle pointing left.
class TPrevButton : public TPushButton {
 public:
  explicit TPrevButton(tk::TComponent* owner);

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;
};
