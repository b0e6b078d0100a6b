// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "catalogue/FirstSight.h"
#include "catalogue/online/Cddb.h"
#include "catalogue/online/Disc.h"
#include "catalogue/online/Fetch.h"
#include "catalogue/online/LookupCache.h"
#include "catalogue/online/Lookups.h"
#include "platform/cdaudio/Toc.h"
#include "platform/time/Scheduler.h"

namespace online {

// Asks the databases for the names of discs, one disc at a time, without
// ever waiting: MusicBrainz by disc ID, then by TOC when it does not know the
// ID, then gnudb when MusicBrainz has nothing. At most one request a second
// goes to each server; a 503 is retried after the server's Retry-After (or
// 2, then 4, then 8 s; the fourth 503 gives up), a request not answered in
// 10 s fails. What failed decides when the disc is asked again: the
// network's failure at the next Look (a start, the disc seen again), when
// NetworkBack says it is back, and meanwhile after a pause that grows (1, 5,
// 30 minutes, then 2 hours); the server's (an HTTP error, a malformed
// answer) an hour later, a day after a second one; a disc that neither
// database knows 30 days later (the last two in LookupCache). Every problem
// is one line on stderr (OnProblem) that says which and when the next try
// is. What to do with the names is the caller's: OnNames. Main thread; all
// time on the scheduler, so tests run it on the virtual clock.
class NameLookup final : public Lookups {
 public:
  static constexpr timing::Millis kTimeout{10000};
  static constexpr timing::Millis kSpacing{1000};
  static constexpr timing::Millis kFirstBackOff{2000};
  static constexpr timing::Millis kLongestBackOff{60000};
  static constexpr int kMostBusyAnswers = 4;  // the 4th 503 in a row gives up
  static constexpr std::int64_t kAfterServerFailure = 3600;
  static constexpr std::int64_t kAfterSecondServerFailure = 24 * 3600;
  static constexpr std::int64_t kAfterUnknown = 30 * 24 * 3600;
  // The pauses after the first, second, third and every later failure of
  // the network while the program runs.
  static constexpr timing::Millis kNetworkPauses[] = {
      timing::Millis(60 * 1000), timing::Millis(5 * 60 * 1000), timing::Millis(30 * 60 * 1000),
      timing::Millis(2 * 3600 * 1000)};

  // Seconds since 1970, for the cache's day-long memory.
  using WallClock = std::function<std::int64_t()>;

  // `user_agent` is sent with every request; `version` goes into gnudb's
  // hello. All four must outlive this.
  NameLookup(timing::Scheduler& scheduler, Fetcher& fetcher, LookupCache& cache, WallClock wall,
             std::string user_agent, std::string version);
  ~NameLookup() override;  // abandons what is in flight, at once
  NameLookup(const NameLookup&) = delete;
  NameLookup& operator=(const NameLookup&) = delete;

  bool Look(const std::string& serial, const cdaudio::Toc& toc, const Servers& servers,
            bool again = false) override;
  // The network is reachable again: every disc waiting for it is asked now.
  // The fetcher's WatchNetwork calls it, from the network's first failure on.
  void NetworkBack();
  void CancelAll() override;
  // Discs queued or in flight.
  std::size_t Pending() const { return queue_.size() + (current_ ? 1 : 0); }
  // Discs waiting for the network's next try.
  std::size_t Waiting() const { return waiting_.size(); }

 private:
  enum class Step { kMusicBrainzId, kMusicBrainzToc, kCddbQuery, kCddbRead };
  struct Job {
    std::string serial;
    Disc disc;
    Servers servers;
    Step step = Step::kMusicBrainzId;
    int busy_answers = 0;
    cddb::Match match;
    bool again = false;
  };
  // A disc whose lookup the network failed, until its next try.
  struct Parked {
    Job job;
    timing::Scheduler::TimerId timer = timing::Scheduler::kNoTimer;
  };

  void StartNext();
  void Send();
  void Answered(Response response);
  void TimedOut();
  void Advance(Step next);
  void BackOff(const Response& response);
  enum class Outcome { kFound, kUnknown, kNetworkFailed, kServerFailed, kSkipped };
  void Finish(Outcome outcome, std::optional<Found> found, const std::string& why);
  void WaitForNetwork(std::unique_ptr<Job> job, const std::string& line);
  void Queue(Job job);
  bool ToMusicBrainz() const;
  const std::string& Server() const;
  std::string StepName() const;
  void StopTimers();

  timing::Scheduler& scheduler_;
  Fetcher& fetcher_;
  LookupCache& cache_;
  WallClock wall_;
  std::string user_agent_;
  std::string version_;

  std::deque<Job> queue_;
  std::unique_ptr<Job> current_;
  std::unique_ptr<Fetch> fetch_;
  timing::Scheduler::TimerId wait_timer_ = timing::Scheduler::kNoTimer;
  timing::Scheduler::TimerId timeout_timer_ = timing::Scheduler::kNoTimer;
  // When each server was last sent a request.
  std::map<std::string, timing::Duration> last_sent_;
  std::map<std::string, Parked> waiting_;  // by serial
  // The network's failures in a row for each disc (MusicBrainz ID).
  std::map<std::string, std::size_t> network_failures_;
  bool watching_ = false;  // the fetcher tells NetworkBack
  // Set while this is alive, so a callback can tell it was destroyed.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace online
