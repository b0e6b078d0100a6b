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
#include "platform/cdaudio/Toc.h"
#include "platform/time/Scheduler.h"

namespace online {

// Where to ask; read from the settings for every disc.
struct Servers {
  std::string musicbrainz;  // "https://musicbrainz.org"
  std::string cddb;         // the CDDB-over-HTTP address
  std::string cddb_email;   // for gnudb's hello; may be empty
};

// Asks the databases for the names of discs, one disc at a time, without
// ever waiting: MusicBrainz by disc ID, then by TOC when it does not know the
// ID, then gnudb when MusicBrainz has nothing. At most one request a second
// goes to each server; a 503 is retried after the server's Retry-After (or
// 2, then 4, then 8 s; the fourth 503 gives up), a request not answered in 10 s fails. A disc whose
// lookup failed is not asked about again for a day, one that neither database knows for 30 days
// (LookupCache). Every problem is one line on stderr (OnProblem). What to do with the names is the
// caller's: OnNames. Main thread; all time on the scheduler, so tests run it on the virtual clock.
class NameLookup {
 public:
  static constexpr timing::Millis kTimeout{10000};
  static constexpr timing::Millis kSpacing{1000};
  static constexpr timing::Millis kFirstBackOff{2000};
  static constexpr timing::Millis kLongestBackOff{60000};
  static constexpr int kMostBusyAnswers = 4;  // the 4th 503 in a row gives up
  static constexpr std::int64_t kAfterFailure = 24 * 3600;
  static constexpr std::int64_t kAfterUnknown = 30 * 24 * 3600;

  // Seconds since 1970, for the cache's day-long memory.
  using WallClock = std::function<std::int64_t()>;

  // `user_agent` is sent with every request; `version` goes into gnudb's
  // hello. All four must outlive this.
  NameLookup(timing::Scheduler& scheduler, Fetcher& fetcher, LookupCache& cache, WallClock wall,
             std::string user_agent, std::string version);
  ~NameLookup();  // abandons what is in flight, at once
  NameLookup(const NameLookup&) = delete;
  NameLookup& operator=(const NameLookup&) = delete;

  // Queues the disc with catalogue key `serial` and table `toc` unless it
  // is queued already, the cache says not yet, or the table cannot be asked
  // about. Returns whether it was queued.
  bool Look(const std::string& serial, const cdaudio::Toc& toc, const Servers& servers);
  // Drops every queued disc and the one in flight.
  void CancelAll();
  // Discs queued or in flight.
  std::size_t Pending() const { return queue_.size() + (current_ ? 1 : 0); }

  // The names found for `serial`; every track of the disc has a slot.
  std::function<void(const std::string& serial, const TDiscNames& names)> OnNames;
  // One line, without the newline; stderr when unset.
  std::function<void(const std::string& line)> OnProblem;

 private:
  enum class Step { kMusicBrainzId, kMusicBrainzToc, kCddbQuery, kCddbRead };
  struct Job {
    std::string serial;
    Disc disc;
    Servers servers;
    Step step = Step::kMusicBrainzId;
    int busy_answers = 0;
    cddb::Match match;
  };

  void StartNext();
  void Send();
  void Answered(Response response);
  void TimedOut();
  void Advance(Step next);
  void BackOff(const Response& response);
  enum class Outcome { kFound, kUnknown, kFailed, kSkipped };
  void Finish(Outcome outcome, std::optional<TDiscNames> names, const std::string& why);
  void Say(const std::string& line);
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
  // Set while this is alive, so a callback can tell it was destroyed.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace online
