// SPDX-License-Identifier: GPL-3.0-or-later
// The name lookups through the real main window, the real HTTP fetcher's
// requests (libcurl) and a local HTTP server standing in for MusicBrainz and gnudb;
// everything that waits is on the virtual clock.
#include <algorithm>
#include <chrono>

#include "MusicBrainzJson.h"
#include "TestDisc.h"
#include "LocalHttpServer.h"
#include "MainFormFixture.h"
#include "QtTestApp.h"
#include "app/desktop/HttpFetcher.h"
#include "catalogue/FSetName.h"
#include "catalogue/online/NameLookup.h"
#include "platform/cdaudio/Mci.h"
#include "platform/discid/DiscId.h"

#include <discid/discid.h>

using namespace tk;
using LocalReply = LocalHttpServer::Reply;

namespace {

// The program's fetcher, counting what is still on its way, so that a test
// knows when to wait for the socket and when for the virtual clock.
class CountingFetcher final : public online::Fetcher {
 public:
  // Counts a request as under way from this call until its answer comes or its handle is
  // destroyed, whichever is first. Both paths run the same settle step, and Settle() reads the
  // count to choose between pumping the socket and moving the virtual clock.
  std::unique_ptr<online::Fetch> Get(const online::Request& request, Done done) override {
    // Raised before the real fetcher is called, so an answer delivered from inside Get would bring
    // the count from 1 to 0 and not to -1.
    ++in_flight;
    // The lambda below is copied into both the callback and the handle. The flag sits behind a
    // shared pointer so that the copies see one value and the count drops once per request; a bool
    // captured by value would let an answered request be subtracted twice.
    auto counted = std::make_shared<bool>(false);
    auto settle = [this, counted] {
      if (!*counted) --in_flight;
      *counted = true;
    };
    // Wraps the real handle so that dropping a request is noticed as well as answering it.
    class Handle final : public online::Fetch {
     public:
      Handle(std::unique_ptr<online::Fetch> inner, std::function<void()> settle)
          : inner_(std::move(inner)), settle_(std::move(settle)) {}
      // For an abandoned request this is where the count falls. After an answer the flag is
      // already set and the call does nothing. The inner handle is destroyed after this body has
      // run.
      ~Handle() override { settle_(); }

     private:
      std::unique_ptr<online::Fetch> inner_;
      std::function<void()> settle_;
    };
    return std::make_unique<Handle>(real.Get(request,
                                             [settle, done = std::move(done)](online::Response r) {
                                               // Settled before the answer is passed on, so that a
                                               // callback which starts the next request finds this
                                               // one already off the count.
                                               settle();
                                               done(std::move(r));
                                             }),
                                    settle);
  }
  // The system's word that the network is back: the test says it.
  void WatchNetwork(std::function<void()> back) override { network_back = std::move(back); }
  // The lookup spaces its requests on the virtual clock; the fetcher's own
  // spacing, on the real one, is tested with the fetcher.
  static THttpFetcher::Options Unspaced() {
    THttpFetcher::Options options;
    options.spacing = std::chrono::milliseconds(0);
    return options;
  }
  THttpFetcher real{Unspaced()};
  // Above zero, a real socket still owes an answer; at zero, whatever is pending waits for the
  // virtual clock.
  int in_flight = 0;
  // Empty until something calls WatchNetwork. A test must check it before calling it, since
  // calling an empty std::function throws.
  std::function<void()> network_back;
};

// Gets the Qt application created from a member's constructor, which is earlier than the body of
// the fixture's constructor could do it.
struct QtFirst {
  QtFirst() { QtTestApp(); }
};

// Ties the window, the lookup, the counting fetcher and a local server together. Members are built
// in the order declared and destroyed in reverse, so names_lookup stands after the fetcher and the
// cache that it is given.
class OnlineNames : public MainFormTest {
 protected:
  // The members exist by the time this body runs, so the server has its address and the settings
  // are in the store before a test calls Start().
  OnlineNames() {
    lookup = &names_lookup;
    names_lookup.OnProblem = [this](const std::string& line) { problems.push_back(line); };
    PointAt(*server);
  }
  // The members of this class are destroyed before the base's destructor runs, so leaving the
  // window to the base would let it outlive names_lookup. Setting the pointer to null keeps the
  // base from meeting a deleted window.
  ~OnlineNames() override {
    delete form;  // before the lookup it holds
    form = nullptr;
  }

  // Sends both databases to one server, so that its list of requests gives their order across the
  // two. The server stamps requests with the virtual clock, which lets tests compare gaps between
  // them exactly, whatever the socket takes in real time.
  void PointAt(LocalHttpServer& s) {
    s.clock = [this] { return scheduler.Now(); };
    WriteSetting("MusicBrainz Server", s.Base());
    WriteSetting("CDDB Server", s.Base() + "/~cddb/cddb.cgi");
  }

  // A fresh server for each case of a table.
  void NewServer() {
    // The new server is built before the old one is released, so the two exist together for a
    // moment and the new address has to be written to the settings again.
    server = std::make_unique<LocalHttpServer>();
    PointAt(*server);
  }

  // Works out the disc's identifiers from the table of contents in the drive, so Insert() has to
  // come first. 'D' is drive[0], 'E' would be drive[1]. With no disc the test is marked as failed
  // and an empty description is returned, so that the caller does not read an empty optional.
  online::Disc DiscIn(char letter = 'D') {
    const auto disc = online::DescribeDisc(drive[letter - 'D']->Check().toc);
    EXPECT_TRUE(disc.has_value()) << "no disc in " << letter;
    return disc.value_or(online::Disc{});
  }

  // Lets the lookups run to their end: each request is answered over the
  // socket, each wait between requests passes on the virtual clock.
  void Settle() {
    // Ends when no lookup is pending. One that failed and waits to be retried is counted by
    // Waiting() instead, so this does not run through the pause of a minute or more. The limit of
    // 1000 rounds, at most 100 s of virtual time, makes a stuck lookup fail the test and not hang
    // it.
    for (int i = 0; i < 1000 && names_lookup.Pending() > 0; ++i) {
      if (fetcher.in_flight > 0) {
        // Virtual time stands still while the socket is busy; otherwise a slow real answer could
        // use up the lookup's 10 s limit. A failed ASSERT here leaves this helper but not the test
        // that called it.
        ASSERT_TRUE(PumpUntil([this] { return fetcher.in_flight == 0; })) << "no answer came";
        ProcessMessages();
      } else {
        Advance(100);  // the spacing between requests, or a back-off
      }
    }
    ASSERT_EQ(names_lookup.Pending(), 0u);
  }

  // Reads the store directly and not through the window, so it also works once the window is
  // deleted. The default text tells a value that was never written from one written as empty.
  std::string Stored(const std::string& serial, const std::string& value) {
    store::TRegIniFile ini(store, "Quorvane");
    ini.OpenKey("CD Player", true);
    return ini.ReadString(serial, value, "(missing)");
  }

  // Declared first, so that Qt is up before the server and the fetcher are built and is let go
  // after them.
  QtFirst qt_first;
  std::unique_ptr<LocalHttpServer> server = std::make_unique<LocalHttpServer>();
  CountingFetcher fetcher;
  std::int64_t wall_offset = 0;
  // Kept under the test's own directory and owned by the fixture, so its entries outlast a window
  // that is deleted and started again within one test.
  online::LookupCache cache{(dir / "cache" / "lookups").string()};
  online::NameLookup names_lookup{scheduler,
                                  fetcher,
                                  cache,
                                  WallClockOn(scheduler, wall_offset),
                                  "QuorvaneCDPlayer/test ( tests@example.org )",
                                  "test"};
  // Gathers lines over the whole test; a loop over cases has to clear it to count the lines of one
  // case.
  std::vector<std::string> problems;
};

// Builds the title lines of a gnudb entry, whose keys count from 0 while the names count from 1:
// "Tune " and 3 give TTITLE0=Tune 1, TTITLE1=Tune 2 and TTITLE2=Tune 3.
std::string TrackList(const std::string& prefix, int count) {
  std::string s;
  for (int i = 1; i <= count; ++i)
    s += "TTITLE" + std::to_string(i - 1) + "=" + prefix + std::to_string(i) + "\r\n";
  return s;
}

// One disc per case, each new to the player: what the servers answer, which
// requests they see, and what the store and the panel show after.
TEST_F(OnlineNames, ANewDiscGetsItsNamesFromTheDatabases) {
  using mbjson::Medium;
  using mbjson::Release;
  const mbjson::Tracks three = {{"Dawn", 200000}, {"Noon", 180000}, {"Dusk", 240000}};
  // The routes are a function and not plain data because the replies contain the disc's
  // identifiers, which are known only after the case's own disc has been inserted.
  struct Case {
    const char* what;
    // The routes, given the disc: target pieces and their replies.
    std::function<std::vector<std::pair<std::string, std::vector<LocalReply>>>(const online::Disc&)>
        routes;
    // The length counts too: a request beyond these fails the case.
    std::vector<std::string> asked;  // a piece of each request, in order
    const char* artist;              // what the store holds after
    const char* title;
    const char* track1;
    const char* cached;  // the cache's entry after: "" none
  };
  // A successful answer that lists no release. It differs from a 404, yet it also sends the lookup
  // on to gnudb.
  const std::string none = mbjson::TocAnswer({});
  const Case cases[] = {
      {"found on MusicBrainz",
       [&](const online::Disc& d) {
         // The artist is put together from the credits with their joining phrases: "Ensemble", "
         // feat. " and "Guest" give "Ensemble feat. Guest".
         return std::vector<std::pair<std::string, std::vector<LocalReply>>>{
             {"/ws/2/discid/",
              {{200,
                mbjson::DiscAnswer(d.ids.musicbrainz,
                                   {Release("Evening", "1999", {Medium(three, {d.ids.musicbrainz})},
                                            R"([{"name":"Ensemble","joinphrase":" feat. "},)"
                                            R"({"name":"Guest"}])")})}}}};
       },
       {"/ws/2/discid/"},
       "Ensemble feat. Guest",
       "Evening",
       "Dawn",
       ""},
      {"several releases: the earliest",
       [&](const online::Disc& d) {
         // All four releases hold the same medium, so only the date can decide. 1987-10 comes
         // before 2011-04-02, the undated one does not pass for the earliest, and of the two from
         // 1987-10 the one listed first wins.
         const auto m = Medium(three, {d.ids.musicbrainz});
         return std::vector<std::pair<std::string, std::vector<LocalReply>>>{
             {"/ws/2/discid/",
              {{200, mbjson::DiscAnswer(
                         d.ids.musicbrainz,
                         {Release("Reissue", "2011-04-02", {m}),
                          Release("Original", "1987-10", {m}), Release("Undated", "", {m}),
                          Release("Same day, later listed", "1987-10", {m})})}}}};
       },
       {"/ws/2/discid/"},
       "Ensemble",
       "Original",
       "Dawn",
       ""},
      {"unknown ID, then the TOC",
       [&](const online::Disc&) {
         // Neither medium carries the disc's ID. The first has one track and the second has three,
         // as the disc has, so the second is taken and its position gives "Fuzzy (disc 2)".
         return std::vector<std::pair<std::string, std::vector<LocalReply>>>{
             {"toc=",
              {{200, mbjson::TocAnswer({Release("Fuzzy", "2002",
                                                {Medium({{"x", 1000}}, {"other"}),
                                                 Medium(three, {"yetAnotherDiscId"}, 2)})})}}},
             {"/ws/2/discid/", {{404, R"({"error":"Not Found"})"}}}};
       },
       {"/ws/2/discid/", "toc="},
       "Ensemble",
       "Fuzzy (disc 2)",
       "Dawn",
       ""},
      {"only gnudb knows it",
       [&](const online::Disc& d) {
         // The query's answer supplies the category and ID that the read request then asks for.
         // The title is spread over two DTITLE lines which are joined as they are: "Trio / Night "
         // and "Set" make "Trio / Night Set", which splits at the slash into artist and title. The
         // space at the end of the first line matters.
         return std::vector<std::pair<std::string, std::vector<LocalReply>>>{
             {"toc=", {{200, none}}},
             {"/ws/2/discid/", {{404, R"({"error":"Not Found"})"}}},
             {"cddb+query+" + d.ids.freedb,
              {{200, "200 jazz " + d.ids.freedb + " Trio / Night Set\r\n"}}},
             {"cddb+read+jazz+" + d.ids.freedb,
              {{200, "210 jazz " + d.ids.freedb +
                         " CD database entry follows\r\n# xmcd\r\n"
                         "DTITLE=Trio / Night \r\nDTITLE=Set\r\n" +
                         TrackList("Tune ", 3) + ".\r\n"}}}};
       },
       {"/ws/2/discid/", "toc=", "cddb+query+", "cddb+read+jazz+"},
       "Trio",
       "Night Set",
       "Tune 1",
       ""},
      {"neither knows it",
       [&](const online::Disc&) {
         // Each source answers properly and none has the disc. The default names stay in the
         // store, the cache holds "unknown", and no problem is reported.
         return std::vector<std::pair<std::string, std::vector<LocalReply>>>{
             {"toc=", {{200, none}}},
             {"/ws/2/discid/", {{404, R"({"error":"Not Found"})"}}},
             {"cddb+query", {{200, "202 No match found\r\n"}}}};
       },
       {"/ws/2/discid/", "toc=", "cddb+query"},
       "Unknown",
       "No Title",
       "No Name",
       "unknown"},
      {"503, then an answer after the back-off",
       [&](const online::Disc& d) {
         // The same address is asked twice and the replies are used in order. A 503 that a later
         // answer makes good leaves neither a cache entry nor a problem line.
         return std::vector<std::pair<std::string, std::vector<LocalReply>>>{
             {"/ws/2/discid/",
              {{503, "busy", {{"Retry-After", "2"}}},
               {200, mbjson::DiscAnswer(
                         d.ids.musicbrainz,
                         {Release("Patience", "2000", {Medium(three, {d.ids.musicbrainz})})})}}}};
       },
       {"/ws/2/discid/", "/ws/2/discid/"},
       "Ensemble",
       "Patience",
       "Dawn",
       ""},
      {"malformed JSON",
       [&](const online::Disc&) {
         // The status is 200 but the body is cut off. This counts as the server's failure and not
         // as an unknown disc, so neither the TOC nor gnudb is tried and the cache holds "server".
         return std::vector<std::pair<std::string, std::vector<LocalReply>>>{
             {"/ws/2/discid/", {{200, R"({"id":"x","releases":[{"title":"Cut)"}}}};
       },
       {"/ws/2/discid/"},
       "Unknown",
       "No Title",
       "No Name",
       "server"},
      {"a medium of a multi-disc release",
       [&](const online::Disc& d) {
         // The medium is picked by the disc's ID, not by its place in the list; position 2 gives
         // the "(disc 2)" in the title.
         return std::vector<std::pair<std::string, std::vector<LocalReply>>>{
             {"/ws/2/discid/",
              {{200, mbjson::DiscAnswer(d.ids.musicbrainz,
                                        {Release("Complete Works", "2010",
                                                 {Medium({{"a", 1}}, {"disc1Id"}, 1),
                                                  Medium(three, {d.ids.musicbrainz}, 2),
                                                  Medium({{"c", 1}}, {"disc3Id"}, 3)})})}}}};
       },
       {"/ws/2/discid/"},
       "Ensemble",
       "Complete Works (disc 2)",
       "Dawn",
       ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    NewServer();
    // Each case its own disc (and identifier): a second track a second longer.
    Insert({200, 180 + n, 240});
    const online::Disc disc = DiscIn();
    // The routes have to be in place before Start(), which sets the lookup going.
    for (auto& [piece, replies] : c.routes(disc))
      server->Route(piece, replies);
    problems.clear();
    Start();
    const std::string serial = form->CDROM1->SerialID();
    Settle();

    // An ASSERT and not an EXPECT, because the loop below indexes the server's list by the length
    // of the expected one.
    ASSERT_EQ(server->seen.size(), c.asked.size());
    for (std::size_t i = 0; i < c.asked.size(); ++i) {
      EXPECT_NE(server->seen[i].target.find(c.asked[i]), std::string::npos)
          << server->seen[i].target;
      EXPECT_EQ(server->seen[i].user_agent, "QuorvaneCDPlayer/test ( tests@example.org )");
      // The one-second gap is checked only between two neighbouring MusicBrainz requests; find()
      // returning 0 means that the target begins with that path. A gnudb request on either side
      // puts the pair outside the rule.
      if (i > 0 && server->seen[i].target.find("/ws/2/") == 0 &&
          server->seen[i - 1].target.find("/ws/2/") == 0) {
        EXPECT_GE(server->seen[i].at - server->seen[i - 1].at, std::chrono::seconds(1));
      }
    }
    EXPECT_EQ(Stored(serial, "Artist"), c.artist);
    EXPECT_EQ(Stored(serial, "Title"), c.title);
    EXPECT_EQ(Stored(serial, "Track 1"), c.track1);
    EXPECT_EQ(cache.Reason(disc.ids.musicbrainz), c.cached);
    // Only a failing server is reported; a disc that nobody knows is an ordinary result. The
    // std::string makes this a comparison of text and not of pointers.
    EXPECT_EQ(problems.size(), std::string(c.cached) == "server" ? 1u : 0u);
    // The panel shows the names at once: the playing track's, and the
    // disc's once stopped.
    EXPECT_EQ(form->PaintBox1->TitleText(), c.track1);
    // Stopping changes the title from the track to the disc, so the first case goes from "Dawn" to
    // "Ensemble feat. Guest Evening".
    Click(form->StopButton);
    EXPECT_EQ(form->PaintBox1->TitleText(), std::string(c.artist) + " " + c.title);

    // Seen again: a disc with names, or one held back by the cache, is not
    // asked about.
    delete form;
    form = nullptr;
    device.Close();
    // The store and the cache are the ones the first window used, so this start sees the names or
    // the cache entry left there.
    Start();
    Settle();
    EXPECT_EQ(server->seen.size(), c.asked.size());
    delete form;
    form = nullptr;
    device.Close();
  }
}

TEST_F(OnlineNames, TheBackOffWaitsAsLongAsTheServerAsks) {
  Insert({200, 180, 240});
  const online::Disc disc = DiscIn();
  server->Route(
      "/ws/2/discid/",
      {{503, "", {{"Retry-After", "3"}}},
       {200, mbjson::DiscAnswer(
                 disc.ids.musicbrainz,
                 {mbjson::Release("Late", "1999",
                                  {mbjson::Medium({{"a", 1}}, {disc.ids.musicbrainz})})})}});
  Start();
  // Only the socket is pumped here, so the virtual clock has not moved when the 503 arrives and
  // the server's 3 s count from the first request.
  ASSERT_TRUE(PumpUntil([this] { return fetcher.in_flight == 0; }));
  ASSERT_EQ(server->seen.size(), 1u);
  // 100 ms short of the 3 s asked for. Settle() then advances in steps of 100 ms, so its first
  // step lands on 3000 ms and the gap below can be checked for equality.
  Advance(2900);
  ProcessMessages();
  EXPECT_EQ(server->seen.size(), 1u) << "asked again before the server's wait";
  Settle();
  ASSERT_EQ(server->seen.size(), 2u);
  EXPECT_EQ(server->seen[1].at - server->seen[0].at, std::chrono::seconds(3));
  EXPECT_EQ(Stored(form->CDROM1->SerialID(), "Title"), "Late");
}

TEST_F(OnlineNames, AServerThatNeverAnswersTimesOutWhileThePanelGoesOn) {
  Insert({200, 180, 240});
  server->Route("/ws/2/discid/", {{200, "{}", {}, /*hold=*/true}});
  Start();
  // The time limit is tested on a request that has truly reached the server, so the wait for that
  // comes before any virtual time passes.
  ASSERT_TRUE(PumpUntil([this] { return server->Held() == 1; }));
  const std::string before = Shown();
  for (int i = 0; i < 99; ++i)
    Advance(100);  // 9.9 s: still waiting, and the player plays on
  EXPECT_EQ(names_lookup.Pending(), 1u);
  EXPECT_EQ(fetcher.in_flight, 1);
  EXPECT_NE(Shown(), before);
  // After 99 steps of 100 ms the track has played 9.9 s, and the display shows whole seconds,
  // rounded down to 9.
  EXPECT_EQ(Shown(), "01 00.09");
  EXPECT_TRUE(problems.empty());
  // The hundredth step completes the 10 s.
  Advance(100);
  EXPECT_EQ(names_lookup.Pending(), 0u);
  // The server still holds its answer, so the count can only have dropped because the lookup
  // destroyed its handle.
  EXPECT_EQ(fetcher.in_flight, 0);  // abandoned
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("no answer within 10 s"), std::string::npos);
  EXPECT_EQ(Stored(form->CDROM1->SerialID(), "Title"), "No Title");
  EXPECT_NE(problems[0].find("the network failed, asking again in 1 minute"), std::string::npos)
      << problems[0];
  // The network's failure is not remembered past this run.
  EXPECT_EQ(cache.Reason(DiscIn().ids.musicbrainz), "");
  // The lookup has moved from pending to waiting: no request is out, but a retry is due.
  EXPECT_EQ(names_lookup.Waiting(), 1u);
  // A late answer changes nothing.
  server->Release();
  // The condition never holds, so this call just handles the events that have come in; its result
  // is of no interest.
  PumpUntil([] { return false; }, 0);
  ProcessMessages();
  EXPECT_EQ(Stored(form->CDROM1->SerialID(), "Title"), "No Title");

  // The next start asks again at once.
  delete form;
  form = nullptr;
  device.Close();
  EXPECT_EQ(names_lookup.Waiting(), 0u);  // going, the window drops its lookups
  Start();
  EXPECT_EQ(names_lookup.Pending(), 1u);
}

class NamingMeanwhile : public OnlineNames {
 protected:
  // The default store is global, and the dialog reaches its scratch entry through it and not
  // through the window.
  NamingMeanwhile() { store::SetDefaultStore(store); }  // the dialog's scratch entry
  // The window goes while the default store is still set; only then is it cleared, so that no
  // later test finds a pointer to this fixture's store.
  ~NamingMeanwhile() override {
    delete form;
    form = nullptr;
    store::SetDefaultStore(nullptr);
  }
  // Looks for the dialog among the application's components, since the window hands out no pointer
  // to it. Null means that none is open.
  TSetNameForm* Dialog() const {
    for (TComponent* c : app->Components())
      if (auto* d = dynamic_cast<TSetNameForm*>(c)) return d;
    return nullptr;
  }
  // The disc's answer is held by the server until the test lets it go.
  void StartWithAnswerHeld() {
    Insert({200, 180, 240});
    const online::Disc disc = DiscIn();
    // The same disc is used in each round of a table, and a cache entry for it would keep the
    // request from being sent.
    cache.Forget(disc.ids.musicbrainz);
    server->Route("/ws/2/discid/",
                  {{200,
                    mbjson::DiscAnswer(
                        disc.ids.musicbrainz,
                        {mbjson::Release("Online", "1999",
                                         {mbjson::Medium({{"Net 1", 1}, {"Net 2", 1}, {"Net 3", 1}},
                                                         {disc.ids.musicbrainz})})}),
                    {},
                    /*hold=*/true}});
    Start();
    // On return the request is at the server and its answer is not, which is the moment the tests
    // need for opening the dialog.
    ASSERT_TRUE(PumpUntil([this] { return server->Held() == 1; }));
  }
  void LetTheAnswerArrive() {
    // The answer has to be let go first; Settle() would otherwise pump for a reply that is still
    // held and fail.
    server->Release();
    Settle();
  }
};

TEST_F(NamingMeanwhile, NamesTypedBeforeTheAnswerAreKept) {
  StartWithAnswerHeld();
  Click(form->ModeButton1);
  TSetNameForm* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  dialog->Edit1->SetText("My Artist");
  dialog->Edit2->SetText("My Album");
  char32_t key = 'm';
  dialog->Edit2KeyPress(dialog->Edit2, key);  // typing enables "&Okey"
  dialog->Button1->HostClick();
  ProcessMessages();
  LetTheAnswerArrive();
  const std::string serial = form->CDROM1->SerialID();
  EXPECT_EQ(Stored(serial, "Artist"), "My Artist");
  EXPECT_EQ(Stored(serial, "Title"), "My Album");
  EXPECT_EQ(Stored(serial, "Track 1"), "No Name");  // not one name is taken
}

// Each round opens the dialog, lets the answer come in behind it, and then closes the dialog one
// way or the other.
TEST_F(NamingMeanwhile, AnAnswerWaitsForTheOpenDialogAndIsCheckedAgainWhenItCloses) {
  const struct {
    const char* what;
    bool okey_with_names;
    const char* title_after;
  } cases[] = {
      {"cancelled: the answer is written", false, "Online"},
      {"named in the dialog: the answer is dropped", true, "Typed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewServer();
    StartWithAnswerHeld();
    Click(form->ModeButton1);
    TSetNameForm* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // The lookup is finished after this, with nothing pending, although its names are not stored
    // yet: the answer is kept until the dialog closes.
    LetTheAnswerArrive();
    const std::string serial = form->CDROM1->SerialID();
    EXPECT_EQ(Stored(serial, "Title"), "No Title") << "written while the dialog is open";
    if (c.okey_with_names) {
      dialog->Edit2->SetText("Typed");
      char32_t key = 'd';
      dialog->Edit2KeyPress(dialog->Edit2, key);
      dialog->Button1->HostClick();
    } else {
      dialog->Button2->HostClick();
    }
    ProcessMessages();
    EXPECT_EQ(Stored(serial, "Title"), c.title_after);
    // In the typed round just the album title was entered, so track 1 keeps "No Name". The
    // answer's "Net 1" is not used to fill the gap.
    EXPECT_EQ(form->PaintBox1->TitleText(), c.okey_with_names ? "No Name" : "Net 1");
    delete form;
    form = nullptr;
    device.Close();
    // Both rounds use the same disc and so the same serial. Without this the second round would
    // start with a disc that already has names and would not be looked up.
    store::TRegIniFile(store, "Quorvane").DeleteKey("CD Player\\" + serial);
  }
}

TEST_F(OnlineNames, TheSwitchOpensThePlayingOptionsOnByDefaultAndOffAsksNothing) {
  Insert({200, 180, 240});
  WriteSetting("Look Up Names", "0");
  Start();
  const auto& items = form->PopupMenu1->Items();
  const auto options = std::find(items.begin(), items.end(), form->NOptions);
  ASSERT_NE(options, items.end());
  ASSERT_NE(options + 1, items.end());
  EXPECT_EQ(*(options + 1), form->LookUpNames1);
  EXPECT_LT(form->PopupMenu1->IndexOf(form->HintOn1), form->PopupMenu1->IndexOf(form->NOptions));
  EXPECT_EQ(form->LookUpNames1->Caption(), "&Look up names");
  EXPECT_FALSE(form->LookUpNames1->Checked());
  // Time and socket both get their chance to bring out a request, so that the empty list below
  // means something.
  Advance(3000);
  PumpUntil([] { return false; }, 0);
  EXPECT_TRUE(server->seen.empty());
  EXPECT_EQ(names_lookup.Pending(), 0u);

  // Switched on: stored, and the unnamed disc in the drive is asked about.
  const online::Disc disc = DiscIn();
  server->Route(
      "/ws/2/discid/",
      {{200, mbjson::DiscAnswer(
                 disc.ids.musicbrainz,
                 {mbjson::Release("Now", "1999",
                                  {mbjson::Medium({{"a", 1}}, {disc.ids.musicbrainz})})})}});
  form->LookUpNames1->Click();
  EXPECT_TRUE(form->LookUpNames1->Checked());
  EXPECT_EQ(Setting("Look Up Names"), "1");
  Settle();
  EXPECT_EQ(server->seen.size(), 1u);
  EXPECT_EQ(Stored(form->CDROM1->SerialID(), "Title"), "Now");

  // Switched off again: stored, and a fresh start shows it unchecked.
  form->LookUpNames1->Click();
  EXPECT_EQ(Setting("Look Up Names"), "0");
  delete form;
  form = nullptr;
  device.Close();
  Start();
  EXPECT_FALSE(form->LookUpNames1->Checked());
}

TEST_F(OnlineNames, TheSwitchIsReadAsAWholeNumberAndIsOnUnlessZero) {
  const struct {
    const char* stored;  // nullptr: missing
    // The case without a setting has to come first, because the later ones write the value and
    // nothing removes it. "0x0" is read as hexadecimal zero and so means off; "junk" is no number
    // and falls back to on.
    bool on;
  } cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"0x0", false}, {"junk", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(missing)");
    if (c.stored) WriteSetting("Look Up Names", c.stored);
    Insert({200, 180, 240});
    Start();
    EXPECT_EQ(form->LookUpNames1->Checked(), c.on);
    // Nothing has been pumped since Start(), so a lookup that began cannot have ended yet and the
    // count is exactly 1.
    EXPECT_EQ(names_lookup.Pending(), c.on ? 1u : 0u);
    delete form;
    form = nullptr;
    device.Close();
    EXPECT_EQ(names_lookup.Pending(), 0u);  // going, the window drops its lookups
  }
}

TEST_F(OnlineNames, QuittingWithARequestInFlightQuitsAtOnceAndWritesNothing) {
  Insert({200, 180, 240});
  const online::Disc disc = DiscIn();
  server->Route(
      "/ws/2/discid/",
      {{200,
        mbjson::DiscAnswer(disc.ids.musicbrainz,
                           {mbjson::Release("Too Late", "1999",
                                            {mbjson::Medium({{"a", 1}}, {disc.ids.musicbrainz})})}),
        {},
        /*hold=*/true}});
  Start();
  ASSERT_TRUE(PumpUntil([this] { return server->Held() == 1; }));
  const std::string serial = form->CDROM1->SerialID();
  Click(form->PowerButton1);
  EXPECT_TRUE(app->Terminated());
  delete form;
  form = nullptr;
  EXPECT_EQ(names_lookup.Pending(), 0u);
  // Deleting the window dropped the lookup and with it the handle, without waiting for the server.
  EXPECT_EQ(fetcher.in_flight, 0);
  // The answer is let go after the window is gone, to show that it no longer reaches the store.
  server->Release();
  PumpUntil([] { return false; }, 0);
  EXPECT_EQ(Stored(serial, "Title"), "No Title");
}

// No network at the first insert, then the network: the disc is not left
// unnamed for a day. Asked again a minute later, again when the system says
// the network is back, and at once when the switch is turned off and on.
TEST_F(OnlineNames, OfflineAtTheFirstInsertThenOnlineTheNamesArrive) {
  Insert({200, 180, 240});
  const online::Disc disc = DiscIn();
  server->Route(
      "/ws/2/discid/",
      {{200, mbjson::DiscAnswer(
                 disc.ids.musicbrainz,
                 {mbjson::Release("Arrived", "1999",
                                  {mbjson::Medium({{"Net 1", 1}}, {disc.ids.musicbrainz})})})}});
  // Set before Start(), so that the very first request is refused. The route stays in place for
  // when the server listens again.
  ASSERT_TRUE(server->SetListening(false));  // connections refused: no network
  Start();
  const std::string serial = form->CDROM1->SerialID();
  Settle();
  ASSERT_EQ(problems.size(), 1u);
  // rfind() with position 0 looks only at the beginning, so this checks that the line starts with
  // the given text.
  EXPECT_EQ(problems[0].rfind(
                "quorvane-cdplayer: no names for disc " + serial + " from MusicBrainz: ", 0),
            0u)
      << problems[0];
  EXPECT_NE(problems[0].find("the network failed, asking again in 1 minute, when the network is "
                             "back, or at the next start"),
            std::string::npos)
      << problems[0];
  EXPECT_EQ(cache.Reason(disc.ids.musicbrainz), "");
  EXPECT_EQ(Stored(serial, "Title"), "No Title");

  // A minute later, still offline: asked again, and the next pause is longer.
  Advance(59000);
  EXPECT_EQ(names_lookup.Pending(), 0u);
  // This second completes the minute: 59 s brought no request, 60 s does.
  Advance(1000);
  EXPECT_EQ(names_lookup.Pending(), 1u);
  Settle();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[1].find("asking again in 5 minutes"), std::string::npos) << problems[1];

  // The network comes back: asked at once, not 5 minutes later.
  ASSERT_TRUE(server->SetListening(true));
  ASSERT_TRUE(fetcher.network_back) << "nobody watches the network";
  fetcher.network_back();
  EXPECT_EQ(names_lookup.Pending(), 1u);
  Settle();
  // The two refused attempts never got as far as the server, so its list holds just the one that
  // succeeded.
  EXPECT_EQ(server->seen.size(), 1u);
  EXPECT_EQ(Stored(serial, "Title"), "Arrived");
  EXPECT_EQ(Stored(serial, "Names From").rfind("MusicBrainz release", 0), 0u);
  EXPECT_EQ(form->PaintBox1->TitleText(), "Net 1");
  EXPECT_EQ(names_lookup.Waiting(), 0u);
}

TEST_F(OnlineNames, TurningTheSwitchOffAndOnAfterAFailureAsksAtOnce) {
  Insert({200, 180, 240});
  const online::Disc disc = DiscIn();
  // The 500 is not used up by the first start, which is refused before it gets to the server. It
  // answers the request made when the switch goes on again, and the names are left for the last
  // one.
  server->Route(
      "/ws/2/discid/",
      {{500, "down"},
       {200, mbjson::DiscAnswer(
                 disc.ids.musicbrainz,
                 {mbjson::Release("On Again", "1999",
                                  {mbjson::Medium({{"a", 1}}, {disc.ids.musicbrainz})})})}});
  ASSERT_TRUE(server->SetListening(false));
  Start();
  Settle();
  EXPECT_EQ(names_lookup.Waiting(), 1u);
  EXPECT_TRUE(form->LookUpAgain1->Enabled());
  form->LookUpNames1->Click();  // off: nothing waits any more
  EXPECT_EQ(names_lookup.Waiting(), 0u);
  EXPECT_FALSE(form->LookUpAgain1->Enabled()) << "asking again with lookups off";
  ASSERT_TRUE(server->SetListening(true));
  form->LookUpNames1->Click();  // on: asked now
  EXPECT_EQ(names_lookup.Pending(), 1u);
  EXPECT_TRUE(form->LookUpAgain1->Enabled());
  Settle();
  // The server failed: an hour, not asked by the next switch either.
  EXPECT_EQ(cache.Reason(disc.ids.musicbrainz), "server");
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.back().find("HTTP status 500; the server failed, asking again in 1 hour"),
            std::string::npos)
      << problems.back();
  // Off and on again clears a waiting retry but not the cache entry, and that entry holds the disc
  // back. A failed network leaves no entry, which is why the same two clicks did send a request
  // above.
  form->LookUpNames1->Click();
  form->LookUpNames1->Click();
  EXPECT_EQ(names_lookup.Pending(), 0u);
  // "Look Up This Disc Again" asks past it.
  form->LookUpAgain1->Click();
  Settle();
  EXPECT_EQ(Stored(form->CDROM1->SerialID(), "Title"), "On Again");
}

// Begins from a disc that already has names from a lookup, so that asking again has something to
// replace. The dialog helper and the default store come from the base fixture.
class AskedAgain : public NamingMeanwhile {
 protected:
  // A disc the first answer named; the second answer differs.
  void StartNamedOnline() {
    Insert({200, 180, 240});
    const online::Disc disc = DiscIn();
    // Makes a reply for this disc whose album title and first track are given; the other two
    // tracks are the same in both replies.
    const auto answer = [&](const char* title, const char* track) {
      return LocalReply{
          200, mbjson::DiscAnswer(disc.ids.musicbrainz,
                                  {mbjson::Release(title, "1999",
                                                   {mbjson::Medium({{track, 1}, {"b", 1}, {"c", 1}},
                                                                   {disc.ids.musicbrainz})})})};
    };
    // The replies are used in turn: the first start gets "First", the request made by hand gets
    // "Corrected".
    server->Route("/ws/2/discid/", {answer("First", "One"), answer("Corrected", "Uno")});
    Start();
    serial = form->CDROM1->SerialID();
    Settle();
    ASSERT_EQ(Stored(serial, "Title"), "First");
  }
  std::string serial;
};

TEST_F(AskedAgain, AutomaticNamesAreReplacedByTheNewAnswer) {
  StartNamedOnline();
  EXPECT_TRUE(form->LookUpAgain1->Enabled());
  form->LookUpAgain1->Click();
  Settle();
  EXPECT_EQ(server->seen.size(), 2u);
  EXPECT_EQ(Stored(serial, "Title"), "Corrected");
  EXPECT_EQ(Stored(serial, "Track 1"), "Uno");
  EXPECT_EQ(form->PaintBox1->TitleText(), "Uno");
  // Names that came from a lookup are replaced without asking; only typed ones bring up the
  // dialog.
  EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(AskedAgain, TypedNamesGoToTheDialogForReviewAndOnlyOkeyWritesThem) {
  const struct {
    const char* what;
    bool okey;
    const char* title_after;
    const char* track1_after;
    const char* from_after;
  } cases[] = {
      {"Cancel writes nothing", false, "Typed", "Mine", "typed"},
      {"Okey writes what the dialog shows", true, "Corrected", "Uno", "typed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewServer();
    StartNamedOnline();
    // Named by the user, as the dialog's "&Okey" does.
    form->MyDiscMan1->Batch([&] {
      form->MyDiscMan1->SetTitle("Typed");
      form->MyDiscMan1->SetTrackName(1, "Mine");
      // This mark, and not the text of the names, sends the next answer to the dialog. Without it
      // the names would be replaced at once, as in the test above.
      form->MyDiscMan1->SetNamesFrom(TMyDiscMan::kFromTyped);
    });
    form->LookUpAgain1->Click();
    Settle();
    EXPECT_EQ(Stored(serial, "Title"), "Typed") << "written before the user said so";
    TSetNameForm* dialog = Dialog();
    ASSERT_NE(dialog, nullptr) << "no dialog to review the answer";
    // The window is disabled while the dialog is open and enabled again once it closes, whichever
    // button is used.
    EXPECT_FALSE(form->Enabled());
    EXPECT_EQ(dialog->Edit1->Text(), "Ensemble");
    EXPECT_EQ(dialog->Edit2->Text(), "Corrected");
    ASSERT_EQ(dialog->ListView1->Items().Count(), 3);
    EXPECT_EQ(dialog->ListView1->Items()[0]->Caption(), TSetNameForm::ItemCaption(1, "Uno"));
    EXPECT_TRUE(dialog->Button1->Enabled());  // the answer may be taken as it is
    (c.okey ? dialog->Button1 : dialog->Button2)->HostClick();
    ProcessMessages();
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(form->Enabled());
    EXPECT_EQ(Stored(serial, "Title"), c.title_after);
    EXPECT_EQ(Stored(serial, "Track 1"), c.track1_after);
    // Names accepted in the dialog count as typed even though they came from the server, so a
    // later answer would again go to the dialog.
    EXPECT_EQ(Stored(serial, "Names From"), c.from_after);
    // The dialog's scratch entry must be gone after Cancel as well as after Okey.
    EXPECT_EQ(Stored("TEMPDISC", "Title"), "(missing)");
    delete form;
    form = nullptr;
    device.Close();
    // The next round inserts the same disc and needs it unnamed again, or the first answer would
    // not be fetched.
    store::TRegIniFile(store, "Quorvane").DeleteKey("CD Player\\" + serial);
  }
}

TEST_F(OnlineNames, TheDemoDiscIsNeverLookedUpNorOfferedForSubmission) {
  Insert({200, 180, 240});
  // Set after the disc is inserted and before Start(), so the window finds it on its first look at
  // the drive.
  drive[0]->name = "demo";
  std::vector<std::string> opened;
  open_url = [&](const std::string& url) { opened.push_back(url); };
  Start();
  Advance(3000);
  EXPECT_EQ(names_lookup.Pending(), 0u);
  EXPECT_FALSE(form->LookUpAgain1->Enabled());
  EXPECT_FALSE(form->SubmitDisc1->Enabled());
  // A disabled item already ignores clicks. Calling the handlers directly shows that they refuse
  // the demo disc by themselves.
  form->LookUpAgain1Click(nullptr);  // even called directly
  form->SubmitDisc1Click(nullptr);
  form->LookUpNames1->Click();
  form->LookUpNames1->Click();
  PumpUntil([] { return false; }, 0);
  EXPECT_TRUE(server->seen.empty());
  EXPECT_TRUE(opened.empty());
}

// libdiscid's own address for the same table of contents, made here from
// the table directly.
std::string SubmissionUrlOf(const cdaudio::Toc& toc) {
  DiscId* d = discid_new();
  // Place 0 holds the lead-out and places 1 to 99 the tracks by their number, which is the layout
  // discid_put expects. Places with no track stay 0.
  int offsets[100] = {};
  // The table counts sectors from the start of the program area, while libdiscid wants offsets
  // that include the lead-in, so the same amount is added here and to each track.
  offsets[0] = toc.leadout + cdaudio::kLeadInSectors;
  for (const cdaudio::Track& t : toc.tracks)
    offsets[t.number] = t.start + cdaudio::kLeadInSectors;
  std::string url;
  // If libdiscid refuses the table the address stays empty, and the test checks for that before
  // comparing.
  if (discid_put(d, toc.tracks.front().number, toc.tracks.back().number, offsets))
    url = discid_get_submission_url(d);
  // The address belongs to the DiscId object, so it is copied into the string before the object is
  // freed.
  discid_free(d);
  return url;
}

TEST_F(OnlineNames, SubmittingAnUnknownDiscOpensLibdiscidsAddressInTheBrowser) {
  Insert({200, 180, 240});
  const online::Disc disc = DiscIn();
  server->Route("toc=", {{200, mbjson::TocAnswer({})}});
  server->Route("/ws/2/discid/", {{404, R"({"error":"Not Found"})"}});
  server->Route("cddb+query", {{200, "202 No match found\r\n"}});
  std::vector<std::string> opened;
  open_url = [&](const std::string& url) { opened.push_back(url); };
  Start();
  Settle();
  ASSERT_EQ(cache.Reason(disc.ids.musicbrainz), "unknown");
  EXPECT_TRUE(form->SubmitDisc1->Enabled());
  EXPECT_EQ(form->SubmitDisc1->Caption(), "&Submit Disc to MusicBrainz...");
  form->SubmitDisc1->Click();
  ASSERT_EQ(opened.size(), 1u);
  const std::string expected = SubmissionUrlOf(drive[0]->Check().toc);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(opened[0], expected);
  EXPECT_NE(opened[0].find("id=" + disc.ids.musicbrainz), std::string::npos) << opened[0];
  EXPECT_EQ(opened[0].rfind("http", 0), 0u);

  // A disc whose names came from MusicBrainz is known there: not offered.
  form->MyDiscMan1->SetNamesFrom("MusicBrainz release 0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  // Stopping makes the window look at its menu items again; the names' origin was changed behind
  // its back just before.
  Click(form->StopButton);
  EXPECT_FALSE(form->SubmitDisc1->Enabled());
  // No disc: neither item.
  Click(form->StopButton);  // eject
  EXPECT_FALSE(form->SubmitDisc1->Enabled());
  EXPECT_FALSE(form->LookUpAgain1->Enabled());
}

// A new disc shows its names at once and stores them, all together, only
// once the panel's first frame is out: nothing is written (and so nothing
// synced to the disk) before it.
TEST_F(OnlineNames, ANewDiscIsStoredInOneGoAfterTheFirstFrame) {
  Insert({200, 180, 240});
  drive[0]->names = {"Sheet Artist", "Sheet Title", {"First", "", "Third"}};
  // With lookups off, the names can come only from the disc's own text, and no answer adds writes
  // of its own.
  WriteSetting("Look Up Names", "0");
  WriteSetting("Default Drive", "D");               // a first start's scan is another matter
  std::vector<std::pair<std::string, int>> writes;  // statement, frames so far
  // Set after the settings above are written, so that those do not count. Only statements that
  // change data are kept, each with the number of frames shown so far, or 0 while there is no host
  // window yet.
  store->SetStepHook([&](std::string_view sql) {
    const std::string text(sql);
    if (text.rfind("INSERT", 0) == 0 || text.rfind("UPDATE", 0) == 0 ||
        text.rfind("DELETE", 0) == 0 || text.rfind("REPLACE", 0) == 0)
      writes.emplace_back(text, desktop.hosts.empty() ? 0 : desktop.hosts.front()->frames);
  });
  Start();
  // The hook refers to local variables of this test and must be gone before they are.
  store->SetStepHook(nullptr);
  // Without this check, a disc that was never stored would pass the loop below with nothing to
  // look at.
  ASSERT_FALSE(writes.empty()) << "the new disc was never stored";
  for (const auto& [sql, frames] : writes)
    EXPECT_GE(frames, 1) << "written before the first frame: " << sql;
  EXPECT_EQ(form->PaintBox1->TitleText(), "First");
  const std::string serial = form->CDROM1->SerialID();
  EXPECT_EQ(Stored(serial, "Artist"), "Sheet Artist");
  // The disc's text has an empty name for track 2, and the default name is stored in its place.
  EXPECT_EQ(Stored(serial, "Track 2"), "No Name");
  EXPECT_EQ(Stored(serial, "Track 3"), "Third");
  EXPECT_EQ(Stored(serial, "Names From"), "CD-Text");
}

}  // namespace
