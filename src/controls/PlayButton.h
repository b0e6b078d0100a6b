// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PushButton.h"

enum class TMyPlayButtonMode { Play, Pause };

// Play, or pause while a disc plays. The hint names the mode.
class TPlayButton : public TPushButton {
 public:
  explicit TPlayButton(tk::TComponent* owner);

  TMyPlayButtonMode Mode() const { return FMode; }
  void SetMode(TMyPlayButtonMode mode);

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;

 private:
  TMyPlayButtonMode FMode = TMyPlayButtonMode::Play;
};
