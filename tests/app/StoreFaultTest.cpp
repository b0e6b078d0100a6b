// SPDX-License-Identifier: GPL-3.0-or-later
// A settings store in trouble, through the real start-up: what the user is
// told, that the panel still plays, and that nothing stored is lost.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "Child.h"
#include "MainFormFixture.h"
#include "app/Settings.h"
#include "catalogue/FSetName.h"
#include "device/CDROM.h"
#include "platform/store/Registry.h"

namespace {

namespace st = store::testing;

constexpr int kDiscs = 50;

class StoreFaults : public MainFormTest {
 protected:
  std::string path = (dir / "registry.sqlite3").string();
  std::string serial;

  // A catalogue used for a while: repeat on, and names for the disc in D.
  // "Default Drive" is not there yet, so the start scans and writes it.
  void FillStore() {
    Insert({30, 40});
    st::FillCatalogue(*store, kDiscs);
    serial = SerialText(drives->Serial('D').value_or(0));
    store::TRegIniFile disc(store, "Quorvane\\CD Player\\" + serial);
    disc.WriteString("", "Artist", "Kept Artist");
    disc.WriteString("", "Title", "Kept Title");
    disc.WriteString("", "Track 1", "Kept Song");
    store.reset();  // the start opens its own
  }

  // The start and a close, in a child process that may set up a fault no
  // test process should keep; one line for each thing the user saw.
  std::string StartAndClose(const std::function<void()>& fault) {
    return st::RunChild([&] {
      fault();
      std::string seen;
      store = OpenSettings(path);
      if (!store) return "no store; boxes " + Boxes();
      Start();
      CheckSettings(*store);  // as the program does once the start is over
      seen += "title: " + form->PaintBox1->TitleText() + "\n";
      seen += std::string("repeat: ") + (form->RepeatButton1->Continue() ? "on" : "off") + "\n";
      seen += std::string("playing: ") +
              (form->FPlayerMode == cdaudio::MCI_MODE_PLAY ? "yes" : "no") + "\n";
      Click(form->RepeatButton1);  // so that closing has a change to save
      form->Close();
      return seen + Boxes();
    });
  }

  std::string Boxes() const {
    std::string text;
    for (const auto& box : desktop.boxes)
      text += "box: " + box.text + "\n";
    return text;
  }

  // Whether the file still holds what FillStore put there, with "Repeat"
  // as the close left it.
  void ExpectNothingLost(const std::string& repeat = "1") {
    auto kept = store::Store::Open(path);
    store::TRegIniFile player(kept, "Quorvane\\CD Player");
    EXPECT_EQ(player.ReadString("", "Repeat", ""), repeat);
    EXPECT_EQ(player.ReadString(serial, "Artist", ""), "Kept Artist");
    EXPECT_EQ(player.ReadString(serial, "Track 1", ""), "Kept Song");
    EXPECT_EQ(player.ReadString(st::CatalogueDisc(kDiscs - 1), "Title", ""),
              st::CatalogueText("Title", kDiscs - 1));
  }
};

struct Fault {
  const char* name;
  std::function<void(const std::string& path, std::unique_ptr<st::LockHolder>&)>
      apply;           // in the child
  std::string seen;    // what the user sees; {path} stands for the store's file
  std::string repeat;  // "Repeat" in the file afterwards
};

class StoreFaultsAtStart : public StoreFaults, public ::testing::WithParamInterface<Fault> {};

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

TEST_P(StoreFaultsAtStart, TheUserIsToldInWordsThePanelPlaysAndNothingStoredIsLost) {
  FillStore();
  std::unique_ptr<st::LockHolder> lock;
  const std::string seen = StartAndClose([&] { GetParam().apply(path, lock); });
  EXPECT_EQ(seen, Replace(Replace(GetParam().seen, "{path}", path), "{serial}", serial));
  // Never a statement in front of the user.
  for (const char* sql : {"PRAGMA", "SELECT", "INSERT", "BEGIN", "COMMIT"})
    EXPECT_EQ(seen.find(sql), std::string::npos) << sql;
  ExpectNothingLost(GetParam().repeat);
}

const char kLockedBox[] =
    "box: The settings file {path}\ris locked by another program, which did not let go of it "
    "within 3 seconds.\rThe player starts with its default settings; what cannot be saved while "
    "the lock lasts is named on standard error.\n";

// Permissions do not hold back root: the child turns into another user.
void ReadOnly(const std::string& path, std::unique_ptr<st::LockHolder>&) {
  ::chmod(path.c_str(), 0400);
  if (!st::CanSwitchUser()) return;
  const std::string dir = path.substr(0, path.rfind('/'));
  if (::chown(dir.c_str(), st::kOtherUser, st::kOtherUser) != 0 ||
      ::chown(path.c_str(), st::kOtherUser, st::kOtherUser) != 0)
    throw std::runtime_error("cannot give the store away");
  st::BecomeOtherUser();
}

// The file size limit stands in for a full disk: no byte can be added to
// any file, the journal included.
void FullDisk(const std::string&, std::unique_ptr<st::LockHolder>&) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{1, 1};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

const std::string kNamesAndRepeat = "title: Kept Song\nrepeat: on\nplaying: yes\n";
const std::string kCannotWrite =
    "box: Failed to set data for 'Default Drive'\nbox: Failed to set data for 'Repeat'\n";

INSTANTIATE_TEST_SUITE_P(
    Store, StoreFaultsAtStart,
    ::testing::Values(
        // Held for a moment, as by another program's commit: the start waits
        // and nothing shows.
        Fault{"LockedBriefly",
              [](const std::string& path, std::unique_ptr<st::LockHolder>& lock) {
                lock = std::make_unique<st::LockHolder>(path);
                ASSERT_TRUE(lock->Holding());
                lock->ReleaseAfter(300);
              },
              kNamesAndRepeat, "0"},
        // Held past the wait, through the whole run: the defaults show, what
        // cannot be saved says so, and the file is left as it was.
        Fault{"LockedPastTheWait",
              [](const std::string& path, std::unique_ptr<st::LockHolder>& lock) {
                lock = std::make_unique<st::LockHolder>(path);
                ASSERT_TRUE(lock->Holding());
              },
              // One box for the lock: what it keeps from being saved goes
              // to stderr.
              "title: No Name\nrepeat: off\nplaying: yes\n" + std::string(kLockedBox), "1"},
        Fault{"ReadOnly", ReadOnly, kNamesAndRepeat + kCannotWrite, "1"},
        Fault{"FullDisk", FullDisk, kNamesAndRepeat + kCannotWrite, "1"}),
    [](const ::testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

// While the lock lasts the panel reads no names, only defaults, and the
// naming dialog cannot make its scratch entry. A dialog shown all the same
// holds nothing it read: typing one name and pressing "&Okey" once the lock
// is gone would write blanks and "Not yet set" over the disc's real names.
// It is closed at once instead, the user told why, the panel usable again.
TEST_F(StoreFaults, DuringALongLockTheNamingDialogStaysShutAndNoNameIsOverwritten) {
  FillStore();
  const std::string seen = st::RunChild([&] {
    st::LockHolder lock(path);
    if (!lock.Holding()) return std::string("the lock was not taken");
    store = OpenSettings(path);
    if (!store) return "no store; boxes " + Boxes();
    Start();
    desktop.boxes.clear();  // the start's own, checked above
    Click(form->ModeButton1);
    ProcessMessages();
    std::string out = "title: " + form->PaintBox1->TitleText() + "\n";
    bool open = false;
    for (tk::TComponent* c : app->Components())
      if (auto* dialog = dynamic_cast<TSetNameForm*>(c)) {
        open = true;
        lock.Release();
        dialog->Edit1->SetText("Typed Artist");
        char32_t key = 'x';
        dialog->Edit2KeyPress(dialog->Edit2, key);  // a change enables Okey
        dialog->Button1->HostClick();
        ProcessMessages();
      }
    out += std::string("dialog: ") + (open ? "opened" : "stayed shut") + "\n";
    out += std::string("panel: ") + (form->Enabled() ? "enabled" : "disabled") + "\n";
    lock.Release();
    form->Close();
    return out + Boxes();
  });
  EXPECT_EQ(seen.substr(0, seen.find("box: ")),
            "title: No Name\ndialog: stayed shut\npanel: enabled\n");
  EXPECT_NE(seen.find("box: Failed to create key " + std::string(TSetNameForm::kScratch)),
            std::string::npos)
      << seen;
  // Repeat: the close, after the lock, saves the state the panel showed.
  ExpectNothingLost("0");
}

TEST_F(StoreFaults, OneDamagedPageGivesBackTheDiscsOutsideItAndSaysWhereTheFileLies) {
  FillStore();
  const std::string page = st::DamageLeaf(path, "reg_values");
  const auto outside = st::DiscsNotIn(page, kDiscs);
  const std::string damaged = st::ReadFile(path);

  const std::string seen = StartAndClose([] {});

  const auto at = seen.find("It was moved to " + path + ".damaged-");
  ASSERT_NE(at, std::string::npos) << seen;
  const auto start = at + std::string("It was moved to ").size();
  const std::string moved = seen.substr(start, seen.find('\r', start) - start);
  // The damaged file, kept (with what the start wrote into it before the
  // check after the start found the damage).
  EXPECT_GE(st::ReadFile(moved).size(), damaged.size());
  const auto came = seen.find(" discs came back, ");
  ASSERT_NE(came, std::string::npos) << seen;
  const int back = std::stoi(seen.substr(seen.rfind('\r', came) + 1));
  EXPECT_GE(back, int(outside.size()));
  EXPECT_LE(back, kDiscs + 1);  // the catalogue and the disc in D

  // The box counts what is there: discs holding names, and settings.
  auto fresh = store::Store::Open(path);
  store::TRegIniFile player(fresh, "Quorvane\\CD Player");
  const auto key = fresh->OpenKey(store::Store::kRoot, "Quorvane\\CD Player");
  ASSERT_TRUE(key);
  int named = 0;
  for (const std::string& disc : fresh->SubKeyNames(*key))
    named += !fresh->ValueNames(*fresh->OpenKey(*key, disc)).empty();
  const std::string counts = seen.substr(came, seen.find('\r', came) - came);
  // The switch set off after the count, when it did not come back.
  const bool lookups_off =
      seen.find("\"Look Up Names\" could not be read back") != std::string::npos;
  EXPECT_EQ(counts, " discs came back, " + std::to_string(named) + " with names, and " +
                        std::to_string(fresh->ValueNames(*key).size() - lookups_off) + " settings.")
      << seen;
  for (int i : outside)
    EXPECT_EQ(player.ReadString(st::CatalogueDisc(i), "Track 3", ""),
              st::CatalogueText("Song 3", i));
}

}  // namespace
