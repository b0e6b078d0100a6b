// SPDX-License-Identifier: GPL-3.0-or-later
// Discs a user may really meet, on the real device and the null sink: a full
// 99-track disc, a data track first, an image with no track at all, and
// names no panel was drawn for.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <filesystem>

#include "../platform/cdaudio/DiscImages.h"
#include "RealPlayerFixture.h"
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

class ImageFault : public RealPlayerTest {
 protected:
  std::string TrackDigits() const {
    return std::string(1, char('0' + form->HTrack->Value())) + char('0' + form->LTrack->Value());
  }
};

TEST_F(ImageFault, ANinetyNineTrackDiscPlaysAndNextReachesTheLastTrack) {
  Start(WriteCueBin(dir, "full", std::vector<TrackLayout>(99, TrackLayout{150}), true));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 99);
  EXPECT_TRUE(form->TrackButton20Plus->Visible());
  for (int i = 0; i < 98; ++i)
    Click(form->NextButton);
  EXPECT_EQ(form->FTrack, 99);
  EXPECT_EQ(TrackDigits(), "99");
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
  Start(WriteFile(dir, "none.cue", "FILE \"none.bin\" BINARY\n"));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Disc");
  EXPECT_FALSE(form->PlayButton->Enabled());
}

// The device ends the play with a failure when the disc goes by itself; the
// panel must not go on looking as if it played.
TEST_F(ImageFault, AnImageCutShortEndsThePlayAndThePanelShowsNoDisc) {
  constexpr std::int64_t kSector = 588;
  cdaudio::testing::WriteMarkedAudio(dir, "cut.flac", 0, 900 * kSector,
                                     SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  const std::string flac = dir.File("cut.flac");
  std::filesystem::resize_file(flac, std::filesystem::file_size(flac) / 2);
  const std::string sheet = WriteFile(dir, "cut.cue",
                                      "FILE \"cut.flac\" WAVE\n  TRACK 01 AUDIO\n"
                                      "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                                      "    INDEX 01 00:08:00\n");
  ::testing::internal::CaptureStderr();
  Start(sheet);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 2);  // the header promises all of it
  Advance(1000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  Advance(15000);  // the cut lies near 6 s
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the audio ends before the image says"), std::string::npos) << err;
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Disc");
  EXPECT_FALSE(form->PlayButton->Enabled());
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(ImageFault, HugeBrokenAndControlCharacterNamesAreShownSafely) {
  Start(WriteCueBin(dir, "names", {{300}, {300}}));
  const std::string names[] = {
      std::string(10000, 'A'),
      "bad \xff\xfe utf-8 \xc3",
      std::string("tab\tbell\anewline\ncarriage\rnul") + '\0' + "end",
  };
  for (const std::string& name : names) {
    form->MyDiscMan1->SetTrackName(1, name);
    Click(form->PrevButton);  // shows track 1's name again
    EXPECT_LE(form->PaintBox1->TitleLength(), 255);
    EXPECT_EQ(form->MyDiscMan1->TrackName(1), name);  // stored as given
    Advance(1000);
  }
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
}

}  // namespace
