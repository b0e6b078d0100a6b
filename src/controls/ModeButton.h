// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PushButton.h"

enum class TMyButtomMode { Mode_Normal, Mode_Random, Mode_User };

// Opens the disc naming dialog: a round dot, the same in every mode. Its box
// is 19 x 19 with the face in the top-left 18 x 18.
class TModeButton : public TPushButton {
 public:
  explicit TModeButton(tk::TComponent* owner);

  TMyButtomMode Mode() const { return FMode; }
  void SetMode(TMyButtomMode mode);

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;

 private:
  TMyButtomMode FMode = TMyButtomMode::Mode_Normal;
};
