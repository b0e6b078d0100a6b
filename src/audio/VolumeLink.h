// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "audio/CDAux.h"
#include "audio/masteraux.h"
#include "toolkit/Timer.h"

// Keeps the volume bar and the master volume in step, and sets the volumes
// at start-up. The bar is set on the master volume on a release over it;
// the checker timer brings the bar back to the master volume, so changes by
// other programs show, except while a button is held on the bar.
//
// The main window's handlers are one call each:
//   FormCreate      -> SetUp()
//   Volumebarclick  -> BarClick()
//   VolumebarMouseDown / VolumebarMouseUp -> BarMouseDown() / BarMouseUp()
//   MycheckerTimer  -> CheckerTimer()
class TVolumeLink {
 public:
  // What the rules need of the bar (a TVolumebar).
  class Bar {
   public:
    virtual ~Bar() = default;
    virtual int Volume() const = 0;
    virtual void SetVolume(int level) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetHint(std::string hint) = 0;
  };

  TVolumeLink(TCDAux& cd, TMasterAux& master, tk::TTimer& checker, std::unique_ptr<Bar> bar);
  // Any control with Volume/SetVolume, SetEnabled and SetHint.
  template <class Control>
  TVolumeLink(TCDAux& cd, TMasterAux& master, tk::TTimer& checker, Control& bar)
      : TVolumeLink(cd, master, checker, std::make_unique<BarOf<Control>>(bar)) {}

  static constexpr const char* kNoVolumeHint = "No Volume Control";
  // The levels start-up raises a volume at the bottom to.
  static constexpr int kLowestCdLevel = 3;
  static constexpr int kMasterLevelFromSilence = 2;
  // The checker's period and slack: together under half a second, the most
  // a change may take to show; the slack outlasts the gap between the title
  // strip's steps, so the poll always shares one of their wakes.
  static constexpr int kCheckerMs = 250;
  static constexpr int kCheckerSlackMs = 250;
  // Off screen nobody sees the bar: half a second, with as much slack, so
  // that the poll shares the wakes of the other slow polls.
  static constexpr int kCheckerOffScreenMs = 500;

  // Start-up: the CD line no lower than 3, a silent master at 2, and the
  // bar on the master volume, or dark and disabled without one. While the
  // mixer has not listed its devices yet, the master's part waits for the
  // first checker tick after it has.
  void SetUp();
  void BarClick();
  void BarMouseDown();
  void BarMouseUp();
  // Also chooses the devices again when the mixer listed them anew (the
  // way out changed), and shows what was chosen.
  void CheckerTimer();
  // Off screen nobody sees the bar: the checker slows down, and the bar is
  // brought up to date the moment the panel is seen again.
  void PanelShowing(bool seen);

  static constexpr const char* kVolumeHint = "Volume Control";

 private:
  // The master's part of start-up, or of a new choice.
  void ShowMaster(bool starting);

  template <class Control>
  class BarOf final : public Bar {
   public:
    explicit BarOf(Control& c) : c_(c) {}
    int Volume() const override { return c_.Volume(); }
    void SetVolume(int level) override { c_.SetVolume(level); }
    void SetEnabled(bool enabled) override { c_.SetEnabled(enabled); }
    void SetHint(std::string hint) override { c_.SetHint(std::move(hint)); }

   private:
    Control& c_;
  };

  TCDAux& FCDAux;
  TMasterAux& FMasterAux;
  tk::TTimer& FChecker;
  std::unique_ptr<Bar> FBar;
  bool FOffScreen = false;
  bool FCheckOnShow = false;    // the checker ran when the panel went
  bool FMasterPending = false;  // start-up waits for the mixer's list
};
