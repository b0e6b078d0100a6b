// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../platform/cdaudio/DiscImages.h"
#include "FakeDesktop.h"
#include "FakeMixer.h"
#include "app/FMainForm.h"
#include "platform/cdaudio/Device.h"
#include "platform/cdaudio/Drives.h"
#include "platform/sound/Output.h"
#include "platform/store/Store.h"

// The real player: the CD audio device playing digitally through the null
// sink, on drives from a list ("demo", image paths), all on the virtual clock.
class RealPlayerTest : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  // The form goes first because it was given plain pointers to the mixer, drives, device and tap.
  // The device goes next, as it was made on the drives and the output, which are still there then.
  // The other members follow by themselves in reverse order of declaration. If Start never ran,
  // both steps do nothing.
  ~RealPlayerTest() override {
    delete form;
    device.reset();
  }

  void Start(const std::string& driveList) {
    Start(cdaudio::Drives::FromList(driveList, scheduler));
  }
  void Start(std::unique_ptr<cdaudio::Drives> given) {
    // A store that a test has put in place before Start is kept.
    if (!store) store = store::Store::Open(dir.File("registry.sqlite3"));
    drives = std::move(given);
    output =
        std::make_unique<sound::Output>(scheduler, nullptr, std::chrono::seconds(20), null_tick);
    device = cdaudio::MakeDevice(*drives, scheduler, *output);
    std::vector<std::unique_ptr<sound::MixerDevice>> mixers;
    mixers.push_back(std::make_unique<FakeMixerDevice>("Digital CD Audio", 0xFFFFFFFF));
    mixer = std::make_unique<sound::Mixer>(std::move(mixers));
    TMainFormServices services;
    services.heard = &heard;
    services.mixer = mixer.get();
    services.drives = drives.get();
    services.device = device.get();
    services.store = store;
    services.shuffle_random = shuffle_random;
    form = app->CreateForm<TMainForm>(services);
    // After a failed start the form stays unshown, but `form` is still set so that a test can look
    // at it.
    if (!form->StartFailed()) form->Show();
    ProcessMessages();
  }

  // Goes through the form's own mouse entry points in form coordinates: a control 18 x 18 at (10,
  // 20) is hit at (19, 29).
  void Click(tk::TControl* c) {
    const tk::TPoint at = c->FormOffset();
    const int x = at.X + c->Width() / 2;
    const int y = at.Y + c->Height() / 2;
    form->HostMouseMove(0, x, y);
    form->HostMouseDown(tk::TMouseButton::mbLeft, tk::ssLeft, x, y);
    form->HostMouseUp(tk::TMouseButton::mbLeft, 0, x, y);
    ProcessMessages();
  }

  // The null sink's tick: the program's holds sound ahead (NullSink.h).
  timing::Millis null_tick{10};
  // Copied into the services by Start, so set it before.
  TShuffleOrder::TRandom shuffle_random;  // empty: the system's
  cdaudio::testing::TempDir dir;
  std::shared_ptr<store::Store> store;
  std::unique_ptr<cdaudio::Drives> drives;
  std::unique_ptr<sound::Output> output;
  std::unique_ptr<cdaudio::Device> device;
  sound::RecorderTap heard;
  std::unique_ptr<sound::Mixer> mixer;
  TMainForm* form = nullptr;
};
