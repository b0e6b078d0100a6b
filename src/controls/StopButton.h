// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/PushButton.h"

enum class TMyStopButtonMode { Stop, Eject, Inject };

// Stop while a disc plays, otherwise open (eject) or close (inject) the
// drive. The hint names the mode; a disabled stop button shows only its face.
class TStopButton : public TPushButton {
 public:
  explicit TStopButton(tk::TComponent* owner);

  TMyStopButtonMode Mode() const { return FMode; }
  void SetMode(TMyStopButtonMode mode);

 protected:
  void PaintGlyph(tk::TCanvas& canvas) override;

 private:
  TMyStopButtonMode FMode = TMyStopButtonMode::Stop;
};
