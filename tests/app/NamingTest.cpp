// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"
#include "catalogue/FSetName.h"

using namespace tk;

namespace {

class Naming : public MainFormTest {
 protected:
  Naming() { store::SetDefaultStore(store); }  // the dialog's scratch entry lives beside the disc's
  ~Naming() override { store::SetDefaultStore(nullptr); }
  TSetNameForm* Dialog() const {
    for (TComponent* c : app->Components())
      if (auto* d = dynamic_cast<TSetNameForm*>(c)) return d;
    return nullptr;
  }
};

TEST_F(Naming, TheDialogOpensForTheDiscAndTheWindowWaitsDisabledWithItsTimersRunning) {
  Insert({30, 40, 50});
  Start();
  Click(form->ModeButton1);
  TSetNameForm* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Caption(), "Disc No. " + form->CDROM1->SerialID() + " 3 Tracks");
  EXPECT_FALSE(form->Enabled());
  EXPECT_FALSE(desktop.hosts.at(0)->enabled);
  EXPECT_EQ(desktop.hosts.at(1)->owner, form->Host());  // a dialog of the panel
  Advance(2000);
  EXPECT_EQ(Shown(), "01 00.02");  // the player goes on meanwhile
  Click(form->PlayButton);         // the disabled window takes no clicks
  EXPECT_EQ(form->FPlayerMode, cdaudio::MCI_MODE_PLAY);

  dialog->Button2->HostClick();  // Cancel
  ProcessMessages();
  EXPECT_TRUE(form->Enabled());
  EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(Naming, NamesGivenInTheDialogComeBackInTheStrip) {
  Insert({30, 40});
  Start();
  Click(form->ModeButton1);
  TSetNameForm* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  dialog->Edit1->SetText("Ensemble");
  dialog->Edit2->SetText("Evening");
  TListItem* first = dialog->ListView1->Items()[0];
  ASSERT_NE(first, nullptr);
  std::string label = "First Light";
  dialog->ListView1Edited(dialog->ListView1, first, label);
  dialog->Button1->HostClick();  // Okey
  ProcessMessages();
  EXPECT_EQ(form->PaintBox1->TitleText(), "First Light");
  Click(form->StopButton);
  EXPECT_EQ(form->PaintBox1->TitleText(), "Ensemble Evening");
}

TEST_F(Naming, TheButtonIsDisabledWithoutADisc) {
  Start();
  EXPECT_FALSE(form->ModeButton1->Enabled());
  Click(form->ModeButton1);
  EXPECT_EQ(Dialog(), nullptr);
}

}  // namespace

namespace {

// The play moves on while the dialog is open; "&Okey" names in the strip the
// track that plays at the press.
TEST_F(Naming, OkeyShowsTheNameOfTheTrackPlayingAtThePress) {
  Insert({3, 40});
  Start();
  Click(form->ModeButton1);
  TSetNameForm* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 2; ++i) {
    std::string label = i == 0 ? "Opening" : "Second";
    dialog->ListView1Edited(dialog->ListView1, dialog->ListView1->Items()[i], label);
  }
  Advance(4000);  // into track 2
  ASSERT_EQ(form->FTrack, 2);
  dialog->Button1->HostClick();  // Okey
  ProcessMessages();
  EXPECT_EQ(form->PaintBox1->TitleText(), "Second");
}

// The disc goes while the dialog is open, and perhaps another one comes:
// "&Okey" writes the names to the disc that was named, and the strip goes on
// showing what the panel's state says ("No Disc", or the other disc's own
// names), not a name read for a disc that is not there.
class NamingWhileTheDiscGoes : public Naming {
 protected:
  void OkeyAfterTheDiscWent(bool another_disc, const char* strip) {
    Insert({30, 40});
    Start();
    const std::string named = form->CDROM1->SerialID();
    Click(form->ModeButton1);
    TSetNameForm* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->Edit1->SetText("Ensemble");
    dialog->Edit2->SetText("Evening");
    std::string label = "First Light";
    dialog->ListView1Edited(dialog->ListView1, dialog->ListView1->Items()[0], label);

    drive[0]->Remove();
    device.RemoveDisc();
    form->ShowNothingToPlay();
    ASSERT_EQ(form->PaintBox1->TitleText(), "No Disc");
    std::string other;
    if (another_disc) {
      Insert({20, 25, 35});
      form->DiscArrived('D', false);
      Advance(3000);
      ASSERT_EQ(form->FPlayerMode, cdaudio::MCI_MODE_PLAY);
      other = form->CDROM1->SerialID();
      ASSERT_NE(other, named);
    }
    dialog->Button1->HostClick();  // Okey
    ProcessMessages();
    EXPECT_EQ(form->PaintBox1->TitleText(), strip);
    EXPECT_TRUE(form->Enabled());

    TMyDiscMan names(nullptr, store);
    names.OpenDisc(named, 2);
    EXPECT_EQ(names.Artist(), "Ensemble");
    EXPECT_EQ(names.Title(), "Evening");
    EXPECT_EQ(names.TrackName(1), "First Light");
    EXPECT_EQ(names.TrackName(2), TMyDiscMan::kNewTrackName);
    if (another_disc) {
      names.OpenDisc(other, 3);
      EXPECT_EQ(names.Artist(), TMyDiscMan::kNewArtist) << "the other disc keeps its own names";
      EXPECT_EQ(names.TrackName(1), TMyDiscMan::kNewTrackName);
    }
  }
};

TEST_F(NamingWhileTheDiscGoes, NoDiscSince) {
  OkeyAfterTheDiscWent(false, "No Disc");
}

TEST_F(NamingWhileTheDiscGoes, AnotherDiscSince) {
  OkeyAfterTheDiscWent(true, TMyDiscMan::kNewTrackName);
}

}  // namespace
