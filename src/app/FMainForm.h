// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DiscResume.h"
#include "app/MainFormLayout.h"
#include "app/OnlineNames.h"
#include "app/RecentDiscs.h"
#include "app/ShuffleOrder.h"
#include "app/TrackNotices.h"
#include "audio/VolumeLink.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/store/Registry.h"
#include "toolkit/Form.h"

// What the front panel works with, made by the program (or a test) before
// the window: the drives, the CD audio device on them, the settings store,
// what is heard and the mixer.
struct TMainFormServices : TMainFormLayoutServices {
  cdaudio::Drives* drives = nullptr;
  cdaudio::Device* device = nullptr;
  // Told the name of each track the panel comes to, "Track n" while it has
  // none of its own: the name of the sound stream. May be empty.
  std::function<void(const std::string&)> track_shown;
  // The online name lookups; null for none.
  online::NameLookup* lookup = nullptr;
  // Draws the shuffled orders; empty for one seeded from the system.
  TShuffleOrder::TRandom shuffle_random;
  // The desktop's notifications of a new track; empty for none.
  std::function<void(const TTrackNotice&)> notify;
  // Opens a web address in the desktop's browser. May be empty.
  std::function<void(const std::string& url)> open_url;
};

// The player's front panel and the player itself: start-up and shutdown,
// the device commands, the player state behind the panel, track selection,
// the transport and the window's own behaviours.
class TMainForm : public tk::TForm, public TMainFormLayout {
 public:
  TMainForm(tk::TComponent* owner, const TMainFormServices& services);
  ~TMainForm() override;

  // Start-up and shutdown.
  void FormCreate(tk::TObject* Sender);
  void FormClose(tk::TObject* Sender, tk::TCloseAction& Action);
  void PowerButtonClick(tk::TObject* Sender);
  // The device could not be opened: the program ends without having run.
  bool StartFailed() const { return start_failed_; }

  // Status polling and the end of a play.
  void TimerTimer(tk::TObject* Sender);
  void MMMciNotify(tk::TMessage& Message);

  // Track selection.
  void TrackButton1Click(tk::TObject* Sender);
  void TrackButton20PlusClick(tk::TObject* Sender);
  void PreTrackTimerTimer(tk::TObject* Sender);

  // Transport.
  void PlayButtonClick(tk::TObject* Sender);
  void StopButtonClick(tk::TObject* Sender);
  void SeekDiscTimer(tk::TObject* Sender);
  void PositionButtonClick(tk::TObject* Sender);
  void RepeatButton1Click(tk::TObject* Sender);
  void SkipBackButtonClick(tk::TObject* Sender);
  void SkipNextButtonClick(tk::TObject* Sender);
  void SkipBackButtonMouseDown(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                               int X, int Y);
  void SkipNextButtonMouseDown(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                               int X, int Y);
  void SkipBackButtonMouseUp(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                             int X, int Y);
  void SkipNextButtonMouseUp(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                             int X, int Y);

  // The window: dragging by the body, hiding to the notification area,
  // hints and the About box.
  void FormMouseDown(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift, int X,
                     int Y);
  void FormMouseMove(tk::TObject* Sender, tk::TShiftState Shift, int X, int Y);
  void FormMouseUp(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift, int X,
                   int Y);
  void ShowAndHideMenuClick(tk::TObject* Sender);
  void HintOn1Click(tk::TObject* Sender);
  // "Look up names": the online databases on or off.
  void LookUpNames1Click(tk::TObject* Sender);
  // "Shuffle": the disc in a random order, each track once a pass.
  void Shuffle1Click(tk::TObject* Sender);
  // "Resume Discs": a disc that comes back plays on where it was left.
  void ResumeDiscs1Click(tk::TObject* Sender);
  // "Notify": a word to the desktop on a new track while the panel is unseen.
  void Notify1Click(tk::TObject* Sender);
  // "Look Up This Disc Again": the disc in the drive asked about now.
  void LookUpAgain1Click(tk::TObject* Sender);
  // "Submit Disc to MusicBrainz...": MusicBrainz's page for adding the disc.
  void SubmitDisc1Click(tk::TObject* Sender);
  void About1Click(tk::TObject* Sender);
  // "Set disc Name": the naming dialog, with this window disabled until it
  // closes (its timers go on).
  void ModeButton1Click(tk::TObject* Sender);
  // The level meter and the volume.
  bool AudioInBufferFilled(const void* Buffer, std::int32_t& Size);
  void Volumebarclick(tk::TObject* Sender);
  void VolumebarMouseDown(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                          int X, int Y);
  void VolumebarMouseUp(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift, int X,
                        int Y);
  void MycheckerTimer(tk::TObject* Sender);

  // A second start asked this one to come forward.
  void ComeForward();
  // A disc image dropped on the panel goes in as OpenDiscs says.
  void FormDropFiles(tk::TObject* Sender, const std::vector<std::string>& Paths);
  // What a drop, an argument, a later start or the desktop's media controls
  // name (DroppedDisc.h) goes in: a disc image into an image drive as if the
  // tray had been opened and closed with it (a player on a CD drive moves
  // to the image drive for the rest of the run), a CD drive's node or
  // cdda:// URI moves the player to that drive. Further sheets go to the
  // recent discs, with one line. A refusal is one line on stderr and a box,
  // and is returned; "" when the disc went in.
  std::string OpenDiscs(const std::vector<std::string>& Items);
  // The same asked from outside (a later start, the desktop's media
  // controls): checked now, opened once the caller has had its answer, so
  // that a box never holds the answer up. Returns the refusal's line now,
  // "" when the items name a disc.
  std::string AskToOpen(const std::vector<std::string>& Items);
  // "&Open Disc Image..." and Ctrl+O: the desktop's file dialog, starting in
  // the folder last used (~/Music at first).
  void OpenImage1Click(tk::TObject* Sender);
  // One of "Recent &Discs"; one whose file has gone is taken off, with a box.
  // By value: the item that holds the path may be remade while its box is up.
  void RecentDiscClick(std::string Path);
  // One of the drives in the tray menu: the player goes there for this run.
  void DriveMenuClick(char Letter);
  // The tray menu is about to show: the recent discs and the drives now.
  void PopupMenu1Popup(tk::TObject* Sender);

  // Drives that come and go (DriveWatch.h). A drive that appears, or a disc
  // put into another drive, while the panel shows no disc (or the demo disc,
  // which only plays for want of a drive): with `may_move`, the player goes
  // there for this run and waits for its disc as after the load button. A
  // disc put into the drive the panel shows empty starts the same wait. A
  // drive that goes leaves the panel with no disc.
  void DriveArrived(char letter, bool may_move);
  void DiscArrived(char letter, bool may_move);
  void DriveLeft(char letter);
  // The drive or its disc went: "No Disc", nothing to play.
  void ShowNothingToPlay();

  // The device layer's state.
  std::uint16_t FDeviceID = 0;
  std::uint32_t FMciError = 0;

  // The player's state; the mode is one of the device's mode codes.
  std::uint32_t FPlayerMode = 0;
  std::uint32_t FPosition = 0;
  std::uint8_t FTrack = 0;
  std::uint8_t FTrackCount = 0;
  std::uint32_t FTrackLength = 0;
  std::uint8_t FTrackTens = 0;
  std::uint8_t FEntryTicks = 0;
  std::uint8_t FDiscRetries = 0;
  bool FResumeAfterSeek = false;

  // Dragging the window.
  bool FDragging = false;
  int FDownX = 0;
  int FDownY = 0;
  // A right press on the body: its release opens the tray's menu there.
  bool FMenuPress = false;

  std::unique_ptr<store::TRegIniFile> FRegIni;

  // The shuffled pass, while shuffling and a disc plays or pauses in it.
  std::unique_ptr<TShuffleOrder> FShuffle;
  // The play the device runs ends with its track (a shuffled one).
  bool FPlayEndsWithTrack = false;
  // Where each disc was left.
  std::unique_ptr<TDiscResume> FResume;
  std::unique_ptr<TTrackNotices> FNotices;

 protected:
  void WndProc(tk::TMessage& message) override;
  // Off screen (in the tray, minimised) the meter's capture stops, so
  // nothing wakes the program for it; back on screen it starts again if
  // the disc plays, and the meter shows the next buffer.
  void CMShowingChanged(tk::TMessage& message) override;

 private:
  // One call to the device each; those that record keep the code in FMciError.
  void MciOpen();
  void MciClose();
  void MciSetTMSF();
  void MciPlay();
  void MciPause();
  void MciStop();
  void MciSeekToStart();
  void MciSeekTo(std::uint32_t position);
  std::uint32_t MciTrackStart(std::uint8_t track);
  void MciOpenDoor();
  std::uint32_t MciCloseDoor();
  std::uint32_t MciTrackCount();
  std::uint32_t MciCurrentTrack();
  std::uint32_t MciPosition();
  std::uint32_t MciTrackLength();
  std::uint32_t MciMode();
  bool MciReady();
  void MciRewind();
  void MciSeekToTrack(std::uint8_t track);

  void ReadDisc();
  void ReadTrack();
  void ShowTrack();
  void ShowTime();
  void ClearDigits();
  bool FOffScreen = false;  // the panel went off screen while shown
  void ClearMeter();
  void UpdateDisplay();
  void ShowTrackButtons();
  void SelectTrack();
  // Ends a pending two-press entry without a choice: the buttons as before it.
  void EndEntry();
  void SeekButtonDown(tk::TMouseButton button, void (TMainForm::*step)(tk::TObject*));
  void SeekButtonUp();
  void SetTimeDigitsToZero();
  // Shuffling: with a pass, and the disc's audio tracks to draw one from.
  bool Shuffled() const;
  std::vector<std::uint8_t> AudioTracks();
  // A new pass, starting with `first` (else a drawn track), which the device
  // is then positioned at.
  void StartShuffledPass(std::uint8_t first = 0);
  // A play that ended with its track goes on with the next one, in the pass
  // or in the disc's order; false at the end, which ends as the disc's does.
  bool PlayAfterTrack();
  // Where a disc just read starts: where it was left, at the first of a new
  // shuffled pass, or where the device put it.
  void PlaceNewDisc();
  // The disc playing or paused: its place kept for when it comes back.
  void KeepPlace();
  // A check item of the playing options switched and stored; its new state.
  bool ToggleOption(tk::TMenuItem* item, const char* setting);
  // Hidden or minimised: what "Show" brings back.
  bool IsAway() const;
  void BindEvents();
  // The panel's wait for a disc, as after the load button.
  void WaitForDisc();
  bool ShowsNoDisc() const;
  // Closes the device and opens it on `letter` for the rest of the run,
  // showing no disc; false (back on the old drive) when it cannot be opened.
  bool MoveToDrive(char letter);
  // A box with the drive's reason.
  void SayCannotOpen(char letter);
  // What the start-up box says when the drive cannot be opened.
  std::string StartFailureText() const;

  // Asks the databases about the disc in the drive, if it needs names.
  void LookUpDiscNames();
  // The disc in the drive's table of contents, when it is one to look up
  // (a disc is in, and it is not the demo disc).
  std::optional<cdaudio::Toc> DiscToc();
  // The tray's items for the disc, enabled as the disc allows.
  void UpdateDiscItems();
  // An answer to review: the naming dialog, filled with it.
  void ReviewNames(const std::string& serial, const TDiscNames& names);
  // `proposed`: names to show in place of the stored ones (null for none).
  void OpenNamingDialog(const TDiscNames* proposed);
  std::function<void(const std::string&)> open_url_;
  // Names a lookup found for `serial` were stored.
  void NamesFilled(const std::string& serial);

  // The refusal's line on stderr and its box; returns the line.
  std::string Refuse(const std::string& text, unsigned type);
  // The same for a text marked with TrNoop: English on stderr, the box in the
  // user's language, `args` put into both.
  std::string Refuse(const char* text, std::initializer_list<std::string_view> args, unsigned type);
  // The image went in: first of the recent discs, and in the drive again at
  // the next start.
  void RememberImage(const std::string& sheet);
  // At start: the image last opened back into the image drive.
  void PutBackLastImage();
  // Store writes of the menu's memory that fail say so on stderr only: the
  // disc plays all the same.
  void Remember(const std::function<void()>& write);
  void MakeRecentItems();
  void MakeDriveItems();

  std::deque<std::vector<std::string>> FAsked;  // AskToOpen's, not opened yet
  std::unique_ptr<TRecentDiscs> FRecent;
  std::vector<tk::TMenuItem*> FRecentItems;
  std::vector<tk::TMenuItem*> FDriveItems;
  std::unique_ptr<TVolumeLink> FVolume;
  std::unique_ptr<TOnlineNames> FOnlineNames;
  cdaudio::Drives* drives_;
  std::function<void(const std::string&)> track_shown_;
  cdaudio::Device& device_;
  bool start_failed_ = false;
};
