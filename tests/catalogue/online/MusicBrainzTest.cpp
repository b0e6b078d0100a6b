// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/MusicBrainz.h"

#include <gtest/gtest.h>

#include "MusicBrainzJson.h"
#include "TestDisc.h"

namespace {

using online::musicbrainz::Answer;
using Verdict = Answer::Verdict;

// Three audio tracks of 200, 180 and 240 seconds. Most expectations below hang on this disc: its
// ID picks the medium, and its lengths are what the TOC match compares with.
const online::Disc kDisc = TestDisc({200, 180, 240});

using mbjson::Medium;
using mbjson::Release;

// Puts the given releases into an answer for kDisc's own ID; a test about another disc has to
// build its body itself.
std::string Releases(const std::vector<std::string>& releases) {
  return mbjson::DiscAnswer(kDisc.ids.musicbrainz, releases);
}

// The same tracks as kDisc's, but in milliseconds: 200000 here is the disc's 200 seconds. Change
// one and the other must follow, or the length matches no longer hold.
const std::vector<std::pair<std::string, int>> kTracks = {
    {"One", 200000}, {"Two", 180000}, {"Three", 240000}};

// A medium that carries kDisc's ID, so it is taken for its ID whatever its tracks or lengths are.
// The position and title matter only when the release has several media.
std::string Ours(const std::vector<std::pair<std::string, int>>& tracks = kTracks, int pos = 1,
                 const std::string& title = "") {
  return Medium(tracks, {kDisc.ids.musicbrainz}, pos, title);
}

TEST(MusicBrainzAnswer, TheDiscIdsReleaseGivesArtistTitleAndTracks) {
  // Each join phrase follows its own name: "A" + " feat. " + "B" + " & " + "C" + "" gives "A feat.
  // B & C".
  const auto a = online::musicbrainz::ReadAnswer(
      Releases({Release("Evening", "1999", {Ours()},
                        R"([{"name":"A","joinphrase":" feat. "},{"name":"B","joinphrase":" & "},)"
                        R"({"name":"C","joinphrase":""}])")}),
      kDisc, false);
  ASSERT_EQ(a.verdict, Verdict::kFound) << a.why;
  EXPECT_EQ(a.names.artist, "A feat. B & C");
  EXPECT_EQ(a.names.title, "Evening");
  EXPECT_EQ(a.names.tracks, (std::vector<std::string>{"One", "Two", "Three"}));
}

TEST(MusicBrainzAnswer, AmongReleasesCarryingTheDiscTheEarliestDateWinsTheFirstOnATie) {
  // The title stands for the release that must win, so each case gives its releases different
  // titles. In most cases the winner is not the first listed, which shows that the date decides
  // and not the order.
  const struct {
    const char* what;
    std::vector<std::string> releases;
    const char* title;
  } cases[] = {
      {"earliest of three",
       {Release("Late", "2005-03-01", {Ours()}), Release("Early", "1998-06", {Ours()}),
        Release("Middle", "2001", {Ours()})},
       "Early"},
      {"undated comes last",
       {Release("Undated", "", {Ours()}), Release("Dated", "2020", {Ours()})},
       "Dated"},
      {"a year alone counts as its start",
       {Release("Full", "1998-01-01", {Ours()}), Release("Year", "1998", {Ours()})},
       "Year"},
      {"a tie: the first listed",
       {Release("First", "1998-06-01", {Ours()}), Release("Second", "1998-06-01", {Ours()})},
       "First"},
      {"an unreadable date is undated",
       {Release("Junk", "soon", {Ours()}), Release("Real", "2021-12-31", {Ours()})},
       "Real"},
      {"an earlier release without the disc does not count",
       {Release("Other", "1980", {Medium(kTracks, {"someOtherDiscId0000000000000-"})}),
        Release("Ours", "1999", {Ours()})},
       "Ours"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto a = online::musicbrainz::ReadAnswer(Releases(c.releases), kDisc, false);
    ASSERT_EQ(a.verdict, Verdict::kFound) << a.why;
    EXPECT_EQ(a.names.title, c.title);
  }
}

TEST(MusicBrainzAnswer, AMediumOfAMultiDiscReleaseSaysWhichDisc) {
  // It carries another disc's ID and a single track, so names taken from the wrong medium would
  // show at once.
  const auto other = Medium({{"X", 1000}}, {"otherDisc"}, 1);
  // With more than one medium, the medium's own title goes in brackets if it has one, otherwise
  // "disc" and its position: position 2 without a title gives "Box (disc 2)".
  const struct {
    const char* what;
    std::vector<std::string> media;
    const char* title;
  } cases[] = {
      {"second of two", {other, Ours(kTracks, 2)}, "Box (disc 2)"},
      {"its own title", {other, Ours(kTracks, 2, "Live Extras")}, "Box (Live Extras)"},
      {"first of two", {Ours(kTracks, 1), other}, "Box (disc 1)"},
      {"a single disc says nothing", {Ours(kTracks, 1)}, "Box"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto a =
        online::musicbrainz::ReadAnswer(Releases({Release("Box", "2000", c.media)}), kDisc, false);
    ASSERT_EQ(a.verdict, Verdict::kFound) << a.why;
    EXPECT_EQ(a.names.title, c.title);
    // The other medium has no second track, so this also shows that the names come from the medium
    // carrying the disc.
    EXPECT_EQ(a.names.tracks[1], "Two");
  }
}

TEST(MusicBrainzAnswer, TheTocMatchTakesAMediumOfTheSameTracksAndLengths) {
  // Lengths are in milliseconds and -1 stands for an unknown one. Against 200, 180 and 240 s, the
  // first case is off by 3, 4 and 0.5 s and fits; 206000 is off by 6 s and does not. An unknown
  // length is passed over, but at least one must be known.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, int>> tracks;
    bool fits;
  } cases[] = {
      {"lengths within five seconds", {{"a", 203000}, {"b", 176000}, {"c", 240500}}, true},
      {"one length unknown", {{"a", -1}, {"b", 180000}, {"c", 240000}}, true},
      {"one track six seconds off", {{"a", 206000}, {"b", 180000}, {"c", 240000}}, false},
      {"a track fewer", {{"a", 200000}, {"b", 180000}}, false},
      {"a track more", {{"a", 200000}, {"b", 180000}, {"c", 240000}, {"d", 1000}}, false},
      {"no length at all", {{"a", -1}, {"b", -1}, {"c", -1}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The medium carries some other disc's ID, which leaves its track count and lengths as the
    // only ground for a match.
    const std::string body = mbjson::TocAnswer(
        {Release("Fuzzy", "2000", {Medium(c.tracks, {"someOtherDiscId0000000000000-"})})});
    const auto a = online::musicbrainz::ReadAnswer(body, kDisc, true);
    EXPECT_EQ(a.verdict, c.fits ? Verdict::kFound : Verdict::kNone) << a.why;
    // The disc-ID answer never takes a medium by its lengths.
    EXPECT_EQ(online::musicbrainz::ReadAnswer(body, kDisc, false).verdict, Verdict::kNone);
  }
}

TEST(MusicBrainzAnswer, TrackNamesAreTheReleasesAndOnlyForAudioTracks) {
  // An enhanced CD: three audio tracks and a data session the service does
  // not list; the data track keeps its default.
  const online::Disc enhanced = TestDisc({200, 180, 240, 600}, /*data=*/true);
  // The body is put together here because Releases() is tied to kDisc's ID, and this disc has its
  // own.
  const std::string body = R"({"releases":[)" +
                           Release("E", "2000",
                                   {Medium({{"One", 200000}, {"", 180000}, {"Three", 240000}},
                                           {enhanced.ids.musicbrainz})}) +
                           "]}";
  // The list of names is as long as the disc's table, four entries, and not the medium's three, so
  // an index means the same track in both.
  const auto a = online::musicbrainz::ReadAnswer(body, enhanced, false);
  ASSERT_EQ(a.verdict, Verdict::kFound) << a.why;
  // The second track prints no title: its recording's name serves.
  EXPECT_EQ(a.names.tracks, (std::vector<std::string>{"One", "rec", "Three", ""}));
}

TEST(MusicBrainzAnswer, UntrustedAnswersAreReadDefensively) {
  // The brackets balance, so this is well-formed JSON and nothing but its depth can have it
  // refused.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  // The line between the verdicts: a document that cannot be parsed, or has no "releases" array at
  // its top, is malformed; an array whose entries are unusable is a proper answer that does not
  // know the disc.
  const struct {
    const char* what;
    std::string body;
    Verdict verdict;
  } cases[] = {
      {"not JSON", "<html>busy</html>", Verdict::kMalformed},
      {"cut off", Releases({Release("Evening", "1999", {Ours()})}).substr(0, 80),
       Verdict::kMalformed},
      {"nested too deeply", R"({"releases":)" + deep + "}", Verdict::kMalformed},
      {"no releases member", R"({"error":"Not Found"})", Verdict::kMalformed},
      {"releases not an array", R"({"releases":{"title":"x"}})", Verdict::kMalformed},
      {"a top-level array", "[1,2,3]", Verdict::kMalformed},
      {"no releases", R"({"releases":[]})", Verdict::kNone},
      {"releases of the wrong type", R"({"releases":[1,"two",null,[]]})", Verdict::kNone},
      {"media of the wrong type", R"({"releases":[{"title":"x","media":"CD"}]})", Verdict::kNone},
      {"discs of the wrong type",
       R"({"releases":[{"title":"x","media":[{"discs":[{"id":7}],"tracks":[]}]}]})",
       Verdict::kNone},
      {"invalid UTF-8 inside a string", "{\"releases\":[{\"title\":\"\xFF\"}]}",
       Verdict::kMalformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Read with the TOC match allowed, the more generous reading, so kNone means that neither an
    // ID nor the lengths fitted.
    EXPECT_EQ(online::musicbrainz::ReadAnswer(c.body, kDisc, true).verdict, c.verdict);
  }
}

// The depth is bounded at the containers' starts, whatever their kind: an
// answer 32 levels inside the document is read, one deeper is refused.
TEST(MusicBrainzAnswer, TheDepthLimitLiesAt32LevelsBelowTheTop) {
  // Puts the nesting under a member beside an empty "releases", so an answer that is read to its
  // end gives kNone and one refused for its depth gives kMalformed.
  const auto nested = [](int levels, char open, char close) {
    return R"({"releases":[],"x":)" + std::string(std::size_t(levels), open) +
           std::string(std::size_t(levels), close) + "}";
  };
  EXPECT_EQ(online::musicbrainz::ReadAnswer(nested(32, '[', ']'), kDisc, false).verdict,
            Verdict::kNone);
  EXPECT_EQ(online::musicbrainz::ReadAnswer(nested(33, '[', ']'), kDisc, false).verdict,
            Verdict::kMalformed);
  // Objects need their own body, as each level must have a key before the next one opens.
  std::string objects = R"({"releases":[],"x":)";
  for (int i = 0; i < 33; ++i)
    objects += R"({"a":)";
  // The 34 closing braces are the 33 of the loop and the outermost one; with any other number the
  // answer would be refused for its syntax instead.
  objects += "1" + std::string(34, '}');
  const auto a = online::musicbrainz::ReadAnswer(objects, kDisc, false);
  EXPECT_EQ(a.verdict, Verdict::kMalformed);
  // The reason is compared too, since a slip in the JSON above would give the same verdict.
  EXPECT_EQ(a.why, "the answer is nested too deeply");
}

// An answer of very many small objects (under the cap) is read like any
// other: the release after them is found.
TEST(MusicBrainzAnswer, AnAnswerOfAHundredThousandObjectsIsReadToItsEnd) {
  // 100,000 objects of 10 bytes with the commas between them make about 1.1 MB.
  std::string filler = "[";
  for (int i = 0; i < 100000; ++i)
    filler += std::string(i ? "," : "") + R"({"id":"t"})";
  filler += "]";
  // The padding stands before the releases, so the reader has to get through all of it to find the
  // name.
  const std::string body =
      R"({"padding":)" + filler + R"(,"releases":[)" + Release("Evening", "1999", {Ours()}) + "]}";
  const auto a = online::musicbrainz::ReadAnswer(body, kDisc, false);
  ASSERT_EQ(a.verdict, Verdict::kFound) << a.why;
  EXPECT_EQ(a.names.title, "Evening");
}

TEST(MusicBrainzAnswer, FieldsOfTheWrongTypeOrWithControlCharactersGiveCleanNames) {
  // In the raw string the escapes reach the JSON parser as written, and the parser turns them into
  // a NUL, a newline, an escape character and a tab. The last medium, with a string for its
  // tracks, still counts as a medium, hence the "(disc 1)" expected below.
  const std::string body =
      Releases({R"({"title":"Even\u0000ing\n\u001b[31m","date":1999,"artist-credit":[{"name":5},)"
                R"({"name":"Real\tName","joinphrase":null}],"media":[)" +
                Medium({{"One", 200000}, {"Two", 180000}}, {kDisc.ids.musicbrainz}) +
                R"(,{"tracks":"none"}]})"});
  const auto a = online::musicbrainz::ReadAnswer(body, kDisc, false);
  ASSERT_EQ(a.verdict, Verdict::kFound) << a.why;
  // Each run of control characters becomes one space: the NUL gives one, and the newline with the
  // escape character after it gives one together.
  EXPECT_EQ(a.names.title, "Even ing [31m (disc 1)");
  // The credit whose name is a number is left out, the tab becomes a space, and the null join
  // phrase adds nothing.
  EXPECT_EQ(a.names.artist, "Real Name");
  // The medium lists two of the disc's three tracks: the third keeps its
  // default.
  EXPECT_EQ(a.names.tracks, (std::vector<std::string>{"One", "Two", ""}));
}

TEST(MusicBrainzRequest, TheLookupAsksForTheDiscIdAndOnTheSecondTryItsToc) {
  const auto id = online::musicbrainz::LookupUrl("https://mb.example", kDisc, false);
  EXPECT_EQ(id, "https://mb.example/ws/2/discid/" + kDisc.ids.musicbrainz +
                    "?inc=artist-credits+recordings&fmt=json");
  const auto toc = online::musicbrainz::LookupUrl("https://mb.example", kDisc, true);
  // The TOC is kept with spaces between its numbers; in a URL's query a space is written as a plus
  // sign.
  std::string plus = kDisc.ids.toc;
  for (char& c : plus)
    if (c == ' ') c = '+';
  // The second try is the first URL with more parameters after it, so the disc ID is still asked
  // for along with the TOC.
  EXPECT_EQ(toc, id + "&cdstubs=no&toc=" + plus);
  // The disc has three tracks numbered from 1, so its TOC starts with 1 and 3.
  EXPECT_EQ(plus.rfind("1+3+", 0), 0u);
}

}  // namespace
