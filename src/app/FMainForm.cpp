// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FMainForm.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/DroppedDisc.h"
#include "app/PanelKeys.h"
#include "app/PanelReadout.h"
#include "audio/LevelMeter.h"
#include "catalogue/FSetName.h"
#include "platform/cdaudio/Mci.h"
#include "platform/discid/DiscId.h"
#include "platform/time/StartTrace.h"
#include "toolkit/Application.h"
#include "toolkit/Messages.h"
#include "toolkit/Translate.h"

using namespace tk;
using namespace cdaudio;

namespace {

constexpr char kSettingsKey[] = "CD Player";
constexpr std::uint8_t kDiscPolls = 21;
constexpr std::uint8_t kEntryTicks = 15;       // the 16th tick ends a two-press entry
constexpr char kShuffleSetting[] = "Shuffle";  // "1" / "0"

void Enable(TControl* c, bool on) {
  if (c->Enabled() != on) c->SetEnabled(on);
}

void Enable(TTimer* t, bool on) {
  if (t->Enabled() != on) t->SetEnabled(on);
}

}  // namespace

TMainForm::TMainForm(TComponent* owner, const TMainFormServices& services)
    : TForm(owner),
      drives_(services.drives),
      track_shown_(services.track_shown),
      device_(*services.device) {
  timing::TraceStartStep("lookups");
  CreateMainFormLayout(*this, *this, services);
  timing::TraceStartStep("layout");
  FVolume = std::make_unique<TVolumeLink>(*CDAux1, *MasterAux1, *Mychecker, *Volumebar);
  CDROM1->SetDrives(drives_);
  SetIcon(TrayIcon1->Icon());
  FRegIni = std::make_unique<store::TRegIniFile>(services.store, "Quorvane");
  FRecent = std::make_unique<TRecentDiscs>(*FRegIni);
  FOnlineNames = std::make_unique<TOnlineNames>(services.lookup, services.store);
  FOnlineNames->OnFilled = [this](const std::string& serial) { NamesFilled(serial); };
  FResume = std::make_unique<TDiscResume>(*MyDiscMan1);
  FNotices = std::make_unique<TTrackNotices>(services.notify);
  FShuffle = std::make_unique<TShuffleOrder>(
      services.shuffle_random ? services.shuffle_random : TShuffleOrder::SystemRandom());
  FOnlineNames->OnReview = [this](const std::string& serial, const TDiscNames& names) {
    ReviewNames(serial, names);
  };
  open_url_ = services.open_url;
  Handle();  // the device thread posts its notices here
  BindEvents();
}

TMainForm::~TMainForm() {
  MessageQueue::Instance().CancelIdle(&FAsked);
}

void TMainForm::BindEvents() {
  using std::placeholders::_1;
  using std::placeholders::_2;
  using std::placeholders::_3;
  using std::placeholders::_4;
  using std::placeholders::_5;
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnMouseDown = std::bind(&TMainForm::FormMouseDown, this, _1, _2, _3, _4, _5);
  OnMouseMove = std::bind(&TMainForm::FormMouseMove, this, _1, _2, _3, _4);
  OnMouseUp = std::bind(&TMainForm::FormMouseUp, this, _1, _2, _3, _4, _5);

  PowerButton1->OnClick = [this](TObject* s) { PowerButtonClick(s); };
  minimizeButton1->OnClick = [this](TObject* s) { ShowAndHideMenuClick(s); };
  ModeButton1->OnClick = [this](TObject* s) { ModeButton1Click(s); };
  PlayButton->OnClick = [this](TObject* s) { PlayButtonClick(s); };
  StopButton->OnClick = [this](TObject* s) { StopButtonClick(s); };
  PrevButton->OnClick = [this](TObject* s) { PositionButtonClick(s); };
  NextButton->OnClick = [this](TObject* s) { PositionButtonClick(s); };
  RepeatButton1->OnClick = [this](TObject* s) { RepeatButton1Click(s); };
  SkipBackButton->OnClick = [this](TObject* s) { SkipBackButtonClick(s); };
  SkipNextButton->OnClick = [this](TObject* s) { SkipNextButtonClick(s); };
  SkipBackButton->OnMouseDown =
      std::bind(&TMainForm::SkipBackButtonMouseDown, this, _1, _2, _3, _4, _5);
  SkipNextButton->OnMouseDown =
      std::bind(&TMainForm::SkipNextButtonMouseDown, this, _1, _2, _3, _4, _5);
  SkipBackButton->OnMouseUp =
      std::bind(&TMainForm::SkipBackButtonMouseUp, this, _1, _2, _3, _4, _5);
  SkipNextButton->OnMouseUp =
      std::bind(&TMainForm::SkipNextButtonMouseUp, this, _1, _2, _3, _4, _5);
  for (TTrackButton* b : TrackButton)
    b->OnClick = [this](TObject* s) { TrackButton1Click(s); };
  TrackButton10Plus->OnClick = [this](TObject* s) { TrackButton20PlusClick(s); };
  TrackButton20Plus->OnClick = [this](TObject* s) { TrackButton20PlusClick(s); };

  Timer->OnTimer = [this](TObject* s) { TimerTimer(s); };
  SeekDisc->OnTimer = [this](TObject* s) { SeekDiscTimer(s); };
  PreTrackTimer->OnTimer = [this](TObject* s) { PreTrackTimerTimer(s); };

  AudioIn->OnBufferFilled = [this](void* buffer, std::int32_t& size) {
    return AudioInBufferFilled(buffer, size);
  };
  Volumebar->OnClick = [this](TObject* s) { Volumebarclick(s); };
  Volumebar->OnMouseDown = std::bind(&TMainForm::VolumebarMouseDown, this, _1, _2, _3, _4, _5);
  Volumebar->OnMouseUp = std::bind(&TMainForm::VolumebarMouseUp, this, _1, _2, _3, _4, _5);
  Mychecker->OnTimer = [this](TObject* s) { MycheckerTimer(s); };
  // QUORVANE_TRACE=title: every text the strip is given, on stderr, so the
  // whole-program tests can read what the dots show.
  if (const char* trace = std::getenv("QUORVANE_TRACE"); trace && std::strstr(trace, "title")) {
    PaintBox1->OnTitleText = [](const std::string& text) {
      std::fprintf(stderr, "title: %s\n", text.c_str());
    };
  }

  TrayIcon1->OnClick = [this](TObject* s) { ShowAndHideMenuClick(s); };
  ShowAndHideMenu->OnClick = [this](TObject* s) { ShowAndHideMenuClick(s); };
  HintOn1->OnClick = [this](TObject* s) { HintOn1Click(s); };
  LookUpNames1->OnClick = [this](TObject* s) { LookUpNames1Click(s); };
  Shuffle1->OnClick = [this](TObject* s) { Shuffle1Click(s); };
  ResumeDiscs1->OnClick = [this](TObject* s) { ResumeDiscs1Click(s); };
  Notify1->OnClick = [this](TObject* s) { Notify1Click(s); };
  LookUpAgain1->OnClick = [this](TObject* s) { LookUpAgain1Click(s); };
  SubmitDisc1->OnClick = [this](TObject* s) { SubmitDisc1Click(s); };
  About1->OnClick = [this](TObject* s) { About1Click(s); };
  OpenImage1->OnClick = [this](TObject* s) { OpenImage1Click(s); };
  PopupMenu1->OnPopup = [this](TObject* s) { PopupMenu1Popup(s); };
  Exit1->OnClick = [this](TObject* s) { PowerButtonClick(s); };

  OnDropFiles = [this](TObject* s, const std::vector<std::string>& p) { FormDropFiles(s, p); };
  BindPanelKeys(*this);
  DescribePanelReadout(*this);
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

namespace {

// A start-up setting as text, nothing when missing. One stored as another
// type (a catalogue tool imports numbers) reads as missing too, so that the
// player still starts; a line on stderr says which.
std::optional<std::string> ReadStartSetting(store::TRegIniFile& ini, const std::string& name) {
  if (!ini.ValueExists(name)) return std::nullopt;
  try {
    return ini.ReadString("", name, "");
  } catch (const store::EInvalidDataType& e) {
    std::fprintf(stderr, "quorvane-cdplayer: %s; read as missing\n", e.what());
    return std::nullopt;
  }
}

}  // namespace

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
  Shuffle1->SetChecked(option(kShuffleSetting, false));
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
      Application->ShowException(e);
    }
  } else {
    CDROM1->SetDrive(drive->empty() ? 'D' : (*drive)[0]);
  }
  PutBackLastImage();

  MciOpen();
  if (FMciError != 0) {
    start_failed_ = true;
    MessageBox(this, StartFailureText(), Tr("TMainForm", "Quorvane CD Player Error"),
               MB_OK | MB_ICONERROR);
    Application->Terminate();
    return;
  }
  MciSetTMSF();
  FResumeAfterSeek = false;

  if (MciReady()) {
    try {
      ReadDisc();
    } catch (const std::exception& e) {
      // The disc's names could not be stored: it plays under the defaults.
      Application->ShowException(e);
    }
    PlaceNewDisc();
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
  KeepPlace();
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
    Application->ShowException(e);
  }
  Application->Terminate();
}

void TMainForm::PowerButtonClick(TObject*) {
  Close();
}

// --- device commands -------------------------------------------------------

void TMainForm::MciOpen() {
  FMciError = device_.Open(CDROM1->Drive());
  FDeviceID = FMciError == 0 ? device_.DeviceId() : 0;
}

void TMainForm::MciClose() {
  FMciError = device_.Close();
  FDeviceID = 0;
}

void TMainForm::MciSetTMSF() {
  FMciError = device_.SetTimeFormat(MCI_FORMAT_TMSF);
}

void TMainForm::MciPlay() {
  // The notice comes from the playback thread; posting hands it to ours.
  const HWND wnd = Handle();
  Notify notify = [wnd](std::uint32_t code, std::uint16_t id) {
    PostMessage(wnd, MM_MCINOTIFY, code, id);
  };
  FPlayEndsWithTrack = Shuffled();
  if (!FPlayEndsWithTrack) {
    FMciError = device_.Play(std::move(notify));
    return;
  }
  // A shuffled track ends with itself; its end's notice plays the next one.
  const std::uint8_t track = FShuffle->Current();
  const std::uint32_t length = device_.TrackLength(track).value;
  FMciError =
      device_.PlayTo(MakeTmsf(track, TmsfMinutes(length), TmsfSeconds(length), TmsfFrames(length)),
                     std::move(notify));
}

void TMainForm::MciPause() {
  FMciError = device_.Pause();
}
void TMainForm::MciStop() {
  FMciError = device_.Stop();
}
void TMainForm::MciSeekToStart() {
  FMciError = device_.SeekToStart();
}
void TMainForm::MciSeekTo(std::uint32_t position) {
  FMciError = device_.SeekTo(position);
}

std::uint32_t TMainForm::MciTrackStart(std::uint8_t track) {
  const Status s = device_.TrackStart(track);
  FMciError = s.error;
  return s.value;
}

void TMainForm::MciOpenDoor() {
  FMciError = device_.OpenDoor();
}
std::uint32_t TMainForm::MciCloseDoor() {
  return device_.CloseDoor();
}
std::uint32_t TMainForm::MciTrackCount() {
  return device_.TrackCount().value;
}
std::uint32_t TMainForm::MciCurrentTrack() {
  return device_.CurrentTrack().value;
}
std::uint32_t TMainForm::MciPosition() {
  return device_.Position().value;
}
std::uint32_t TMainForm::MciTrackLength() {
  return device_.TrackLength(FTrack).value;
}
std::uint32_t TMainForm::MciMode() {
  return device_.Mode().value;
}
bool TMainForm::MciReady() {
  return device_.Ready().value == 1;
}

void TMainForm::MciRewind() {
  MciStop();
  MciSeekToStart();
}

void TMainForm::MciSeekToTrack(std::uint8_t track) {
  MciSeekTo(MciTrackStart(track));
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
  if (MyDiscMan1->Holding()) AfterFirstFrame([this] { MyDiscMan1->WriteHeld(); });
  // An image's serial beside its place in the recent discs, for the menu.
  if (const cdaudio::Drive* d = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
      d != nullptr && d->TakesImages())
    Remember([&] { FRecent->SetSerial(d->Name(), CDROM1->SerialID()); });
  // Then, if every name is still a default, the online databases.
  LookUpDiscNames();
}

std::optional<cdaudio::Toc> TMainForm::DiscToc() {
  if (FPlayerMode == MCI_MODE_NOT_READY || FPlayerMode == MCI_MODE_OPEN) return std::nullopt;
  // The table of contents the drive already read: nothing is opened twice.
  cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
  // The built-in demo disc is nobody's to look up or to submit.
  if (drive == nullptr || drive->Name() == "demo") return std::nullopt;
  cdaudio::DriveStatus status = drive->Check();
  if (status.media != cdaudio::Media::kReady) return std::nullopt;
  return std::move(status.toc);
}

void TMainForm::LookUpDiscNames() {
  if (const auto toc = DiscToc()) FOnlineNames->DiscSeen(*MyDiscMan1, FTrackCount, *toc);
}

void TMainForm::UpdateDiscItems() {
  const bool disc = FPlayerMode != MCI_MODE_NOT_READY && FPlayerMode != MCI_MODE_OPEN;
  const cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
  const bool demo = drive == nullptr || drive->Name() == "demo";
  bool from_musicbrainz = false;
  if (disc && !demo) {
    try {
      from_musicbrainz = MyDiscMan1->NamesFrom().rfind("MusicBrainz", 0) == 0;
    } catch (const std::exception&) {
      // Unreadable: offered, as for a disc never looked up.
    }
  }
  const bool asking = disc && !demo && LookUpNames1->Checked();
  for (auto [item, on] : {std::pair{LookUpAgain1, asking},
                          std::pair{SubmitDisc1, disc && !demo && !from_musicbrainz}})
    if (item->Enabled() != on) item->SetEnabled(on);
}

void TMainForm::NamesFilled(const std::string& serial) {
  // As after the naming dialog's "&Okey": the strip shows the new names at
  // once, if the disc is still the one in the drive.
  if (!MyDiscMan1->Active() || MyDiscMan1->Serial() != serial) return;
  // Names held for the panel are older than the answer now stored: dropped.
  MyDiscMan1->WriteHeld();
  UpdateDiscItems();
  if (FPlayerMode == MCI_MODE_NOT_READY || FPlayerMode == MCI_MODE_OPEN) return;
  if (FPlayerMode == MCI_MODE_STOP)
    PaintBox1->SetTitleText(TMyDiscMan::Shown(MyDiscMan1->Artist()) + " " +
                            TMyDiscMan::Shown(MyDiscMan1->Title()));
  else
    PaintBox1->SetTitleText(TMyDiscMan::Shown(MyDiscMan1->TrackName(FTrack)));
}

void TMainForm::ReadTrack() {
  FTrack = std::uint8_t(MciCurrentTrack());
  FTrackLength = MciTrackLength();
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
      FTrackLength = MciTrackLength();  // seeks stop at this track's end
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
      EndEntry();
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
  UpdateDiscItems();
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
  if (FPlayEndsWithTrack && PlayAfterTrack()) return;
  if (RepeatButton1->Continue()) {
    MciRewind();
    FPosition = MciPosition();
    FTrack = TmsfTrack(FPosition);
    FTrackLength = MciTrackLength();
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

// --- shuffling ---------------------------------------------------------------

bool TMainForm::Shuffled() const {
  return Shuffle1->Checked() && FShuffle->HasPass();
}

std::vector<std::uint8_t> TMainForm::AudioTracks() {
  // The table of contents the drive already read, for its data tracks.
  std::vector<std::uint8_t> tracks;
  cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
  const cdaudio::DriveStatus status =
      drive != nullptr ? drive->Check() : cdaudio::DriveStatus{cdaudio::Media::kNotReady, {}};
  if (status.media == cdaudio::Media::kReady && status.toc.Count() == FTrackCount) {
    for (const cdaudio::Track& t : status.toc.tracks)
      if (t.audio) tracks.push_back(std::uint8_t(t.number));
    return tracks;
  }
  for (int t = 1; t <= FTrackCount; ++t)
    tracks.push_back(std::uint8_t(t));
  return tracks;
}

void TMainForm::StartShuffledPass(std::uint8_t first) {
  FShuffle->NewPass(AudioTracks(), first);
  if (!FShuffle->HasPass()) return;
  FTrack = FShuffle->Current();
  FPosition = MakeTmsf(FTrack, 0, 0, 0);
  MciSeekToTrack(FTrack);
}

bool TMainForm::PlayAfterTrack() {
  std::uint8_t next = 0;
  if (Shuffled()) {
    next = FShuffle->Next();
    // With repeat on, each pass is drawn anew.
    if (next == 0 && RepeatButton1->Continue()) {
      FShuffle->NewPass(AudioTracks(), 0, FTrack);
      next = FShuffle->Current();
    }
  } else if (FTrack < FTrackCount) {
    next = std::uint8_t(FTrack + 1);  // shuffling ended during the track
  }
  if (next == 0) {
    FShuffle->Clear();
    return false;
  }
  FTrack = next;
  FPosition = MakeTmsf(FTrack, 0, 0, 0);
  MciSeekToTrack(FTrack);
  MciPlay();
  FTrackLength = MciTrackLength();
  if (!PreTrackTimer->Enabled()) ShowTrack();
  SetTimeDigitsToZero();
  return true;
}

void TMainForm::PlaceNewDisc() {
  std::optional<std::uint32_t> place = FResume->Place();
  if (place) {
    // Only a place on one of this disc's audio tracks, before its end.
    const std::uint8_t track = TmsfTrack(*place);
    const std::vector<std::uint8_t> audio = AudioTracks();
    const cdaudio::Status length = device_.TrackLength(track);
    auto frames = [](std::uint32_t p) {
      return (TmsfMinutes(p) * 60 + TmsfSeconds(p)) * 75 + TmsfFrames(p);
    };
    if (std::find(audio.begin(), audio.end(), track) == audio.end() || length.error != 0 ||
        frames(*place) >= frames(length.value))
      place.reset();
  }
  if (Shuffle1->Checked()) StartShuffledPass(place ? TmsfTrack(*place) : 0);
  if (!place) return;
  MciSeekTo(*place);
  FPosition = *place;
}

void TMainForm::KeepPlace() {
  if (FPlayerMode != MCI_MODE_PLAY && FPlayerMode != MCI_MODE_PAUSE) return;
  // The device's own position; the last one read when it has none (the
  // disc went).
  const cdaudio::Status now = device_.Position();
  FResume->Keep(now.error == 0 && TmsfTrack(now.value) != 0 ? now.value : FPosition);
}

bool TMainForm::ToggleOption(TMenuItem* item, const char* setting) {
  const bool on = !item->Checked();
  item->SetChecked(on);
  try {
    FRegIni->WriteBool("", setting, on);
  } catch (const std::exception& e) {
    Application->ShowException(e);  // switched all the same, for this run
  }
  return on;
}

void TMainForm::ResumeDiscs1Click(TObject*) {
  FResume->SetEnabled(ToggleOption(ResumeDiscs1, TDiscResume::kSwitch));
}

void TMainForm::Notify1Click(TObject*) {
  FNotices->SetEnabled(ToggleOption(Notify1, TTrackNotices::kSwitch));
}

void TMainForm::Shuffle1Click(TObject*) {
  if (!ToggleOption(Shuffle1, kShuffleSetting)) {
    // The track that plays ends as it would have; the disc's order goes on
    // from there.
    FShuffle->Clear();
    return;
  }
  // A pass from the track that plays or pauses; stopped, Play draws one.
  if (FPlayerMode != MCI_MODE_PLAY && FPlayerMode != MCI_MODE_PAUSE) return;
  FShuffle->NewPass(AudioTracks(), FTrack);
  if (FPlayerMode == MCI_MODE_PLAY) MciPlay();  // it now ends with its track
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
      FShuffle->NewPass(AudioTracks(), FTrack);
    else if (!FShuffle->Choose(FTrack) && FShuffle->Next() == 0)
      FShuffle->NewPass(AudioTracks(), 0, FShuffle->Current());
    if (FShuffle->HasPass()) FTrack = FShuffle->Current();
  }
  // A seek goes from the start of the chosen track, within its own length.
  FPosition = MakeTmsf(FTrack, 0, 0, 0);
  FTrackLength = MciTrackLength();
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

namespace {
void NumberOneToNine(TTrackButton* const (&buttons)[10], int base) {
  for (int i = 1; i <= 9; ++i)
    buttons[i]->SetNumber(std::uint8_t(base + i));
}
}  // namespace

void TMainForm::TrackButton1Click(TObject* Sender) {
  // Which button fired decides, not the number it shows.
  std::uint8_t chosen = FTrack;
  for (int i = 0; i <= 9; ++i)
    if (Sender == TrackButton[i]) chosen = std::uint8_t(i);
  if (PreTrackTimer->Enabled()) {
    chosen = std::uint8_t(chosen + FTrackTens);
    PreTrackTimer->SetEnabled(false);
    LTrack->SetColor(clBtnHighlight);
    TrackButton[0]->SetVisible(false);
    NumberOneToNine(TrackButton, 0);
  }
  // Only a track the disc has is chosen; anything else leaves the player as
  // it was, with the plain buttons and its own track number.
  if (chosen < 1 || chosen > FTrackCount) {
    HTrack->SetValue(FTrack / 10);
    LTrack->SetValue(FTrack % 10);
    ShowTrackButtons();
    return;
  }
  FTrack = chosen;
  SelectTrack();
}

void TMainForm::TrackButton20PlusClick(TObject* Sender) {
  if (Sender == TrackButton10Plus && FTrackCount == 10) {
    FTrack = 10;
    SelectTrack();  // and the entry starts as well
  }
  FEntryTicks = 0;
  const std::uint8_t tens = Sender == TrackButton10Plus ? 10 : 20;
  FTrackTens = tens;
  const int above = FTrackCount - tens;
  TrackButton10Plus->SetVisible(false);
  TrackButton20Plus->SetVisible(false);
  PreTrackTimer->SetEnabled(true);
  HTrack->SetValue(tens / 10);
  LTrack->SetValue(0);
  TrackButton[0]->SetVisible(true);
  TrackButton[0]->SetNumber(tens);
  NumberOneToNine(TrackButton, tens);
  for (int i = 1; i <= 9; ++i)
    TrackButton[i]->SetVisible(i <= above);
}

void TMainForm::EndEntry() {
  FTrackTens = 0;
  LTrack->SetColor(clBtnHighlight);
  TrackButton[0]->SetVisible(false);
  NumberOneToNine(TrackButton, 0);
  PreTrackTimer->SetEnabled(false);
}

void TMainForm::PreTrackTimerTimer(TObject*) {
  if (FEntryTicks != kEntryTicks) {
    ++FEntryTicks;
    LTrack->SetColor(LTrack->color() == clBlack ? clBtnHighlight : clBlack);
    return;
  }
  // Eight seconds without a second press: back to the plain buttons.
  EndEntry();
  const std::uint8_t t = TmsfTrack(FPosition);
  HTrack->SetValue(t / 10);
  LTrack->SetValue(t % 10);
  ShowTrackButtons();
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
      StartShuffledPass();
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
      KeepPlace();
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
      PlaceNewDisc();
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
      FShuffle->NewPass(AudioTracks());
    else if (Sender == PrevButton)
      FShuffle->Previous();
    else if (FShuffle->Next() == 0)
      FShuffle->NewPass(AudioTracks(), 0, FShuffle->Current());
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

void TMainForm::SkipBackButtonClick(TObject*) {
  const std::uint8_t m = TmsfMinutes(FPosition);
  const std::uint8_t s = TmsfSeconds(FPosition);
  if (m == 0 && s == 0) return;  // the start of the track
  const std::uint8_t t = TmsfTrack(FPosition);
  FPosition =
      s > 0 ? MakeTmsf(t, m, std::uint8_t(s - 1), 0) : MakeTmsf(t, std::uint8_t(m - 1), 59, 0);
  ShowTime();
}

void TMainForm::SkipNextButtonClick(TObject*) {
  const std::uint8_t m = TmsfMinutes(FPosition);
  const std::uint8_t s = TmsfSeconds(FPosition);
  // Its end; never past it, so the device is never sent into the next track.
  if (m * 60 + s >= TmsfMinutes(FTrackLength) * 60 + TmsfSeconds(FTrackLength)) return;
  const std::uint8_t t = TmsfTrack(FPosition);
  if (t > FTrack) return;
  FPosition =
      s == 59 ? MakeTmsf(t, std::uint8_t(m + 1), 0, 0) : MakeTmsf(t, m, std::uint8_t(s + 1), 0);
  ShowTime();
}

void TMainForm::SeekButtonDown(TMouseButton button, void (TMainForm::*step)(TObject*)) {
  if (button == TMouseButton::mbRight) return;
  if (Timer->Enabled()) {
    MciStop();
    Timer->SetEnabled(false);
    FResumeAfterSeek = true;
    AudioIn->StopNow();
    ClearMeter();
  }
  (this->*step)(this);
}

void TMainForm::SeekButtonUp() {
  if (FResumeAfterSeek) {
    FResumeAfterSeek = false;
    MciSeekTo(FPosition);
    MciPlay();
    Timer->SetEnabled(true);
    AudioIn->StartCapture(&AudioIn);
  } else {
    MciSeekTo(FPosition);
  }
}

void TMainForm::SkipBackButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  SeekButtonDown(Button, &TMainForm::SkipBackButtonClick);
}

void TMainForm::SkipNextButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  SeekButtonDown(Button, &TMainForm::SkipNextButtonClick);
}

void TMainForm::SkipBackButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  SeekButtonUp();
}

void TMainForm::SkipNextButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  SeekButtonUp();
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

void TMainForm::LookUpNames1Click(TObject*) {
  const bool on = !LookUpNames1->Checked();
  LookUpNames1->SetChecked(on);
  FOnlineNames->SetEnabled(on);
  UpdateDiscItems();
  // Switched on with an unnamed disc in: it is asked about now.
  if (on && FPlayerMode != MCI_MODE_NOT_READY && FPlayerMode != MCI_MODE_OPEN) LookUpDiscNames();
}

void TMainForm::LookUpAgain1Click(TObject*) {
  if (const auto toc = DiscToc()) FOnlineNames->AskAgain(*MyDiscMan1, *toc);
}

void TMainForm::SubmitDisc1Click(TObject*) {
  const auto toc = DiscToc();
  const auto ids = toc ? discid::FromToc(*toc) : std::nullopt;
  if (!ids || ids->submission.empty() || !open_url_) return;
  open_url_(ids->submission);
}

void TMainForm::ReviewNames(const std::string& serial, const TDiscNames& names) {
  // Only for the disc still in the drive, and not over a dialog already open.
  if (!MyDiscMan1->Active() || MyDiscMan1->Serial() != serial || !Enabled()) return;
  if (FPlayerMode == MCI_MODE_NOT_READY || FPlayerMode == MCI_MODE_OPEN) return;
  OpenNamingDialog(&names);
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
  OpenNamingDialog(nullptr);
}

void TMainForm::OpenNamingDialog(const TDiscNames* proposed) {
  SetEnabled(false);
  TSetNameSource source;
  if (proposed != nullptr) source.Proposed = *proposed;
  source.Serial = CDROM1->SerialID();
  source.TrackCount = FTrackCount;
  source.CurrentTrack = [this] { return FTrack; };
  source.Names = MyDiscMan1;
  source.SetTitleText = [this](std::string_view text) {
    // The strip says what the panel's state says: a panel that shows no
    // disc goes on showing "No Disc".
    if (FPlayerMode != MCI_MODE_NOT_READY && FPlayerMode != MCI_MODE_OPEN)
      PaintBox1->SetTitleText(text);
  };
  source.EnableMainWindow = [this] {
    SetEnabled(true);
    FOnlineNames->SetNamingOpen(false);
  };
  FOnlineNames->SetNamingOpen(true);
  auto* dialog = Application->CreateForm<TSetNameForm>(std::move(source));
  // The store failed while the dialog read the names; the user has been told.
  if (!dialog->NamesRead()) return dialog->Close();
  dialog->SetPopupParent(this);  // a dialog of the panel, above it, never minimised
  dialog->Show();
}

namespace {

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr char kBoxCaption[] = "Quorvane CD Player";
// The context the refusals' texts are marked in.
constexpr char kRefusals[] = "TMainForm";
// The player's memory for the ways in, plain values in its key.
constexpr char kLastImage[] = "Last Image";
constexpr char kOpenFolder[] = "Open Folder";

}  // namespace

void TMainForm::FormDropFiles(TObject*, const std::vector<std::string>& Paths) {
  if (Paths.empty()) return;
  OpenDiscs(Paths);
}

std::string TMainForm::Refuse(const std::string& text, unsigned type) {
  std::string line = text;
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::fprintf(stderr, "quorvane-cdplayer: %s\n", line.c_str());
  MessageBox(this, text, kBoxCaption, MB_OK | type);
  return line;
}

std::string TMainForm::Refuse(const char* text, std::initializer_list<std::string_view> args,
                              unsigned type) {
  std::string line = Args(text, args);
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::fprintf(stderr, "quorvane-cdplayer: %s\n", line.c_str());
  MessageBox(this, Args(Tr(kRefusals, text), args), kBoxCaption, MB_OK | type);
  return line;
}

void TMainForm::Remember(const std::function<void()>& write) {
  try {
    write();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvane-cdplayer: %s\n", e.what());
  }
}

void TMainForm::RememberImage(const std::string& sheet) {
  Remember([&] {
    FRecent->Add(sheet);
    FRegIni->WriteString("", kLastImage, sheet);
  });
}

void TMainForm::PutBackLastImage() {
  const auto last = ReadStartSetting(*FRegIni, kLastImage);
  if (!last || last->empty() || drives_ == nullptr) return;
  cdaudio::Drive* drive = drives_->Find(drives_->ImageLetter());
  if (drive == nullptr) return;
  std::string why;
  // As a disc left in a drive: it is there at the start, and plays if the
  // player starts on that drive.
  if (!drive->ChangeImage(*last, &why))
    std::fprintf(stderr, "quorvane-cdplayer: the disc image last opened cannot be put back (%s)\n",
                 why.c_str());
}

std::string TMainForm::OpenDiscs(const std::vector<std::string>& Items) {
  const TDroppedDisc found = FindDroppedDisc(Items);
  if (!found.Found()) return Refuse(found.why, MB_ICONWARNING);
  if (!found.others.empty()) {
    for (auto it = found.others.rbegin(); it != found.others.rend(); ++it)
      Remember([&] { FRecent->Add(*it); });
    std::fprintf(stderr,
                 "quorvane-cdplayer: one disc plays at a time; %zu more went to Recent Discs\n",
                 found.others.size());
  }
  if (!found.drive.empty()) {
    const char letter = drives_ != nullptr ? drives_->LetterOf(found.drive, 0) : 0;
    if (letter == 0)
      return Refuse(TrNoop("TMainForm", "%1 is not a CD drive of this player."), {found.drive},
                    MB_ICONWARNING);
    if (letter != CDROM1->Drive()) {
      if (!MoveToDrive(letter)) return "Drive " + std::string(1, letter) + ": cannot be opened.";
      WaitForDisc();
    } else if (ShowsNoDisc()) {
      WaitForDisc();
    }
    return {};
  }
  // The image goes into the drive the player is on when that takes images,
  // else into the image drive, which every machine has.
  char letter = CDROM1->Drive();
  cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(letter) : nullptr;
  if ((drive == nullptr || !drive->TakesImages()) && drives_ != nullptr) {
    letter = drives_->ImageLetter();
    drive = drives_->Find(letter);
  }
  if (drive == nullptr)
    return Refuse(TrNoop("TMainForm", "There is no drive for disc images."), {}, MB_ICONWARNING);
  std::string why;
  if (!drive->ChangeImage(found.sheet, &why))
    return Refuse(TrNoop("TMainForm", "%1 cannot be played:\r%2"), {FileNameOf(found.sheet), why},
                  MB_ICONERROR);
  RememberImage(found.sheet);
  if (letter != CDROM1->Drive() && !MoveToDrive(letter))
    return "Drive " + std::string(1, letter) + ": cannot be opened.";
  // As if the tray had been opened and closed with the new disc in it: the
  // stop button's own steps from what it shows now to the wait for a disc.
  if (StopButton->Mode() == TMyStopButtonMode::Stop) StopButtonClick(StopButton);
  if (StopButton->Mode() == TMyStopButtonMode::Eject) StopButtonClick(StopButton);
  StopButtonClick(StopButton);
  return {};
}

std::string TMainForm::AskToOpen(const std::vector<std::string>& Items) {
  // While a dialog of ours is open the panel takes nothing, as for a drop.
  if (!Enabled()) return "the player is waiting for one of its dialogs to close";
  FAsked.push_back(Items);
  MessageQueue::Instance().DeferIdle(&FAsked, [this] {
    while (!FAsked.empty()) {
      const std::vector<std::string> items = std::move(FAsked.front());
      FAsked.pop_front();
      Application->Guard([&] { OpenDiscs(items); });
    }
  });
  PostMessage(Handle(), WM_NULL, 0, 0);  // wakes the loop for it
  const TDroppedDisc found = FindDroppedDisc(Items);
  std::string line = found.Found() ? "" : found.why;
  std::replace(line.begin(), line.end(), '\r', ' ');
  return line;
}

void TMainForm::OpenImage1Click(TObject*) {
  std::string folder;
  Remember([&] { folder = FRegIni->ReadString("", kOpenFolder, ""); });
  struct stat st {};
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    const char* home = std::getenv("HOME");
    folder = home != nullptr && *home == '/' ? std::string(home) + "/Music" : "";
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      folder = home != nullptr ? home : "";
  }
  const std::string chosen = Application->Desktop().ChooseFileToOpen(
      this, Tr("TMainForm", "Open Disc Image"), folder,
      Tr("TMainForm", "Disc images (*.cue *.toc *.CUE *.TOC);;All files (*)"));
  if (chosen.empty()) return;
  Remember(
      [&] { FRegIni->WriteString("", kOpenFolder, chosen.substr(0, chosen.find_last_of('/'))); });
  OpenDiscs({chosen});
}

void TMainForm::RecentDiscClick(std::string Path) {
  struct stat st {};
  if (::stat(Path.c_str(), &st) != 0) {
    Remember([&] { FRecent->Remove(Path); });
    Refuse(TrNoop("TMainForm", "%1 is no longer there; it is taken off the recent discs."),
           {FileNameOf(Path)}, MB_ICONWARNING);
    return;
  }
  OpenDiscs({Path});
}

void TMainForm::DriveMenuClick(char Letter) {
  if (Letter == CDROM1->Drive() || drives_ == nullptr || drives_->Find(Letter) == nullptr) return;
  if (MoveToDrive(Letter)) WaitForDisc();
}

namespace {

// A caption shows '&' as it is written.
std::string Plain(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace

void TMainForm::MakeRecentItems() {
  for (TMenuItem* item : FRecentItems)
    delete item;
  FRecentItems.clear();
  const std::vector<TRecentDiscs::Entry> entries = FRecent->Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* item = new TMenuItem(this);
    // "&1" to "&9", then "1&0": the digits never clash with the letters of
    // the items around.
    const std::string key = i < 9 ? "&" + std::to_string(i + 1) : "1&0";
    item->SetCaption(key + " " + Plain(FRecent->Caption(entries[i])));
    item->OnClick = [this, path = entries[i].path](TObject*) { RecentDiscClick(path); };
    RecentDiscs1->Add(item);
    FRecentItems.push_back(item);
  }
  RecentDiscs1->SetEnabled(!entries.empty());
}

void TMainForm::MakeDriveItems() {
  for (TMenuItem* item : FDriveItems)
    delete item;
  FDriveItems.clear();
  if (drives_ == nullptr) return;
  int at = PopupMenu1->IndexOf(RecentDiscs1) + 1;
  for (const char letter : drives_->Letters()) {
    const cdaudio::Drive* d = drives_->Find(letter);
    if (d == nullptr) continue;
    std::string name = d->Name();
    if (name == "demo") {
      name = Tr("TMainForm", "Demo Disc");
    } else if (d->TakesImages()) {
      name = name.empty() ? Tr("TMainForm", "Disc Image")
                          : Args(Tr("TMainForm", "Disc Image (%1)"), {FileNameOf(name)});
    }
    auto* item = new TMenuItem(this);
    item->SetCaption(std::string(1, letter) + ": " + Plain(name));
    item->SetChecked(letter == CDROM1->Drive());
    item->OnClick = [this, letter](TObject*) { DriveMenuClick(letter); };
    PopupMenu1->Insert(at++, item);
    FDriveItems.push_back(item);
  }
}

void TMainForm::PopupMenu1Popup(TObject*) {
  MakeRecentItems();
  MakeDriveItems();
}

void TMainForm::SayCannotOpen(char letter) {
  const cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(letter) : nullptr;
  const std::string why = drive != nullptr ? drive->Problem() : "";
  MessageBox(this,
             Args(Tr("TMainForm", "Drive %1: cannot be opened."), {std::string(1, letter)}) +
                 (why.empty() ? "" : "\r" + why),
             kBoxCaption, MB_OK | MB_ICONERROR);
}

bool TMainForm::MoveToDrive(char letter) {
  // Tried first, so that a drive the player may not use leaves everything
  // as it was, with the reason where the user looks.
  cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(letter) : nullptr;
  MciError error = MCIERR_INVALID_DEVICE_NAME;
  if (drive == nullptr || drive->Acquire(&error) == nullptr) {
    SayCannotOpen(letter);
    return false;
  }
  // What plays on the old drive stops where it is; its tray stays as it is.
  KeepPlace();
  if (FPlayerMode == MCI_MODE_PLAY || FPlayerMode == MCI_MODE_PAUSE) MciStop();
  SeekDisc->SetEnabled(false);
  if (FDeviceID != 0) MciClose();
  // For this run only: the stored "Default Drive" stays as it is.
  CDROM1->SetDrive(letter);
  MciOpen();
  if (FDeviceID != 0) MciSetTMSF();
  // The panel starts on the new drive as on a drive without a disc.
  FPlayerMode = MCI_MODE_NOT_READY;
  UpdateDisplay();
  return FDeviceID != 0;
}

// --- drives that come and go ----------------------------------------------

bool TMainForm::ShowsNoDisc() const {
  if (SeekDisc->Enabled()) return false;  // already waiting for one
  if (FPlayerMode == MCI_MODE_NOT_READY) return true;
  // The demo disc only plays because there was no drive.
  const cdaudio::Drive* d = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
  return d != nullptr && d->Name() == "demo";
}

void TMainForm::DriveArrived(char letter, bool may_move) {
  if (letter == CDROM1->Drive()) {
    // Back again, as a new device: the hold on the one that went is worth
    // nothing, so the device lets go of it and takes the drive afresh.
    if (FPlayerMode != MCI_MODE_NOT_READY || SeekDisc->Enabled()) return;
    if (FDeviceID != 0) MciClose();
    MciOpen();
    if (FDeviceID == 0) {
      SayCannotOpen(letter);
      return;
    }
    MciSetTMSF();
    WaitForDisc();
    return;
  }
  if (!may_move || !ShowsNoDisc()) return;
  if (MoveToDrive(letter)) WaitForDisc();
}

void TMainForm::DiscArrived(char letter, bool may_move) {
  if (letter != CDROM1->Drive()) {
    DriveArrived(letter, may_move);
    return;
  }
  // A disc put in by hand while the panel shows none, or shows the door
  // open: the wait the load button starts.
  if (SeekDisc->Enabled()) return;
  if (FPlayerMode == MCI_MODE_NOT_READY || FPlayerMode == MCI_MODE_OPEN) WaitForDisc();
}

void TMainForm::DriveLeft(char letter) {
  if (letter != CDROM1->Drive()) return;
  // The device ends the play itself a moment later, as for a disc that
  // vanished; the panel shows at once that there is nothing left to play.
  ShowNothingToPlay();
}

void TMainForm::ShowNothingToPlay() {
  KeepPlace();
  SeekDisc->SetEnabled(false);
  FPlayerMode = MCI_MODE_NOT_READY;
  UpdateDisplay();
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
