// Discs a user may really meet, on the real device and the null sink: a full
// 99-track disc, a data track first, an image with no track at all, and
// names no panel was drawn for.
#include <gtest/gtest.h>

#include <chrono>

#include "../platform/cdaudio/DiscImages.h"
#include "FakeDesktop.h"
#include "FakeMixer.h"
#include "app/FMainForm.h"
#include "platform/cdaudio/Mci.h"
#include "platform/sound/Output.h"

using namespace tk;
using namespace cdaudio;
using cdaudio::testing::TempDir;
using cdaudio::testing::TrackLayout;
using cdaudio::testing::WriteCueBin;
using cdaudio::testing::WriteFile;

namespace {

// Runs the main form on a real Drives, Device and Output built over the fixture's scheduler, so
// Advance() moves playback along; the mixer's device is a fake.
class ImageFault : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  ~ImageFault() override {
    // The form holds raw pointers to the device and other members, so it goes first. The device is
    // then reset by hand because heard and mixer are declared after it, and plain member
    // destruction would take them before it.
    delete form;
    device.reset();
  }
  // Starts the player on `image` as its only drive.
  void Start(const std::string& image) {
    store = store::Store::Open(dir.File("registry.sqlite3"));
    drives = Drives::FromList(image, scheduler);
    output = std::make_unique<sound::Output>(scheduler, nullptr, std::chrono::seconds(20));
    device = MakeDevice(*drives, scheduler, *output);
    std::vector<std::unique_ptr<sound::MixerDevice>> mixers;
    mixers.push_back(std::make_unique<FakeMixerDevice>("Digital CD Audio", 0xFFFFFFFF));
    mixer = std::make_unique<sound::Mixer>(std::move(mixers));
    TMainFormServices services;
    // The services lend raw pointers to members of this fixture, which must outlive the form; the
    // store is shared.
    services.heard = &heard;
    services.mixer = mixer.get();
    services.drives = drives.get();
    services.device = device.get();
    services.store = store;
    form = app->CreateForm<TMainForm>(services);
    form->Show();
    ProcessMessages();
  }
  // Sends the mouse events to the form at the control's centre instead of calling the button's
  // handler. A control 20 wide at X 100 is pressed at 110.
  void Click(TControl* c) {
    const TPoint at = c->FormOffset();
    const int x = at.X + c->Width() / 2;
    const int y = at.Y + c->Height() / 2;
    form->HostMouseMove(0, x, y);
    form->HostMouseDown(TMouseButton::mbLeft, ssLeft, x, y);
    form->HostMouseUp(TMouseButton::mbLeft, 0, x, y);
    ProcessMessages();
  }
  // Each digit display must hold 0 to 9 for this to give a digit: 9 and 9 make "99".
  std::string TrackDigits() const {
    return std::string(1, char('0' + form->HTrack->Value())) + char('0' + form->LTrack->Value());
  }

  TempDir dir;
  std::shared_ptr<store::Store> store;
  std::unique_ptr<Drives> drives;
  std::unique_ptr<sound::Output> output;
  std::unique_ptr<Device> device;
  sound::RecorderTap heard;
  std::unique_ptr<sound::Mixer> mixer;
  TMainForm* form = nullptr;
};

// 150 frames are 2 s at 75 frames a second. From track 1, 98 clicks on Next reach track 99, and
// one more wraps to 1.
TEST_F(ImageFault, ANinetyNineTrackDiscPlaysAndNextReachesTheLastTrack) {
  Start(WriteCueBin(dir, "full", std::vector<TrackLayout>(99, TrackLayout{150}), true));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 99);
  EXPECT_TRUE(form->TrackButton20Plus->Visible());
  for (int i = 0; i < 98; ++i)
    Click(form->NextButton);
  EXPECT_EQ(form->FTrack, 99);
  EXPECT_EQ(TrackDigits(), "99");
  // One second is half of the 2 s track, so the device must still be inside track 99.
  Advance(1000);
  EXPECT_EQ(TmsfTrack(form->FPosition), 99);
  Click(form->NextButton);
  EXPECT_EQ(form->FTrack, 1);
}

TEST_F(ImageFault, ADataTrackFirstIsPassedAndTheFirstAudioTrackPlays) {
  Start(WriteCueBin(dir, "mixed", {{300, false}, {300}, {300}}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  Advance(1000);
  EXPECT_EQ(TmsfTrack(form->FPosition), 2);
  EXPECT_EQ(TrackDigits(), "02");
}

TEST_F(ImageFault, AnImageWithoutTracksIsAnEmptyDrive) {
  // The sheet names a data file but declares no TRACK, which the player has to treat like a drive
  // without a disc.
  Start(WriteFile(dir, "none.cue", "FILE \"none.bin\" BINARY\n"));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Disc");
  EXPECT_FALSE(form->PlayButton->Enabled());
}

TEST_F(ImageFault, HugeBrokenAndControlCharacterNamesAreShownSafely) {
  Start(WriteCueBin(dir, "names", {{300}, {300}}));
  // An overlong name, invalid UTF-8, and control characters with an embedded NUL. The NUL is
  // appended on its own because a string built from a literal ends at the first one.
  const std::string names[] = {
      std::string(10000, 'A'),
      "bad \xff\xfe utf-8 \xc3",
      std::string("tab\tbell\anewline\ncarriage\rnul") + '\0' + "end",
  };
  for (const std::string& name : names) {
    form->MyDiscMan1->SetTrackName(1, name);
    Click(form->PrevButton);  // shows track 1's name again
    // The limit applies to the title shown; the 10000 characters stay whole in the stored name
    // checked next.
    EXPECT_LE(form->PaintBox1->TitleLength(), 255);
    EXPECT_EQ(form->MyDiscMan1->TrackName(1), name);  // stored as given
    Advance(1000);
  }
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
}

}  // namespace
