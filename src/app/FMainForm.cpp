// SPDX-License-Identifier: GPL-3.0-or-later
// Over 600 lines: what stays here is the panel's own rules, which read as
// one: start-up and shutdown, the status polling and the display, the track
// buttons by the track count, the transport with the wait for a disc, and
// the window's behaviours, all on the player's state this form holds. What
// reads alone has gone to the parts named in FMainForm.h.
#include "app/FMainForm.h"

#include <optional>

#include "app/MainFormEvents.h"
#include "app/Settings.h"
#include "app/StartSetting.h"
#include "audio/LevelMeter.h"
#include "platform/cdaudio/Mci.h"
#include "platform/time/StartTrace.h"
#include "toolkit/Application.h"
#include "toolkit/Messages.h"
#include "toolkit/Translate.h"

using namespace tk;
using namespace cdaudio;

namespace {

constexpr char kSettingsKey[] = "CD Player";
constexpr std::uint8_t kDiscPolls = 21;

void Enable(TControl* c, bool on) {
  if (c->Enabled() != on) c->SetEnabled(on);
}

void Enable(TTimer* t, bool on) {
  if (t->Enabled() != on) t->SetEnabled(on);
}

}  // namespace

TMainForm::TMainForm(TComponent* owner, const TMainFormServices& services)
    : TForm(owner),
      TDeviceCalls(*services.device),
      drives_(services.drives),
      track_shown_(services.track_shown) {
  timing::TraceStartStep("lookups");
  CreateMainFormLayout(*this, *this, services);
  timing::TraceStartStep("layout");
  FVolume = std::make_unique<TVolumeLink>(*CDAux1, *MasterAux1, *Mychecker, *Volumebar);
  CDROM1->SetDrives(drives_);
  SetIcon(TrayIcon1->Icon());
  FRegIni = std::make_unique<store::TRegIniFile>(services.store, "Quorvane");
  FOnlineNames = std::make_unique<TOnlineNames>(services.lookup, services.store);
  FOnlineNames->OnFilled = [this](const std::string& serial) { FNames->NamesFilled(serial); };
  FResume = std::make_unique<TDiscResume>(*MyDiscMan1);
  FNotices = std::make_unique<TTrackNotices>(services.notify);
  FShuffle = std::make_unique<TShuffleOrder>(
      services.shuffle_random ? services.shuffle_random : TShuffleOrder::SystemRandom());
  FOnlineNames->OnReview = [this](const std::string& serial, const TDiscNames& names) {
    FNames->ReviewNames(serial, names);
  };
  MakeParts(services);
  Handle();  // the device thread posts its notices here
  BindMainFormEvents(*this);
}

TMainForm::~TMainForm() = default;

// The form's parts, each told the panel's state and steps it works with.
void TMainForm::MakeParts(const TMainFormServices& services) {
  auto play = [this] { MciPlay(); };
  FWaysIn = std::make_unique<TWaysIn>(
      TWaysInPanel{.form = this,
                   .CDROM1 = CDROM1,
                   .drives = drives_,
                   .FRegIni = FRegIni.get(),
                   .device = this,
                   .FPlayerMode = &FPlayerMode,
                   .SeekDisc = SeekDisc,
                   .StopButton = StopButton,
                   .PopupMenu1 = PopupMenu1,
                   .RecentDiscs1 = RecentDiscs1,
                   .UpdateDisplay = [this] { UpdateDisplay(); },
                   .KeepPlace = [this] { FOrder->KeepPlace(); },
                   .WaitForDisc = [this] { WaitForDisc(); },
                   .ShowNothingToPlay = [this] { ShowNothingToPlay(); },
                   .StopButtonClick = [this](TObject* s) { StopButtonClick(s); }});
  FEntry = std::make_unique<TTrackEntry>(
      TTrackEntryPanel{.layout = this,
                       .FTrack = &FTrack,
                       .FTrackCount = &FTrackCount,
                       .FPosition = &FPosition,
                       .FTrackTens = &FTrackTens,
                       .FEntryTicks = &FEntryTicks,
                       .ShowTrackButtons = [this] { ShowTrackButtons(); },
                       .SelectTrack = [this] { SelectTrack(); }});
  FSeek = std::make_unique<TSeekHold>(TSeekHoldPanel{.layout = this,
                                                     .device = this,
                                                     .FPosition = &FPosition,
                                                     .FTrack = &FTrack,
                                                     .FTrackLength = &FTrackLength,
                                                     .MciPlay = play,
                                                     .ClearMeter = [this] { ClearMeter(); },
                                                     .ShowTime = [this] { ShowTime(); }});
  FNames = std::make_unique<TNameActions>(TNameActionsPanel{.form = this,
                                                            .layout = this,
                                                            .drives = drives_,
                                                            .online = FOnlineNames.get(),
                                                            .FPlayerMode = &FPlayerMode,
                                                            .FTrack = &FTrack,
                                                            .FTrackCount = &FTrackCount,
                                                            .open_url = services.open_url});
  FOrder = std::make_unique<TPlayOrder>(
      TPlayOrderPanel{.layout = this,
                      .mci = this,
                      .device = services.device,
                      .drives = drives_,
                      .FRegIni = FRegIni.get(),
                      .FShuffle = FShuffle.get(),
                      .FResume = FResume.get(),
                      .FNotices = FNotices.get(),
                      .FPlayerMode = &FPlayerMode,
                      .FPosition = &FPosition,
                      .FTrack = &FTrack,
                      .FTrackCount = &FTrackCount,
                      .FTrackLength = &FTrackLength,
                      .MciPlay = play,
                      .ShowTrack = [this] { ShowTrack(); },
                      .SetTimeDigitsToZero = [this] { SetTimeDigitsToZero(); }});
}

void TMainForm::CMShowingChanged(TMessage& message) {
  TForm::CMShowingChanged(message);
  FOffScreen = message.WParam == 0;
  FVolume->PanelShowing(!FOffScreen);
  if (FOffScreen) {
    if (AudioIn->Capturing()) AudioIn->StopNow();
    ClearMeter();
  } else if (FPlayerMode == MCI_MODE_PLAY) {
    if (AudioIn->Draining()) AudioIn->StopNow();
    if (!AudioIn->Capturing()) AudioIn->StartCapture(&AudioIn);
  }
}

void TMainForm::WndProc(TMessage& message) {
  if (message.Msg == MM_MCINOTIFY) {
    MMMciNotify(message);
    return;
  }
  TForm::WndProc(message);
}

// --- start-up and shutdown -------------------------------------------------

void TMainForm::FormCreate(TObject*) {
  FRegIni->OpenKey(kSettingsKey, true);
  const auto repeat = ReadStartSetting(*FRegIni, "Repeat");
  const auto number = repeat ? store::ParseWholeNumber(*repeat) : std::nullopt;
  RepeatButton1->SetContinue(number && *number != 0);
  LookUpNames1->SetChecked(FOnlineNames->Enabled());
  // The playing options: a missing or unreadable value is the default.
  auto option = [this](const char* name, bool fallback) {
    const auto text = ReadStartSetting(*FRegIni, name);
    const auto value = text ? store::ParseWholeNumber(*text) : std::nullopt;
    return value ? *value != 0 : fallback;
  };
  Shuffle1->SetChecked(option(TPlayOrder::kShuffleSetting, false));
  ResumeDiscs1->SetChecked(option(TDiscResume::kSwitch, false));
  FResume->SetEnabled(ResumeDiscs1->Checked());
  Notify1->SetChecked(option(TTrackNotices::kSwitch, true));
  FNotices->SetEnabled(Notify1->Checked());

  auto drive = ReadStartSetting(*FRegIni, "Default Drive");
  // A letter that names no drive here (another computer's, a drive since
  // unplugged) reads as missing: the scan finds one and stores it.
  if (drive && !drive->empty() && drives_ != nullptr && drives_->Find((*drive)[0]) == nullptr)
    drive.reset();
  if (!drive) {
    // The first drive from D that holds an audio disc; none up to Z leaves D.
    char found = 'D';
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
      CDROM1->SetDrive(letter);
      if (CDROM1->AudioDisc()) {
        found = letter;
        break;
      }
    }
    CDROM1->SetDrive(found);
    // A store that cannot be written (read-only, full, locked by another
    // program) says so, and the start goes on with the drive found.
    try {
      FRegIni->WriteString("", "Default Drive", std::string(1, found));
    } catch (const std::exception& e) {
      ShowSettingsFailure(e);
    }
  } else {
    CDROM1->SetDrive(drive->empty() ? 'D' : (*drive)[0]);
  }
  FWaysIn->PutBackLastImage();

  MciOpen(CDROM1->Drive());
  if (FMciError != 0) {
    start_failed_ = true;
    MessageBox(this, StartFailureText(), Tr("TMainForm", "Quorvane CD Player Error"),
               MB_OK | MB_ICONERROR);
    Application->Terminate();
    return;
  }
  MciSetTMSF();
  FSeek->FResumeAfterSeek = false;

  if (MciReady()) {
    try {
      ReadDisc();
    } catch (const std::exception& e) {
      // The disc's names could not be stored: it plays under the defaults.
      ShowSettingsFailure(e);
    }
    FOrder->PlaceNewDisc();
    ReadTrack();
    ShowTrack();
    ShowTime();
    if (MciMode() != MCI_MODE_PLAY) MciPlay();
    FPlayerMode = MCI_MODE_PLAY;
    ShowTrackButtons();
    UpdateDisplay();
  } else {
    FDiscRetries = 0;
    FPlayerMode = MCI_MODE_NOT_READY;
    ShowTrackButtons();
    UpdateDisplay();
  }
  FVolume->SetUp();
  // A tray that shows the menu by itself has its items from the start.
  PopupMenu1Popup(this);
}

std::string TMainForm::StartFailureText() const {
  const cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
  const std::string why = drive != nullptr ? drive->Problem() : "";
  // Held by another program, or no reason known: the classic advice fits.
  if (why.empty() || FMciError == MCIERR_MUST_USE_SHAREABLE) {
    return Tr("TMainForm",
              "CD-Audio Device not read\ror being used by another application\r"
              "Close others CD-Audio Application\rand restart Quorvane CD Player again");
  }
  // Otherwise the system's reason and what to do about it, where the user
  // looks rather than on stderr.
  return Args(Tr("TMainForm", "CD-Audio Device not read\r%1\rthen restart Quorvane CD Player"),
              {why});
}

void TMainForm::FormClose(TObject*, TCloseAction&) {
  Timer->SetEnabled(false);
  MFTimer->SetEnabled(false);
  FOrder->KeepPlace();
  if (FDeviceID != 0) {
    if (MciMode() == MCI_MODE_PLAY) MciStop();
    MciClose();
  }
  if (AudioIn->Capturing()) AudioIn->StopWhenDrained();
  try {
    // A new disc's names, if the panel never came to show them.
    MyDiscMan1->WriteHeld();
  } catch (const std::exception&) {
    // Said when they were first refused, if they were; they are the disc's
    // own or defaults, and come again at its next insert.
  }
  try {
    FRegIni->WriteBool("", "Repeat", RepeatButton1->Continue());
  } catch (const std::exception& e) {
    // The user asked to quit: say why the setting was lost, then quit.
    ShowSettingsFailure(e);
  }
  Application->Terminate();
}

void TMainForm::PowerButtonClick(TObject*) {
  Close();
}

void TMainForm::MciPlay() {
  FPlayEndsWithTrack = FOrder->Shuffled();
  // A shuffled track ends with itself; its end's notice plays the next one.
  MciPlayTo(Handle(), FPlayEndsWithTrack ? FShuffle->Current() : 0);
}

// --- player state and display ----------------------------------------------

void TMainForm::ReadDisc() {
  FShuffle->Clear();  // a pass is of one disc
  FTrackCount = std::uint8_t(MciTrackCount());
  // A disc seen for the first time is named by its CD-Text, where it has
  // any, and so is one named by it before whose text has changed since.
  // The panel shows those names at once; they are stored, in one
  // transaction, once it has shown them, so that no sync of the disk
  // delays the first frame.
  MyDiscMan1->OpenDiscHeld(CDROM1->SerialID(), FTrackCount, CDROM1->DiscNames());
  if (MyDiscMan1->Holding())
    AfterFirstFrame([this] {
      try {
        MyDiscMan1->WriteHeld();
      } catch (const std::exception& e) {
        // Refused (a lock says so once): the panel keeps showing them.
        ShowSettingsFailure(e);
      }
    });
  // An image's serial beside its place in the recent discs, for the menu.
  if (const cdaudio::Drive* d = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
      d != nullptr && d->TakesImages())
    FWaysIn->ImageSerial(d->Name(), CDROM1->SerialID());
  // Then, if every name is still a default, the online databases.
  FNames->LookUpDiscNames();
}

void TMainForm::ReadTrack() {
  FTrack = std::uint8_t(MciCurrentTrack());
  FTrackLength = MciTrackLength(FTrack);
}

void TMainForm::ShowTrack() {
  HTrack->SetValue(FTrack / 10);
  LTrack->SetValue(FTrack % 10);
  PaintBox1->SetTitleText(TMyDiscMan::Shown(MyDiscMan1->TrackName(FTrack)));
  if (track_shown_ && FTrack > 0) track_shown_(MyDiscMan1->TrackTitle(FTrack));
  // A track that plays or pauses; not the start-up's, nor a stopped disc's.
  if (FPlayerMode == MCI_MODE_PLAY || FPlayerMode == MCI_MODE_PAUSE)
    FNotices->TrackShown(*MyDiscMan1, FTrack, OnScreen());
}

void TMainForm::ShowTime() {
  const std::uint8_t m = TmsfMinutes(FPosition);
  const std::uint8_t s = TmsfSeconds(FPosition);
  HMin->SetValue(m / 10);
  LMin->SetValue(m % 10);
  HSec->SetValue(s / 10);
  LSec->SetValue(s % 10);
}

void TMainForm::SetTimeDigitsToZero() {
  for (TDigit* d : {HMin, LMin, HSec, LSec})
    d->SetValue(0);
}

void TMainForm::ClearDigits() {
  Beeper->SetActive(true);
  for (TDigit* d : {HTrack, LTrack, HMin, LMin, HSec, LSec})
    d->SetValue(0);
}

void TMainForm::ClearMeter() {
  for (TMBar* bar : LBar)
    bar->SetPeak(0);
  for (TMBar* bar : RBar)
    bar->SetPeak(0);
}

void TMainForm::UpdateDisplay() {
  switch (FPlayerMode) {
    case MCI_MODE_PLAY:
      Enable(PlayButton, true);
      PlayButton->SetMode(TMyPlayButtonMode::Pause);
      StopButton->SetMode(TMyStopButtonMode::Stop);
      SkipBackButton->SetEnabled(true);
      SkipNextButton->SetEnabled(true);
      Enable(Timer, true);
      // A capture still draining from a stop just before would close during
      // this play and leave the meter dark: start it afresh. Off screen the
      // meter waits until it is seen.
      if (AudioIn->Draining()) AudioIn->StopNow();
      if (!FOffScreen && !AudioIn->Capturing()) AudioIn->StartCapture(&AudioIn);
      Enable(ModeButton1, true);
      break;
    case MCI_MODE_PAUSE:
      Enable(PlayButton, true);
      PlayButton->SetMode(TMyPlayButtonMode::Play);
      StopButton->SetMode(TMyStopButtonMode::Stop);
      Beeper->SetActive(true);
      SkipBackButton->SetEnabled(true);
      SkipNextButton->SetEnabled(true);
      Enable(Timer, false);
      if (AudioIn->Capturing()) AudioIn->StopNow();
      Enable(ModeButton1, true);
      ClearMeter();
      break;
    case MCI_MODE_STOP:
      Enable(PlayButton, true);
      PlayButton->SetMode(TMyPlayButtonMode::Play);
      StopButton->SetMode(TMyStopButtonMode::Eject);
      Beeper->SetActive(true);
      Enable(Timer, false);
      if (AudioIn->Capturing()) AudioIn->StopWhenDrained();
      FPosition = MciPosition();
      FTrack = TmsfTrack(FPosition);
      FTrackLength = MciTrackLength(FTrack);  // seeks stop at this track's end
      ShowTrack();
      ShowTime();
      NextButton->SetEnabled(true);
      PrevButton->SetEnabled(true);
      ClearMeter();
      SkipBackButton->SetEnabled(true);
      SkipNextButton->SetEnabled(true);
      // The stopped player names the disc, not the track.
      PaintBox1->SetTitleText(TMyDiscMan::Shown(MyDiscMan1->Artist()) + " " +
                              TMyDiscMan::Shown(MyDiscMan1->Title()));
      Enable(ModeButton1, true);
      break;
    case MCI_MODE_NOT_READY:
    case MCI_MODE_OPEN:
      // Any entry was for the disc that has gone; the next may have fewer
      // tracks. Even with its timer stopped, the buttons go back to 1 to 9.
      FEntry->EndEntry();
      Enable(Timer, false);
      if (AudioIn->Capturing()) AudioIn->StopWhenDrained();
      ClearDigits();
      ClearMeter();
      FTrackCount = 0;
      FTrack = 0;
      NextButton->SetEnabled(false);
      PrevButton->SetEnabled(false);
      ShowTrackButtons();
      SkipBackButton->SetEnabled(false);
      SkipNextButton->SetEnabled(false);
      Enable(PlayButton, false);
      StopButton->SetMode(FPlayerMode == MCI_MODE_OPEN ? TMyStopButtonMode::Inject
                                                       : TMyStopButtonMode::Eject);
      PaintBox1->SetTitleText(Tr("TMainForm", "No Disc"));
      ModeButton1->SetEnabled(false);
      break;
    default:
      break;
  }
  FNames->UpdateDiscItems();
}

void TMainForm::TimerTimer(TObject*) {
  const std::uint32_t at = MciPosition();
  // A play that ends with its track reads as the start of the next one once
  // its last sound was heard: it is still at its end, and its notice on the way.
  if (FPlayEndsWithTrack && TmsfTrack(at) > FTrack) {
    Beeper->SetActive(!Beeper->active());
    return;
  }
  FPosition = at;
  FResume->Played(timing::Millis(Timer->Interval()), FPosition);
  if (TmsfTrack(FPosition) > FTrack) {
    // A new track shows its number and name now, its time on the next tick.
    FTrack = TmsfTrack(FPosition);
    ReadTrack();
    if (!PreTrackTimer->Enabled()) ShowTrack();
  } else {
    ShowTime();
  }
  Beeper->SetActive(!Beeper->active());
}

void TMainForm::MMMciNotify(TMessage& Message) {
  // The device ended the play itself because the disc went (an image cut
  // short, a drive gone): without this the panel would go on looking as if
  // it played. Stops, pauses and seeks end a play as "aborted"; the panel
  // has shown those already.
  if (Message.WParam == MCI_NOTIFY_FAILURE && Message.LParam == FDeviceID)
    return ShowNothingToPlay();
  if (Message.WParam != MCI_NOTIFY_SUCCESSFUL) return;
  if (FPlayEndsWithTrack && FOrder->PlayAfterTrack()) return;
  if (RepeatButton1->Continue()) {
    MciRewind();
    FPosition = MciPosition();
    FTrack = TmsfTrack(FPosition);
    FTrackLength = MciTrackLength(FTrack);
    if (PlayButton->Mode() != TMyPlayButtonMode::Play) PlayButton->SetMode(TMyPlayButtonMode::Play);
    PlayButtonClick(PlayButton);
    ShowTrack();
  } else {
    FResume->Forget();  // played to its end: it starts afresh next time
    MciRewind();
    FDiscRetries = kDiscPolls;
    FPlayerMode = MCI_MODE_STOP;
    UpdateDisplay();
    MciSeekToTrack(1);
  }
}

// --- track selection -------------------------------------------------------

void TMainForm::ShowTrackButtons() {
  if (FTrackCount == 0) {
    for (TTrackButton* b : TrackButton)
      b->SetVisible(false);
    TrackButton10Plus->SetVisible(false);
    TrackButton20Plus->SetVisible(false);
    return;
  }
  TrackButton10Plus->SetVisible(FTrackCount >= 10);
  TrackButton20Plus->SetVisible(FTrackCount >= 20);
  for (int i = 1; i <= 9; ++i)
    TrackButton[i]->SetVisible(i <= FTrackCount);
}

void TMainForm::SelectTrack() {
  if (Shuffle1->Checked()) {
    // The pass goes on from the chosen track; a data track is skipped.
    if (!FShuffle->HasPass())
      FShuffle->NewPass(FOrder->AudioTracks(), FTrack);
    else if (!FShuffle->Choose(FTrack) && FShuffle->Next() == 0)
      FShuffle->NewPass(FOrder->AudioTracks(), 0, FShuffle->Current());
    if (FShuffle->HasPass()) FTrack = FShuffle->Current();
  }
  // A seek goes from the start of the chosen track, within its own length.
  FPosition = MakeTmsf(FTrack, 0, 0, 0);
  FTrackLength = MciTrackLength(FTrack);
  if (FPlayerMode == MCI_MODE_PLAY) {
    MciStop();
    MciSeekToTrack(FTrack);
    MciPlay();
  } else {
    MciSeekToTrack(FTrack);
    Beeper->SetActive(true);
    SetTimeDigitsToZero();
  }
  ShowTrackButtons();
  ShowTrack();
}

// --- transport -------------------------------------------------------------

void TMainForm::PlayButtonClick(TObject*) {
  if (PlayButton->Mode() == TMyPlayButtonMode::Pause) {
    MciPause();
    FPlayerMode = MCI_MODE_PAUSE;
    UpdateDisplay();
  } else {
    // Shuffling from a stop: a new pass, from a track drawn for it.
    if (Shuffle1->Checked() && !FShuffle->HasPass()) {
      FOrder->StartShuffledPass();
      ReadTrack();
    }
    MciPlay();
    FPlayerMode = MCI_MODE_PLAY;
    UpdateDisplay();
    ShowTrack();
  }
}

void TMainForm::StopButtonClick(TObject*) {
  switch (StopButton->Mode()) {
    case TMyStopButtonMode::Stop:
      FShuffle->Clear();  // the next play draws a new pass
      FOrder->KeepPlace();
      MciRewind();
      FDiscRetries = kDiscPolls;
      FPlayerMode = MCI_MODE_STOP;
      UpdateDisplay();
      break;
    case TMyStopButtonMode::Eject:
      MciOpenDoor();
      FPlayerMode = MCI_MODE_OPEN;
      UpdateDisplay();
      break;
    case TMyStopButtonMode::Inject:
      // The panel keeps its door-open look until the wait decides.
      MciCloseDoor();
      WaitForDisc();
      break;
  }
}

void TMainForm::WaitForDisc() {
  FPlayerMode = MCI_MODE_NOT_READY;
  FDiscRetries = kDiscPolls;
  SeekDisc->SetEnabled(true);
}

void TMainForm::SeekDiscTimer(TObject*) {
  if (FDiscRetries > 0) {
    if (MciReady()) {
      SeekDisc->SetEnabled(false);
      FDiscRetries = kDiscPolls;
      ReadDisc();
      FOrder->PlaceNewDisc();
      ReadTrack();
      ShowTrack();
      ShowTime();
      MciPlay();
      FPlayerMode = MCI_MODE_PLAY;
      ShowTrackButtons();
      PrevButton->SetEnabled(true);
      NextButton->SetEnabled(true);
      UpdateDisplay();
      FNotices->TrackShown(*MyDiscMan1, FTrack, OnScreen());  // a disc came
    } else {
      --FDiscRetries;
    }
    return;
  }
  FPlayerMode = MCI_MODE_NOT_READY;
  FDiscRetries = kDiscPolls;
  SeekDisc->SetEnabled(false);
  UpdateDisplay();
}

void TMainForm::PositionButtonClick(TObject* Sender) {
  if (Shuffle1->Checked()) {
    // Along the pass: previous stops at its first, next after its last
    // starts a new one.
    if (!FShuffle->HasPass())
      FShuffle->NewPass(FOrder->AudioTracks());
    else if (Sender == PrevButton)
      FShuffle->Previous();
    else if (FShuffle->Next() == 0)
      FShuffle->NewPass(FOrder->AudioTracks(), 0, FShuffle->Current());
    if (FShuffle->HasPass()) FTrack = FShuffle->Current();
  } else if (Sender == PrevButton) {
    if (FTrack > 1) --FTrack;
  } else if (FTrack < FTrackCount) {
    ++FTrack;
  } else {
    FTrack = 1;  // next wraps from the last track; previous never does
  }
  FPosition = MakeTmsf(FTrack, 0, 0, 0);  // where a seek from here starts
  if (FPlayerMode == MCI_MODE_PLAY) {
    Timer->SetEnabled(false);
    MciStop();
    ShowTrack();
    SetTimeDigitsToZero();
    MciSeekToTrack(FTrack);
    MciPlay();
    Timer->SetEnabled(true);
  } else {
    MciSeekToTrack(FTrack);
    ShowTrack();
    Beeper->SetActive(true);
    SetTimeDigitsToZero();
  }
  ReadTrack();
}

void TMainForm::RepeatButton1Click(TObject*) {
  RepeatButton1->SetContinue(!RepeatButton1->Continue());
}

// --- the level meter and the volume ----------------------------------------

bool TMainForm::AudioInBufferFilled(const void* Buffer, std::int32_t& Size) {
  ShowMeterLevels(MeterLevels(Buffer, Size), LBar, RBar);
  return true;  // always recycled
}

void TMainForm::Volumebarclick(TObject*) {
  FVolume->BarClick();
}

void TMainForm::VolumebarMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  FVolume->BarMouseDown();
}

void TMainForm::VolumebarMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  FVolume->BarMouseUp();
}

void TMainForm::MycheckerTimer(TObject*) {
  FVolume->CheckerTimer();
}

// --- the window ------------------------------------------------------------

void TMainForm::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  FMenuPress = Button == TMouseButton::mbRight;
  if (Button != TMouseButton::mbLeft || FDragging) return;
  // Where the window may not place itself, the compositor moves it.
  if (StartSystemMove()) return;
  FDragging = true;
  FDownX = X;
  FDownY = Y;
}

void TMainForm::FormMouseMove(TObject*, TShiftState, int X, int Y) {
  if (!FDragging) return;
  SetBounds(Left() + X - FDownX, Top() + Y - FDownY, Width(), Height());
}

void TMainForm::FormMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button == TMouseButton::mbLeft) FDragging = false;
  // The tray's menu on the body too, so that every item is reachable where
  // the desktop has no notification area.
  if (Button != TMouseButton::mbRight || !FMenuPress) return;
  FMenuPress = false;
  const TPoint origin = Application->Desktop().ClientOrigin(*this);
  PopupMenu1->Popup(origin.X + X, origin.Y + Y);
}

bool TMainForm::IsAway() const {
  return !IsShown() || (Host() != nullptr && Host()->IsMinimized());
}

void TMainForm::ShowAndHideMenuClick(TObject*) {
  // The window's real state decides, not the caption: something else (a
  // second start, the window list) may have brought it back meanwhile.
  if (IsAway()) {
    Show();
    Application->Restore();
    Application->BringToFront();
  } else if (TrayIcon1->Available()) {
    Hide();  // the player goes on; only the icon remains
  } else {
    // No notification area to come back from: minimise instead of hiding.
    Application->Minimize();
  }
  ShowAndHideMenu->SetCaption(IsAway() ? Tr("TMainForm", "Show") : Tr("TMainForm", "Hide"));
}

void TMainForm::HintOn1Click(TObject*) {
  HintOn1->SetChecked(!HintOn1->Checked());
  DesignApp1->SetShowHint(HintOn1->Checked());
}

void TMainForm::About1Click(TObject*) {
  MessageBox(this,
             Tr("TMainForm",
                "Quorvane CD Player   Version 1.8 gold\r"
                "\r"
                "Plays audio CDs, disc images and a built-in demo disc.\r"
                "Every part of the panel is drawn by the player itself.\r"
                "It remembers the artist, the album and the track names of every disc."),
             "Quorvane CD-Player", MB_OK | MB_ICONINFORMATION);
}

void TMainForm::ModeButton1Click(TObject*) {
  FNames->OpenNamingDialog(nullptr);
}

void TMainForm::ShowNothingToPlay() {
  FOrder->KeepPlace();
  SeekDisc->SetEnabled(false);
  FPlayerMode = MCI_MODE_NOT_READY;
  UpdateDisplay();
}

void TMainForm::FormDropFiles(TObject*, const std::vector<std::string>& Paths) {
  if (Paths.empty()) return;
  OpenDiscs(Paths);
}

void TMainForm::PopupMenu1Popup(TObject*) {
  FWaysIn->MakeRecentItems();
  FWaysIn->MakeDriveItems();
}

void TMainForm::ComeForward() {
  if (!IsShown()) {
    ShowAndHideMenuClick(this);
  } else if (Host() && Host()->IsMinimized()) {
    Application->Restore();
    ShowAndHideMenu->SetCaption(Tr("TMainForm", "Hide"));
  } else {
    Application->BringToFront();
  }
}
