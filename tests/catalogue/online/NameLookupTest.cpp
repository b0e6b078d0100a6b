// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/NameLookup.h"

#include <gtest/gtest.h>

#include <deque>

#include "TestDisc.h"
#include "platform/time/VirtualScheduler.h"

namespace {

using namespace std::chrono_literals;
using online::Response;

// Answers requests only when the test says so; records what was asked,
// when, and which requests were abandoned.
class ScriptedFetcher final : public online::Fetcher {
 public:
  // The clock is read for the time of each request; the fetcher sets no timers on it, so a count
  // of active timers is the lookup's alone.
  explicit ScriptedFetcher(timing::Scheduler& clock) : clock_(clock) {}

  // One request as it was made. The flag is shared with the handle given to the lookup, so a test
  // can still read it after the lookup has destroyed that handle.
  struct Asked {
    online::Request request;
    timing::Duration at;
    std::shared_ptr<bool> dropped = std::make_shared<bool>(false);
    Done done;
  };

  // Nothing is answered from here: the callback is kept until the test calls Answer, and a request
  // left alone runs into the lookup's own time limit.
  std::unique_ptr<online::Fetch> Get(const online::Request& request, Done done) override {
    asked.push_back({request, clock_.Now(), std::make_shared<bool>(false), std::move(done)});
    class Handle final : public online::Fetch {
     public:
      explicit Handle(std::shared_ptr<bool> d) : dropped_(std::move(d)) {}
      // Destroying the handle is how a request is abandoned. An answered request's handle goes the
      // same way, so the flag tells something only about a request not yet answered.
      ~Handle() override { *dropped_ = true; }

     private:
      std::shared_ptr<bool> dropped_;
    };
    return std::make_unique<Handle>(asked.back().dropped);
  }

  // Answers the latest request, which must still be waited for.
  void Answer(Response r) {
    ASSERT_FALSE(asked.empty());
    Asked& a = asked.back();
    ASSERT_FALSE(*a.dropped) << "answering an abandoned request";
    // Taken out of the record before it is called, because the lookup may send its next request
    // from inside the callback, and that adds to the list being used here.
    Done done = std::move(a.done);
    ASSERT_TRUE(done);
    done(std::move(r));
  }

  // Keeps the callback, so that a test can call it to play the part of the network coming back.
  void WatchNetwork(std::function<void()> back) override { watching = std::move(back); }

  // A deque, because adding at its end leaves references to the earlier entries valid; Answer
  // holds one while it runs.
  std::deque<Asked> asked;
  std::function<void()> watching;  // what the system's word would call

 private:
  timing::Scheduler& clock_;
};

// Without a third argument the answer has no Retry-After, and the lookup's own wait for a busy
// server applies.
Response Http(int status, std::string body = {}, std::optional<int> retry_after = {}) {
  Response r;
  r.outcome = Response::Outcome::kAnswered;
  r.status = status;
  r.body = std::move(body);
  r.retry_after = retry_after;
  return r;
}

// The kind of failure is left at its default, which the lookup takes for the network's when the
// outcome is kFailed. With kTooLarge the same response counts as the server's failure.
Response Failed(Response::Outcome outcome = Response::Outcome::kFailed) {
  Response r;
  r.outcome = outcome;
  r.error = "Host musicbrainz.example not found";
  return r;
}

// A failure that is the server's, not the network's (TLS refused).
Response ServerFailed() {
  // The outcome stays kFailed; the kind set below is what makes the lookup remember the failure
  // instead of trying again in a minute.
  Response r = Failed();
  r.error = "SSL handshake failed";
  r.failure = Response::Failure::kServer;
  return r;
}

// The table is what Look is given; the description made from it supplies the ID under which the
// cache keeps the outcome. The two must stay the same disc, and in this order, since the second is
// initialised from the first.
const cdaudio::Toc kToc = TestToc({200, 180, 240});
const online::Disc kDisc = *online::DescribeDisc(kToc);

// It stands in the answers made by Found and again, written out, in the expected "MusicBrainz
// release" texts, so both must change together.
constexpr char kMbid[] = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// An answer with one release that carries kDisc's ID. Its tracks have no lengths, so even as a TOC
// answer it is taken for the ID. The title goes into the JSON as it is and must hold no quote or
// backslash.
std::string Found(const std::string& title) {
  return R"({"releases":[{"id":")" + std::string(kMbid) + R"(","title":")" + title +
         R"(","artist-credit":[{"name":"Ensemble"}],"media":[{"discs":[{"id":")" +
         kDisc.ids.musicbrainz +
         R"("}],"tracks":[{"title":"One"},{"title":"Two"},{"title":"Three"}]}]}]})";
}

class NameLookupTest : public ::testing::Test {
 protected:
  // Both callbacks just collect, so a test can check how often they were called as well as what
  // they were given.
  NameLookupTest() {
    lookup.OnNames = [this](const std::string& serial, const online::Found& n) {
      found.push_back({serial, n});
    };

    lookup.OnProblem = [this](const std::string& line) { problems.push_back(line); };
  }

  // True means the lookup took the disc on. False means that the cache holds it back, that it is
  // already queued or in flight, or that its table cannot be asked about.
  bool Look(const std::string& serial = "0012AB9F", const cdaudio::Toc& toc = kToc,
            bool again = false) {
    return lookup.Look(serial, toc, servers, again);
  }
  // Answers the request in flight and lets the spacing pass.
  void AnswerAll(const std::vector<Response>& answers) {
    for (const Response& r : answers) {
      // The clock moves before each answer, because the request to be answered may still be held
      // back by the one-second spacing.
      scheduler.Advance(1s);
      fetcher.Answer(r);
    }
    // Lets the spacing pass after the last request too, so that the next Look can send its own at
    // once.
    scheduler.Advance(1s);
  }
  std::string Url(std::size_t i) const { return fetcher.asked.at(i).request.url; }
  timing::Duration At(std::size_t i) const { return fetcher.asked.at(i).at; }

  // Declared before the fetcher and the lookup that are given it. Members are destroyed in reverse
  // order, so the lookup goes while its cache, fetcher and scheduler still exist.
  timing::VirtualScheduler scheduler;
  ScriptedFetcher fetcher{scheduler};
  online::LookupCache cache{""};
  // Raising this moves the wall clock, by which the cache's waits are measured, without running
  // the scheduler's timers. A test can let a month go by in one step.
  std::int64_t wall_offset = 0;
  online::NameLookup lookup{scheduler,
                            fetcher,
                            cache,
                            WallClockOn(scheduler, wall_offset),
                            "QuorvaneCDPlayer/9.9 ( test@example.org )",
                            "9.9"};
  // Handed over with each Look, so a test can change the servers between two calls.
  online::Servers servers{"https://mb.example", "https://cddb.example/cddb.cgi", ""};
  std::vector<std::pair<std::string, online::Found>> found;
  std::vector<std::string> problems;
};

// Each case: what the servers answer, in order; which server each request
// went to; and what comes of it.
TEST_F(NameLookupTest, TheSourcesAreAskedInTurnUntilOneKnowsTheDisc) {
  // A CDDB entry ends with a dot on a line of its own, and DTITLE holds artist and title with " /
  // " between them, so the title expected is "Album". It names one track of three; the list of
  // names must still have three entries.
  const std::string entry = "210 rock 0a0b0c03\nDTITLE=Cddb / Album\nTTITLE0=c1\n.\n";
  // A proper answer with no release in it: the server does not know the disc, which moves the
  // lookup on to the next source and is no failure.
  const std::string none = R"({"release-count":0,"releases":[]})";
  // The last field is compared in full with the source of the names when a title is expected, and
  // looked for inside the problem line when the lookup failed. For an unknown disc it is empty, as
  // nothing is said.
  const struct {
    const char* what;
    std::vector<Response> answers;
    std::vector<std::string> asked;  // a piece of each request's URL
    const char* title;               // "" for nothing found
    const char* cached;              // what the cache holds after
    const char* from;                // the entry found, or what the one line says
  } cases[] = {
      {"MusicBrainz knows the ID",
       {Http(200, Found("ById"))},
       {"discid/"},
       "ById",
       "",
       "MusicBrainz release 0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"},
      {"then the TOC",
       {Http(404), Http(200, Found("ByToc"))},
       {"fmt=json", "toc=1+3+"},
       "ByToc",
       "",
       "MusicBrainz release 0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"},
      {"then gnudb",
       {Http(404), Http(200, none), Http(200, "200 rock 0a0b0c03 Cddb / Album\n"),
        Http(200, entry)},
       {"discid/", "toc=", "cddb+query+", "cddb+read+rock+0a0b0c03"},
       "Album",
       "",
       "CDDB rock 0a0b0c03"},
      {"an ID answer without this disc counts as unknown",
       {Http(200, none), Http(404), Http(200, "202 No match found\n")},
       {"discid/", "toc=", "cddb+query"},
       "",
       "unknown",
       ""},
      {"nobody knows it",
       {Http(404), Http(404), Http(200, "211 inexact\nx 11111111 A\n.\n")},
       {"discid/", "toc=", "cddb+query"},
       "",
       "unknown",
       ""},
      {"a malformed answer",
       {Http(200, "{\"releases\":[")},
       {"discid/"},
       "",
       "server",
       "the server failed, asking again in 1 hour"},
      {"a server error",
       {Http(500, "oops")},
       {"discid/"},
       "",
       "server",
       "the server failed, asking again in 1 hour"},
      {"TLS refused", {ServerFailed()}, {"discid/"}, "", "server", "the server failed"},
      {"no network",
       {Failed()},
       {"discid/"},
       "",
       "",
       "the network failed, asking again in 1 minute, when the network is back, or at the next "
       "start"},
      {"a runaway answer",
       {Failed(Response::Outcome::kTooLarge)},
       {"discid/"},
       "",
       "server",
       "the server failed"},
      {"gnudb refuses the query",
       {Http(404), Http(404), Http(200, "409 No handshake\n")},
       {"discid/", "toc=", "cddb+query"},
       "",
       "server",
       "the server failed"},
      {"gnudb's entry is broken",
       {Http(404), Http(404), Http(200, "200 rock 0a0b0c03 A / B\n"), Http(200, "<html>")},
       {"discid/", "toc=", "cddb+query", "cddb+read"},
       "",
       "server",
       "the server failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetcher.asked.clear();
    found.clear();
    problems.clear();
    // The cases share one lookup and one disc. Without this, an "unknown" or "server" left by the
    // case before would make Look refuse.
    cache.Forget(kDisc.ids.musicbrainz);
    ASSERT_TRUE(Look());
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      scheduler.Advance(1s);  // past the spacing
      // Exactly one more request after each answer: the sources are asked one after the other, not
      // side by side.
      ASSERT_EQ(fetcher.asked.size(), i + 1);
      fetcher.Answer(c.answers[i]);
    }
    // Long enough for a request too many to show itself, yet shorter than the minute after which a
    // network failure is tried again.
    scheduler.Advance(30s);
    ASSERT_EQ(fetcher.asked.size(), c.asked.size());
    for (std::size_t i = 0; i < c.asked.size(); ++i) {
      EXPECT_NE(Url(i).find(c.asked[i]), std::string::npos) << Url(i);
      EXPECT_EQ(fetcher.asked[i].request.user_agent, "QuorvaneCDPlayer/9.9 ( test@example.org )");
      const bool mb = Url(i).rfind("https://mb.example/ws/2/discid/", 0) == 0;
      // The first two requests are the disc ID and the TOC, both to MusicBrainz; from the third on
      // it is the CDDB server's turn.
      EXPECT_EQ(mb, i < 2 && std::string(c.asked[i]).find("cddb") == std::string::npos);
    }
    // A disc nobody knows is remembered without a word. Nothing found for another reason is a
    // failure and gets one line, also with no network, where the cache stays empty.
    const bool failed = !*c.title && std::string(c.cached) != "unknown";
    if (*c.title) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].first, "0012AB9F");
      EXPECT_EQ(found[0].second.names.title, c.title);
      EXPECT_EQ(found[0].second.names.tracks.size(), 3u);
      EXPECT_EQ(found[0].second.from, c.from);
      EXPECT_FALSE(found[0].second.again);
    } else {
      EXPECT_TRUE(found.empty());
    }
    EXPECT_EQ(cache.Reason(kDisc.ids.musicbrainz), c.cached);
    ASSERT_EQ(problems.size(), failed ? 1u : 0u);
    if (failed) {
      EXPECT_EQ(problems[0].rfind("quorvane-cdplayer: no names for disc 0012AB9F from ", 0), 0u)
          << problems[0];
      EXPECT_NE(problems[0].find(c.from), std::string::npos) << problems[0];
    }
    // A disc waiting for its next try is counted by Waiting and not here, so this is zero even
    // after the network's failure.
    EXPECT_EQ(lookup.Pending(), 0u);
    // Only the network's failure leaves a next try on the clock.
    const bool network = std::string(c.what) == "no network";
    EXPECT_EQ(lookup.Waiting(), network ? 1u : 0u);
    // Takes away the try that a network failure leaves on the clock, which would otherwise run
    // into the next case.
    lookup.CancelAll();
    EXPECT_EQ(scheduler.ActiveTimers(), 0u) << "a timer left running";
  }
}

TEST_F(NameLookupTest, NoMoreThanOneRequestASecondToEachServer) {
  ASSERT_TRUE(Look());
  ASSERT_EQ(fetcher.asked.size(), 1u);  // at once: nothing was sent before
  // The answer comes at 300 ms, but the spacing counts from when the request was sent: 300 + 699
  // is 999 ms and still too early, and one more millisecond lets the next one go.
  scheduler.Advance(300ms);
  fetcher.Answer(Http(404));
  // The TOC lookup waits for the second to pass.
  scheduler.Advance(699ms);
  EXPECT_EQ(fetcher.asked.size(), 1u);
  scheduler.Advance(1ms);
  ASSERT_EQ(fetcher.asked.size(), 2u);
  EXPECT_EQ(At(1) - At(0), 1000ms);
  // A slow answer: the next server may be asked at once; its second request
  // waits for its own second.
  scheduler.Advance(2500ms);
  fetcher.Answer(Http(404));
  ASSERT_EQ(fetcher.asked.size(), 3u);
  EXPECT_EQ(At(2), At(1) + 2500ms);
  // The query went out at 3.5 s and is answered in the same moment, so the read, to the same
  // server, has to wait until 4.5 s.
  fetcher.Answer(Http(200, "200 rock 0a0b0c03 A / B\n"));
  EXPECT_EQ(fetcher.asked.size(), 3u);
  scheduler.Advance(1s);
  ASSERT_EQ(fetcher.asked.size(), 4u);
  EXPECT_EQ(At(3) - At(2), 1000ms);
  // A second disc right after the first starts MusicBrainz afresh, still a
  // second after its last request.
  fetcher.Answer(Http(200, "210 rock 0a0b0c03\nDTITLE=A / B\n.\n"));
  ASSERT_TRUE(Look("0000BEEF", TestToc({100, 100})));
  // Sent without moving the clock: MusicBrainz was last asked at 1 s and it is now 4.5 s. The
  // spacing belongs to the server and not to the disc.
  EXPECT_EQ(fetcher.asked.size(), 5u);
  EXPECT_GE(At(4) - At(1), 1000ms);
}

// A busy server gets the same request again; the lookup does not turn to the next source
// meanwhile. Four busy answers in a row end the lookup as a server's failure.
TEST_F(NameLookupTest, A503IsRetriedAfterTheServersWaitOrLongerEachTimeThenGivenUp) {
  ASSERT_TRUE(Look());
  fetcher.Answer(Http(503, "", 3));  // Retry-After: 3
  // The 3 s asked for are kept in full, though the first wait without a Retry-After is 2 s, as the
  // next test shows.
  scheduler.Advance(2999ms);
  EXPECT_EQ(fetcher.asked.size(), 1u);
  scheduler.Advance(1ms);
  ASSERT_EQ(fetcher.asked.size(), 2u);
  EXPECT_EQ(Url(1), Url(0));  // the same request again
  fetcher.Answer(Http(503));  // no Retry-After: the second busy answer waits 4 s
  scheduler.Advance(3999ms);
  EXPECT_EQ(fetcher.asked.size(), 2u);
  scheduler.Advance(1ms);
  ASSERT_EQ(fetcher.asked.size(), 3u);
  fetcher.Answer(Http(503, "", 100000));  // a silly wait is capped at a minute
  // 59 s and one more make the full minute, in place of the 100000 s the server named.
  scheduler.Advance(59s);
  EXPECT_EQ(fetcher.asked.size(), 3u);
  scheduler.Advance(1s);
  ASSERT_EQ(fetcher.asked.size(), 4u);
  fetcher.Answer(Http(503));  // the fourth: given up
  // Five minutes are well past the longest wait for a busy server, so a fifth request would have
  // shown.
  scheduler.Advance(5min);
  EXPECT_EQ(fetcher.asked.size(), 4u);
  EXPECT_EQ(cache.Reason(kDisc.ids.musicbrainz), "server");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("503"), std::string::npos);
}

TEST_F(NameLookupTest, A503ThenAnAnswerFindsTheNames) {
  ASSERT_TRUE(Look());
  fetcher.Answer(Http(503));
  // With no Retry-After the first wait is 2 s.
  scheduler.Advance(2s);
  ASSERT_EQ(fetcher.asked.size(), 2u);
  fetcher.Answer(Http(200, Found("Patient")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].second.names.title, "Patient");
  // A busy answer that is followed by a good one is not reported.
  EXPECT_TRUE(problems.empty());
}

TEST_F(NameLookupTest, ARequestNotAnsweredInTenSecondsIsAbandonedAndFails) {
  ASSERT_TRUE(Look());
  // The request went out at once, so the limit runs from the start of the test: 9999 ms is just
  // inside it.
  scheduler.Advance(9999ms);
  EXPECT_FALSE(*fetcher.asked[0].dropped);
  EXPECT_TRUE(problems.empty());
  scheduler.Advance(1ms);
  // The lookup lets go of the handle itself when the time is up; the fetcher has reported nothing.
  EXPECT_TRUE(*fetcher.asked[0].dropped);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("no answer within 10 s"), std::string::npos);
  // The network's failure: asked again soon, not remembered.
  EXPECT_NE(problems[0].find("the network failed"), std::string::npos);
  EXPECT_EQ(cache.Reason(kDisc.ids.musicbrainz), "");
  EXPECT_EQ(lookup.Waiting(), 1u);
  // The disc is waiting for its next try, and that timer has to go before the count below can be
  // zero.
  lookup.CancelAll();
  EXPECT_EQ(scheduler.ActiveTimers(), 0u);
}

TEST_F(NameLookupTest, AServerThatFailedWaitsAnHourThenADayAndAnUnknownDiscThirtyDays) {
  // The cases build on one another and must keep their order: the cache is not cleared between
  // them. The second failure finds "server" remembered and becomes "server-again", the third stays
  // there, and the unknown disc then replaces it.
  const struct {
    const char* what;
    std::vector<Response> answers;
    std::int64_t wait;
    const char* cached;
  } cases[] = {
      {"the server failed", {Http(502)}, online::NameLookup::kAfterServerFailure, "server"},
      {"and again: a day",
       {Http(502)},
       online::NameLookup::kAfterSecondServerFailure,
       "server-again"},
      {"and again: still a day",
       {Http(200, "<html>")},
       online::NameLookup::kAfterSecondServerFailure,
       "server-again"},
      {"unknown",
       {Http(404), Http(404), Http(200, "202 none\n")},
       online::NameLookup::kAfterUnknown,
       "unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fetcher.asked.clear();
    problems.clear();
    ASSERT_TRUE(Look());
    AnswerAll(c.answers);
    EXPECT_EQ(cache.Reason(kDisc.ids.musicbrainz), c.cached);
    if (std::string(c.cached) != "unknown") {
      ASSERT_EQ(problems.size(), 1u);
      const char* when =
          std::string(c.cached) == "server" ? "asking again in 1 hour" : "asking again in 1 day";
      EXPECT_NE(problems[0].find(when), std::string::npos) << problems[0];
    }
    const std::size_t asked = fetcher.asked.size();
    // Ten seconds short of the wait. The margin is wider than the few seconds AnswerAll lets pass,
    // which are at most four here, for three answers.
    wall_offset += c.wait - 10;
    EXPECT_FALSE(Look());  // seen again too soon: not asked
    EXPECT_EQ(fetcher.asked.size(), asked);
    wall_offset += 10;
    EXPECT_TRUE(Look());
    EXPECT_EQ(fetcher.asked.size(), asked + 1);
    // Drops the request just sent but leaves what the cache remembers, which the next case starts
    // from.
    lookup.CancelAll();
  }
}

TEST_F(NameLookupTest, TheNetworksFailureIsAskedAgainAfterAGrowingPauseOrWhenItIsBack) {
  ASSERT_TRUE(Look());
  // 1, 5 and 30 minutes, then 2 hours, and 2 hours from then on.
  const std::chrono::minutes pauses[] = {1min, 5min, 30min, 120min, 120min};
  // The number of requests made so far; it is raised inside the assertions where one more is due.
  std::size_t asked = 1;
  for (const auto pause : pauses) {
    SCOPED_TRACE(pause.count());
    problems.clear();
    fetcher.Answer(Failed());
    ASSERT_EQ(problems.size(), 1u);
    // The last two pauses are both 2 hours: once at the end of the list the pause grows no
    // further.
    const std::string words = pause == 1min    ? "1 minute"
                              : pause == 5min  ? "5 minutes"
                              : pause == 30min ? "30 minutes"
                                               : "2 hours";
    // The comma closes the phrase, so the words must end right after the unit.
    EXPECT_NE(problems[0].find("asking again in " + words + ","), std::string::npos) << problems[0];
    EXPECT_EQ(cache.Reason(kDisc.ids.musicbrainz), "");
    // A second before the pause is over nothing may be sent; the next second brings the request.
    scheduler.Advance(pause - 1s);
    EXPECT_EQ(fetcher.asked.size(), asked);
    scheduler.Advance(1s);
    ASSERT_EQ(fetcher.asked.size(), ++asked);
    EXPECT_NE(Url(asked - 1).find("discid/"), std::string::npos);  // from the start
  }

  // The network comes back while the disc waits: asked at once.
  fetcher.Answer(Failed());
  ASSERT_TRUE(fetcher.watching) << "the fetcher was not asked to watch the network";
  // Gets past the one-second spacing, so that the request below can go out the moment the network
  // is back. The 2-hour pause has hardly begun.
  scheduler.Advance(1s);
  EXPECT_EQ(fetcher.asked.size(), asked);
  fetcher.watching();
  ASSERT_EQ(fetcher.asked.size(), ++asked);
  fetcher.Answer(Http(200, Found("Back")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].second.names.title, "Back");
  EXPECT_EQ(lookup.Waiting(), 0u);
  // The try that was waiting on the clock went away when the network's return took its place.
  EXPECT_EQ(scheduler.ActiveTimers(), 0u);

  // Seen again while it waits (the disc put back): asked at once too, and a
  // later word of the network finds nothing waiting.
  ASSERT_TRUE(Look("0000BEEF", TestToc({100, 100})));
  // The last request went out at this very moment on the clock, so the new disc's is held for a
  // second before it can be answered.
  scheduler.Advance(1s);
  fetcher.Answer(Failed());
  EXPECT_EQ(lookup.Waiting(), 1u);
  const std::size_t before = fetcher.asked.size();
  ASSERT_TRUE(Look("0000BEEF", TestToc({100, 100})));
  scheduler.Advance(1s);  // the spacing between requests
  EXPECT_EQ(fetcher.asked.size(), before + 1);
  EXPECT_EQ(lookup.Waiting(), 0u);
  // The disc is in flight and no longer waiting, so the word of the network must not send a second
  // request for it.
  fetcher.watching();
  EXPECT_EQ(fetcher.asked.size(), before + 1);
  lookup.CancelAll();
  EXPECT_EQ(scheduler.ActiveTimers(), 0u);
}

TEST_F(NameLookupTest, AgainAsksPastTheMemoryAndSaysSoWithTheAnswer) {
  // Holds the disc back until a time the test's clock does not reach, so the plain Look after it
  // is refused.
  cache.Remember(kDisc.ids.musicbrainz, kTestEpoch + 1000000, "unknown");
  EXPECT_FALSE(Look());
  ASSERT_TRUE(Look("0012AB9F", kToc, /*again=*/true));
  fetcher.Answer(Http(200, Found("Again")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].second.again);
  // Names found clear the entry, so a later plain Look is no longer held back.
  EXPECT_EQ(cache.Reason(kDisc.ids.musicbrainz), "");

  // Asked again while an ordinary lookup is in flight: that one's answer
  // carries the word.
  found.clear();
  ASSERT_TRUE(Look("0000BEEF", kToc));
  EXPECT_FALSE(Look("0000BEEF", kToc));
  // True although no second request is made: the lookup already under way is marked, and its one
  // answer comes back with "again" set.
  EXPECT_TRUE(Look("0000BEEF", kToc, /*again=*/true));
  scheduler.Advance(1s);
  fetcher.Answer(Http(200, Found("Marked")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].second.again);

  // An older version's "failed" (said for the network too) holds nothing back.
  cache.Remember(kDisc.ids.musicbrainz, kTestEpoch + 1000000, "failed");
  scheduler.Advance(1s);
  EXPECT_TRUE(Look());
  lookup.CancelAll();
}

TEST_F(NameLookupTest, DiscsAreAskedAboutOneAtATimeAndEachOnce) {
  ASSERT_TRUE(Look("0000000A", TestToc({100})));
  EXPECT_FALSE(Look("0000000A", TestToc({100})));  // already in flight
  ASSERT_TRUE(Look("0000000B", TestToc({200})));
  EXPECT_FALSE(Look("0000000B", TestToc({200})));  // already queued
  EXPECT_EQ(lookup.Pending(), 2u);
  EXPECT_EQ(fetcher.asked.size(), 1u);
  // A server's failure ends the first disc's lookup and makes room for the one queued behind it.
  fetcher.Answer(Http(500));
  scheduler.Advance(1s);
  ASSERT_EQ(fetcher.asked.size(), 2u);
  // The request carries the second disc's ID, so the first is not taken on to the TOC or to the
  // other server.
  EXPECT_NE(Url(1).find(online::DescribeDisc(TestToc({200}))->ids.musicbrainz), std::string::npos);
  // A table that cannot be asked about is not queued.
  EXPECT_FALSE(Look("0000000C", cdaudio::Toc{}));
}

TEST_F(NameLookupTest, GoingAwayOrCancellingAbandonsWhatIsInFlightAtOnce) {
  {
    // A lookup in a scope of its own, so that it is destroyed with its request still unanswered.
    online::NameLookup brief(
        scheduler, fetcher, cache, [] { return kTestEpoch; }, "ua", "1");
    bool called = false;
    brief.OnNames = [&](const std::string&, const online::Found&) { called = true; };
    ASSERT_TRUE(brief.Look("0012AB9F", kToc, servers));
    ASSERT_EQ(fetcher.asked.size(), 1u);
    EXPECT_FALSE(*fetcher.asked[0].dropped);
  }
  // The flag outlives the lookup. Had the handle survived, the callback could still be called for
  // an object that no longer exists.
  EXPECT_TRUE(*fetcher.asked[0].dropped);
  EXPECT_EQ(scheduler.ActiveTimers(), 0u);

  ASSERT_TRUE(Look());
  // Queued behind the first, so the cancelling below has both a request in flight and a disc not
  // yet asked about to clear.
  ASSERT_TRUE(Look("0000000B", TestToc({200})));
  lookup.CancelAll();
  EXPECT_TRUE(*fetcher.asked.back().dropped);
  EXPECT_EQ(lookup.Pending(), 0u);
  // A minute is past both the spacing and the ten-second limit, so a queued disc or a timer left
  // behind would show. The two requests counted are the short-lived lookup's and this one's.
  scheduler.Advance(1min);
  EXPECT_EQ(fetcher.asked.size(), 2u);
  EXPECT_EQ(scheduler.ActiveTimers(), 0u);
}

TEST_F(NameLookupTest, ServersThatAreNotWebAddressesAreNotAsked) {
  // An address of another kind is passed over with a line naming the setting, and the next source
  // is asked in its place.
  servers.musicbrainz = "file:///etc/passwd";
  ASSERT_TRUE(Look());
  ASSERT_EQ(fetcher.asked.size(), 1u);
  EXPECT_EQ(Url(0).rfind("https://cddb.example/cddb.cgi?cmd=cddb+query", 0), 0u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("MusicBrainz Server"), std::string::npos);
  lookup.CancelAll();

  // Neither server can be asked now: one line for each, and the count of requests stays at the one
  // made above.
  servers = {"", "https://cddb.example/x y", ""};
  problems.clear();
  ASSERT_TRUE(Look());
  EXPECT_EQ(fetcher.asked.size(), 1u);
  EXPECT_EQ(problems.size(), 2u);
  // A setting to correct is no reason to hold the disc back.
  EXPECT_EQ(cache.Reason(kDisc.ids.musicbrainz), "");
  // With no server left to ask, the disc is done with at once and does not stay in the queue.
  EXPECT_EQ(lookup.Pending(), 0u);
}

TEST_F(NameLookupTest, ATrailingSlashOnAServerIsNotDoubled) {
  servers.musicbrainz = "https://mirror.example/mb//";
  ASSERT_TRUE(Look());
  // Both slashes at the end are taken off before the path is added, and the server's own path
  // "/mb" is kept.
  EXPECT_EQ(Url(0).rfind("https://mirror.example/mb/ws/2/discid/", 0), 0u);
}

}  // namespace
