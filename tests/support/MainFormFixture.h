// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FakeCdDevice.h"
#include "FakeDesktop.h"
#include "FakeDrive.h"
#include "FakeMixer.h"
#include "app/FMainForm.h"
#include "catalogue/online/NameLookup.h"
#include "platform/store/Store.h"

// The real main window on the fake CD device, a private settings store and
// the virtual clock. Drives D, E and F exist; D holds the disc unless a test
// says otherwise.
class MainFormTest : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  MainFormTest();
  ~MainFormTest() override;

  // Puts a disc of these track lengths (seconds) in `letter`, for the probe
  // and the device alike.
  void Insert(std::vector<int> trackSeconds, char letter = 'D');
  // Creates the window (FormCreate runs) and shows it.
  void Start();
  // A left click in the middle of a control, through the form's mouse
  // routing; `holdMs` keeps the button down on the virtual clock.
  void Click(tk::TControl* c, int holdMs = 0);
  void Press(tk::TControl* c, tk::TMouseButton b = tk::TMouseButton::mbLeft);
  void Release(tk::TControl* c, tk::TMouseButton b = tk::TMouseButton::mbLeft);

  // The read-out as "tt mm:ss", with ' ' for the colon while it is dark and
  // '_' for a digit drawn in black.
  std::string Readout() const;
  // The same with the colon's blink left out ("tt mm.ss").
  std::string Shown() const { return Readout().replace(5, 1, "."); }
  std::vector<int> VisibleTrackButtons() const;  // the numbers they show
  // The tray menu's item below `item`, null for none.
  tk::TMenuItem* ItemBelow(tk::TMenuItem* item) const;
  std::string Setting(const std::string& name);  // "" when missing
  void WriteSetting(const std::string& name, const std::string& value);

  std::filesystem::path dir;
  std::shared_ptr<store::Store> store;
  FakeCdDevice device{scheduler};
  FakeDrive* drive[3] = {};  // D, E, F
  std::unique_ptr<cdaudio::Drives> drives;
  sound::RecorderTap heard;
  // "Digital CD Audio" and a master volume, unless a test takes the master away.
  FakeMixerDevice* cd_volume = nullptr;
  FakeMixerDevice* master_volume = nullptr;
  bool with_master = true;
  std::uint32_t cd_start = 0xFFFFFFFF;
  std::uint32_t master_start = 0x80008000;
  std::unique_ptr<sound::Mixer> mixer;
  online::NameLookup* lookup = nullptr;             // the window's name lookups, if a test has them
  TShuffleOrder::TRandom shuffle_random;            // the window's, if a test gives one
  std::function<void(const TTrackNotice&)> notify;  // the desktop's notifications, if any
  std::function<void(const std::string&)> open_url;  // the desktop's browser
  TMainForm* form = nullptr;
};
