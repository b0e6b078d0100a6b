// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/FirstSight.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "catalogue/MyDiscMan.h"

namespace {

// Checks when names found elsewhere may be written to a disc's entry: while it holds nothing but
// defaults. Each test opens a disc through names, may change it, then calls FillDefaults on the
// same store and reads the result back through names. HoldsOnlyDefaults and FillDefaults must
// agree, so a filled or edited entry is refused as a whole.
class FirstSight : public ::testing::Test {
 protected:
  FirstSight() {
    char pattern[] = "/tmp/qv-first-sight-XXXXXX";
    dir = mkdtemp(pattern);
    store = store::Store::Open((dir / "registry.sqlite3").string());
    names = std::make_unique<TMyDiscMan>(nullptr, store);
    names->OpenDisc("0012AB9F", 3);
  }
  ~FirstSight() override {
    // Both users of the store file let go of it before its folder is removed.
    names.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::shared_ptr<store::Store> store;
  std::unique_ptr<TMyDiscMan> names;
  const TDiscNames found{"Ensemble", "Evening", {"One", "", "Three"}};
};

TEST_F(FirstSight, NamesFillAnEntryThatHoldsOnlyDefaults) {
  EXPECT_TRUE(HoldsOnlyDefaults(*names, 3));
  EXPECT_TRUE(FillDefaults(store, "0012AB9F", 3, found));
  EXPECT_EQ(names->Artist(), "Ensemble");
  EXPECT_EQ(names->Title(), "Evening");
  EXPECT_EQ(names->TrackName(1), "One");
  EXPECT_EQ(names->TrackName(2), "No Name");  // nothing for it: the default stays
  EXPECT_EQ(names->TrackName(3), "Three");
  EXPECT_FALSE(HoldsOnlyDefaults(*names, 3));
  // Once filled, a second source changes nothing.
  EXPECT_FALSE(FillDefaults(store, "0012AB9F", 3, {"Other", "Other", {"x", "y", "z"}}));
  EXPECT_EQ(names->Artist(), "Ensemble");
}

TEST_F(FirstSight, AnyNameGivenByTheUserKeepsTheWholeEntry) {
  const struct {
    const char* what;
    void (*give)(TMyDiscMan&);
  } cases[] = {
      {"artist", [](TMyDiscMan& n) { n.SetArtist("Mine"); }},
      {"title", [](TMyDiscMan& n) { n.SetTitle("Mine"); }},
      {"last track", [](TMyDiscMan& n) { n.SetTrackName(3, "Mine"); }},
      {"an emptied name", [](TMyDiscMan& n) { n.SetTrackName(2, ""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new disc, "00000001" to "00000004", so that one case's edit cannot make the
    // next one pass.
    const std::string serial = std::string("0000000") + char('1' + (&c - cases));
    names->OpenDisc(serial, 3);
    c.give(*names);
    EXPECT_FALSE(HoldsOnlyDefaults(*names, 3));
    EXPECT_FALSE(FillDefaults(store, serial, 3, found));
    EXPECT_NE(names->Artist(), "Ensemble");
  }
}

TEST_F(FirstSight, AnEntryMadeBeforeTheDiscHadAllItsTracksStillCountsAsUntouched) {
  names->OpenDisc("0BADC0DE", 1);  // one "Track n" value only
  // Asked about 3 tracks when 1 is stored, the missing values count as untouched.
  EXPECT_TRUE(HoldsOnlyDefaults(*names, 3));
  EXPECT_TRUE(FillDefaults(store, "0BADC0DE", 3, found));
  EXPECT_EQ(names->TrackName(3), "Three");
}

}  // namespace
