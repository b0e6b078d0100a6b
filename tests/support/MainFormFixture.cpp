// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormFixture.h"

#include <stdlib.h>

#include <algorithm>

using namespace tk;

// Sets up a temporary settings store, three drives and a CD device, then runs the main window
// against them. A test first inserts discs and adjusts the public fields, since Start copies them
// into the services and mixer devices when it creates the window. After that, mouse input goes in
// through the form and pending messages are handled after each step, so the read-out and buttons
// can be checked straight away. The helpers that touch the form need Start to have run.
MainFormTest::MainFormTest() {
  char pattern[] = "/tmp/qv-mainform-XXXXXX";
  dir = mkdtemp(pattern);
  store = store::Store::Open((dir / "registry.sqlite3").string());
  std::vector<std::unique_ptr<cdaudio::Drive>> list;
  for (auto*& d : drive) {
    auto owned = std::make_unique<FakeDrive>();
    d = owned.get();
    list.push_back(std::move(owned));
  }
  drives = std::make_unique<cdaudio::Drives>(std::move(list));
  device.spin_up_ms = 2000;
}

MainFormTest::~MainFormTest() {
  // The form goes first, as it was given raw pointers to members that are destroyed only after
  // this body; without Start it is null and delete does nothing.
  delete form;
  std::filesystem::remove_all(dir);
}

void MainFormTest::Insert(std::vector<int> trackSeconds, char letter) {
  // The letter gives the index, 'E' - 'D' being 1, so only D, E and F are valid. The drive copies
  // the lengths before the device takes them over.
  drive[letter - 'D']->Insert(trackSeconds);
  device.InsertDisc(std::move(trackSeconds));
}

void MainFormTest::Start() {
  std::vector<std::unique_ptr<sound::MixerDevice>> devices;
  auto cd = std::make_unique<FakeMixerDevice>("Digital CD Audio", cd_start);
  // The raw pointer is taken before ownership moves to the mixer, which has to outlive its use.
  cd_volume = cd.get();
  devices.push_back(std::move(cd));
  if (with_master) {
    auto master = std::make_unique<FakeMixerDevice>("default: Master", master_start);
    master_volume = master.get();
    devices.push_back(std::move(master));
  }
  mixer = std::make_unique<sound::Mixer>(std::move(devices));
  TMainFormServices services;
  services.heard = &heard;
  services.mixer = mixer.get();
  services.drives = drives.get();
  services.device = &device;
  services.store = store;
  services.lookup = lookup;
  services.shuffle_random = shuffle_random;
  services.notify = notify;
  services.open_url = open_url;
  form = app->CreateForm<TMainForm>(services);
  // A form that failed to start stays hidden but is kept, so a test can still inspect it.
  if (!form->StartFailed()) form->Show();
  ProcessMessages();
}

void MainFormTest::Press(TControl* c, TMouseButton b) {
  const TPoint at = c->FormOffset();
  // The offset is on the form, so a control at 40 and 21 wide is hit at 40 + 10 = 50.
  form->HostMouseMove(0, at.X + c->Width() / 2, at.Y + c->Height() / 2);
  form->HostMouseDown(b, b == TMouseButton::mbLeft ? ssLeft : ssRight, at.X + c->Width() / 2,
                      at.Y + c->Height() / 2);
  ProcessMessages();
}

void MainFormTest::Release(TControl* c, TMouseButton b) {
  const TPoint at = c->FormOffset();
  form->HostMouseUp(b, 0, at.X + c->Width() / 2, at.Y + c->Height() / 2);
  ProcessMessages();
}

void MainFormTest::Click(TControl* c, int holdMs) {
  Press(c);
  if (holdMs > 0) Advance(holdMs);
  Release(c);
}

std::string MainFormTest::Readout() const {
  auto digit = [](const TDigit* d) {
    // Black is tested before the value, so a dark digit reads '_' whatever it holds; a lit value
    // above 9 reads '#'.
    if (ColorToRGB(d->color()) == clBlack) return '_';
    return d->Value() <= 9 ? char('0' + d->Value()) : '#';
  };
  std::string s;
  s += digit(form->HTrack);
  s += digit(form->LTrack);
  s += ' ';
  s += digit(form->HMin);
  s += digit(form->LMin);
  // This is always character 5, the one Shown replaces.
  s += form->Beeper->active() ? ':' : ' ';
  s += digit(form->HSec);
  s += digit(form->LSec);
  return s;
}

std::vector<int> MainFormTest::VisibleTrackButtons() const {
  std::vector<int> shown;
  for (TTrackButton* b : form->TrackButton)
    if (b->Visible()) shown.push_back(b->Number());
  if (form->TrackButton10Plus->Visible()) shown.push_back(form->TrackButton10Plus->Number());
  if (form->TrackButton20Plus->Visible()) shown.push_back(form->TrackButton20Plus->Number());
  return shown;
}

TMenuItem* MainFormTest::ItemBelow(TMenuItem* item) const {
  const auto& items = form->PopupMenu1->Items();
  const auto at = std::find(items.begin(), items.end(), item);
  // The not-found case is tested first, because at + 1 is not valid past the end.
  return at == items.end() || at + 1 == items.end() ? nullptr : *(at + 1);
}

std::string MainFormTest::Setting(const std::string& name) {
  store::TRegIniFile ini(store, "Quorvane");
  ini.OpenKey("CD Player", true);
  return ini.ReadString("", name, "");
}

void MainFormTest::WriteSetting(const std::string& name, const std::string& value) {
  store::TRegIniFile ini(store, "Quorvane");
  ini.OpenKey("CD Player", true);
  ini.WriteString("", name, value);
}
