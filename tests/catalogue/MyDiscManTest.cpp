// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <vector>

#include "catalogue/MyDiscMan.h"
#include "platform/store/Store.h"
#include "toolkit/Translate.h"

namespace {

using Names = std::vector<std::string>;

// Gives each test a store of its own in a fresh temporary directory, so entries never carry over
// between tests. The helpers read the store directly, past TMyDiscMan, so a test can tell what was
// written from what the class merely answers when a value is missing.
class Catalogue : public ::testing::Test {
 protected:
  Catalogue() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qv-catalogue-XXXXXX";
    dir = mkdtemp(pattern);
    store = store::Store::Open(dir + "/registry.sqlite3");
  }
  ~Catalogue() override { std::filesystem::remove_all(dir); }

  // What the store holds for a disc: its value names, sorted.
  Names ValuesOf(const std::string& serial) {
    // A missing key and a key without values both give an empty list; HasKey tells them apart.
    auto key = store->OpenKey(store::Store::kRoot, "Quorvane\\CD Player\\" + serial);
    if (!key) return {};
    Names names = store->ValueNames(*key);
    std::sort(names.begin(), names.end());
    return names;
  }
  bool HasKey(const std::string& serial) {
    return store->OpenKey(store::Store::kRoot, "Quorvane\\CD Player\\" + serial).has_value();
  }

  std::string dir;
  std::shared_ptr<store::Store> store;
};

TEST_F(Catalogue, AFirstOpenWritesTheDefaultsASecondWritesNothing) {
  TMyDiscMan disc(nullptr, store);
  disc.OpenDisc("0012AB9F", 12);
  EXPECT_TRUE(disc.Active());
  EXPECT_EQ(disc.Artist(), "Unknown");
  EXPECT_EQ(disc.Title(), "No Title");
  for (int t = 1; t <= 12; ++t)
    EXPECT_EQ(disc.TrackName(std::uint8_t(t)), "No Name") << t;
  // Twelve tracks plus Artist and Title make 14 values.
  EXPECT_EQ(ValuesOf("0012AB9F").size(), 14u);

  disc.SetArtist("Ensemble");
  disc.SetTrackName(3, "Third");
  TMyDiscMan again(nullptr, store);
  // The entry exists, so the count of 20 adds no tracks: track 13 has no value and reads "Not yet
  // set", not the "No Name" that a first open writes.
  again.OpenDisc("0012AB9F", 20);  // another count changes nothing
  EXPECT_EQ(again.Artist(), "Ensemble");
  EXPECT_EQ(again.TrackName(3), "Third");
  EXPECT_EQ(again.TrackName(13), "Not yet set");
  EXPECT_EQ(ValuesOf("0012AB9F").size(), 14u);
}

TEST_F(Catalogue, TrackValuesAreNamedWithoutLeadingZeros) {
  TMyDiscMan disc(nullptr, store);
  disc.OpenDisc("00048E39", 10);
  // The names are sorted as text, which puts "Track 10" between "Track 1" and "Track 2".
  EXPECT_EQ(ValuesOf("00048E39"),
            (Names{"Artist", "Title", "Track 1", "Track 10", "Track 2", "Track 3", "Track 4",
                   "Track 5", "Track 6", "Track 7", "Track 8", "Track 9"}));
  EXPECT_EQ(disc.TrackName(11), "Not yet set");
  // The count given to OpenDisc limits the defaults only; a track beyond it can still be named and
  // gets its own value.
  disc.SetTrackName(11, "Bonus");
  EXPECT_EQ(disc.TrackName(11), "Bonus");
  const Names after = ValuesOf("00048E39");
  EXPECT_EQ(std::count(after.begin(), after.end(), "Track 11"), 1);
}

TEST_F(Catalogue, BeforeAnyOpenReadsSayNotYetSetAndArtistAndTitleAreNotWritten) {
  TMyDiscMan disc(nullptr, store);
  EXPECT_FALSE(disc.Active());
  disc.SetArtist("Not yet set");
  disc.SetTitle("Someone");
  EXPECT_EQ(disc.Artist(), "Not yet set");
  EXPECT_EQ(disc.Title(), "Not yet set");
  EXPECT_EQ(disc.TrackName(1), "Not yet set");
  EXPECT_TRUE(ValuesOf("").empty());  // the root key holds nothing of a disc's
}

TEST_F(Catalogue, ACountOfZeroWritesOnlyArtistAndTitle) {
  TMyDiscMan disc(nullptr, store);
  disc.OpenDisc("00000000", 0);
  EXPECT_EQ(ValuesOf("00000000"), (Names{"Artist", "Title"}));
}

TEST_F(Catalogue, AKeyDeletedWhileOpenReadsNotYetSetAndTheNextWriteBringsItBack) {
  TMyDiscMan disc(nullptr, store);
  disc.OpenDisc("0012AB9F", 3);
  store::TRegIniFile root(store, "Quorvane");
  root.OpenKey("CD Player", false);
  ASSERT_TRUE(root.DeleteKey("0012AB9F"));
  EXPECT_FALSE(HasKey("0012AB9F"));
  EXPECT_EQ(disc.Artist(), "Not yet set");
  EXPECT_EQ(disc.TrackName(1), "Not yet set");
  // The write makes the key again but not the defaults, so Artist is its only value afterwards.
  disc.SetArtist("Back");
  EXPECT_EQ(ValuesOf("0012AB9F"), Names{"Artist"});
  EXPECT_EQ(disc.Artist(), "Back");
}

TEST_F(Catalogue, NamesAreStoredAsTyped) {
  TMyDiscMan disc(nullptr, store);
  disc.OpenDisc("0012AB9F", 2);
  // Quotes, a line break, non-ASCII letters and SQL text must come back byte for byte through a
  // second object on the same store.
  const std::string typed = "Zwölf \"Lieder\"\r\nüber ' ; DROP TABLE keys; --";
  disc.SetTitle(typed);
  disc.SetTrackName(1, std::string(10000, 'x'));
  TMyDiscMan later(nullptr, store);
  later.OpenDisc("0012AB9F", 2);
  EXPECT_EQ(later.Title(), typed);
  EXPECT_EQ(later.TrackName(1).size(), 10000u);
}

TEST_F(Catalogue, ALongerIdentifierIsCutToEightCharacters) {
  TMyDiscMan disc(nullptr, store);
  // The cut applies to the key as well as to Serial, so identifiers that share their first eight
  // characters share one entry.
  disc.OpenDisc("0012AB9F77", 1);
  EXPECT_EQ(disc.Serial(), "0012AB9F");
  EXPECT_TRUE(HasKey("0012AB9F"));
}

// The stand-ins are shown in the user's language and go back to the
// stand-ins when stored; every other name passes as it is, both ways. The
// store itself holds the stand-ins whatever the language.
TEST_F(Catalogue, StandInsAreShownTranslatedAndStoredAsTheyWere) {
  const std::map<std::string, std::string> german = {{"Unknown", "Unbekannt"},
                                                     {"No Title", "Kein Titel"},
                                                     {"No Name", "Kein Name"},
                                                     {"Not yet set", "Noch nicht festgelegt"},
                                                     {"Track %1", "Titel %1"}};
  std::vector<std::string> contexts;
  tk::SetTranslator([&](const char* context, const char* text) {
    contexts.emplace_back(context);
    const auto found = german.find(text);
    return found == german.end() ? std::string(text) : found->second;
  });
  struct Case {
    const char* stored;
    const char* shown;
  };
  for (const Case& c :
       {Case{"Unknown", "Unbekannt"}, Case{"No Title", "Kein Titel"}, Case{"No Name", "Kein Name"},
        Case{"Not yet set", "Noch nicht festgelegt"}, Case{"Night Ensemble", "Night Ensemble"},
        Case{"", ""}, Case{"unknown", "unknown"}}) {
    EXPECT_EQ(TMyDiscMan::Shown(c.stored), c.shown) << c.stored;
    EXPECT_EQ(TMyDiscMan::Stored(c.shown), c.stored) << c.shown;
  }
  // A name typed that is a stand-in's English stays as typed.
  EXPECT_EQ(TMyDiscMan::Stored("Unknown"), "Unknown");

  TMyDiscMan disc(nullptr, store);
  disc.OpenDisc("0012AB9F", 2);
  EXPECT_EQ(disc.Artist(), "Unknown");
  EXPECT_EQ(disc.TrackName(2), "No Name");
  EXPECT_EQ(disc.TrackTitle(2), "Titel 2");  // the stand-in's place, where others see it
  disc.SetTrackName(2, "Blue Hour");
  EXPECT_EQ(disc.TrackTitle(2), "Blue Hour");
  for (const std::string& context : contexts)
    EXPECT_EQ(context, "TMyDiscMan");
  tk::SetTranslator({});
  EXPECT_EQ(TMyDiscMan::Shown("Unknown"), "Unknown");
  EXPECT_EQ(disc.TrackTitle(1), "Track 1");
}

}  // namespace

TEST_F(Catalogue, FirstSightNamesFillOnlyANewEntryAndNeverReplaceTypedNames) {
  const cdaudio::DiscNames names{"Night Ferry", "", {"Opening", "", "Third", "Beyond the disc"}};
  TMyDiscMan disc(nullptr, store);
  disc.OpenDiscHeld("0000A0B1", 3, names);
  ASSERT_TRUE(disc.NewEntry());
  ASSERT_TRUE(disc.Holding());
  EXPECT_FALSE(HasKey("0000A0B1")) << "stored before it was asked to be";
  // Read as they will be stored.
  EXPECT_EQ(disc.Artist(), "Night Ferry");
  EXPECT_EQ(disc.Title(), "No Title");  // not given: the default
  EXPECT_EQ(disc.TrackName(1), "Opening");
  EXPECT_EQ(disc.TrackName(2), "No Name");
  EXPECT_EQ(disc.TrackName(3), "Third");
  EXPECT_EQ(disc.NamesFrom(), "CD-Text");
  disc.WriteHeld();
  EXPECT_FALSE(disc.Holding());
  // No value for a fourth track; one that says where the names came from.
  EXPECT_EQ(ValuesOf("0000A0B1").size(), 6u);
  EXPECT_EQ(disc.Artist(), "Night Ferry");
  EXPECT_EQ(disc.TrackName(3), "Third");
  EXPECT_EQ(disc.NamesFrom(), "CD-Text");

  // Seen again with the same text: nothing to hold, nothing written.
  TMyDiscMan again(nullptr, store);
  again.OpenDiscHeld("0000A0B1", 3, names);
  EXPECT_FALSE(again.NewEntry());
  EXPECT_FALSE(again.Holding());

  // Typed since: the disc's text, changed or not, is not taken.
  disc.Batch([&] {
    disc.SetTitle("Harbour");
    disc.SetNamesFrom(TMyDiscMan::kFromTyped);
  });
  again.OpenDiscHeld("0000A0B1", 3, {"Other", "Other", {"Other", "Other"}});
  EXPECT_FALSE(again.Holding());
  EXPECT_EQ(again.Artist(), "Night Ferry");
  EXPECT_EQ(again.Title(), "Harbour");
  EXPECT_EQ(again.TrackName(2), "No Name");

  // A name the user gives while the first-sight names are held goes on top
  // of them: the held names are stored first, in one go, then the user's.
  again.OpenDiscHeld("0000C0D1", 2, {"Late", "", {"Late"}});
  ASSERT_TRUE(again.NewEntry());
  again.SetTrackName(1, "Mine");
  EXPECT_FALSE(again.Holding());
  EXPECT_EQ(again.TrackName(1), "Mine");
  EXPECT_EQ(again.Artist(), "Late");
  EXPECT_EQ(ValuesOf("0000C0D1").size(), 5u);
}

// Held names are older than an entry another writer stored meanwhile (an
// answer from a database, a second player): they give way to it.
TEST_F(Catalogue, HeldNamesGiveWayToAnEntryStoredMeanwhile) {
  TMyDiscMan disc(nullptr, store);
  disc.OpenDiscHeld("0000E0F1", 2, {"Sheet", "", {}});
  ASSERT_TRUE(disc.Holding());
  {
    TMyDiscMan other(nullptr, store);
    other.OpenDisc("0000E0F1", 2);
    other.SetArtist("Elsewhere");
  }
  disc.WriteHeld();
  EXPECT_EQ(disc.Artist(), "Elsewhere");
  EXPECT_EQ(disc.NamesFrom(), "");
}

// A disc's own text is outside input: cleaned before it is shown or stored.
TEST_F(Catalogue, FirstSightNamesAreCleaned) {
  const std::string huge(200000, 'x');
  TMyDiscMan disc(nullptr, store);
  disc.OpenDiscHeld("0000F0A1", 2,
                    {std::string("Bad\0Artist\x1B[2J", 14),
                     "\xE2\x80\xAE"
                     "evil",
                     {huge, "two\nlines"}});
  disc.WriteHeld();
  EXPECT_EQ(disc.Artist(), "Bad Artist [2J");  // each control a blank
  EXPECT_EQ(disc.Title(), "evil");
  EXPECT_EQ(disc.TrackName(1), huge.substr(0, 4096));
  EXPECT_EQ(disc.TrackName(2), "two lines");
}
