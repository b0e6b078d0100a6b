// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "app/desktop/MprisModel.h"
#include "audio/AuxDevice.h"
#include "platform/cdaudio/Mci.h"
#include "platform/store/Registry.h"

using namespace tk;
using namespace cdaudio;

namespace {

// The desktop's media controls on the real form, on the virtual clock: what
// they read must follow the panel, what they ask must go through it.
class MprisModelTest : public MainFormTest {
 protected:
  ~MprisModelTest() override { model.reset(); }

  // Starts the form, then the model on it; the device's log starts empty.
  void StartModel() {
    Start();
    model = std::make_unique<TMprisModel>(*form, scheduler);
    model->OnChanged = [this](const TMprisState& now, const TMprisModel::Changes& changes) {
      reports.push_back({now, changes});
    };
    device.log.clear();
  }
  // What the polls reported over `ms`, and nothing older.
  std::vector<std::vector<std::string>> ChangesOver(int ms) {
    reports.clear();
    Advance(ms);
    std::vector<std::vector<std::string>> out;
    for (const Report& r : reports)
      out.push_back(r.changes.properties);
    return out;
  }
  bool Seeked() const {
    for (const Report& r : reports)
      if (r.changes.seeked) return true;
    return false;
  }
  std::string Id(int track) const {
    return "/org/quorvane/cdplayer/disc_" + form->MyDiscMan1->Serial() + "/track_" +
           std::to_string(track);
  }
  TMprisState Now() const { return model->State(); }

  struct Report {
    TMprisState state;
    TMprisModel::Changes changes;
  };
  std::unique_ptr<TMprisModel> model;
  std::vector<Report> reports;
};

using Names = std::vector<std::vector<std::string>>;

TEST_F(MprisModelTest, StatusAndMetadataFollowThePanel) {
  Insert({30, 40, 50});
  StartModel();
  form->MyDiscMan1->SetArtist("The Artist");
  form->MyDiscMan1->SetTitle("The Album");
  form->MyDiscMan1->SetTrackName(1, "First");
  form->MyDiscMan1->SetTrackName(2, "Second");
  TMprisState s = Now();
  EXPECT_EQ(s.playback_status, "Playing");
  EXPECT_EQ(form->MyDiscMan1->Serial().size(), 8u);
  EXPECT_EQ(s.track, (TMprisTrack{Id(1), 30'000'000, "First", "The Album", "The Artist", 1}));
  EXPECT_TRUE(s.can_play && s.can_pause && s.can_go_next && s.can_go_previous && s.can_seek);

  Click(form->NextButton);
  EXPECT_EQ(Now().track, (TMprisTrack{Id(2), 40'000'000, "Second", "The Album", "The Artist", 2}));
  Click(form->PlayButton);
  EXPECT_EQ(Now().playback_status, "Paused");
  Click(form->StopButton);
  EXPECT_EQ(Now().playback_status, "Stopped");
  EXPECT_EQ(Now().track.number, 1);  // a stop rewinds to the start of the disc

  Click(form->StopButton);  // eject: no disc, nothing to do but load
  s = Now();
  EXPECT_EQ(s.playback_status, "Stopped");
  EXPECT_EQ(s.track, (TMprisTrack{TMprisModel::kNoTrack, 0, "", "", "", 0}));
  EXPECT_EQ(s.position_us, 0);
  EXPECT_FALSE(s.can_play || s.can_pause || s.can_go_next || s.can_go_previous || s.can_seek);
}

TEST_F(MprisModelTest, EachChangeIsReportedOnceByTheNextPoll) {
  Insert({30, 40});
  StartModel();
  EXPECT_EQ(ChangesOver(3000), Names{});  // playing on is no change

  Click(form->PlayButton);
  EXPECT_EQ(ChangesOver(TMprisModel::kPoll.count()), (Names{{"PlaybackStatus"}}));
  Click(form->NextButton);
  EXPECT_EQ(ChangesOver(1000), (Names{{"Metadata"}}));
  EXPECT_FALSE(Seeked());  // another track is not a seek
  Click(form->Volumebar);  // a left press raises the level by one
  EXPECT_EQ(ChangesOver(1000), (Names{{"Volume"}}));
  Click(form->StopButton);
  EXPECT_EQ(ChangesOver(1000), (Names{{"PlaybackStatus", "Metadata"}}));
  Click(form->StopButton);
  EXPECT_EQ(ChangesOver(1000),
            (Names{{"Metadata", "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"}}));
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().state.track.id, TMprisModel::kNoTrack);
}

// A disc's name written as the naming dialog writes it (through the
// program's own store) or by another program (another handle on the file).
struct Rename {
  const char* value;  // in the disc's key
  bool other_handle;
  std::string TMprisTrack::*field;
};

// Ours by the next poll; another program's within a second, the store
// looking at the file for those only once a second.
TEST_F(MprisModelTest, ANameWrittenAnywhereIsReportedSoon) {
  Insert({30, 40});
  StartModel();
  auto other = store::Store::Open(store->Path());
  const std::string disc = "CD Player\\" + form->MyDiscMan1->Serial();
  const Rename renames[] = {
      {"Track 1", true, &TMprisTrack::title}, {"Title", true, &TMprisTrack::album},
      {"Artist", true, &TMprisTrack::artist}, {"Track 1", false, &TMprisTrack::title},
      {"Title", false, &TMprisTrack::album},  {"Artist", false, &TMprisTrack::artist},
  };
  int n = 0;
  for (const Rename& r : renames) {
    const std::string name = "Name " + std::to_string(++n);
    SCOPED_TRACE(std::string(r.value) + (r.other_handle ? " by another handle" : " here"));
    store::TRegIniFile(r.other_handle ? other : store, "Quorvane").WriteString(disc, r.value, name);
    const auto within = r.other_handle ? TMprisModel::kLookOutside : TMprisModel::kPoll;
    EXPECT_EQ(ChangesOver(within.count()), (Names{{"Metadata"}}));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().state.track.*r.field, name);
    EXPECT_EQ(Now().track.*r.field, name);
  }
  EXPECT_EQ(Now().track, (TMprisTrack{Id(1), 30'000'000, "Name 4", "Name 5", "Name 6", 1}));
}

TEST_F(MprisModelTest, ADiscTheCatalogueKnowsShowsItsOwnNames) {
  Insert({30, 40});
  StartModel();
  const std::string first = form->MyDiscMan1->Serial();
  form->MyDiscMan1->SetTrackName(1, "On the first disc");
  EXPECT_EQ(Now().track.title, "On the first disc");
  auto change_disc = [&](std::vector<int> tracks) {
    Click(form->StopButton);  // stop
    Click(form->StopButton);  // eject
    EXPECT_EQ(Now().track.id, TMprisModel::kNoTrack);
    Insert(std::move(tracks));
    Click(form->StopButton);  // load
    Advance(3000);
  };
  change_disc({35, 45});
  ASSERT_NE(form->MyDiscMan1->Serial(), first);
  form->MyDiscMan1->SetTrackName(1, "On the second disc");
  EXPECT_EQ(Now().track.title, "On the second disc");
  // Back to the first, which is in the catalogue already: nothing is written
  // on the way, the track's number and the count are the same.
  change_disc({30, 40});
  ASSERT_EQ(form->MyDiscMan1->Serial(), first);
  EXPECT_EQ(Now().track, (TMprisTrack{Id(1), 30'000'000, "On the first disc", "", "", 1}));
}

// What a disc's entry holds, and what the desktop is told of track 2.
struct NamesCase {
  const char* what;
  const char* artist;  // null: the value is missing from the entry
  const char* title;
  const char* track;
  TMprisTrack sent;  // id and length are filled in by the test
};

// A stand-in is never sent as a name: the title becomes "Track n", the
// album and the artist are left empty (and out of the metadata), each on
// its own, while the number, the length and the id stay.
TEST_F(MprisModelTest, StandInNamesAreNotSentAsNames) {
  const NamesCase cases[] = {
      {"a disc seen for the first time",
       "Unknown",
       "No Title",
       "No Name",
       {"", 0, "Track 2", "", "", 2}},
      {"values missing from the entry", nullptr, nullptr, nullptr, {"", 0, "Track 2", "", "", 2}},
      {"blank names", "", " ", "\t", {"", 0, "Track 2", "", "", 2}},
      {"a disc with its names", "Artist", "Album", "Song", {"", 0, "Song", "Album", "Artist", 2}},
      {"only the track named", "Unknown", "No Title", "Song", {"", 0, "Song", "", "", 2}},
      {"only the artist named",
       "Artist",
       "No Title",
       "No Name",
       {"", 0, "Track 2", "", "Artist", 2}},
      // The stand-ins count only where they are given: an album may be
      // called "Unknown" and a song "No Title".
      {"stand-ins of the other kinds",
       "No Name",
       "Unknown",
       "No Title",
       {"", 0, "No Title", "Unknown", "No Name", 2}},
  };
  Insert({30, 40});
  StartModel();
  Click(form->NextButton);
  const std::string disc = "CD Player\\" + form->MyDiscMan1->Serial();
  store::TRegIniFile entry(store, "Quorvane");
  const store::KeyId key = *store->OpenKey(store::Store::kRoot, "Quorvane\\" + disc);
  for (const NamesCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto put = [&](const char* value, const char* text) {
      if (text) {
        entry.WriteString(disc, value, text);
      } else {
        store->DeleteValue(key, value);
      }
    };
    put("Artist", c.artist);
    put("Title", c.title);
    put("Track 2", c.track);
    TMprisTrack want = c.sent;
    want.id = Id(2);
    want.length_us = 40'000'000;
    EXPECT_EQ(Now().track, want);
  }
}

TEST_F(MprisModelTest, PollsThatFindNothingChangedDoNotReadTheCatalogue) {
  Insert({60});
  StartModel();
  Advance(1000);
  std::vector<std::string> run;
  store->SetStepHook([&run](std::string_view sql) { run.emplace_back(sql); });
  // Eight polls over two seconds while the play moves on: the store's
  // folder says nobody wrote the file, so the store is not even asked
  // whether another program committed anything.
  EXPECT_EQ(ChangesOver(2000), Names{});
  EXPECT_EQ(run, std::vector<std::string>{});

  // A rename by another handle: the poll that looks reads the three names,
  // once, though it takes the state twice for its report.
  store::TRegIniFile(store::Store::Open(store->Path()), "Quorvane")
      .WriteString("CD Player\\" + form->MyDiscMan1->Serial(), "Track 1", "Renamed");
  run.clear();
  EXPECT_EQ(ChangesOver(TMprisModel::kLookOutside.count()), (Names{{"Metadata"}}));
  const auto reads = std::count_if(run.begin(), run.end(), [](const std::string& sql) {
    return sql.find("FROM reg_values") != std::string::npos;
  });
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(std::count(run.begin(), run.end(), "PRAGMA data_version"), 1)
      << "one look for the one commit";
  run.clear();
  model->Poll();
  EXPECT_EQ(run, std::vector<std::string>{}) << "the store was looked at just now";
  store->SetStepHook(nullptr);
}

TEST_F(MprisModelTest, ThePlayMovingIntoTheNextTrackChangesTheMetadataWithoutASeek) {
  Insert({3, 30});
  StartModel();
  EXPECT_EQ(ChangesOver(4000), (Names{{"Metadata"}}));
  EXPECT_FALSE(Seeked());
  EXPECT_EQ(Now().track.number, 2);
}

TEST_F(MprisModelTest, ThePositionMovesOnBetweenThePanelsReads) {
  Insert({60});
  StartModel();
  Advance(10000);
  EXPECT_EQ(Now().position_us, 10'000'000);
  Advance(200);
  EXPECT_EQ(Now().position_us, 10'200'000);
  Advance(300);  // the panel's read at 10.5 s, to the frame below it
  EXPECT_NEAR(Now().position_us, 10'500'000, 1'000'000 / 75);
  Click(form->PlayButton);  // pause: the position stands
  const std::int64_t paused = Now().position_us;
  Advance(2000);
  EXPECT_EQ(Now().position_us, paused);
}

TEST_F(MprisModelTest, ASeekWithThePanelsButtonsIsReportedAsAJump) {
  Insert({60});
  StartModel();
  Advance(10000);
  EXPECT_FALSE(Seeked());
  Press(form->SkipNextButton);
  Advance(1000);
  Release(form->SkipNextButton);
  ChangesOver(500);
  EXPECT_TRUE(Seeked());
  EXPECT_GE(Now().position_us, 17'000'000);
}

enum class Before { kPlaying, kPaused, kStopped };

struct CommandCase {
  const char* name;
  bool disc;
  Before before;  // reached with the mouse
  void (TMprisModel::*command)();
  std::uint32_t mode;               // the player's mode afterwards
  std::vector<std::string> device;  // what reached the device
};

class MprisCommand : public MprisModelTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(MprisCommand, GoesThroughThePanelOrDoesNothing) {
  const CommandCase& c = GetParam();
  if (c.disc) Insert({30, 30});
  StartModel();
  Advance(2000);
  if (c.before == Before::kPaused) Click(form->PlayButton);
  if (c.before == Before::kStopped) Click(form->StopButton);
  device.log.clear();
  ((*model).*(c.command))();
  EXPECT_EQ(form->FPlayerMode, c.mode);
  EXPECT_EQ(device.log, c.device);
}

using B = Before;
const CommandCase kCommands[] = {
    {"PlayWithoutADiscDoesNothing", false, B::kPlaying, &TMprisModel::Play, MCI_MODE_NOT_READY, {}},
    {"PlayPauseWithoutADiscDoesNothing",
     false,
     B::kPlaying,
     &TMprisModel::PlayPause,
     MCI_MODE_NOT_READY,
     {}},
    {"NextWithoutADiscDoesNothing", false, B::kPlaying, &TMprisModel::Next, MCI_MODE_NOT_READY, {}},
    {"StopWithoutADiscDoesNotOpenTheDoor",
     false,
     B::kPlaying,
     &TMprisModel::Stop,
     MCI_MODE_NOT_READY,
     {}},
    {"PlayWhilePlayingDoesNothing", true, B::kPlaying, &TMprisModel::Play, MCI_MODE_PLAY, {}},
    {"PauseWhilePlayingPauses", true, B::kPlaying, &TMprisModel::Pause, MCI_MODE_PAUSE, {"pause"}},
    {"PauseWhilePausedDoesNothing", true, B::kPaused, &TMprisModel::Pause, MCI_MODE_PAUSE, {}},
    {"PlayWhilePausedResumes", true, B::kPaused, &TMprisModel::Play, MCI_MODE_PLAY, {"play"}},
    {"PlayPausePauses", true, B::kPlaying, &TMprisModel::PlayPause, MCI_MODE_PAUSE, {"pause"}},
    {"PauseWhileStoppedDoesNotPlay", true, B::kStopped, &TMprisModel::Pause, MCI_MODE_STOP, {}},
    {"StopStops", true, B::kPlaying, &TMprisModel::Stop, MCI_MODE_STOP, {"stop", "seek start"}},
    {"StopWhileStoppedDoesNotEject", true, B::kStopped, &TMprisModel::Stop, MCI_MODE_STOP, {}},
    {"NextWhilePlaying",
     true,
     B::kPlaying,
     &TMprisModel::Next,
     MCI_MODE_PLAY,
     {"stop", "seek 2 00:00", "play"}},
    {"PreviousWhileStopped",
     true,
     B::kStopped,
     &TMprisModel::Previous,
     MCI_MODE_STOP,
     {"seek 1 00:00"}},
};
INSTANTIATE_TEST_SUITE_P(Commands, MprisCommand, ::testing::ValuesIn(kCommands),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MprisModelTest, SeekGoesThroughTheSeekButtonsWithinTheTrack) {
  Insert({20, 30});
  StartModel();
  Advance(10000);
  reports.clear();
  model->Seek(5'000'000);
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 1 00:15", "play"}));
  EXPECT_TRUE(Seeked());
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_TRUE(form->Timer->Enabled());

  device.log.clear();
  model->Seek(-100'000'000);  // stops at the start of the track
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 1 00:00", "play"}));
  device.log.clear();
  model->Seek(3'600'000'000);  // and at its end
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 1 00:20", "play"}));

  device.log.clear();
  model->Seek(400'000);  // less than half a step
  EXPECT_TRUE(device.log.empty());
}

TEST_F(MprisModelTest, SeekWhilePausedPositionsOnlyAndIsReported) {
  Insert({60});
  StartModel();
  Advance(10000);
  Click(form->PlayButton);
  device.log.clear();
  reports.clear();
  model->Seek(-3'000'000);
  EXPECT_EQ(device.log, (std::vector<std::string>{"seek 1 00:07"}));
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
  EXPECT_EQ(Readout().substr(3), "00:07");
  EXPECT_TRUE(Seeked());
  EXPECT_EQ(reports.back().state.position_us, 7'000'000);
}

TEST_F(MprisModelTest, SetPositionTakesOnlyThisTrackAndAPlaceInIt) {
  Insert({30, 30});
  StartModel();
  Advance(5000);
  model->SetPosition(Id(2), 10'000'000);  // not the track that plays
  model->SetPosition(Id(1), -1);
  model->SetPosition(Id(1), 31'000'000);  // beyond its end
  model->SetPosition(TMprisModel::kNoTrack, 1'000'000);
  EXPECT_TRUE(device.log.empty());
  model->SetPosition(Id(1), 12'600'000);
  EXPECT_EQ(device.log, (std::vector<std::string>{"stop", "seek 1 00:12", "play"}));
  Advance(1000);
  EXPECT_EQ(Shown(), "01 00.13");
}

TEST_F(MprisModelTest, TheVolumeIsTheMasterVolumesLevelSetThroughTheBar) {
  Insert({30});
  StartModel();
  EXPECT_TRUE(Now().can_set_volume);
  EXPECT_EQ(Now().volume, 0.5);  // level 4 of 8
  ASSERT_TRUE(model->SetVolume(0.76));
  EXPECT_EQ(form->Volumebar->Volume(), 6);
  EXPECT_EQ(master_volume->volume, AuxVolumeOf(6, true));
  EXPECT_EQ(Now().volume, 0.75);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().changes.properties, std::vector<std::string>{"Volume"});
  model->SetVolume(7.0);
  EXPECT_EQ(form->Volumebar->Volume(), 8);
  model->SetVolume(-1.0);
  EXPECT_EQ(form->Volumebar->Volume(), 0);
}

TEST_F(MprisModelTest, WithoutAMasterVolumeTheVolumeCannotBeSet) {
  with_master = false;
  Insert({30});
  StartModel();
  EXPECT_FALSE(Now().can_set_volume);
  EXPECT_EQ(Now().volume, 0.0);
  EXPECT_FALSE(model->SetVolume(0.5));
  EXPECT_EQ(form->Volumebar->Volume(), 0);
}

TEST_F(MprisModelTest, ADisabledPanelTakesNoCommandsButCanBeRaised) {
  Insert({30, 30});
  StartModel();
  Click(form->minimizeButton1);
  ASSERT_FALSE(form->IsShown());
  form->SetEnabled(false);  // as while the naming dialog is open
  model->PlayPause();
  model->Next();
  model->Stop();
  model->Seek(5'000'000);
  EXPECT_TRUE(device.log.empty());
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  model->Raise();
  EXPECT_TRUE(form->IsShown());
  EXPECT_EQ(form->ShowAndHideMenu->Caption(), "Hide");
}

TEST_F(MprisModelTest, CommandsWorkWhileTheWindowIsHiddenAndQuitIsThePowerButton) {
  Insert({30, 30});
  StartModel();
  Click(form->minimizeButton1);
  ASSERT_FALSE(form->IsShown());
  model->Pause();
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);
  model->Quit();
  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(device.log.back(), "close");
}

TEST_F(MprisModelTest, ShuffleAndLoopStatusFollowThePanelAndTheMenu) {
  Insert({30, 30});
  StartModel();
  EXPECT_FALSE(Now().shuffle);
  EXPECT_EQ(Now().loop_status, "None");
  Click(form->RepeatButton1);
  EXPECT_EQ(Now().loop_status, "Playlist");
  EXPECT_EQ(ChangesOver(1000), (Names{{"LoopStatus"}}));
  form->Shuffle1->Click();
  EXPECT_TRUE(Now().shuffle);
  EXPECT_EQ(ChangesOver(1000), (Names{{"Shuffle"}}));
  Click(form->RepeatButton1);
  form->Shuffle1->Click();
  EXPECT_EQ(ChangesOver(1000), (Names{{"Shuffle", "LoopStatus"}}));
  EXPECT_EQ(ChangesOver(3000), Names{});
}

struct LoopCase {
  const char* name;
  bool repeat_before;
  std::string asked;
  bool taken;
  bool repeat_after;
};

class MprisLoop : public MprisModelTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(MprisLoop, PlaylistAndNoneGoThroughTheRepeatButtonAndNothingElseIsTaken) {
  const LoopCase& c = GetParam();
  Insert({30, 30});
  StartModel();
  if (c.repeat_before) Click(form->RepeatButton1);
  ASSERT_EQ(form->RepeatButton1->Continue(), c.repeat_before);
  ChangesOver(1000);
  reports.clear();
  EXPECT_EQ(model->SetLoopStatus(c.asked), c.taken);
  EXPECT_EQ(form->RepeatButton1->Continue(), c.repeat_after);
  // Reported at once, and once.
  const bool changed = c.repeat_before != c.repeat_after;
  ASSERT_EQ(reports.size(), changed ? 1u : 0u);
  if (changed) {
    EXPECT_EQ(reports[0].changes.properties, std::vector<std::string>{"LoopStatus"});
  }
  EXPECT_EQ(ChangesOver(1000), Names{});
  EXPECT_TRUE(device.log.empty());  // the disc plays on as it did
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MprisLoop,
    ::testing::Values(LoopCase{"PlaylistTurnsRepeatOn", false, "Playlist", true, true},
                      LoopCase{"NoneTurnsRepeatOff", true, "None", true, false},
                      LoopCase{"PlaylistWhileRepeatingStays", true, "Playlist", true, true},
                      LoopCase{"NoneWhileNotRepeatingStays", false, "None", true, false},
                      LoopCase{"TrackIsRefused", true, "Track", false, true},
                      LoopCase{"TrackIsRefusedWhileOff", false, "Track", false, false},
                      LoopCase{"ACaseOtherThanTheNamesIsRefused", false, "playlist", false, false},
                      LoopCase{"EmptyIsRefused", true, "", false, true},
                      LoopCase{"AnUnknownWordIsRefused", false, "All", false, false},
                      LoopCase{"ANameWithANulIsRefused", false, std::string("Playlist\0x", 10),
                               false, false}),
    [](const ::testing::TestParamInfo<LoopCase>& p) { return p.param.name; });

TEST_F(MprisModelTest, ShuffleGoesThroughTheMenuAndNotWhileThePanelIsDisabled) {
  Insert({30, 30, 30});
  StartModel();
  model->SetShuffle(true);
  EXPECT_TRUE(form->Shuffle1->Checked());
  EXPECT_EQ(Setting("Shuffle"), "1");
  EXPECT_TRUE(form->FShuffle->HasPass());
  model->SetShuffle(true);  // asked twice, still on
  EXPECT_TRUE(form->Shuffle1->Checked());
  form->SetEnabled(false);
  model->SetShuffle(false);
  EXPECT_TRUE(form->Shuffle1->Checked());
  form->SetEnabled(true);
  model->SetShuffle(false);
  EXPECT_FALSE(form->Shuffle1->Checked());
  EXPECT_EQ(Setting("Shuffle"), "0");
}

}  // namespace
