// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/MainFormLayout.h"
#include "app/OnlineNames.h"
#include "platform/cdaudio/Drives.h"

// What the disc's names work with of the panel; the main form fills it in.
struct TNameActionsPanel {
  tk::TForm* form = nullptr;          // disabled while the naming dialog is open
  TMainFormLayout* layout = nullptr;  // CDROM1, MyDiscMan1, the strip, the tray's items
  cdaudio::Drives* drives = nullptr;
  TOnlineNames* online = nullptr;
  const std::uint32_t* FPlayerMode = nullptr;
  const std::uint8_t* FTrack = nullptr;
  const std::uint8_t* FTrackCount = nullptr;
  // Opens a web address in the desktop's browser. May be empty.
  std::function<void(const std::string& url)> open_url;
};

// The disc's names as the panel offers them: the online lookups and their
// tray items ("Look up names", "Look Up This Disc Again", "Submit Disc to
// MusicBrainz..."), the names a lookup found, and the naming dialog.
class TNameActions {
 public:
  explicit TNameActions(const TNameActionsPanel& panel);

  // The form's handlers of the same names.
  void LookUpNames1Click(tk::TObject* Sender);
  void LookUpAgain1Click(tk::TObject* Sender);
  void SubmitDisc1Click(tk::TObject* Sender);

  // Asks the databases about the disc in the drive, if it needs names.
  void LookUpDiscNames();
  // The tray's items for the disc, enabled as the disc allows.
  void UpdateDiscItems();
  // An answer to review: the naming dialog, filled with it.
  void ReviewNames(const std::string& serial, const TDiscNames& names);
  // `proposed`: names to show in place of the stored ones (null for none).
  void OpenNamingDialog(const TDiscNames* proposed);
  // Names a lookup found for `serial` were stored.
  void NamesFilled(const std::string& serial);

 private:
  // The disc in the drive's table of contents, when it is one to look up
  // (a disc is in, and it is not the demo disc).
  std::optional<cdaudio::Toc> DiscToc();

  tk::TForm* form_;
  TCDROM* CDROM1;
  TMyDiscMan* MyDiscMan1;
  TTitleStrip* PaintBox1;
  tk::TMenuItem* LookUpNames1;
  tk::TMenuItem* LookUpAgain1;
  tk::TMenuItem* SubmitDisc1;
  cdaudio::Drives* drives_;
  TOnlineNames* FOnlineNames;
  const std::uint32_t& FPlayerMode;
  const std::uint8_t& FTrack;
  const std::uint8_t& FTrackCount;
  std::function<void(const std::string&)> open_url_;
};
