// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/discid/DiscId.h"

#include <gtest/gtest.h>

namespace {

// Track starts in program-area sectors (what the player's tables hold, 150
// less than the databases' absolute positions).
cdaudio::Toc Table(std::vector<std::int32_t> starts, std::int32_t leadout,
                   std::vector<bool> audio = {}) {
  cdaudio::Toc toc;
  for (std::size_t i = 0; i < starts.size(); ++i)
    toc.tracks.push_back({int(i) + 1, starts[i], i < audio.size() ? bool(audio[i]) : true});
  toc.leadout = leadout;
  return toc;
}

struct Published {
  const char* what;
  cdaudio::Toc toc;
  const char* musicbrainz;
  const char* tocString;
  // Worked out by hand from CDDB's rule (digit sums of each start's second,
  // the length in seconds, the track count), so a wrong count of the data
  // track shows.
  const char* freedb;
  int cddbSeconds;
};

// The two worked examples of MusicBrainz's disc ID documentation: a plain
// six-track disc, and an enhanced CD whose eighth track is the data session.
TEST(DiscId, TheDocumentedDiscsGetTheirPublishedIdentifiers) {
  const Published cases[] = {
      {"audio CD", Table({0, 15213, 32164, 46442, 63264, 80339}, 95312),
       "49HHV7Eb8UKF3aQiNmu1GR8vKTY-", "1 6 95462 150 15363 32314 46592 63414 80489", "3404f606",
       1272},
      {"enhanced CD",
       Table({0, 13959, 33436, 52927, 65631, 77742, 99024, 125824}, 188333,
             {true, true, true, true, true, true, true, false}),
       "BPnh1KU.hea1C.KMYWLGZkHJr0w-", "1 7 114574 150 14109 33586 53077 65781 77892 99174",
       "7109cf08", 2513},
  };
  for (const Published& c : cases) {
    SCOPED_TRACE(c.what);
    const auto ids = discid::FromToc(c.toc);
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(ids->musicbrainz, c.musicbrainz);
    EXPECT_EQ(ids->toc, c.tocString);
    EXPECT_EQ(ids->freedb, c.freedb);
    EXPECT_EQ(ids->cddbSeconds, c.cddbSeconds);
    ASSERT_EQ(ids->cddbOffsets.size(), c.toc.tracks.size());
    EXPECT_EQ(ids->cddbOffsets.front(), 150);
    EXPECT_EQ(ids->cddbOffsets.back(), c.toc.tracks.back().start + 150);
  }
}

TEST(DiscId, TablesWithoutCountableAudioHaveNoIdentifiers) {
  const struct {
    const char* what;
    cdaudio::Toc toc;
  } cases[] = {
      {"empty", {}},
      {"data only", Table({0}, 30000, {false})},
      {"out of order", Table({0, 5000, 4000}, 9000)},
      // The data session starts so early that no audio would be left.
      {"data too close", Table({0, 11000}, 40000, {true, false})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(discid::FromToc(c.toc).has_value());
  }
}

}  // namespace
