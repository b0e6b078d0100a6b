// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WaysIn.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/DroppedDisc.h"
#include "app/StartSetting.h"
#include "platform/cdaudio/Mci.h"
#include "toolkit/Application.h"
#include "toolkit/Messages.h"
#include "toolkit/Translate.h"

using namespace tk;
using namespace cdaudio;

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

TWaysIn::TWaysIn(const TWaysInPanel& panel)
    : form_(panel.form),
      CDROM1(panel.CDROM1),
      drives_(panel.drives),
      FRegIni(panel.FRegIni),
      mci_(*panel.device),
      FPlayerMode(*panel.FPlayerMode),
      SeekDisc(panel.SeekDisc),
      StopButton(panel.StopButton),
      PopupMenu1(panel.PopupMenu1),
      RecentDiscs1(panel.RecentDiscs1),
      UpdateDisplay(panel.UpdateDisplay),
      KeepPlace(panel.KeepPlace),
      WaitForDisc(panel.WaitForDisc),
      ShowNothingToPlay(panel.ShowNothingToPlay),
      StopButtonClick(panel.StopButtonClick),
      FRecent(std::make_unique<TRecentDiscs>(*FRegIni)) {}

TWaysIn::~TWaysIn() {
  MessageQueue::Instance().CancelIdle(&FAsked);
}

void TWaysIn::ImageSerial(const std::string& sheet, const std::string& serial) {
  Remember([&] { FRecent->SetSerial(sheet, serial); });
}

std::string TWaysIn::Refuse(const std::string& text, unsigned type) {
  return Tell(text, text, type);
}

std::string TWaysIn::Refuse(const char* text, std::initializer_list<std::string_view> args,
                            unsigned type) {
  return Tell(Args(text, args), Args(Tr(kRefusals, text), args), type);
}

std::string TWaysIn::Tell(const std::string& english, const std::string& shown, unsigned type) {
  std::string line = english;
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::fprintf(stderr, "quorvane-cdplayer: %s\n", line.c_str());
  MessageBox(form_, shown, kBoxCaption, MB_OK | type);
  return line;
}

void TWaysIn::Remember(const std::function<void()>& write) {
  try {
    write();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvane-cdplayer: %s\n", e.what());
  }
}

void TWaysIn::RememberImage(const std::string& sheet) {
  Remember([&] {
    FRecent->Add(sheet);
    FRegIni->WriteString("", kLastImage, sheet);
  });
}

void TWaysIn::PutBackLastImage() {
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

std::string TWaysIn::OpenDiscs(const std::vector<std::string>& Items) {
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

std::string TWaysIn::AskToOpen(const std::vector<std::string>& Items) {
  // While a dialog of ours is open the panel takes nothing, as for a drop.
  if (!form_->Enabled()) return "the player is waiting for one of its dialogs to close";
  FAsked.push_back(Items);
  MessageQueue::Instance().DeferIdle(&FAsked, [this] {
    while (!FAsked.empty()) {
      const std::vector<std::string> items = std::move(FAsked.front());
      FAsked.pop_front();
      Application->Guard([&] { OpenDiscs(items); });
    }
  });
  PostMessage(form_->Handle(), WM_NULL, 0, 0);  // wakes the loop for it
  const TDroppedDisc found = FindDroppedDisc(Items);
  std::string line = found.Found() ? "" : found.why;
  std::replace(line.begin(), line.end(), '\r', ' ');
  return line;
}

void TWaysIn::OpenImage() {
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
      form_, Tr("TMainForm", "Open Disc Image"), folder,
      Tr("TMainForm", "Disc images (*.cue *.toc *.CUE *.TOC);;All files (*)"));
  if (chosen.empty()) return;
  Remember(
      [&] { FRegIni->WriteString("", kOpenFolder, chosen.substr(0, chosen.find_last_of('/'))); });
  OpenDiscs({chosen});
}

void TWaysIn::RecentDiscClick(std::string Path) {
  struct stat st {};
  if (::stat(Path.c_str(), &st) != 0) {
    Remember([&] { FRecent->Remove(Path); });
    Refuse(TrNoop("TMainForm", "%1 is no longer there; it is taken off the recent discs."),
           {FileNameOf(Path)}, MB_ICONWARNING);
    return;
  }
  OpenDiscs({Path});
}

void TWaysIn::DriveMenuClick(char Letter) {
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

void TWaysIn::MakeRecentItems() {
  for (TMenuItem* item : FRecentItems)
    delete item;
  FRecentItems.clear();
  const std::vector<TRecentDiscs::Entry> entries = FRecent->Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* item = new TMenuItem(form_);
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

void TWaysIn::MakeDriveItems() {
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
    } else if (const std::string model = d->Model(); !model.empty()) {
      name = model + " (" + name + ")";
    }
    auto* item = new TMenuItem(form_);
    item->SetCaption(std::string(1, letter) + ": " + Plain(name));
    item->SetChecked(letter == CDROM1->Drive());
    item->OnClick = [this, letter](TObject*) { DriveMenuClick(letter); };
    PopupMenu1->Insert(at++, item);
    FDriveItems.push_back(item);
  }
}

void TWaysIn::SayCannotOpen(char letter) {
  const cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(letter) : nullptr;
  const std::string why = drive != nullptr ? drive->Problem() : "";
  MessageBox(form_,
             Args(Tr("TMainForm", "Drive %1: cannot be opened."), {std::string(1, letter)}) +
                 (why.empty() ? "" : "\r" + why),
             kBoxCaption, MB_OK | MB_ICONERROR);
}

bool TWaysIn::MoveToDrive(char letter) {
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
  if (FPlayerMode == MCI_MODE_PLAY || FPlayerMode == MCI_MODE_PAUSE) mci_.MciStop();
  SeekDisc->SetEnabled(false);
  if (mci_.FDeviceID != 0) mci_.MciClose();
  // For this run only: the stored "Default Drive" stays as it is.
  CDROM1->SetDrive(letter);
  mci_.MciOpen(CDROM1->Drive());
  if (mci_.FDeviceID != 0) mci_.MciSetTMSF();
  // The panel starts on the new drive as on a drive without a disc.
  FPlayerMode = MCI_MODE_NOT_READY;
  UpdateDisplay();
  return mci_.FDeviceID != 0;
}

// --- drives that come and go ----------------------------------------------

bool TWaysIn::ShowsNoDisc() const {
  if (SeekDisc->Enabled()) return false;  // already waiting for one
  if (FPlayerMode == MCI_MODE_NOT_READY) return true;
  // The demo disc only plays because there was no drive.
  const cdaudio::Drive* d = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
  return d != nullptr && d->Name() == "demo";
}

void TWaysIn::DriveArrived(char letter, bool may_move) {
  if (letter == CDROM1->Drive()) {
    // Back again, as a new device: the hold on the one that went is worth
    // nothing, so the device lets go of it and takes the drive afresh.
    if (FPlayerMode != MCI_MODE_NOT_READY || SeekDisc->Enabled()) return;
    if (mci_.FDeviceID != 0) mci_.MciClose();
    mci_.MciOpen(CDROM1->Drive());
    if (mci_.FDeviceID == 0) {
      SayCannotOpen(letter);
      return;
    }
    mci_.MciSetTMSF();
    WaitForDisc();
    return;
  }
  if (!may_move || !ShowsNoDisc()) return;
  if (MoveToDrive(letter)) WaitForDisc();
}

void TWaysIn::DiscArrived(char letter, bool may_move) {
  if (letter != CDROM1->Drive()) {
    DriveArrived(letter, may_move);
    return;
  }
  // A disc put in by hand while the panel shows none, or shows the door
  // open: the wait the load button starts.
  if (SeekDisc->Enabled()) return;
  if (FPlayerMode == MCI_MODE_NOT_READY || FPlayerMode == MCI_MODE_OPEN) WaitForDisc();
}

void TWaysIn::DriveLeft(char letter) {
  if (letter != CDROM1->Drive()) return;
  // The device ends the play itself a moment later, as for a disc that
  // vanished; the panel shows at once that there is nothing left to play.
  ShowNothingToPlay();
}
