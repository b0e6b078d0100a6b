// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NameActions.h"

#include <utility>

#include "catalogue/FSetName.h"
#include "platform/cdaudio/Mci.h"
#include "platform/discid/DiscId.h"
#include "toolkit/Application.h"

using namespace tk;
using namespace cdaudio;

TNameActions::TNameActions(const TNameActionsPanel& panel)
    : form_(panel.form),
      CDROM1(panel.layout->CDROM1),
      MyDiscMan1(panel.layout->MyDiscMan1),
      PaintBox1(panel.layout->PaintBox1),
      LookUpNames1(panel.layout->LookUpNames1),
      LookUpAgain1(panel.layout->LookUpAgain1),
      SubmitDisc1(panel.layout->SubmitDisc1),
      drives_(panel.drives),
      FOnlineNames(panel.online),
      FPlayerMode(*panel.FPlayerMode),
      FTrack(*panel.FTrack),
      FTrackCount(*panel.FTrackCount),
      open_url_(panel.open_url) {}

std::optional<cdaudio::Toc> TNameActions::DiscToc() {
  if (FPlayerMode == MCI_MODE_NOT_READY || FPlayerMode == MCI_MODE_OPEN) return std::nullopt;
  // The table of contents the drive already read: nothing is opened twice.
  cdaudio::Drive* drive = drives_ != nullptr ? drives_->Find(CDROM1->Drive()) : nullptr;
  // The built-in demo disc is nobody's to look up or to submit.
  if (drive == nullptr || drive->Name() == "demo") return std::nullopt;
  cdaudio::DriveStatus status = drive->Check();
  if (status.media != cdaudio::Media::kReady) return std::nullopt;
  return std::move(status.toc);
}

void TNameActions::LookUpDiscNames() {
  if (const auto toc = DiscToc()) FOnlineNames->DiscSeen(*MyDiscMan1, FTrackCount, *toc);
}

void TNameActions::UpdateDiscItems() {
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

void TNameActions::NamesFilled(const std::string& serial) {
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

void TNameActions::LookUpNames1Click(TObject*) {
  const bool on = !LookUpNames1->Checked();
  LookUpNames1->SetChecked(on);
  FOnlineNames->SetEnabled(on);
  UpdateDiscItems();
  // Switched on with an unnamed disc in: it is asked about now.
  if (on && FPlayerMode != MCI_MODE_NOT_READY && FPlayerMode != MCI_MODE_OPEN) LookUpDiscNames();
}

void TNameActions::LookUpAgain1Click(TObject*) {
  if (const auto toc = DiscToc()) FOnlineNames->AskAgain(*MyDiscMan1, *toc);
}

void TNameActions::SubmitDisc1Click(TObject*) {
  const auto toc = DiscToc();
  const auto ids = toc ? discid::FromToc(*toc) : std::nullopt;
  if (!ids || ids->submission.empty() || !open_url_) return;
  open_url_(ids->submission);
}

void TNameActions::ReviewNames(const std::string& serial, const TDiscNames& names) {
  // Only for the disc still in the drive, and not over a dialog already open.
  if (!MyDiscMan1->Active() || MyDiscMan1->Serial() != serial || !form_->Enabled()) return;
  if (FPlayerMode == MCI_MODE_NOT_READY || FPlayerMode == MCI_MODE_OPEN) return;
  OpenNamingDialog(&names);
}

void TNameActions::OpenNamingDialog(const TDiscNames* proposed) {
  form_->SetEnabled(false);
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
    form_->SetEnabled(true);
    FOnlineNames->SetNamingOpen(false);
  };
  FOnlineNames->SetNamingOpen(true);
  auto* dialog = Application->CreateForm<TSetNameForm>(std::move(source));
  // The store failed while the dialog read the names; the user has been told.
  if (!dialog->NamesRead()) return dialog->Close();
  dialog->SetPopupParent(form_);  // a dialog of the panel, above it, never minimised
  dialog->Show();
}
