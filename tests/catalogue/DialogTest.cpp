// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "FakeDesktop.h"
#include "catalogue/FSetName.h"
#include "platform/store/Store.h"

namespace {

using tk::testing::FakeDesktop;
using Names = std::vector<std::string>;

// The main window as the dialog sees it: its catalogue store open on a disc,
// the title strip and the window's enabling.
class Dialog : public ::testing::Test, public tk::testing::ToolkitFixture {
 protected:
  Dialog() {
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array. The fresh
    // directory gives each test a store with nothing in it from the tests before.
    char pattern[] = "/tmp/qv-dialog-XXXXXX";
    dir = mkdtemp(pattern);
    store = store::Store::Open(dir + "/registry.sqlite3");
    main = app->CreateForm<tk::TForm>();  // the dialog must not become the main form
    names = new TMyDiscMan(main, store);
  }
  // The body runs before the members are destroyed, so the files are unlinked while the store
  // object still exists; POSIX allows that even for open files.
  ~Dialog() override { std::filesystem::remove_all(dir); }

  // Opens the dialog on a disc as the "Set disc Name" button does.
  TSetNameForm* Open(const std::string& serial, std::uint8_t tracks, std::uint8_t track = 1) {
    // Opening the disc comes first, so that a new one already has its defaults stored when the
    // form is made. An entry that exists keeps its values, which lets a test write names and then
    // call Open.
    names->OpenDisc(serial, tracks);
    main->SetEnabled(false);
    TSetNameSource source;
    source.Serial = serial;
    source.TrackCount = tracks;
    current_track = track;
    // The field is read at the time of the call, not when the dialog opens. The lambdas hold this,
    // so the fixture must still exist whenever the dialog uses them.
    source.CurrentTrack = [this] { return current_track; };
    source.Names = names;
    source.SetTitleText = [this](std::string_view text) { strip.emplace_back(text); };
    // The count catches a second call, which main->Enabled() could not show because it would be
    // true after one call or two.
    source.EnableMainWindow = [this] {
      ++enables;
      main->SetEnabled(true);
    };
    dialog = app->CreateForm<TSetNameForm>(std::move(source));
    dialog->Show();
    return dialog;
  }

  // Looks a control up by name. A name the desktop doesn't have fails the test, but the caller
  // still gets an empty log to read instead of a null pointer.
  FakeDesktop::NativeLog& Widget(const char* name) {
    FakeDesktop::NativeLog* log = desktop.Native(name);
    EXPECT_NE(log, nullptr) << name;
    static FakeDesktop::NativeLog none;
    return log ? *log : none;
  }
  bool OkeyEnabled() { return Widget("Button1").enabled; }

  // Renames track `index` (from 0) the way a user does: click it, click its
  // label, type, Enter.
  void Rename(int index, const std::string& text) {
    // Index 0 is track 1, so Rename(1, ...) changes "Track 2". A failed ASSERT leaves just this
    // helper: the edit isn't finished, but the calling test goes on.
    desktop.ClickItem("ListView1", index);
    ASSERT_TRUE(desktop.StartEdit("ListView1"));
    desktop.FinishEdit("ListView1", text);
  }

  // The scratch entry is a key beside the discs' own, named TEMPDISC where they have their serial.
  // Asking the store itself shows what a later run would find.
  bool HasScratch() {
    return store->OpenKey(store::Store::kRoot, "Quorvane\\CD Player\\TEMPDISC").has_value();
  }
  // A missing key and a missing value both give "(missing)", which keeps them apart from a name
  // stored as an empty string.
  std::string Stored(const std::string& serial, const std::string& value) {
    auto key = store->OpenKey(store::Store::kRoot, "Quorvane\\CD Player\\" + serial);
    auto v = key ? store->GetValue(*key, value) : std::nullopt;
    return v ? v->data : "(missing)";
  }
  // The dialog has closed and gone.
  bool Gone() {
    // A closed form stays alive until messages are processed, so they are pumped before asking.
    // Once this returns true the dialog pointer must not be followed.
    ProcessMessages();
    return !tk::TControl::IsAlive(dialog);
  }

  std::string dir;
  std::shared_ptr<store::Store> store;
  tk::TForm* main;
  TMyDiscMan* names;
  std::uint8_t current_track = 1;  // the main window's FTrack
  TSetNameForm* dialog = nullptr;
  // Each text handed to the title strip, in order; it stays empty as long as the dialog sets none.
  std::vector<std::string> strip;
  int enables = 0;
};

TEST_F(Dialog, ANewDiscOpensWithTheDefaultsAndOkeyDisabled) {
  Open("0012AB9F", 3);
  EXPECT_EQ(dialog->Name(), "SetNameForm");
  EXPECT_EQ(desktop.hosts.back()->caption, "Disc No. 0012AB9F 3 Tracks");
  EXPECT_EQ(dialog->ClientWidth(), 312);
  EXPECT_EQ(dialog->ClientHeight(), 288);
  EXPECT_EQ(Widget("Edit1").text, "Unknown");
  EXPECT_EQ(Widget("Edit2").text, "No Title");
  // A label is the track number in brackets, a carriage return and the name. The tests that edit
  // labels rely on this form.
  EXPECT_EQ(Widget("ListView1").items, (Names{"[1]\rNo Name", "[2]\rNo Name", "[3]\rNo Name"}));
  EXPECT_EQ(Widget("ListView1").images, (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(OkeyEnabled());
  EXPECT_TRUE(Widget("Button2").enabled);
  EXPECT_EQ(Widget("Button1").text, "&Okey");
  EXPECT_EQ(Widget("Button2").text, "Cancel");
  // Neither button is marked as default or cancel, so the form ties neither to Enter nor to
  // Escape.
  for (const char* b : {"Button1", "Button2"}) {
    EXPECT_FALSE(Widget(b).is_default) << b;
    EXPECT_FALSE(Widget(b).is_cancel) << b;
  }
  EXPECT_EQ(Widget("Label1").text, "Artist Name");
  EXPECT_EQ(Widget("Label2").text, "Album Name");
  EXPECT_TRUE(Widget("Edit1").focused);  // first in tab order
  EXPECT_FALSE(Widget("ListView1").hide_selection);
  EXPECT_FALSE(Widget("ListView1").read_only);
  // The scratch entry holds the disc's names while the dialog is open.
  EXPECT_TRUE(HasScratch());
  EXPECT_EQ(Stored("TEMPDISC", "Track 3"), "No Name");
  EXPECT_FALSE(main->Enabled());
}

TEST_F(Dialog, TheControlsSitWhereTheLayoutPutsThem) {
  Open("0012AB9F", 1);
  // Bounds takes left, top, width and height: Button1 runs from 80 to 153, and Button2 starts at
  // 160.
  const std::pair<const char*, tk::TRect> places[] = {
      {"Label1", tk::Bounds(24, 12, 65, 13)},      {"Label2", tk::Bounds(24, 34, 65, 13)},
      {"Edit1", tk::Bounds(96, 8, 178, 21)},       {"Edit2", tk::Bounds(96, 32, 178, 21)},
      {"ListView1", tk::Bounds(13, 64, 284, 169)}, {"Button1", tk::Bounds(80, 256, 73, 25)},
      {"Button2", tk::Bounds(160, 256, 73, 25)},
  };
  for (const auto& [name, bounds] : places)
    EXPECT_EQ(Widget(name).bounds, bounds) << name;
  const std::pair<const char*, int> order[] = {
      {"Edit1", 0}, {"Edit2", 1}, {"ListView1", 2}, {"Button1", 3}, {"Button2", 4}};
  for (const auto& [name, tab] : order)
    EXPECT_EQ(Widget(name).tab_order, tab) << name;
  EXPECT_EQ(Widget("Label1").alignment, tk::TAlignment::taRightJustify);
  EXPECT_EQ(Widget("Label1").font, (tk::TFont{"MS Serif", 11, true, tk::clBlack}));
  EXPECT_EQ(dialog->Bevel1->BoundsRect(), tk::Bounds(8, 240, 297, 9));
  EXPECT_EQ(dialog->Bevel1->Shape(), tk::TBevelShape::bsBottomLine);
}

TEST_F(Dialog, CancelAfterRenamingLeavesTheEntryAndRemovesTheScratch) {
  Open("0012AB9F", 3);
  // Renaming writes to the scratch entry at once, before any button is pressed. That is why Cancel
  // has to leave the disc's entry alone and delete the scratch.
  Rename(1, "Second");
  desktop.Type("Edit1", "X");
  EXPECT_EQ(Stored("TEMPDISC", "Track 2"), "Second");
  desktop.Click("Button2");
  EXPECT_EQ(Stored("0012AB9F", "Artist"), "Unknown");
  EXPECT_EQ(Stored("0012AB9F", "Track 2"), "No Name");
  EXPECT_FALSE(HasScratch());
  EXPECT_TRUE(strip.empty());
  EXPECT_EQ(enables, 1);
  EXPECT_TRUE(main->Enabled());
  EXPECT_TRUE(Gone());
}

TEST_F(Dialog, CancelRightAwayOnlyMakesAndRemovesTheScratch) {
  Open("0012AB9F", 2);
  desktop.Click("Button2");
  EXPECT_FALSE(HasScratch());
  // These are the values OpenDisc makes for two tracks. "Names From", which Okey adds, is absent,
  // so Cancel has not marked the names as typed.
  EXPECT_EQ(
      store->ValueNames(*store->OpenKey(store::Store::kRoot, "Quorvane\\CD Player\\0012AB9F")),
      (Names{"Artist", "Title", "Track 1", "Track 2"}));
  EXPECT_EQ(Stored("0012AB9F", "Title"), "No Title");
}

TEST_F(Dialog, OkeyAfterTypingOnlyAnArtistWritesEverything) {
  names->OpenDisc("0012AB9F", 3);
  names->SetTitle("Old Album");
  names->SetTrackName(2, "Kept");
  Open("0012AB9F", 3, 2);
  // Seven backspaces remove the seven letters of "Unknown" before the new name is typed.
  desktop.Type("Edit1", "\b\b\b\b\b\b\bNew Artist");
  EXPECT_TRUE(OkeyEnabled());
  // Every track is written back, changed or not: make them differ first.
  store::TRegIniFile root(store, "Quorvane\\CD Player");
  // This goes straight into the disc's entry after the dialog has taken its names, so "No Name"
  // there after Okey can only have been written by the dialog.
  root.WriteString("0012AB9F", "Track 1", "stale");
  desktop.Click("Button1");
  EXPECT_EQ(Stored("0012AB9F", "Artist"), "New Artist");
  EXPECT_EQ(Stored("0012AB9F", "Title"), "Old Album");
  EXPECT_EQ(Stored("0012AB9F", "Track 1"), "No Name");
  EXPECT_EQ(Stored("0012AB9F", "Track 2"), "Kept");
  EXPECT_EQ(Stored("0012AB9F", "Track 3"), "No Name");
  EXPECT_EQ(strip, Names{"Kept"});  // the current track's name
  EXPECT_FALSE(HasScratch());
  EXPECT_EQ(enables, 1);
  EXPECT_TRUE(Gone());
}

TEST_F(Dialog, AnyKeyInEitherBoxOffersOkeyAndItStaysOffered) {
  Open("0012AB9F", 1);
  // The scratch entry is still there afterwards, which shows that the dialog has not closed.
  desktop.Click("Button1");  // disabled: nothing happens
  EXPECT_TRUE(HasScratch());
  // A backspace counts as a key like any other: "No Title" becomes "No Titl", and Okey is offered
  // already.
  desktop.Type("Edit2", "\b");
  EXPECT_TRUE(OkeyEnabled());
  desktop.Type("Edit2", "Y");
  EXPECT_TRUE(OkeyEnabled());
  EXPECT_EQ(Widget("Edit2").text, "No TitlY");
}

struct EditCase {
  const char* typed;   // the label as the user leaves it
  const char* stored;  // the track's name
};

class EditedLabels : public Dialog, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditedLabels, KeepTheNumberAndStoreTheName) {
  Open("0012AB9F", 3);
  // Index 2 is track 3, so "[3]" is the one prefix that counts as the label's own number in these
  // cases.
  Rename(2, GetParam().typed);
  EXPECT_EQ(Stored("TEMPDISC", "Track 3"), GetParam().stored);
  EXPECT_EQ(Widget("ListView1").items[2], std::string("[3]\r") + GetParam().stored);
  EXPECT_TRUE(OkeyEnabled());
  desktop.Click("Button1");
  EXPECT_EQ(Stored("0012AB9F", "Track 3"), GetParam().stored);
}

// The label's own "[3]" is taken off, and after it at most one carriage return: "[3]\r\rTwo
// breaks" keeps its second break. Any other bracket belongs to the name, so "[31] Song" and "[9]
// Other number" are stored whole. A label with nothing left gives an empty name, not the default.
INSTANTIATE_TEST_SUITE_P(Texts, EditedLabels,
                         ::testing::Values(EditCase{"Plain text", "Plain text"},              //
                                           EditCase{"[3]\rKept number", "Kept number"},       //
                                           EditCase{"[3]Without break", "Without break"},     //
                                           EditCase{"[3]\r\rTwo breaks", "\rTwo breaks"},     //
                                           EditCase{"[9] Other number", "[9] Other number"},  //
                                           EditCase{"[Live] Song", "[Live] Song"},            //
                                           EditCase{"[3]\r[Live] Song", "[Live] Song"},       //
                                           EditCase{"[31] Song", "[31] Song"},                //
                                           EditCase{"[no closing", "[no closing"},            //
                                           EditCase{"]first", "]first"},                      //
                                           EditCase{"[3]\r", ""},                             //
                                           EditCase{"", ""},                                  //
                                           EditCase{"[a]b]c", "[a]b]c"}));

TEST_F(Dialog, EscapeInTheLabelChangesNothing) {
  Open("0012AB9F", 2);
  desktop.ClickItem("ListView1", 0);
  ASSERT_TRUE(desktop.StartEdit("ListView1"));
  desktop.CancelEdit("ListView1");
  EXPECT_EQ(Stored("TEMPDISC", "Track 1"), "No Name");
  EXPECT_FALSE(OkeyEnabled());
}

TEST_F(Dialog, EditFromTheMenuOpensTheFocusedSelectedItemOnly) {
  Open("0012AB9F", 3);
  // Returning 0 picks the menu's first line, which is its only one. The function stays set, so it
  // also answers the second right click below.
  desktop.menu_choice = [](const FakeDesktop::MenuPopup& m) {
    EXPECT_EQ(m.lines.size(), 1u);
    EXPECT_EQ(m.lines[0].Caption, "&Edit");
    return 0;
  };
  desktop.RightClick("ListView1", {50, 60});
  EXPECT_EQ(desktop.menus.size(), 1u);
  EXPECT_EQ(Widget("ListView1").editing, -1);  // no focused item: nothing

  dialog->ListView1->Items()[1]->SetFocused(true);  // focused, not selected
  dialog->Edit3Click(dialog->Edit3);
  EXPECT_EQ(Widget("ListView1").editing, -1);

  // A click both focuses and selects the item, and the menu's Edit needs both before it opens the
  // editor.
  desktop.ClickItem("ListView1", 1);
  desktop.RightClick("ListView1", {50, 60});
  EXPECT_EQ(Widget("ListView1").editing, 1);
  EXPECT_EQ(Widget("ListView1").editor, "[2]\rNo Name");
  desktop.FinishEdit("ListView1", "[2]\rVia the menu");
  EXPECT_EQ(Stored("TEMPDISC", "Track 2"), "Via the menu");
}

TEST_F(Dialog, WithNoTracksOkeyWritesOnlyArtistAndTitle) {
  Open("00000000", 0);
  EXPECT_EQ(desktop.hosts.back()->caption, "Disc No. 00000000 0 Tracks");
  EXPECT_TRUE(Widget("ListView1").items.empty());
  // Okey starts disabled, so a key has to be typed before the click can do anything.
  desktop.Type("Edit2", "!");
  desktop.Click("Button1");
  auto key = store->OpenKey(store::Store::kRoot, "Quorvane\\CD Player\\00000000");
  ASSERT_TRUE(key);
  // No track value; the names are the user's from now on.
  EXPECT_EQ(store->ValueNames(*key), (Names{"Artist", "Names From", "Title"}));
  EXPECT_EQ(Stored("00000000", "Names From"), "typed");
  EXPECT_EQ(Stored("00000000", "Title"), "No Title!");
  EXPECT_FALSE(HasScratch());
}

TEST_F(Dialog, AScratchEntryLeftByAnEarlierRunIsReusedAndRemoved) {
  {
    store::TRegIniFile root(store, "Quorvane\\CD Player");
    root.WriteString("TEMPDISC", "Artist", "left over");
    // Twelve old tracks against a disc of two: opening replaces tracks 1 and 2 in the scratch, and
    // 3 to 12 stay as they were.
    for (int i = 1; i <= 12; ++i)
      root.WriteString("TEMPDISC", "Track " + std::to_string(i), "old " + std::to_string(i));
  }
  names->OpenDisc("0012AB9F", 2);
  names->SetTrackName(1, "Real one");
  Open("0012AB9F", 2);
  EXPECT_EQ(Stored("TEMPDISC", "Track 1"), "Real one");  // overwritten with the disc's
  EXPECT_EQ(Stored("TEMPDISC", "Track 2"), "No Name");
  EXPECT_EQ(Stored("TEMPDISC", "Track 3"), "old 3");  // beyond the disc: left alone
  EXPECT_EQ(Stored("TEMPDISC", "Artist"), "left over");
  EXPECT_EQ(Widget("Edit1").text, "Unknown");  // the boxes show the disc, not the scratch
  Rename(0, "Renamed");
  desktop.Click("Button1");
  EXPECT_EQ(Stored("0012AB9F", "Track 1"), "Renamed");
  EXPECT_EQ(Stored("0012AB9F", "Track 2"), "No Name");
  // Okey goes by the disc's track count, not by what the scratch holds; otherwise "old 3" would
  // turn up here.
  EXPECT_EQ(Stored("0012AB9F", "Track 3"), "(missing)");
  EXPECT_FALSE(HasScratch());
}

TEST_F(Dialog, LongNamesLineBreaksAndAnyCharacterSurviveARoundTrip) {
  const std::string long_name(10000, 'n');
  const std::string broken = "Erste Zeile\r\nzweite\nund \"dritte\" <b>fett</b> & '; --";
  const std::string unicode = "Ελληνικά 日本語 \xF0\x9F\x8E\xB6 ñ\u00a0";
  names->OpenDisc("0012AB9F", 3);
  names->SetArtist(long_name);
  names->SetTitle(broken);
  names->SetTrackName(1, unicode);
  names->SetTrackName(2, broken);
  Open("0012AB9F", 3);
  EXPECT_EQ(Widget("Edit1").text, long_name);
  EXPECT_EQ(Widget("Edit2").text, broken);
  EXPECT_EQ(Widget("ListView1").items[0], "[1]\r" + unicode);
  // Just the leading "[3]\r" is removed; the later carriage return is part of the name and has to
  // be stored.
  Rename(2, "[3]\r" + long_name + "\r" + unicode);
  desktop.Type("Edit1", "é");
  desktop.Click("Button1");
  EXPECT_EQ(Stored("0012AB9F", "Artist"), long_name + "é");
  EXPECT_EQ(Stored("0012AB9F", "Title"), broken);
  EXPECT_EQ(Stored("0012AB9F", "Track 1"), unicode);
  EXPECT_EQ(Stored("0012AB9F", "Track 2"), broken);
  EXPECT_EQ(Stored("0012AB9F", "Track 3"), long_name + "\r" + unicode);
}

TEST_F(Dialog, ClosingTheWindowAnotherWayActsAsCancel) {
  Open("0012AB9F", 2);
  Rename(0, "Not kept");
  dialog->HostCloseRequest();  // the window manager's close button, Alt+F4
  EXPECT_EQ(Stored("0012AB9F", "Track 1"), "No Name");
  EXPECT_FALSE(HasScratch());
  EXPECT_EQ(enables, 1);
  EXPECT_TRUE(main->Enabled());
  EXPECT_TRUE(Gone());
}

TEST_F(Dialog, AnEditorStillOpenWhenTheWindowClosesLeavesNoScratchBehind) {
  Open("0012AB9F", 2);
  desktop.ClickItem("ListView1", 0);
  ASSERT_TRUE(desktop.StartEdit("ListView1"));
  dialog->HostCloseRequest();
  // Writing a name to a deleted key would create the key again, so an edit that ends after the
  // close must not reach the scratch entry.
  desktop.FinishEdit("ListView1", "Late");  // the editor ends as its window goes
  EXPECT_FALSE(HasScratch());
  EXPECT_EQ(Stored("0012AB9F", "Track 1"), "No Name");
}

TEST_F(Dialog, ASecondPressWhileClosingDoesNothing) {
  Open("0012AB9F", 1);
  desktop.Type("Edit1", "!");
  dialog->Button1Click(dialog->Button1);
  // The handler is given the button pressed, so this is Cancel straight after Okey. No messages
  // are processed in between, so the form still exists for the second call.
  dialog->Button1Click(dialog->Button2);
  EXPECT_EQ(enables, 1);
  EXPECT_EQ(strip.size(), 1u);
  EXPECT_TRUE(Gone());
}

TEST_F(Dialog, EachOpeningIsAFreshDialog) {
  Open("0012AB9F", 2);
  Rename(0, "First");
  desktop.Click("Button1");
  // The first form has to be gone before the next one brings controls with the same names, since
  // Widget() finds them by name alone.
  ASSERT_TRUE(Gone());
  Open("0012AB9F", 2);
  EXPECT_EQ(Widget("ListView1").items[0], "[1]\rFirst");
  EXPECT_FALSE(OkeyEnabled());
  EXPECT_TRUE(HasScratch());
}

}  // namespace
