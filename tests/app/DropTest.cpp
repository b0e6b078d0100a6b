// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../platform/cdaudio/DiscImages.h"
#include "FakeMixer.h"
#include "MainFormFixture.h"
#include "RealPlayerFixture.h"
#include "app/DroppedDisc.h"
#include "app/FMainForm.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/cdaudio/Mci.h"
#include "platform/cdaudio/Serial.h"
#include "platform/sound/Output.h"
#include "platform/store/Store.h"

using namespace tk;
using namespace cdaudio;
using cdaudio::testing::TempDir;
using cdaudio::testing::WriteCueBin;
using cdaudio::testing::WriteFile;
using cdaudio::testing::WriteToc;

namespace {

// The real player on the demo drive.
class DropTest : public RealPlayerTest {
 protected:
  DropTest() { Start("demo"); }

  void Drop(std::vector<std::string> paths) {
    form->HostDropFiles(paths);
    ProcessMessages();
  }
  std::string SerialOf(const std::string& image) {
    Toc toc;
    EXPECT_EQ(ReadDiscImage(image, &toc), "");
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", unsigned(VolumeSerial(toc)));
    return hex;
  }
  std::vector<int> VisibleTrackButtons() const {
    std::vector<int> shown;
    for (int i = 1; i <= 9; ++i)
      if (form->TrackButton[i]->Visible()) shown.push_back(i);
    return shown;
  }
};

TEST_F(DropTest, AnImageDroppedOnTheDemoDriveIsReadGetsItsEntryAndPlays) {
  // Three tracks of 4, 5 and 6 seconds.
  const std::string cue = WriteCueBin(dir, "dropped", {{300}, {375}, {450}});
  Advance(5000);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  ASSERT_EQ(form->FTrackCount, 12);
  const std::string demo_serial = form->MyDiscMan1->Serial();

  Drop({cue});
  // The tray went out and in: the panel waits for the disc with its
  // door-open look, as after the load button.
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_NOT_READY);
  EXPECT_EQ(form->StopButton->Mode(), TMyStopButtonMode::Inject);
  EXPECT_TRUE(form->SeekDisc->Enabled());
  EXPECT_EQ(device->Mode().value, MCI_MODE_NOT_READY);
  EXPECT_TRUE(desktop.boxes.empty());

  Advance(3000);  // the spin-up, then the wait's next poll
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 3);
  EXPECT_EQ(VisibleTrackButtons(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(form->MyDiscMan1->Serial(), SerialOf(cue));
  EXPECT_NE(form->MyDiscMan1->Serial(), demo_serial);
  EXPECT_EQ(form->MyDiscMan1->Artist(), "Unknown");  // a new entry, with its defaults
  EXPECT_EQ(form->MyDiscMan1->TrackName(3), "No Name");
  EXPECT_EQ(form->PaintBox1->TitleText(), "No Name");
  EXPECT_EQ(drives->Find('D')->Name(), cue);

  // It plays: the device moves on through the image's own tracks.
  Advance(5000);
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);
  EXPECT_EQ(TmsfTrack(device->Position().value), 2);
  EXPECT_EQ(form->FTrack, 2);
}

TEST_F(DropTest, AGarbageImageIsRefusedWithItsReasonAndTheOldDiscPlaysOn) {
  const std::string junk = WriteFile(dir, "junk.cue", "\x01\xff TRACK\x80 not a sheet at all");
  Advance(5000);
  ::testing::internal::CaptureStderr();
  Drop({junk});
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].caption, "Quorvane CD Player");
  EXPECT_EQ(desktop.boxes[0].text.rfind("junk.cue cannot be played:\r", 0), 0u)
      << desktop.boxes[0].text;
  EXPECT_NE(desktop.boxes[0].text.find("junk.cue line 1: not a cue sheet command"),
            std::string::npos)
      << desktop.boxes[0].text;
  EXPECT_EQ(desktop.boxes[0].type, MB_OK | MB_ICONERROR);

  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_FALSE(form->SeekDisc->Enabled());
  EXPECT_EQ(drives->Find('D')->Name(), "demo");
  const std::uint32_t before = device->Position().value;
  Advance(2000);
  EXPECT_EQ(device->Mode().value, MCI_MODE_PLAY);
  EXPECT_EQ(TmsfSeconds(device->Position().value), TmsfSeconds(before) + 2);
  EXPECT_EQ(form->FTrackCount, 12);
}

TEST_F(DropTest, OnlyCueAndTocFilesAreTakenTheFirstOfThemWins) {
  const std::string first = WriteCueBin(dir, "first", {{300}});
  const std::string second = WriteCueBin(dir, "second", {{300}, {300}});
  Drop({dir.File("notes.txt"), dir.File("song.mp3")});
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "notes.txt is not a disc image (.cue or .toc).");
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);

  Drop({dir.File("cover.jpg"), first, second});
  Advance(3000);
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(drives->Find('D')->Name(), first);
  EXPECT_EQ(form->FTrackCount, 1);
}

TEST_F(DropTest, AnImageDroppedWithTheDoorOpenLoadsAndPlays) {
  const std::string cue = WriteCueBin(dir, "disc", {{300}, {300}});
  form->StopButtonClick(form->StopButton);  // stop
  form->StopButtonClick(form->StopButton);  // eject
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_OPEN);
  Drop({cue});
  EXPECT_TRUE(form->SeekDisc->Enabled());
  Advance(3000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 2);
}

TEST_F(DropTest, ADiscsAudioFileOrAFolderWithOneSheetPlaysThatSheet) {
  const std::string cue = WriteCueBin(dir, "album", {{300}, {300}, {300}});
  std::filesystem::create_directory(dir.File("one"));
  const std::string inside = WriteCueBin(dir, "one/disc", {{300}, {300}});
  struct Case {
    std::string dropped;
    std::string plays;
    int tracks;
  };
  const std::vector<Case> cases = {
      {dir.File("album.bin"), cue, 3},  // the sheet beside it, by its name
      {dir.File("one"), inside, 2},     // the folder's only sheet
      {dir.File("one/"), inside, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped);
    Drop({c.dropped});
    Advance(3000);
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(drives->Find('D')->Name(), c.plays);
    EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
    EXPECT_EQ(form->FTrackCount, c.tracks);
  }
}
TEST_F(DropTest, ADiscSeenForTheFirstTimeIsNamedByItsCdTextAndKeepsLaterNames) {
  WriteCueBin(dir, "named", {{300}, {375}});  // named.bin, and a plain sheet
  const std::string cue = WriteFile(dir, "named.cue",
                                    "PERFORMER \"Night Ferry\"\nTITLE \"Harbour Lights\"\n"
                                    "FILE \"named.bin\" BINARY\n  TRACK 01 AUDIO\n"
                                    "    TITLE \"Opening\"\n    PERFORMER \"\"\n"
                                    "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                                    "    TITLE \"Duet\"\n    PERFORMER \"Ana Flores\"\n"
                                    "    INDEX 01 00:04:00\n");
  Drop({cue});
  Advance(3000);
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->MyDiscMan1->Serial(), SerialOf(cue));
  EXPECT_EQ(form->MyDiscMan1->Artist(), "Night Ferry");
  EXPECT_EQ(form->MyDiscMan1->Title(), "Harbour Lights");
  EXPECT_EQ(form->MyDiscMan1->TrackName(1), "Opening");
  EXPECT_EQ(form->MyDiscMan1->TrackName(2), "Duet (Ana Flores)");
  EXPECT_EQ(form->PaintBox1->TitleText(), "Opening");

  EXPECT_EQ(form->MyDiscMan1->NamesFrom(), "CD-Text");

  // Renamed as the naming dialog's "&Okey" does, put back in the demo drive
  // and dropped again: the user's names stay.
  form->MyDiscMan1->Batch([&] {
    form->MyDiscMan1->SetTrackName(1, "Overture");
    form->MyDiscMan1->SetNamesFrom(TMyDiscMan::kFromTyped);
  });
  Drop({WriteCueBin(dir, "other", {{300}})});
  Advance(3000);
  Drop({cue});
  Advance(3000);
  ASSERT_EQ(form->MyDiscMan1->Serial(), SerialOf(cue));
  EXPECT_EQ(form->MyDiscMan1->TrackName(1), "Overture");
  EXPECT_EQ(form->MyDiscMan1->Artist(), "Night Ferry");
}

// Names taken from a sheet follow it: a TITLE corrected after the first play
// shows, and is stored, at the next insert. Typed names never move.
TEST_F(DropTest, AnEditedSheetsNewNamesShowAtTheNextInsertUnlessTheUserTypedNames) {
  const auto sheet = [](const char* title, const char* track) {
    return std::string("TITLE \"") + title + "\"\nFILE \"edit.bin\" BINARY\n  TRACK 01 AUDIO\n" +
           "    TITLE \"" + track + "\"\n    INDEX 01 00:00:00\n";
  };
  WriteCueBin(dir, "edit", {{300}});
  const std::string cue = WriteFile(dir, "edit.cue", sheet("Harbour Lihgts", "Opening"));
  const std::string other = WriteCueBin(dir, "other", {{300}});
  const auto reinsert = [&] {
    Drop({other});
    Advance(3000);
    Drop({cue});
    Advance(3000);
    ASSERT_EQ(form->MyDiscMan1->Serial(), SerialOf(cue));
  };
  Drop({cue});
  Advance(3000);
  ASSERT_EQ(form->MyDiscMan1->Title(), "Harbour Lihgts");
  EXPECT_EQ(form->MyDiscMan1->NamesFrom(), "CD-Text");

  WriteFile(dir, "edit.cue", sheet("Harbour Lights", "Opening"));
  reinsert();
  EXPECT_EQ(form->MyDiscMan1->Title(), "Harbour Lights");
  Click(form->StopButton);
  EXPECT_EQ(form->PaintBox1->TitleText(), "Unknown Harbour Lights");
  // Stored, not only shown.
  store::TRegIniFile entry(store, "Quorvane\\CD Player\\" + SerialOf(cue));
  EXPECT_EQ(entry.ReadString("", "Title", ""), "Harbour Lights");
  EXPECT_EQ(entry.ReadString("", "Track 1", ""), "Opening");

  // Typed: the sheet's next change is not taken.
  form->MyDiscMan1->Batch([&] {
    form->MyDiscMan1->SetTitle("Mine");
    form->MyDiscMan1->SetNamesFrom(TMyDiscMan::kFromTyped);
  });
  WriteFile(dir, "edit.cue", sheet("Harbour Lights (Remaster)", "Opening"));
  reinsert();
  EXPECT_EQ(form->MyDiscMan1->Title(), "Mine");
  EXPECT_EQ(entry.ReadString("", "Title", ""), "Mine");
}

// The fixture's drives are not image drives: they stand for physical ones.
class DropOnAPhysicalDrive : public MainFormTest {};

TEST(DroppedDisc, TheFirstPathThatNamesADiscWinsElseTheFirstSaysWhy) {
  TempDir dir;
  const std::string cue = WriteCueBin(dir, "a", {{75}});
  const std::string toc = WriteToc(dir, "t", {75});
  WriteFile(dir, "t.wav", "");  // beside t.toc, with no .cue of its name
  WriteFile(dir, "lonely.flac", "");
  std::filesystem::create_directory(dir.File("two"));
  WriteCueBin(dir, "two/x", {{75}});
  WriteToc(dir, "two/y", {75});
  std::filesystem::create_directory(dir.File("none"));
  WriteFile(dir, "none/cover.jpg", "");
  std::filesystem::create_directory(dir.File("upper"));
  WriteCueBin(dir, "upper/DISC", {{75}});
  std::filesystem::rename(dir.File("upper/DISC.cue"), dir.File("upper/DISC.CUE"));
  ASSERT_EQ(::mkfifo(dir.File("pipe.cue").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> dropped;
    std::string sheet;
    std::string why;
    std::string drive = {};
    std::vector<std::string> others = {};
  };
  std::string escaped;  // the folder as a file:// URI spells it
  for (const char ch : dir.File(""))
    escaped += ch == ' ' ? std::string("%20") : std::string(1, ch);
  const std::vector<Case> cases = {
      {{cue}, cue, ""},
      // URIs a file manager or the desktop hands over.
      {{"file://" + escaped + "a.cue"}, cue, ""},
      {{"file://localhost" + escaped + "%61.bin"}, cue, ""},
      {{"file://elsewhere" + escaped + "a.cue"},
       "",
       "file://elsewhere" + escaped + "a.cue is not a file on this computer."},
      {{"file://" + escaped + "a%00.cue"}, "", "A path with a NUL in it names no file."},
      {{"file://" + escaped + "a%zz.cue"},
       "",
       "file://" + escaped + "a%zz.cue is not a well-formed file:// URI."},
      {{"cdda://sr%"}, "", "cdda://sr% names no CD drive."},
      {{"http://example.org/a.cue"},
       "",
       "http://example.org/a.cue is neither a file nor a CD drive."},
      // A CD drive, by its node or its cdda:// URI; whether it is one of
      // ours is the drives' to say.
      {{"cdda://sr0"}, "", "", "/dev/sr0"},
      {{"cdda://sr1/Track%201.wav"}, "", "", "/dev/sr1"},
      {{"cdda:///dev/sr2"}, "", "", "/dev/sr2"},
      {{"cdda://..%2F..%2Fetc"}, "", "cdda://..%2F..%2Fetc names no CD drive."},
      {{"/dev/null"}, "", "null is not a file."},
      // Several: the first plays, the other sheets are listed.
      {{dir.File("notes.txt"), cue, toc, dir.File("lonely.flac"), dir.File("upper")},
       cue,
       "",
       "",
       {toc, dir.File("upper/DISC.CUE")}},
      {{dir.File("a.bin")}, cue, ""},
      {{dir.File("t.wav")}, toc, ""},
      {{dir.File("upper")}, dir.File("upper/DISC.CUE"), ""},
      {{dir.File("cover.jpg"), dir.File("a.bin"), toc}, cue, "", "", {toc}},
      // A sheet that is not there goes on, for the drive to say why.
      {{dir.File("gone.cue")}, dir.File("gone.cue"), ""},
      {{dir.File("lonely.flac")},
       "",
       "lonely.flac has no cue sheet (.cue or .toc) of the same name beside it."},
      {{dir.File("two")}, "", "The folder two holds 2 disc images.\rDrop the one to play."},
      {{dir.File("none"), dir.File("notes.txt")},
       "",
       "The folder none holds no disc image (.cue or .toc)."},
      {{dir.File("notes.txt")}, "", "notes.txt is not a disc image (.cue or .toc)."},
      // Never opened: a FIFO would wait for a writer.
      {{dir.File("pipe.cue")}, "", "pipe.cue is not a file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped.front());
    const TDroppedDisc found = FindDroppedDisc(c.dropped);
    EXPECT_EQ(found.sheet, c.sheet);
    EXPECT_EQ(found.why, c.why);
    EXPECT_EQ(found.drive, c.drive);
    EXPECT_EQ(found.others, c.others);
  }
}

// The fixture's drives stand for CD drives, and none of them takes images:
// a list the program never makes, but the drop must not go wrong on it.
class DropWithoutAnImageDrive : public MainFormTest {};

TEST_F(DropWithoutAnImageDrive, IsRefusedAndPlayGoesOn) {
  Insert({30, 30});
  Start();
  device.log.clear();
  form->HostDropFiles({"/tmp/some disc.cue"});
  ProcessMessages();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "There is no drive for disc images.");
  EXPECT_EQ(desktop.boxes[0].type, MB_OK | MB_ICONWARNING);
  EXPECT_TRUE(device.log.empty());
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
}

}  // namespace
