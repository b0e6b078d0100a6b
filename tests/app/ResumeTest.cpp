// SPDX-License-Identifier: GPL-3.0-or-later
// "Resume Discs": the place kept in the disc's entry, and the disc that comes
// back after a stop and an eject, a restart or a kill, on the virtual clock.
#include <functional>
#include <optional>
#include <set>

#include "MainFormFixture.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;

namespace {

// A packed position as "t mm:ss".
std::string Text(std::uint32_t p) {
  char s[16];
  std::snprintf(s, sizeof s, "%d %02d:%02d", TmsfTrack(p), TmsfMinutes(p), TmsfSeconds(p));
  return s;
}

// Seconds from the start of a disc of 100-second tracks.
int DiscSeconds(std::uint32_t p) {
  return (TmsfTrack(p) - 1) * 100 + TmsfMinutes(p) * 60 + TmsfSeconds(p);
}

class ResumeTest : public MainFormTest {
 protected:
  // Four tracks of 100 s; "Resume Discs" on unless a test says otherwise.
  void StartWith(bool resume = true) {
    Insert({100, 100, 100, 100});
    if (resume) WriteSetting("Resume Discs", "1");
    Start();
  }
  // The disc's kept place, as the catalogue reads it.
  std::optional<std::uint32_t> Kept() { return form->MyDiscMan1->LastPosition(); }
  std::string KeptValue() {
    store::TRegIniFile ini(store, "Quorvane");
    ini.OpenKey("CD Player", true);
    return ini.ReadString(form->CDROM1->SerialID(), "Last Position", "(none)");
  }
  void WriteKept(const std::string& value) {
    store::TRegIniFile ini(store, "Quorvane");
    ini.OpenKey("CD Player", true);
    ini.WriteString(serial, "Last Position", value);
  }
  // The program ends (cleanly, or killed) and starts again on the same
  // disc: the device comes up at the start of the disc, as a fresh one.
  // `meanwhile` runs while no player runs.
  void Restart(bool clean, const std::function<void()>& meanwhile = {}) {
    if (clean) form->Close();
    delete form;
    form = nullptr;
    if (meanwhile) meanwhile();
    device.Close();
    device.SeekToStart();
    device.log.clear();
    Start();
  }
  std::uint32_t Heard() { return device.Position().value; }
  std::string serial;
};

TEST_F(ResumeTest, OffByDefaultNothingIsKeptAndAKeptPlaceIsNotUsed) {
  StartWith(false);
  EXPECT_FALSE(form->ResumeDiscs1->Checked());
  EXPECT_EQ(form->ResumeDiscs1->Caption(), "&Resume Discs");
  EXPECT_EQ(ItemBelow(form->Shuffle1), form->ResumeDiscs1);
  Advance(70'000);
  Click(form->StopButton);
  EXPECT_EQ(KeptValue(), "(none)");
  serial = form->CDROM1->SerialID();
  Restart(true, [&] { WriteKept("2:00:30:00"); });
  EXPECT_EQ(KeptValue(), "2:00:30:00");
  EXPECT_EQ(device.log, (std::vector<std::string>{"open D", "tmsf", "play"}));
  Advance(1000);
  EXPECT_EQ(Shown(), "01 00.01");
}

struct ComeBack {
  const char* name;
  int play_ms;  // from the start of the disc
  enum { kStopEject, kRestart, kKill, kDriveGone } how;
};

class ResumeComeBack : public ResumeTest, public ::testing::WithParamInterface<ComeBack> {};

TEST_P(ResumeComeBack, TheDiscPlaysOnWithin30sOfWhereItWas) {
  const ComeBack& c = GetParam();
  StartWith();
  EXPECT_TRUE(form->ResumeDiscs1->Checked());
  Advance(c.play_ms);
  const std::uint32_t was = Heard();
  switch (c.how) {
    case ComeBack::kStopEject:
      Click(form->StopButton);  // stops at the start of the disc, as ever
      EXPECT_EQ(Shown(), "01 00.00");
      Click(form->StopButton);  // eject
      device.log.clear();
      Click(form->StopButton);  // load: the same disc comes back
      Advance(3000);
      break;
    case ComeBack::kRestart:
      Restart(true);
      break;
    case ComeBack::kKill:
      Restart(false);
      break;
    case ComeBack::kDriveGone:
      form->DriveLeft('D');
      device.log.clear();
      form->DiscArrived('D', false);
      Advance(3000);
      break;
  }
  ASSERT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  ASSERT_TRUE(Kept());
  const int back = DiscSeconds(*Kept());
  EXPECT_LE(back, DiscSeconds(was));
  EXPECT_GT(back, DiscSeconds(was) - 30) << Text(*Kept()) << " for " << Text(was);
  // It plays from there, as after a pause.
  const auto seek = std::find(device.log.begin(), device.log.end(), "seek " + Text(*Kept()));
  ASSERT_NE(seek, device.log.end());
  EXPECT_EQ(*(seek + 1), "play");
  EXPECT_EQ(TmsfTrack(Heard()), TmsfTrack(*Kept()));
  EXPECT_EQ(form->FTrack, TmsfTrack(*Kept()));
}

INSTANTIATE_TEST_SUITE_P(Ways, ResumeComeBack,
                         ::testing::Values(ComeBack{"StopAndEject", 145'300, ComeBack::kStopEject},
                                           ComeBack{"Restart", 212'700, ComeBack::kRestart},
                                           // Between the saves at 60 and 90 s of play.
                                           ComeBack{"KillBetweenTwoSaves", 89'000, ComeBack::kKill},
                                           ComeBack{"KillJustAfterASave", 61'000, ComeBack::kKill},
                                           ComeBack{"TheDriveGoingAndComingBack", 130'000,
                                                    ComeBack::kDriveGone}),
                         [](const ::testing::TestParamInfo<ComeBack>& p) { return p.param.name; });

TEST_F(ResumeTest, WhilePlayingThePlaceIsWrittenEvery30sOfPlayAndNeverMoreOften) {
  StartWith();
  std::vector<std::pair<int, std::string>> writes;  // when, what
  std::string last = KeptValue();
  for (int ms = 0; ms <= 100'000; ms += 100) {
    if (ms == 40'000) Click(form->PlayButton);  // a pause of 20 s counts nothing
    if (ms == 60'000) Click(form->PlayButton);
    Advance(100);
    if (KeptValue() != last) {
      last = KeptValue();
      writes.push_back({ms + 100, last});
    }
  }
  // 30 s of play at 30 s; 30 more at 80 s, the pause between not counted.
  ASSERT_EQ(writes.size(), 2u) << (writes.empty() ? "" : writes.back().second);
  EXPECT_EQ(writes[0].first, 30'000);
  EXPECT_EQ(writes[0].second, "1:00:30:00");
  EXPECT_EQ(writes[1].first, 80'000);
  EXPECT_EQ(writes[1].second, "1:01:00:00");
}

TEST_F(ResumeTest, ADiscPlayedToItsEndForgetsItsPlace) {
  Insert({20, 20});
  WriteSetting("Resume Discs", "1");
  Start();
  Advance(35'000);
  EXPECT_EQ(KeptValue(), "2:00:10:00");
  Advance(10'000);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_STOP);
  EXPECT_EQ(KeptValue(), "(none)");
  // It starts from its beginning next time.
  serial = form->CDROM1->SerialID();
  Restart(true);
  EXPECT_EQ(device.log, (std::vector<std::string>{"open D", "tmsf", "play"}));
}

TEST_F(ResumeTest, TheTrackButtonsAndStopBehaveAsEverAndOffStopsKeeping) {
  StartWith();
  Advance(40'000);
  Click(form->TrackButton[3]);
  EXPECT_EQ(device.log.back(), "play");
  Advance(5'000);
  EXPECT_EQ(Shown(), "03 00.05");
  Click(form->StopButton);
  EXPECT_EQ(KeptValue().substr(0, 7), "3:00:05");
  EXPECT_EQ(Shown(), "01 00.00");
  Click(form->PlayButton);  // a stopped disc plays from its start, as ever
  Advance(2'000);
  EXPECT_EQ(TmsfTrack(Heard()), 1);
  form->ResumeDiscs1->Click();
  EXPECT_FALSE(form->ResumeDiscs1->Checked());
  EXPECT_EQ(Setting("Resume Discs"), "0");
  Advance(60'000);
  Click(form->StopButton);
  EXPECT_EQ(KeptValue().substr(0, 7), "3:00:05");
  form->ResumeDiscs1->Click();
  EXPECT_EQ(Setting("Resume Discs"), "1");
}

struct KeptCase {
  const char* value;
  const char* starts;  // what the panel shows a second after the start
};

class ResumeKeptValue : public ResumeTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(ResumeKeptValue, OnlyAPlaceOnThisDiscsAudioIsUsed) {
  const KeptCase& c = GetParam();
  Insert({100, 100, 100, 100});
  drive[0]->MarkData(4);
  WriteSetting("Resume Discs", "1");
  Start();
  serial = form->CDROM1->SerialID();
  Restart(true, [&] { WriteKept(c.value); });
  Advance(1000);
  EXPECT_EQ(Shown(), c.starts);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ResumeKeptValue,
    ::testing::Values(KeptCase{"2:01:00:00", "02 01.01"}, KeptCase{"3:1:5:0", "03 01.06"},
                      KeptCase{"", "01 00.01"}, KeptCase{"nonsense", "01 00.01"},
                      KeptCase{"0:00:10:00", "01 00.01"}, KeptCase{"5:00:10:00", "01 00.01"},
                      KeptCase{"4:00:10:00", "01 00.01"},  // the data track
                      KeptCase{"2:01:40:00", "01 00.01"},  // its end
                      KeptCase{"2:05:00:00", "01 00.01"},  // past its end
                      KeptCase{"2:00:60:00", "01 00.01"}, KeptCase{"2:00:10:75", "01 00.01"},
                      KeptCase{"-2:00:10:00", "01 00.01"}, KeptCase{"+2:00:10:00", "01 00.01"},
                      KeptCase{" 2:00:10:00", "01 00.01"}, KeptCase{"2:00:10:00x", "01 00.01"},
                      KeptCase{"2:00:10", "01 00.01"}, KeptCase{"2:00:10:00:00", "01 00.01"},
                      KeptCase{"258:00:10:00", "01 00.01"},
                      KeptCase{"2:00:10:00                                   ", "01 00.01"}),
    [](const ::testing::TestParamInfo<KeptCase>& p) { return "Case" + std::to_string(p.index); });

TEST_F(ResumeTest, AKeptPlaceOfAnotherTypeIsNoPlaceAndAHugeOneNeither) {
  StartWith();
  serial = form->CDROM1->SerialID();
  form->Close();
  delete form;
  form = nullptr;
  {
    const auto player = store->OpenKey(store::Store::kRoot, "Quorvane\\CD Player\\" + serial);
    ASSERT_TRUE(player);
    store->SetValue(*player, "Last Position",
                    store::Value{store::ValueType::DWord, std::string("\x10\0\0\0", 4)});
  }
  device.Close();
  device.SeekToStart();
  Start();
  Advance(1000);
  EXPECT_EQ(Shown(), "01 00.01");
  Restart(true, [&] { WriteKept(std::string(1 << 20, '1')); });
  Advance(1000);
  EXPECT_EQ(Shown(), "01 00.01");
}

TEST_F(ResumeTest, WithShuffleThePassStartsWithTheTrackThatWasLeft) {
  Insert({100, 100, 100, 100});
  WriteSetting("Resume Discs", "1");
  WriteSetting("Shuffle", "1");
  shuffle_random = [](std::size_t) { return 0; };
  Start();
  serial = form->CDROM1->SerialID();
  Restart(true, [&] { WriteKept("3:00:50:00"); });
  EXPECT_EQ(form->FShuffle->Current(), 3);
  Advance(1000);
  EXPECT_EQ(Shown(), "03 00.51");
  EXPECT_EQ(device.log.back(), "play to 3 01:40");
}

}  // namespace
