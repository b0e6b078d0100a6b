/*
 * Opens the naming dialog from the main window's ModeButton1 and checks both sides of it. While it
 * is open the window is disabled but playback and its display go on; closing it enables the window
 * again. Names entered and confirmed must reach the title strip, and without a disc no dialog may
 * open.
 */
#include "MainFormFixture.h"
#include "catalogue/FSetName.h"

using namespace tk;

namespace {

class Naming : public MainFormTest {
 protected:
  Naming() { store::SetDefaultStore(store); }  // the dialog's scratch entry lives beside the disc's
  ~Naming() override { store::SetDefaultStore(nullptr); }
  // Null when the application owns no such dialog, which the tests also use to show that it has
  // closed or never opened.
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
  // Calls the list's edit handler directly, as if the first row's label had been edited.
  dialog->ListView1Edited(dialog->ListView1, first, label);
  dialog->Button1->HostClick();  // Okey
  ProcessMessages();
  EXPECT_EQ(form->PaintBox1->TitleText(), "First Light");
  // While playing, the strip shows the track's name; stopped, it shows the two disc fields joined
  // by a space.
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
