// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/DeviceCalls.h"
#include "app/RecentDiscs.h"
#include "controls/StopButton.h"
#include "device/CDROM.h"
#include "platform/cdaudio/Drives.h"
#include "platform/store/Registry.h"
#include "toolkit/Form.h"
#include "toolkit/Menus.h"
#include "toolkit/Timer.h"

// What the ways in work with of the panel; the main form fills it in.
struct TWaysInPanel {
  tk::TForm* form = nullptr;  // owns the boxes, the file dialog and the menu items
  TCDROM* CDROM1 = nullptr;   // the drive the player is on
  cdaudio::Drives* drives = nullptr;
  store::TRegIniFile* FRegIni = nullptr;
  TDeviceCalls* device = nullptr;
  std::uint32_t* FPlayerMode = nullptr;
  tk::TTimer* SeekDisc = nullptr;  // the wait for a disc
  TStopButton* StopButton = nullptr;
  tk::TPopupMenu* PopupMenu1 = nullptr;
  tk::TMenuItem* RecentDiscs1 = nullptr;
  // The panel brought into line with its mode.
  std::function<void()> UpdateDisplay;
  // The disc playing or paused: its place kept for when it comes back.
  std::function<void()> KeepPlace;
  // The panel's wait for a disc, as after the load button.
  std::function<void()> WaitForDisc;
  // The drive or its disc went: "No Disc", nothing to play.
  std::function<void()> ShowNothingToPlay;
  std::function<void(tk::TObject*)> StopButtonClick;
};

// The drives and discs that come and go, and every way a disc comes in:
// drops, arguments and later starts, the Open dialog, "Recent &Discs", the
// drives in the tray menu, drives plugged in and taken away. Each ends in
// the panel's own steps: a move to the drive, the wait for a disc, or the
// stop button's steps as if the tray had been opened and closed.
class TWaysIn {
 public:
  explicit TWaysIn(const TWaysInPanel& panel);
  ~TWaysIn();

  // What a drop, an argument, a later start or the desktop's media controls
  // name goes in (TMainForm::OpenDiscs).
  std::string OpenDiscs(const std::vector<std::string>& Items);
  // The same asked from outside, opened once the caller has had its answer.
  std::string AskToOpen(const std::vector<std::string>& Items);
  // "&Open Disc Image...": the desktop's file dialog.
  void OpenImage();
  void RecentDiscClick(std::string Path);
  void DriveMenuClick(char Letter);
  // The tray menu's recent discs and drives, made anew.
  void MakeRecentItems();
  void MakeDriveItems();

  void DriveArrived(char letter, bool may_move);
  void DiscArrived(char letter, bool may_move);
  void DriveLeft(char letter);

  // At start: the image last opened back into the image drive.
  void PutBackLastImage();
  // The disc image `sheet` was read with `serial`: the menu shows it so.
  void ImageSerial(const std::string& sheet, const std::string& serial);

 private:
  // The refusal's line on stderr and its box; returns the line.
  std::string Refuse(const std::string& text, unsigned type);
  // The same for a text marked with TrNoop: English on stderr, the box in the
  // user's language, `args` put into both.
  std::string Refuse(const char* text, std::initializer_list<std::string_view> args, unsigned type);
  // Both: the English line on stderr, `shown` in the box.
  std::string Tell(const std::string& english, const std::string& shown, unsigned type);
  // The image went in: first of the recent discs, and in the drive again at
  // the next start.
  void RememberImage(const std::string& sheet);
  // Store writes of the menu's memory that fail say so on stderr only: the
  // disc plays all the same.
  void Remember(const std::function<void()>& write);
  bool ShowsNoDisc() const;
  // Closes the device and opens it on `letter` for the rest of the run,
  // showing no disc; false (back on the old drive) when it cannot be opened.
  bool MoveToDrive(char letter);
  // A box with the drive's reason.
  void SayCannotOpen(char letter);

  tk::TForm* form_;
  TCDROM* CDROM1;
  cdaudio::Drives* drives_;
  store::TRegIniFile* FRegIni;
  TDeviceCalls& mci_;
  std::uint32_t& FPlayerMode;
  tk::TTimer* SeekDisc;
  TStopButton* StopButton;
  tk::TPopupMenu* PopupMenu1;
  tk::TMenuItem* RecentDiscs1;
  std::function<void()> UpdateDisplay;
  std::function<void()> KeepPlace;
  std::function<void()> WaitForDisc;
  std::function<void()> ShowNothingToPlay;
  std::function<void(tk::TObject*)> StopButtonClick;

  std::deque<std::vector<std::string>> FAsked;  // AskToOpen's, not opened yet
  std::unique_ptr<TRecentDiscs> FRecent;
  std::vector<tk::TMenuItem*> FRecentItems;
  std::vector<tk::TMenuItem*> FDriveItems;
};
