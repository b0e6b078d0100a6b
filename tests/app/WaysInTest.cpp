// SPDX-License-Identifier: GPL-3.0-or-later
// The ways a disc comes in besides a drop: several at once, the recent
// discs, the Open dialog (and Ctrl+O), the drives in the tray menu, a
// request from outside, and the image kept in its drive across a restart.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../platform/cdaudio/DiscImages.h"
#include "RealPlayerFixture.h"
#include "app/FMainForm.h"
#include "app/PanelCommands.h"
#include "app/RecentDiscs.h"
#include "app/desktop/MprisModel.h"
#include "platform/cdaudio/Mci.h"

using namespace tk;
using namespace cdaudio;
using cdaudio::testing::WriteCueBin;
using cdaudio::testing::WriteFile;

namespace {

class WaysIn : public RealPlayerTest {
 protected:
  void SetUp() override {
    a = WriteCueBin(dir, "a", {{300}, {375}});
    b = WriteCueBin(dir, "b", {{300}, {450}});
    c = WriteCueBin(dir, "c", {{300}, {525}});
  }
  // The drive letter's image, and whether the panel plays it.
  std::string InDrive(char letter) const { return drives->Find(letter)->Name(); }
  std::vector<std::string> Recent() const {
    store::TRegIniFile ini(store, "Quorvane");
    ini.OpenKey("CD Player", false);
    std::vector<std::string> paths;
    for (const auto& e : TRecentDiscs(ini).Entries())
      paths.push_back(e.path);
    return paths;
  }
  std::string Setting(const std::string& name) const {
    store::TRegIniFile ini(store, "Quorvane");
    ini.OpenKey("CD Player", false);
    return ini.ReadString("", name, "<missing>");
  }
  // The captions of the submenu of "Recent &Discs", as the menu opens.
  std::vector<std::string> RecentCaptions() {
    form->PopupMenu1Popup(form->PopupMenu1);
    std::vector<std::string> captions;
    for (TMenuItem* i : form->RecentDiscs1->Items())
      captions.push_back(i->Caption());
    return captions;
  }
  void Restart(const std::string& list) {
    delete form;
    form = nullptr;
    device.reset();
    Start(list);
  }
  std::string a, b, c;
};

TEST_F(WaysIn, SeveralSheetsPlayTheFirstAndListTheRestNewestFirstNamedFromTheCatalogue) {
  Start("demo");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(form->OpenDiscs({dir.File("notes.txt"), a, b, c}), "");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("2 more went to Recent Discs"), std::string::npos) << said;
  Advance(3000);
  EXPECT_EQ(InDrive('D'), a);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 2);
  EXPECT_EQ(Recent(), (std::vector<std::string>{a, b, c}));
  EXPECT_TRUE(desktop.boxes.empty());
  // Named from the catalogue once named there; the file's name before, and
  // for discs never read.
  EXPECT_EQ(RecentCaptions(), (std::vector<std::string>{"&1 a.cue", "&2 b.cue", "&3 c.cue"}));
  form->MyDiscMan1->SetTitle("Ferry");
  EXPECT_EQ(RecentCaptions(), (std::vector<std::string>{"&1 Ferry", "&2 b.cue", "&3 c.cue"}));
  form->MyDiscMan1->SetArtist("Night & Day");
  EXPECT_EQ(RecentCaptions(),
            (std::vector<std::string>{"&1 Night && Day - Ferry", "&2 b.cue", "&3 c.cue"}));

  // One chosen there plays and moves to the top; one that has gone is taken
  // off with a box, and the disc in the drive plays on.
  form->RecentDiscs1->Items()[2]->Click();
  Advance(3000);
  EXPECT_EQ(InDrive('D'), c);
  EXPECT_EQ(Recent(), (std::vector<std::string>{c, a, b}));
  std::filesystem::remove(b);
  RecentCaptions();
  ::testing::internal::CaptureStderr();
  form->RecentDiscs1->Items()[2]->Click();
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "b.cue is no longer there; it is taken off the recent discs.");
  EXPECT_EQ(Recent(), (std::vector<std::string>{c, a}));
  EXPECT_EQ(InDrive('D'), c);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
}

TEST_F(WaysIn, TheRecentDiscsKeepTenAndTheSubmenuIsOffWithoutAny) {
  Start("demo");
  form->PopupMenu1Popup(form->PopupMenu1);
  EXPECT_FALSE(form->RecentDiscs1->Enabled());
  EXPECT_TRUE(form->RecentDiscs1->Items().empty());
  std::vector<std::string> sheets;
  for (int i = 0; i < 12; ++i)
    sheets.push_back(WriteCueBin(dir, "d" + std::to_string(i), {{300 + 75 * i}}));
  for (const std::string& s : sheets) {
    form->OpenDiscs({s});
    Advance(3000);
  }
  const std::vector<std::string> recent = Recent();
  ASSERT_EQ(recent.size(), 10u);
  EXPECT_EQ(recent.front(), sheets[11]);
  EXPECT_EQ(recent.back(), sheets[2]);
  const std::vector<std::string> captions = RecentCaptions();
  ASSERT_EQ(captions.size(), 10u);
  EXPECT_EQ(captions[8], "&9 d3.cue");
  EXPECT_EQ(captions[9], "1&0 d2.cue");
  EXPECT_TRUE(form->RecentDiscs1->Enabled());
}

TEST_F(WaysIn, TheOpenDialogStartsInTheFolderLastUsedAndCtrlOOpensItToo) {
  const std::string home = dir.File("home");
  std::filesystem::create_directories(home + "/Music");
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", home.c_str(), 1);
  Start("demo");

  desktop.file_to_open = "";  // cancelled: nothing changes
  form->OpenImage1->Click();
  ASSERT_EQ(desktop.file_dialogs.size(), 1u);
  EXPECT_EQ(desktop.file_dialogs[0].folder, home + "/Music");
  EXPECT_EQ(desktop.file_dialogs[0].caption, "Open Disc Image");
  EXPECT_NE(desktop.file_dialogs[0].filter.find("*.cue *.toc"), std::string::npos);
  EXPECT_EQ(InDrive('D'), "demo");
  EXPECT_EQ(Setting("Open Folder"), "<missing>");

  desktop.file_to_open = b;
  form->HostKeyDown('O', ssCtrl);
  ProcessMessages();
  ASSERT_EQ(desktop.file_dialogs.size(), 2u);
  Advance(3000);
  EXPECT_EQ(InDrive('D'), b);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(Setting("Open Folder"), dir.File("").substr(0, dir.File("").size() - 1));
  form->OpenImage1->Click();
  EXPECT_EQ(desktop.file_dialogs.back().folder, Setting("Open Folder"));
  // Without ~/Music, the home folder.
  std::filesystem::remove(home + "/Music");
  form->FRegIni->WriteString("", "Open Folder", dir.File("no such folder"));
  desktop.file_to_open = "";
  form->OpenImage1->Click();
  EXPECT_EQ(desktop.file_dialogs.back().folder, home);
  if (old_home) ::setenv("HOME", saved.c_str(), 1);
}

TEST_F(WaysIn, TheImageLastOpenedIsInItsDriveAtTheNextStartAndTheDemoOnlyWhenItIsGone) {
  Start("demo");
  form->OpenDiscs({a});
  Advance(3000);
  ASSERT_EQ(InDrive('D'), a);
  EXPECT_EQ(Setting("Last Image"), a);

  Restart("demo");
  // As a disc left in a drive: there at once, and playing by itself.
  EXPECT_EQ(InDrive('D'), a);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 2);
  EXPECT_EQ(Recent(), (std::vector<std::string>{a}));

  std::filesystem::remove(a);
  ::testing::internal::CaptureStderr();
  Restart("demo");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the disc image last opened cannot be put back"), std::string::npos) << said;
  EXPECT_EQ(InDrive('D'), "demo");
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 12);
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(WaysIn, TheDrivesAreInTheMenuTheCurrentOneCheckedAndOneChosenIsGoneTo) {
  Start(a + ":demo");
  Advance(3000);
  form->PopupMenu1Popup(form->PopupMenu1);
  std::vector<TMenuLine> lines = form->PopupMenu1->VisibleLines(nullptr);
  std::vector<std::string> drives_shown;
  for (const TMenuLine& l : lines)
    if (l.Caption.size() > 2 && l.Caption[1] == ':')
      drives_shown.push_back(l.Caption + (l.Checked ? " *" : ""));
  EXPECT_EQ(drives_shown, (std::vector<std::string>{"D: Disc Image (a.cue) *", "E: Demo Disc"}));

  // Right after "Recent &Discs", in the group of the ways in.
  const auto& items = form->PopupMenu1->Items();
  const int recent = form->PopupMenu1->IndexOf(form->RecentDiscs1);
  EXPECT_EQ(items[std::size_t(recent) + 1]->Caption(), "D: Disc Image (a.cue)");
  EXPECT_EQ(items[std::size_t(recent) + 3], form->NOptions);

  items[std::size_t(recent) + 2]->Click();
  Advance(4000);
  EXPECT_EQ(form->CDROM1->Drive(), 'E');
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
  EXPECT_EQ(form->FTrackCount, 12);
  form->PopupMenu1Popup(form->PopupMenu1);
  EXPECT_TRUE(form->PopupMenu1->Items()[std::size_t(recent) + 2]->Checked());
  EXPECT_FALSE(form->PopupMenu1->Items()[std::size_t(recent) + 1]->Checked());
}

TEST_F(WaysIn, ARequestFromOutsideIsAnsweredAtOnceAndOpenedAfter) {
  Start("demo");
  Advance(3000);
  // Taken: the answer is empty, and nothing has moved yet.
  EXPECT_EQ(form->AskToOpen({"file://" + a}), "");
  EXPECT_EQ(InDrive('D'), "demo");
  ProcessMessages();
  Advance(3000);
  EXPECT_EQ(InDrive('D'), a);

  // Refused: the line at once, the box once the caller has had it.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(form->AskToOpen({dir.File("notes.txt")}),
            "notes.txt is not a disc image (.cue or .toc).");
  EXPECT_TRUE(desktop.boxes.empty());
  ProcessMessages();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("notes.txt is not a disc image"),
            std::string::npos);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].type, MB_OK | MB_ICONWARNING);

  // While a dialog of ours is open, nothing is taken.
  form->SetEnabled(false);
  EXPECT_EQ(form->AskToOpen({b}), "the player is waiting for one of its dialogs to close");
  ProcessMessages();
  Advance(3000);
  EXPECT_EQ(InDrive('D'), a);
  form->SetEnabled(true);

  // A CD drive that is none of ours.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(form->OpenDiscs({"cdda://sr9"}), "/dev/sr9 is not a CD drive of this player.");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(InDrive('D'), a);
}

TEST_F(WaysIn, TheMediaControlsOpenFileAndCddaUrisAsADropDoes) {
  Start("demo");
  TMprisModel model(*form, scheduler);
  for (const std::string& odd :
       std::vector<std::string>{"http://example.org/a.cue", a, "smb://h/s/a.cue"})
    EXPECT_EQ(model.OpenUri(odd), "only file:// and cdda:// URIs open here") << odd;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(model.OpenUri("file://" + dir.File("notes.txt")),
            "notes.txt is not a disc image (.cue or .toc).");
  ProcessMessages();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(model.OpenUri("file://" + a), "");
  ProcessMessages();
  Advance(3000);
  EXPECT_EQ(InDrive('D'), a);
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PLAY);
}

// What a later start asks, as the instance guard hands it on: the token
// that came with it goes to the window's next activation, once.
TEST_F(WaysIn, ALaterStartsRequestsReachThePanelWithTheLaunchersToken) {
  Start("demo");
  Advance(3000);
  auto& host = *desktop.hosts.at(0);
  const std::size_t tokens = host.tokens.size();
  instance::Ask forward;
  forward.token = "launch-7";
  EXPECT_EQ(AnswerLaterStart(*form, forward), "");
  ASSERT_EQ(host.tokens.size(), tokens + 1);
  EXPECT_EQ(host.tokens.back(), "launch-7");
  EXPECT_EQ(host.activations.back(), "launch-7");

  instance::Ask pause;
  pause.kind = instance::Ask::Kind::kCommand;
  pause.command = "pause";
  EXPECT_EQ(AnswerLaterStart(*form, pause), "");
  EXPECT_EQ(form->FPlayerMode, MCI_MODE_PAUSE);

  instance::Ask open;
  open.kind = instance::Ask::Kind::kOpen;
  open.targets = {b};
  EXPECT_EQ(AnswerLaterStart(*form, open), "");
  ProcessMessages();
  Advance(3000);
  EXPECT_EQ(InDrive('D'), b);
  EXPECT_EQ(host.tokens.size(), tokens + 1);  // none came with these
}

// No two items of one menu share an access key, with the items still to come
// from other work in their groups counted in.
TEST_F(WaysIn, NoTwoItemsOfOneMenuShareAnAccessKey) {
  Start("demo");
  for (int i = 0; i < 10; ++i) {
    form->OpenDiscs({WriteCueBin(dir, "k" + std::to_string(i), {{300 + 75 * i}})});
    Advance(3000);
  }
  form->PopupMenu1Popup(form->PopupMenu1);
  const std::vector<std::string> coming = {"Look Up &This Disc Again",
                                           "&Submit Disc to MusicBrainz...", "S&huffle",
                                           "&Resume Discs", "&Notify"};
  auto key = [](const std::string& caption) -> char {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
      if (caption[i] != '&') continue;
      if (caption[i + 1] != '&')
        return char(std::tolower(static_cast<unsigned char>(caption[i + 1])));
      ++i;  // "&&" is a plain "&"
    }
    return 0;
  };
  std::map<char, std::string> top;
  auto add = [&](std::map<char, std::string>& seen, const std::string& caption) {
    const char k = key(caption);
    if (k == 0) return;
    EXPECT_TRUE(seen.emplace(k, caption).second)
        << "'" << caption << "' and '" << seen[k] << "' share " << k;
  };
  std::set<std::string> there;
  for (TMenuItem* item : form->PopupMenu1->Items()) {
    if (item->IsLine()) continue;
    add(top, item->Caption());
    there.insert(item->Caption());
  }
  for (const std::string& caption : coming)
    if (there.count(caption) == 0) add(top, caption);  // not in the menu yet
  std::map<char, std::string> recent;
  ASSERT_EQ(form->RecentDiscs1->Items().size(), 10u);
  for (TMenuItem* item : form->RecentDiscs1->Items())
    add(recent, item->Caption());
}

}  // namespace
