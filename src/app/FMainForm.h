// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DeviceCalls.h"
#include "app/DiscResume.h"
#include "app/MainFormLayout.h"
#include "app/NameActions.h"
#include "app/OnlineNames.h"
#include "app/PlayOrder.h"
#include "app/SeekHold.h"
#include "app/ShuffleOrder.h"
#include "app/TrackEntry.h"
#include "app/TrackNotices.h"
#include "app/WaysIn.h"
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
  online::Lookups* lookup = nullptr;
  // Draws the shuffled orders; empty for one seeded from the system.
  TShuffleOrder::TRandom shuffle_random;
  // The desktop's notifications of a new track; empty for none.
  std::function<void(const TTrackNotice&)> notify;
  // Opens a web address in the desktop's browser. May be empty.
  std::function<void(const std::string& url)> open_url;
};

// The player's front panel and the player itself: start-up and shutdown,
// the player state behind the panel, track selection, the transport and the
// window's own behaviours. Its parts: the device calls (DeviceCalls.h), the
// ways a disc comes in and the drives that come and go (WaysIn.h), the
// two-press entry (TrackEntry.h), the seek hold (SeekHold.h), the playing
// order and options (PlayOrder.h), the disc's names (NameActions.h) and the
// event bindings (MainFormEvents.h); the form's handlers hand on to them.
class TMainForm : public tk::TForm, public TMainFormLayout, public TDeviceCalls {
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
  void TrackButton1Click(tk::TObject* Sender) { FEntry->TrackButton1Click(Sender); }
  void TrackButton20PlusClick(tk::TObject* Sender) { FEntry->TrackButton20PlusClick(Sender); }
  void PreTrackTimerTimer(tk::TObject* Sender) { FEntry->PreTrackTimerTimer(Sender); }

  // Transport.
  void PlayButtonClick(tk::TObject* Sender);
  void StopButtonClick(tk::TObject* Sender);
  void SeekDiscTimer(tk::TObject* Sender);
  void PositionButtonClick(tk::TObject* Sender);
  void RepeatButton1Click(tk::TObject* Sender);
  void SkipBackButtonClick(tk::TObject* Sender) { FSeek->SkipBackButtonClick(Sender); }
  void SkipNextButtonClick(tk::TObject* Sender) { FSeek->SkipNextButtonClick(Sender); }
  void SkipBackButtonMouseDown(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                               int X, int Y) {
    FSeek->SkipBackButtonMouseDown(Sender, Button, Shift, X, Y);
  }
  void SkipNextButtonMouseDown(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                               int X, int Y) {
    FSeek->SkipNextButtonMouseDown(Sender, Button, Shift, X, Y);
  }
  void SkipBackButtonMouseUp(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                             int X, int Y) {
    FSeek->SkipBackButtonMouseUp(Sender, Button, Shift, X, Y);
  }
  void SkipNextButtonMouseUp(tk::TObject* Sender, tk::TMouseButton Button, tk::TShiftState Shift,
                             int X, int Y) {
    FSeek->SkipNextButtonMouseUp(Sender, Button, Shift, X, Y);
  }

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
  void LookUpNames1Click(tk::TObject* Sender) { FNames->LookUpNames1Click(Sender); }
  // "Shuffle": the disc in a random order, each track once a pass.
  void Shuffle1Click(tk::TObject* Sender) { FOrder->Shuffle1Click(Sender); }
  // "Resume Discs": a disc that comes back plays on where it was left.
  void ResumeDiscs1Click(tk::TObject* Sender) { FOrder->ResumeDiscs1Click(Sender); }
  // "Notify": a word to the desktop on a new track while the panel is unseen.
  void Notify1Click(tk::TObject* Sender) { FOrder->Notify1Click(Sender); }
  // "Look Up This Disc Again": the disc in the drive asked about now.
  void LookUpAgain1Click(tk::TObject* Sender) { FNames->LookUpAgain1Click(Sender); }
  // "Submit Disc to MusicBrainz...": MusicBrainz's page for adding the disc.
  void SubmitDisc1Click(tk::TObject* Sender) { FNames->SubmitDisc1Click(Sender); }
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
  std::string OpenDiscs(const std::vector<std::string>& Items) { return FWaysIn->OpenDiscs(Items); }
  // The same asked from outside (a later start, the desktop's media
  // controls): checked now, opened once the caller has had its answer, so
  // that a box never holds the answer up. Returns the refusal's line now,
  // "" when the items name a disc.
  std::string AskToOpen(const std::vector<std::string>& Items) { return FWaysIn->AskToOpen(Items); }
  // "&Open Disc Image..." and Ctrl+O: the desktop's file dialog, starting in
  // the folder last used (~/Music at first).
  void OpenImage1Click(tk::TObject*) { FWaysIn->OpenImage(); }
  // One of "Recent &Discs"; one whose file has gone is taken off, with a box.
  // By value: the item that holds the path may be remade while its box is up.
  void RecentDiscClick(std::string Path) { FWaysIn->RecentDiscClick(std::move(Path)); }
  // One of the drives in the tray menu: the player goes there for this run.
  void DriveMenuClick(char Letter) { FWaysIn->DriveMenuClick(Letter); }
  // The tray menu is about to show: the recent discs and the drives now.
  void PopupMenu1Popup(tk::TObject* Sender);

  // Drives that come and go (DriveWatch.h). A drive that appears, or a disc
  // put into another drive, while the panel shows no disc (or the demo disc,
  // which only plays for want of a drive): with `may_move`, the player goes
  // there for this run and waits for its disc as after the load button. A
  // disc put into the drive the panel shows empty starts the same wait. A
  // drive that goes leaves the panel with no disc.
  void DriveArrived(char letter, bool may_move) { FWaysIn->DriveArrived(letter, may_move); }
  void DiscArrived(char letter, bool may_move) { FWaysIn->DiscArrived(letter, may_move); }
  void DriveLeft(char letter) { FWaysIn->DriveLeft(letter); }
  // The drive or its disc went: "No Disc", nothing to play.
  void ShowNothingToPlay();

  // The player's state; the mode is one of the device's mode codes.
  std::uint32_t FPlayerMode = 0;
  std::uint32_t FPosition = 0;
  std::uint8_t FTrack = 0;
  std::uint8_t FTrackCount = 0;
  std::uint32_t FTrackLength = 0;
  std::uint8_t FTrackTens = 0;
  std::uint8_t FEntryTicks = 0;
  std::uint8_t FDiscRetries = 0;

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
  // Plays on, as MciPlayTo says: a shuffled track's play ends with the track.
  void MciPlay();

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
  void SetTimeDigitsToZero();
  // Hidden or minimised: what "Show" brings back.
  bool IsAway() const;
  void MakeParts(const TMainFormServices& services);
  // The panel's wait for a disc, as after the load button.
  void WaitForDisc();
  // What the start-up box says when the drive cannot be opened.
  std::string StartFailureText() const;

  std::unique_ptr<TWaysIn> FWaysIn;
  std::unique_ptr<TTrackEntry> FEntry;
  std::unique_ptr<TSeekHold> FSeek;
  std::unique_ptr<TNameActions> FNames;
  std::unique_ptr<TPlayOrder> FOrder;
  std::unique_ptr<TVolumeLink> FVolume;
  std::unique_ptr<TOnlineNames> FOnlineNames;
  cdaudio::Drives* drives_;
  std::function<void(const std::string&)> track_shown_;
  bool start_failed_ = false;
};
