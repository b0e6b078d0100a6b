// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>

#include "FakeDesktop.h"
#include "FakeMixer.h"
#include "audio/VolumeLink.h"
#include "controls/Volumebar.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Form.h"
#include "toolkit/Timer.h"

using namespace tk;
using audio_test::FakeDevice;
using audio_test::FakeMixer;

namespace {

// The main window's part of the volume: the bar at (133, 4) on the black
// panel, the checker timer, the two devices and the handlers, each one call.
class AudioVolume : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  void Build(bool withMaster = true, std::uint32_t masterVolume = 0x88888888,
             std::uint32_t cdVolume = 0xFFFFFFFF, bool listed = true) {
    cd = fake.Add("Digital CD Audio");
    cd->volume = cdVolume;
    if (withMaster) {
      master = fake.Add("default: Master");
      master->volume = masterVolume;
    }
    mixer = fake.Make();
    if (!listed) mixer = std::make_unique<sound::Mixer>(Devices(fake), false);
    form = new TForm(app);
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    form->SetBounds(0, 0, 160, 24);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 160, 24);
    panel->SetColor(clBlack);
    Volumebar = new TVolumebar(form);
    Volumebar->SetParent(panel);
    Volumebar->SetBounds(133, 4, 15, 16);
    Volumebar->SetVolume(5);
    Volumebar->SetHint("Volume Control");
    Volumebar->SetShowHint(true);
    Mychecker = new TTimer(form);
    Mychecker->SetInterval(500);
    CDAux1 = new TCDAux(form, *mixer);
    MasterAux1 = new TMasterAux(form, *mixer);
    link = std::make_unique<TVolumeLink>(*CDAux1, *MasterAux1, *Mychecker, *Volumebar);
    Volumebar->OnClick = [this](TObject*) { link->BarClick(); };
    Volumebar->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
      link->BarMouseDown();
    };
    Volumebar->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
      link->BarMouseUp();
    };
    Mychecker->OnTimer = [this](TObject*) { link->CheckerTimer(); };
    link->SetUp();
    form->Show();
    ProcessMessages();
  }

  void Press(TMouseButton b = TMouseButton::mbLeft, int x = 140, int y = 10) {
    form->HostMouseDown(b, 0, x, y);
    ProcessMessages();
  }
  void Release(TMouseButton b = TMouseButton::mbLeft, int x = 140, int y = 10) {
    form->HostMouseUp(b, 0, x, y);
    ProcessMessages();
  }

  static std::vector<std::unique_ptr<sound::MixerDevice>> Devices(FakeMixer& from) {
    std::vector<std::unique_ptr<sound::MixerDevice>> out;
    auto made = from.Make();
    for (int d = 0; d < made->DeviceCount(); ++d) {
      auto state = std::make_shared<FakeDevice::State>();
      made->GetVolume(d, state->volume);
      out.push_back(std::make_unique<FakeDevice>(made->ProductName(d), made->Stereo(d), state));
    }
    return out;
  }

  FakeMixer fake;
  std::shared_ptr<FakeDevice::State> cd;
  std::shared_ptr<FakeDevice::State> master;
  std::unique_ptr<sound::Mixer> mixer;
  TForm* form = nullptr;
  TVolumebar* Volumebar = nullptr;
  TTimer* Mychecker = nullptr;
  TCDAux* CDAux1 = nullptr;
  TMasterAux* MasterAux1 = nullptr;
  std::unique_ptr<TVolumeLink> link;
};

TEST_F(AudioVolume, ClickRaisesAtOnceAndWritesOnRelease) {
  Build(true, 0x88888888);
  ASSERT_EQ(Volumebar->Volume(), 4);
  Press();
  EXPECT_EQ(Volumebar->Volume(), 5);
  EXPECT_TRUE(master->writes.empty());
  EXPECT_FALSE(Mychecker->Enabled());
  Release();
  ASSERT_FALSE(master->writes.empty());
  EXPECT_EQ(master->writes.back(), 0xAAAAAAAAu);
  EXPECT_EQ(master->volume, 0xAAAAAAAAu);
  EXPECT_TRUE(Mychecker->Enabled());
}

TEST_F(AudioVolume, PressesAtTheEndsAndMiddleButtonStillWriteTheLevel) {
  struct Case {
    std::uint32_t start;
    TMouseButton button;
    int presses;
    int level;
  };
  const Case cases[] = {
      {0xFFFFFFFF, TMouseButton::mbLeft, 1, 8},   // at the top already
      {0x22222222, TMouseButton::mbRight, 2, 0},  // the second press is at the bottom
      {0x66666666, TMouseButton::mbRight, 1, 2},
      {0x66666666, TMouseButton::mbMiddle, 1, 3},
  };
  for (const auto& c : cases) {
    fake = FakeMixer();
    Build(true, c.start);
    for (int i = 0; i < c.presses; ++i) {
      Press(c.button);
      Release(c.button);
    }
    EXPECT_EQ(Volumebar->Volume(), c.level) << std::hex << c.start;
    ASSERT_EQ(master->writes.size(), std::size_t(c.presses)) << std::hex << c.start;
    EXPECT_EQ(master->writes.back(), AuxVolumeOf(c.level, true)) << std::hex << c.start;
    delete form;
  }
  form = nullptr;
}

TEST_F(AudioVolume, CheckerFollowsAnotherProgramWithin500ms) {
  Build(true, 0x88888888);
  Advance(130);
  master->volume = 0x22222222;  // someone else turned it down
  EXPECT_EQ(Volumebar->Volume(), 4);
  Advance(500);
  EXPECT_EQ(Volumebar->Volume(), 1);
  // A steady volume is only read, never written.
  Advance(2000);
  EXPECT_TRUE(master->writes.empty());
}

TEST_F(AudioVolume, CheckerStopsWhileAButtonIsHeld) {
  Build(true, 0x88888888);
  Press();
  master->volume = 0x22222222;
  Advance(2000);
  EXPECT_EQ(Volumebar->Volume(), 5);
  // Released over the bar: written, and the first tick is one period later.
  Release();
  master->volume = 0xEEEEEEEE;
  Advance(499);
  EXPECT_EQ(Volumebar->Volume(), 5);
  Advance(1);
  EXPECT_EQ(Volumebar->Volume(), 7);
}

// A release away from the bar writes nothing, but the checker runs again:
// the bar goes back to the mixer, and the next click steps from the mixer's
// level, not from the one the bar showed.
TEST_F(AudioVolume, ReleaseAwayFromTheBarWritesNothingAndTheBarFollowsTheMixerAgain) {
  Build(true, 0x88888888);
  Press();
  Release(TMouseButton::mbLeft, 40, 10);
  EXPECT_EQ(Volumebar->Volume(), 5);
  EXPECT_TRUE(master->writes.empty());
  EXPECT_TRUE(Mychecker->Enabled());
  master->volume = 0x66666666;  // another program sets 3
  Advance(500);
  EXPECT_EQ(Volumebar->Volume(), 3);
  Press();
  Release();
  EXPECT_EQ(master->writes.back(), 0x88888888u);
}

TEST_F(AudioVolume, StartUpLiftsLowVolumes) {
  struct Case {
    std::uint32_t cd, master;
    std::uint32_t cdAfter, masterAfter;
    int bar;
  };
  const Case cases[] = {
      {0x44444444, 0x00000000, 0x66666666, 0x44444444, 2},  // CD 2 -> 3, master 0 -> 2
      {0x66666666, 0x22222222, 0x66666666, 0x22222222, 1},  // both left alone
      {0x00000FFF, 0x00000FFF, 0x00006666, 0x00004444, 2},  // both read as 0; right kept silent
      {0x00000000, 0x00000000, 0x66666666, 0x44444444, 2},  // silent: both sides alike
      {0xFFFFFFFF, 0xAAAAAAAA, 0xFFFFFFFF, 0xAAAAAAAA, 5},
  };
  for (const auto& c : cases) {
    fake = FakeMixer();
    Build(true, c.master, c.cd);
    EXPECT_EQ(cd->volume, c.cdAfter) << std::hex << c.cd;
    EXPECT_EQ(master->volume, c.masterAfter) << std::hex << c.master;
    EXPECT_EQ(Volumebar->Volume(), c.bar);
    EXPECT_TRUE(Volumebar->Enabled());
    EXPECT_EQ(Volumebar->Hint(), "Volume Control");
    delete form;
  }
  form = nullptr;
}

TEST_F(AudioVolume, WithoutMasterTheBarIsDarkAndDisabled) {
  Build(false);
  EXPECT_FALSE(MasterAux1->Active());
  EXPECT_EQ(Volumebar->Volume(), 0);
  EXPECT_FALSE(Volumebar->Enabled());
  EXPECT_EQ(Volumebar->Hint(), "No Volume Control");
  Advance(2000);
  EXPECT_EQ(Volumebar->Volume(), 0);
  // A disabled bar takes no presses, so nothing reaches the mixer.
  Press();
  Release();
  EXPECT_EQ(Volumebar->Volume(), 0);
  EXPECT_TRUE(cd->writes.empty());
}

}  // namespace

// The way out changed and the mixer listed its devices anew: at the next
// tick the bar shows the new list's master, or none.
TEST_F(AudioVolume, TheBarFollowsTheMasterOfEachNewListAtTheNextTick) {
  Build(true, 0x88888888);
  ASSERT_EQ(Volumebar->Volume(), 4);
  // A list whose second device, where the master was, is no master.
  auto other = std::make_shared<FakeDevice::State>();
  std::vector<std::unique_ptr<sound::MixerDevice>> without;
  without.push_back(std::make_unique<FakeDevice>("Digital CD Audio", true,
                                                 std::make_shared<FakeDevice::State>()));
  without.push_back(std::make_unique<FakeDevice>("default: PCM", true, other));
  mixer->Replace(std::move(without));
  MasterAux1->SetVolume(8);
  EXPECT_TRUE(other->writes.empty()) << "written to what stands at the old index";
  Advance(500);
  EXPECT_FALSE(MasterAux1->Active());
  EXPECT_EQ(Volumebar->Volume(), 0);
  EXPECT_FALSE(Volumebar->Enabled());
  EXPECT_EQ(Volumebar->Hint(), "No Volume Control");

  auto server = std::make_shared<FakeDevice::State>();
  server->volume = 0xCCCCCCCC;
  std::vector<std::unique_ptr<sound::MixerDevice>> with;
  with.push_back(std::make_unique<FakeDevice>("Digital CD Audio", true,
                                              std::make_shared<FakeDevice::State>()));
  with.push_back(std::make_unique<FakeDevice>("Sound server: Master", true, server));
  mixer->Replace(std::move(with));
  // Before the tick the component already reads the new list's master,
  // never what stands at the old index.
  EXPECT_EQ(MasterAux1->GetVolume(), 6);
  Advance(500);
  EXPECT_TRUE(MasterAux1->Active());
  EXPECT_TRUE(Volumebar->Enabled());
  EXPECT_EQ(Volumebar->Hint(), "Volume Control");
  EXPECT_EQ(Volumebar->Volume(), 6);
  EXPECT_TRUE(server->writes.empty()) << "only the start writes to a master";
}

// Until the program has opened its way out the mixer is not listed: the bar
// keeps its stored look, and the first list is taken as the start's.
TEST_F(AudioVolume, AnUnlistedMixerLeavesTheBarAsStoredUntilItsFirstList) {
  Build(false, 0, 0xFFFFFFFF, false);
  EXPECT_EQ(Volumebar->Volume(), 5);
  EXPECT_TRUE(Volumebar->Enabled());
  EXPECT_EQ(Volumebar->Hint(), "Volume Control");
  Advance(500);
  EXPECT_EQ(Volumebar->Volume(), 5) << "a tick before the list";

  auto state = std::make_shared<FakeDevice::State>();
  std::vector<std::unique_ptr<sound::MixerDevice>> listed;
  listed.push_back(std::make_unique<FakeDevice>("Digital CD Audio", true,
                                                std::make_shared<FakeDevice::State>()));
  listed.push_back(std::make_unique<FakeDevice>("Sound server: Master", true, state));
  mixer->Replace(std::move(listed));
  Advance(500);
  // A silent master is raised to 2, as at the start.
  ASSERT_EQ(state->writes.size(), 1u);
  EXPECT_EQ(state->writes[0], 0x44444444u);
  EXPECT_EQ(Volumebar->Volume(), 2);
  EXPECT_TRUE(Volumebar->Enabled());
}
