// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/Cddb.h"
#include "catalogue/online/Text.h"

#include <gtest/gtest.h>

#include "TestDisc.h"

namespace {

using online::cddb::Verdict;

// Checks both halves of the CDDB exchange without a network: the request URLs that are built and
// the server answers that are parsed. A disc's table of contents becomes a query; ReadQuery picks
// a category and an identifier from the answer, which ReadUrl puts into the next request, and
// ReadEntry turns that reply into names. Each parser returns a verdict, and names or a match count
// only with kFound. Much of the input is damaged or hostile in form, since the text comes from a
// server.
TEST(CddbRequest, TheQueryCarriesTheIdentifierTheOffsetsAndTheLength) {
  // The six-track disc of MusicBrainz's disc ID documentation.
  cdaudio::Toc toc;
  // Starts count from 0, while the query carries them 150 frames later: 15213 becomes 15363.
  const std::int32_t starts[] = {0, 15213, 32164, 46442, 63264, 80339};
  for (int i = 0; i < 6; ++i)
    toc.tracks.push_back({i + 1, starts[i], true});
  // The length in the query is in whole seconds at 75 frames each: (95312 + 150) / 75 = 1272, with
  // the rest dropped.
  toc.leadout = 95312;
  const online::Disc disc = *online::DescribeDisc(toc);
  const std::string hello = online::cddb::Hello("", "1.2");
  EXPECT_EQ(hello, "anonymous+localhost+QuorvaneCDPlayer+1.2");
  // The identifier can be recomputed from the offsets. The digits of the six start seconds 2, 204,
  // 430, 621, 845 and 1073 add up to 52, hex 34; 1272 - 2 = 1270 seconds is hex 04f6; and 06 is
  // the number of tracks.
  EXPECT_EQ(online::cddb::QueryUrl("https://cddb.example/~cddb/cddb.cgi", disc, hello),
            "https://cddb.example/~cddb/cddb.cgi?cmd=cddb+query+3404f606+6+150+15363+32314+46592+"
            "63414+80489+1272&hello=anonymous+localhost+QuorvaneCDPlayer+1.2&proto=6");
  EXPECT_EQ(online::cddb::ReadUrl("http://h/c", {"rock", "3404f606"}, hello),
            "http://h/c?cmd=cddb+read+rock+3404f606&hello=" + hello + "&proto=6");
}

// A plus sign separates the fields of the command, so one inside the address has to become %2B,
// while the @ turns into a separator between user and host.
TEST(CddbRequest, TheHelloCarriesTheUsersAddressEncoded) {
  EXPECT_EQ(online::cddb::Hello("me+cd@example.org", "1.0"),
            "me%2Bcd+example.org+QuorvaneCDPlayer+1.0");
  // An unencoded & or = would end the hello parameter and add one of its own to the URL.
  EXPECT_EQ(online::cddb::Hello("a b&proto=1@x", "1.0"),
            "a%20b%26proto%3D1+x+QuorvaneCDPlayer+1.0");
  // Without an @ there is no host to send, so the result is the same as for an empty address.
  EXPECT_EQ(online::cddb::Hello("no-at-sign", "1.0"), "anonymous+localhost+QuorvaneCDPlayer+1.0");
}

// kNone means the server answered properly but had no exact match, as with codes 202 and 211. An
// error code, an unusable line or a body that is no answer gives kMalformed.
TEST(CddbQuery, OnlyAnExactMatchIsTakenAndOnlyWhenWellFormed) {
  const struct {
    const char* what;
    const char* body;
    Verdict verdict;
    const char* category;
    const char* discid;
  } cases[] = {
      {"one exact match", "200 rock 3404f606 Ensemble / Evening\r\n", Verdict::kFound, "rock",
       "3404f606"},
      {"exact matches: the first",
       "210 Found exact matches\r\nmisc 3404F606 A / B\r\n"
       "rock 3404f606 C / D\r\n.\r\n",
       Verdict::kFound, "misc", "3404f606"},
      {"a bad line before a good one", "210 Found\nRock! 3404f606 A / B\nfolk 3404f606 C / D\n.\n",
       Verdict::kFound, "folk", "3404f606"},
      {"inexact matches only", "211 Found inexact matches\r\nrock 11111111 X / Y\r\n.\r\n",
       Verdict::kNone, "", ""},
      {"no match", "202 No match found\r\n", Verdict::kNone, "", ""},
      {"an empty list", "210 Found exact matches\r\n.\r\n", Verdict::kMalformed, "", ""},
      {"a category that would change the command", "200 rock+x 3404f606 A / B\r\n",
       Verdict::kMalformed, "", ""},
      {"an identifier that is not one", "200 rock 3404f6z6 A / B\r\n", Verdict::kMalformed, "", ""},
      {"a server error", "403 Database entry is corrupt\r\n", Verdict::kMalformed, "", ""},
      {"no handshake", "409 No handshake\r\n", Verdict::kMalformed, "", ""},
      {"an HTML page", "<html><body>Service unavailable</body></html>", Verdict::kMalformed, "",
       ""},
      {"empty", "", Verdict::kMalformed, "", ""},
      {"a bare code", "200", Verdict::kMalformed, "", ""},
      {"a code and a space", "200 \r\n", Verdict::kMalformed, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto a = online::cddb::ReadQuery(c.body);
    EXPECT_EQ(a.verdict, c.verdict);
    // Category and identifier stay empty unless the verdict is kFound. An identifier sent as
    // 3404F606 comes back in lower case.
    EXPECT_EQ(a.match.category, c.category);
    EXPECT_EQ(a.match.discid, c.discid);
  }
}

TEST(CddbEntry, TheEntryGivesArtistTitleAndTracks) {
  // Three tracks, so each case expects exactly three names, with an empty one where the entry has
  // none.
  const online::Disc disc = TestDisc({200, 180, 240});
  // Repeated keys are joined before anything else: "Na" and "me / Eve\nning" form one title, which
  // is then split at " / ". The escapes for newline and tab become spaces, and a doubled backslash
  // becomes one. Lines after the closing dot do not count.
  const struct {
    const char* what;
    std::string body;
    const char* artist;
    const char* title;
    std::vector<std::string> tracks;
  } cases[] = {
      {"plain",
       "210 rock 0a0b0c03 CD database entry follows\r\n# xmcd\r\nDISCID=0a0b0c03\r\n"
       "DTITLE=Ensemble / Evening\r\nDYEAR=1999\r\nTTITLE0=One\r\nTTITLE1=Two\r\n"
       "TTITLE2=Three\r\nEXTD=\r\nPLAYORDER=\r\n.\r\n",
       "Ensemble",
       "Evening",
       {"One", "Two", "Three"}},
      {"continued lines and escapes",
       "210 rock 0a0b0c03\nDTITLE=A Very Long Ensemble Na\nDTITLE=me / Eve\\nning\n"
       "TTITLE0=Par\nTTITLE0=t \\\\ One\nTTITLE2=Tab\\there\n.\n",
       "A Very Long Ensemble Name",
       "Eve ning",
       {"Part \\ One", "", "Tab here"}},
      {"no separator: the whole as both",
       "210 x 0a0b0c03\nDTITLE=Self Titled\n.\n",
       "Self Titled",
       "Self Titled",
       {"", "", ""}},
      {"split at the first separator",
       "210 x 0a0b0c03\nDTITLE=A / B / C\n.\n",
       "A",
       "B / C",
       {"", "", ""}},
      {"UTF-8 as it is",
       "210 x 0a0b0c03\nDTITLE=Caf\xC3\xA9 / S\xC3\xBC\xC3\x9F\n.\n",
       "Caf\xC3\xA9",
       "S\xC3\xBC\xC3\x9F",
       {"", "", ""}},
      {"Latin-1 when not UTF-8",
       "210 x 0a0b0c03\nDTITLE=Caf\xE9 / S\xFC\xDF\n.\n",
       "Caf\xC3\xA9",
       "S\xC3\xBC\xC3\x9F",
       {"", "", ""}},
      {"tracks beyond the disc and odd keys ignored",
       "210 x 0a0b0c03\nDTITLE=A / B\nTTITLE3=Four\nTTITLE99999999999=Big\nTTITLEx=No\n"
       "TTITLE1=Two\n.\nTTITLE0=after the end\n",
       "A",
       "B",
       {"", "Two", ""}},
      {"control characters",
       "210 x 0a0b0c03\nDTITLE=A\x01\x1b / B\x7F\nTTITLE0=\x07One\n.\n",
       "A",
       "B",
       {"One", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto a = online::cddb::ReadEntry(c.body, disc);
    // Stops the case here with the parser's own reason, as the names mean nothing without kFound.
    ASSERT_EQ(a.verdict, Verdict::kFound) << a.why;
    EXPECT_EQ(a.names.artist, c.artist);
    EXPECT_EQ(a.names.title, c.title);
    EXPECT_EQ(a.names.tracks, c.tracks);
  }
}

TEST(CddbEntry, AnEntryWithoutATitleOrNotAnEntryIsRefused) {
  const online::Disc disc = TestDisc({200});
  // In turn: an entry with no DTITLE, an error code, an empty body, and a title with no status
  // line before it.
  for (const char* body : {"210 x 0a0b0c01\nTTITLE0=One\n.\n",
                           "401 Specified CDDB entry not found.\n", "", "DTITLE=A / B\n"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(online::cddb::ReadEntry(body, disc).verdict, Verdict::kMalformed);
  }
}

TEST(CddbEntry, ARunawayEntryCannotGrowANameWithoutBound) {
  const online::Disc disc = TestDisc({200});
  std::string body = "210 x 0a0b0c01\nDTITLE=A / B\n";
  // Repeated keys are joined, so this would make a name of 5000 * 50 = 250000 bytes.
  for (int i = 0; i < 5000; ++i)
    body += "TTITLE0=" + std::string(50, 'x') + "\n";
  body += ".\n";
  const auto a = online::cddb::ReadEntry(body, disc);
  ASSERT_EQ(a.verdict, Verdict::kFound);
  EXPECT_LE(a.names.tracks[0].size(), online::kMaxNameBytes);
  // The name must be cut short, not thrown away.
  EXPECT_GT(a.names.tracks[0].size(), 1000u);
}

TEST(CddbEntry, AnEnhancedCdsDataTrackKeepsItsDefault) {
  // The last track holds data, so its title is ignored even though the entry supplies one.
  const online::Disc disc = TestDisc({200, 180, 600}, /*data=*/true);
  const auto a = online::cddb::ReadEntry(
      "210 x 0a0b0c03\nDTITLE=A / B\nTTITLE0=One\nTTITLE1=Two\nTTITLE2=Data\n.\n", disc);
  ASSERT_EQ(a.verdict, Verdict::kFound);
  EXPECT_EQ(a.names.tracks, (std::vector<std::string>{"One", "Two", ""}));
}

}  // namespace
