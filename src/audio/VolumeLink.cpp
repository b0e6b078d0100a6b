// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/VolumeLink.h"

// Couples the bar to the master device in both directions: a click pushes the bar's level out, and
// a timer tick pulls the device's level back. The devices and timer are only referenced, so they
// must outlive this object. SetUp comes first, and a press stops the ticks until release.
TVolumeLink::TVolumeLink(TCDAux& cd, TMasterAux& master, tk::TTimer& checker,
                         std::unique_ptr<Bar> bar)
    : FCDAux(cd), FMasterAux(master), FChecker(checker), FBar(std::move(bar)) {}

void TVolumeLink::SetUp() {
  if (FCDAux.Active() && FCDAux.GetVolume() < kLowestCdLevel) FCDAux.SetVolume(kLowestCdLevel);
  // Until the mixer is listed the bar keeps its stored look.
  FMasterPending = FMasterAux.Waiting();
  if (!FMasterPending) ShowMaster(true);
}

void TVolumeLink::ShowMaster(bool starting) {
  if (FMasterAux.Active()) {
    if (starting && FMasterAux.GetVolume() < 1) FMasterAux.SetVolume(kMasterLevelFromSilence);
    FBar->SetEnabled(true);
    FBar->SetHint(kVolumeHint);
    FBar->SetVolume(FMasterAux.GetVolume());
  } else {
    FBar->SetVolume(0);
    FBar->SetEnabled(false);
    FBar->SetHint(kNoVolumeHint);
  }
}

void TVolumeLink::BarClick() {
  if (FMasterAux.Active()) FMasterAux.SetVolume(FBar->Volume());
}

void TVolumeLink::BarMouseDown() {
  if (FChecker.Enabled()) FChecker.SetEnabled(false);
}

void TVolumeLink::BarMouseUp() {
  // The first tick comes a whole period after the release.
  if (!FChecker.Enabled()) FChecker.SetEnabled(true);
}

void TVolumeLink::PanelShowing(bool seen) {
  if (seen == !FOffScreen) return;
  FOffScreen = !seen;
  // A checker stopped by a button held on the bar stays stopped.
  if (seen && FChecker.Enabled()) CheckerTimer();
  FChecker.SetInterval(seen ? kCheckerMs : kCheckerOffScreenMs);
  FChecker.SetSlack(seen ? kCheckerSlackMs : kCheckerOffScreenMs);
}

void TVolumeLink::CheckerTimer() {
  FCDAux.Follow();
  if (FMasterAux.Follow() || (FMasterPending && !FMasterAux.Waiting())) {
    ShowMaster(FMasterPending);
    FMasterPending = false;
    return;
  }
  if (!FMasterAux.Active()) return;
  const int level = FMasterAux.GetVolume();
  if (level != FBar->Volume()) FBar->SetVolume(level);
}
