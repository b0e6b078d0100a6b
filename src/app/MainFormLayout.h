// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "app/DsgnApp.h"
#include "app/TitleBar.h"
#include "app/TrayIcon.h"
#include "audio/AudioIO.h"
#include "audio/CDAux.h"
#include "audio/masteraux.h"
#include "catalogue/MyDiscMan.h"
#include "controls/Beeper.h"
#include "controls/Digit.h"
#include "controls/Mbar.h"
#include "controls/ModeButton.h"
#include "controls/NextButton.h"
#include "controls/PlayButton.h"
#include "controls/Powerbutton.h"
#include "controls/PrevButton.h"
#include "controls/RepeatButton.h"
#include "controls/SkipBackButton.h"
#include "controls/StopButton.h"
#include "controls/TitleStrip.h"
#include "controls/TrackButton.h"
#include "controls/Volumebar.h"
#include "controls/minimizebuttom.h"
#include "controls/skipnextbutton.h"
#include "device/CDROM.h"
#include "platform/mixer/Mixer.h"
#include "platform/recorder/RecorderTap.h"
#include "platform/store/Store.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/Menus.h"
#include "toolkit/Timer.h"

// The front panel's stored layout: every component of the main window, made
// in its stored order with its stored properties. The window's class holds
// these fields; its event bindings are made by the window itself.
struct TMainFormLayout {
  TPowerButton* PowerButton1 = nullptr;
  TminimizeButton* minimizeButton1 = nullptr;
  tk::TPanel* Panel1 = nullptr;
  TMBar* LBar[8] = {};  // LBar1 .. LBar8
  TMBar* RBar[8] = {};  // RBar1 .. RBar8
  TVolumebar* Volumebar = nullptr;
  TTitleStrip* PaintBox1 = nullptr;
  TRepeatButton* RepeatButton1 = nullptr;
  TModeButton* ModeButton1 = nullptr;
  tk::TPanel* Panel2 = nullptr;
  TDigit* HTrack = nullptr;
  TDigit* LTrack = nullptr;
  TDigit* HMin = nullptr;
  TDigit* LMin = nullptr;
  TBeeper* Beeper = nullptr;
  TDigit* HSec = nullptr;
  TDigit* LSec = nullptr;
  TPrevButton* PrevButton = nullptr;
  TSkipBackButton* SkipBackButton = nullptr;
  TPlayButton* PlayButton = nullptr;
  TSkipNextButton* SkipNextButton = nullptr;
  TNextButton* NextButton = nullptr;
  TStopButton* StopButton = nullptr;
  TTrackButton* TrackButton[10] = {};  // TrackButton0 .. TrackButton9
  TTrackButton* TrackButton10Plus = nullptr;
  TTrackButton* TrackButton20Plus = nullptr;
  tk::TImage* Image1 = nullptr;
  TAudioIn* AudioIn = nullptr;
  tk::TTimer* Timer = nullptr;
  tk::TTimer* SeekDisc = nullptr;
  tk::TTimer* PreTrackTimer = nullptr;
  tk::TTimer* MFTimer = nullptr;  // the title strip's scroll timer
  tk::TTimer* Mychecker = nullptr;
  TTrayIcon* TrayIcon1 = nullptr;
  tk::TPopupMenu* PopupMenu1 = nullptr;
  tk::TMenuItem* ShowAndHideMenu = nullptr;
  tk::TMenuItem* HintOn1 = nullptr;
  // The menu's groups, each opened by its separator: the ways a disc comes
  // in (NWays), playing options (NOptions), what concerns the disc in the
  // drive (NDisc). An item joins a group with one line in the layout, after
  // the group's last item; a group with nothing in it shows no separator.
  tk::TMenuItem* NWays = nullptr;
  tk::TMenuItem* OpenImage1 = nullptr;    // "&Open Disc Image..."
  tk::TMenuItem* RecentDiscs1 = nullptr;  // "Recent &Discs", a submenu
  // (the drives follow here, made while the menu opens)
  tk::TMenuItem* NOptions = nullptr;
  tk::TMenuItem* LookUpNames1 = nullptr;  // names from the online databases
  tk::TMenuItem* Shuffle1 = nullptr;      // the disc in a random order
  tk::TMenuItem* ResumeDiscs1 = nullptr;  // a disc plays on where it was left
  tk::TMenuItem* Notify1 = nullptr;       // a word to the desktop on a new track
  tk::TMenuItem* NDisc = nullptr;
  tk::TMenuItem* LookUpAgain1 = nullptr;  // the disc in the drive asked about now
  tk::TMenuItem* SubmitDisc1 = nullptr;   // MusicBrainz's page for adding it
  tk::TMenuItem* N2 = nullptr;
  tk::TMenuItem* About1 = nullptr;
  tk::TMenuItem* N1 = nullptr;
  tk::TMenuItem* Exit1 = nullptr;
  TCDAux* CDAux1 = nullptr;
  TMasterAux* MasterAux1 = nullptr;
  TDesignApp* DesignApp1 = nullptr;
  TCDROM* CDROM1 = nullptr;
  TTitlebar* Titlebar1 = nullptr;
  TMyDiscMan* MyDiscMan1 = nullptr;
};

// What the layout's components stand on: the catalogue's store, the
// recording of what is played (for the meter) and the mixer (for the volumes).
struct TMainFormLayoutServices {
  std::shared_ptr<store::Store> store;
  sound::RecorderTap* heard = nullptr;
  sound::Mixer* mixer = nullptr;
};

// Builds the layout on `form` (which owns everything), then calls Loaded on
// each component in creation order.
void CreateMainFormLayout(tk::TForm& form, TMainFormLayout& c,
                          const TMainFormLayoutServices& services);
