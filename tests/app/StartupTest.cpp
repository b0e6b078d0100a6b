// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {

// Runs the main form from start to close with a simulated CD device, a settings store and recorded
// message boxes, and checks what start-up reads, what it writes back and which commands reach the
// device. Settings and disc go in before Start, which acts on what it finds at that moment. Cases
// that start more than once delete the form and null its pointer in between, because the store,
// the device and the app live on and carry their state into the next start.
TEST_F(MainFormTest, TheRepeatSettingIsReadAsAWholeNumber) {
  struct Case {
    const char* stored;  // nullptr: missing
    bool on;
  };
  // "0x1" is hexadecimal 1 and turns repeat on; text that is no number ends up off, the same as a
  // missing value.
  const Case cases[] = {
      {"1", true}, {"0", false}, {"0x1", true}, {"junk", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    if (c.stored) WriteSetting("Repeat", c.stored);
    Insert({30});
    Start();
    EXPECT_EQ(form->RepeatButton1->Continue(), c.on);
    EXPECT_EQ(form->RepeatButton1->Hint(), c.on ? "Repeat" : "Non Repeat");
    delete form;
    form = nullptr;
    // This round never goes through form->Close(), so the device is closed by hand before the next
    // start opens it.
    device.Close();
    // Without this the nullptr round would still find the "junk" of the round before instead of a
    // missing value.
    store::TRegIniFile(store, "Quorvane").DeleteKey("CD Player");
  }
}

TEST_F(MainFormTest, ClosingSavesTheRepeatSettingAsOneOrZero) {
  WriteSetting("Repeat", "1");
  Insert({30});
  Start();
  Click(form->RepeatButton1);
  EXPECT_FALSE(form->RepeatButton1->Continue());
  form->Close();
  // The button's state is saved, not the value read at start: "1" came in, one click turned it
  // off, "0" goes out.
  EXPECT_EQ(Setting("Repeat"), "0");
  EXPECT_TRUE(app->Terminated());
}

TEST_F(MainFormTest, AFirstStartScansForTheDriveWithAnAudioDiscAndRemembersIt) {
  Insert({30, 40}, 'E');
  Start();
  EXPECT_EQ(Setting("Default Drive"), "E");
  EXPECT_EQ(form->CDROM1->Drive(), 'E');
  EXPECT_EQ(device.opened_letter, 'E');
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
}

TEST_F(MainFormTest, WithNoAudioDiscUpToZTheScanSettlesOnD) {
  Start();
  // The fallback letter is stored and opened like a found one; having no disc is not a failed
  // start.
  EXPECT_EQ(Setting("Default Drive"), "D");
  EXPECT_EQ(device.opened_letter, 'D');
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
}

TEST_F(MainFormTest, AStoredDriveIsUsedWithoutAScan) {
  WriteSetting("Default Drive", "F");
  // The disc is in E on purpose: a scan would have chosen E, so opening F shows that none ran.
  Insert({30}, 'E');
  Start();
  EXPECT_EQ(device.opened_letter, 'F');
  EXPECT_EQ(Setting("Default Drive"), "F");
  WriteSetting("Default Drive", "");
  delete form;
  form = nullptr;
  device.Close();
  Start();
  EXPECT_EQ(device.opened_letter, 'D');  // an empty value reads as D
}

TEST_F(MainFormTest, ADeviceHeldElsewhereShowsTheErrorBoxAndEndsWithoutSaving) {
  Insert({30});
  device.held_elsewhere = true;
  Start();
  // ASSERT rather than EXPECT, since boxes[0] below must not be read from an empty list.
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            "CD-Audio Device not read\ror being used by another application\r"
            "Close others CD-Audio Application\rand restart Quorvane CD Player again");
  EXPECT_EQ(desktop.boxes[0].caption, "Quorvane CD Player Error");
  EXPECT_EQ(desktop.boxes[0].type, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(form->StartFailed());
  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(form->FDeviceID, 0);
  // Closing normally writes "Repeat", so an empty result shows that the failed start skipped the
  // saving.
  EXPECT_EQ(Setting("Repeat"), "");
  EXPECT_EQ(Setting("Default Drive"), "D");  // the scan's result stays
  EXPECT_EQ(std::count(device.log.begin(), device.log.end(), "play"), 0);
}

TEST_F(MainFormTest, ADiscReadyAtStartPlaysByItselfInTmsf) {
  Insert({30, 40});
  Start();
  // The time format is set before play, so that positions count in track, minute, second and frame
  // from the first readout on.
  EXPECT_EQ(device.log, (std::vector<std::string>{"open D", "tmsf", "play"}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(Readout(), "01 00:00");
}

TEST_F(MainFormTest, ClosingStopsAPlayingDiscButLeavesAPausedOnePaused) {
  Insert({30});
  Start();
  form->Close();
  EXPECT_EQ(device.log, (std::vector<std::string>{"open D", "tmsf", "play", "stop", "close"}));

  delete form;
  form = nullptr;
  device.log.clear();
  // Set again because the first form went through Close(); rounds that merely delete the form do
  // without it.
  app->SetShowMainForm(true);
  Start();
  Click(form->PlayButton);  // pause
  device.log.clear();
  form->Close();
  // No "stop" here: stopping would lose the paused position.
  EXPECT_EQ(device.log, (std::vector<std::string>{"close"}));
}

}  // namespace

namespace {

TEST_F(MainFormTest, ASettingThatCannotBeSavedIsShownAndThePlayerStillCloses) {
  Insert({30});
  Start();
  // Another program removes the settings while the player runs; the
  // player's open key is gone with them.
  store::TRegIniFile other(store, "");
  ASSERT_TRUE(other.DeleteKey("Quorvane"));
  form->Close();
  // The failed write gives one box and does not break off the close, so the device is still
  // released at the end.
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "Failed to set data for 'Repeat'");
  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(device.log.back(), "close");
}

TEST_F(MainFormTest, SettingsRemovedWhilePlayingLeaveThePanelWorking) {
  Insert({30, 30});
  Start();
  store::TRegIniFile other(store, "");
  ASSERT_TRUE(other.DeleteKey("Quorvane"));
  // The names read as missing; the panel and the play carry on.
  Click(form->NextButton);
  EXPECT_EQ(form->FTrack, 2);
  EXPECT_EQ(form->PaintBox1->TitleText(), "Not yet set");
  Advance(1000);
  EXPECT_EQ(form->FPlayerMode, cdaudio::MCI_MODE_PLAY);
}

}  // namespace

namespace {

// A stored letter that names none of this computer's drives (here D to F)
// is as if none were stored: the scan runs and its letter is kept.
TEST_F(MainFormTest, AStoredDriveThatIsNotHereStartsTheScan) {
  // Letters are compared by case: "d" and "e" match no drive although D and E exist, so they lead
  // to the scan just as "G" and "Z" do.
  for (const char* stored : {"G", "Z", "d", "e"}) {
    SCOPED_TRACE(stored);
    WriteSetting("Default Drive", stored);
    Insert({30, 40}, 'E');
    Start();
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_FALSE(form->StartFailed());
    EXPECT_EQ(device.opened_letter, 'E');
    EXPECT_EQ(Setting("Default Drive"), "E");
    EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
    delete form;
    form = nullptr;
    device.Close();
  }
}

TEST_F(MainFormTest, AStoredDriveThatIsHereButHeldStillEndsWithTheBox) {
  WriteSetting("Default Drive", "E");
  // With the disc in D, a scan would have stored D. E stays because it names a present drive, even
  // though that drive cannot be opened.
  Insert({30}, 'D');
  device.held_elsewhere = true;
  Start();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].caption, "Quorvane CD Player Error");
  EXPECT_TRUE(form->StartFailed());
  EXPECT_EQ(Setting("Default Drive"), "E");
}

// A start-up setting stored as a number rather than text reads as missing,
// with a line on stderr; the player starts and plays.
TEST_F(MainFormTest, AStartSettingOfAnotherTypeReadsAsMissing) {
  for (const std::string name : {"Repeat", "Default Drive"}) {
    SCOPED_TRACE(name);
    // Both settings start as good text in each round, then the one under test is overwritten with
    // a number, so exactly one is unreadable.
    WriteSetting("Repeat", "1");
    WriteSetting("Default Drive", "E");
    const store::KeyId key = store->CreateKey(store::Store::kRoot, "Quorvane\\CD Player");
    // The length 4 is needed: without it the string would end at the first zero byte and hold one
    // byte instead of four.
    store->SetValue(key, name, store::Value{store::ValueType::DWord, std::string("\1\0\0\0", 4)});
    Insert({30, 40}, 'E');
    ::testing::internal::CaptureStderr();
    Start();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "quorvane-cdplayer: Invalid data type for '" + name + "'; read as missing\n");
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(form->FDeviceID, 1);
    EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
    EXPECT_EQ(device.log.back(), "play");
    // The number stored for "Repeat" is 1, yet repeat is off, because a wrong type counts as
    // missing and is not converted. In the other round the text "1" still turns it on.
    EXPECT_EQ(form->RepeatButton1->Continue(), name != "Repeat");
    // E is reached in two ways: from the stored letter in the "Repeat" round, and by the scan in
    // the "Default Drive" round.
    EXPECT_EQ(device.opened_letter, 'E');
    EXPECT_EQ(Setting("Default Drive"), "E");  // the scan's letter, as text again
    form->Close();
    EXPECT_EQ(Setting("Repeat"), name != "Repeat" ? "1" : "0");
    delete form;
    form = nullptr;
    device.log.clear();
    app->SetShowMainForm(true);
  }
}

}  // namespace
