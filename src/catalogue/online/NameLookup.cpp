// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/online/NameLookup.h"

#include <algorithm>
#include <cstdio>

#include "catalogue/online/MusicBrainz.h"
#include "catalogue/online/Text.h"

namespace online {

namespace {

// Only web addresses are asked; anything else in the settings is a mistake
// to point out, not something to hand to the network layer.
bool IsWebAddress(const std::string& url) {
  const auto starts = [&](const char* scheme) { return url.rfind(scheme, 0) == 0; };
  const std::size_t rest = starts("https://") ? 8 : starts("http://") ? 7 : 0;
  if (rest == 0 || url.size() <= rest) return false;
  // Paths and queries are added to the address later, so a ? or # in it would swallow them.
  for (const char c : url)
    if (std::uint8_t(c) <= ' ' || c == 0x7F || c == '?' || c == '#') return false;
  return true;
}

// An MBID as MusicBrainz writes one (8-4-4-4-12 lower-case hexadecimal
// digits); anything else from the server is not put into the catalogue.
bool IsMbid(const std::string& id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = id[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Names whole hours as hours and everything else as minutes: 300000 ms is "5 minutes", 7200000 ms
// is "2 hours".
std::string InWords(timing::Millis pause) {
  const auto minutes = pause.count() / 60000;
  if (minutes >= 60 && minutes % 60 == 0)
    return std::to_string(minutes / 60) + (minutes == 60 ? " hour" : " hours");
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

// The request's reader's result where the fetcher ran it on its own thread;
// else the body is read here.
template <class Answer, class ReadHere>
Answer Read(Response& response, ReadHere read_here) {
  // The pointer form of any_cast gives null when read is empty or holds another type, and then the
  // body is parsed here.
  if (auto* done = std::any_cast<Answer>(&response.read)) return std::move(*done);
  return read_here();
}

}  // namespace

NameLookup::NameLookup(timing::Scheduler& scheduler, Fetcher& fetcher, LookupCache& cache,
                       WallClock wall, std::string user_agent, std::string version)
    : scheduler_(scheduler),
      fetcher_(fetcher),
      cache_(cache),
      wall_(std::move(wall)),
      user_agent_(std::move(user_agent)),
      version_(std::move(version)) {}

NameLookup::~NameLookup() {
  *alive_ = false;
  // The network watch holds a pointer to this, so it is taken off before the members go.
  if (watching_) fetcher_.WatchNetwork(nullptr);
  CancelAll();
}

// Gives true when the disc is to be asked about, false when it cannot be described, when an
// ordinary request finds it already queued, or when the cache holds it back.
bool NameLookup::Look(const std::string& serial, const cdaudio::Toc& toc, const Servers& servers,
                      bool again) {
  auto disc = DescribeDisc(toc);
  if (!disc) return false;
  const auto same = [&](const Job& j) { return j.serial == serial; };
  Job* queued = current_ && same(*current_) ? current_.get() : nullptr;
  for (Job& j : queue_)
    if (queued == nullptr && same(j)) queued = &j;
  if (queued != nullptr) {
    // The queued job is not doubled; it only takes on the flag, which Finish hands to OnNames.
    if (again) queued->again = true;
    return again;
  }
  // "failed" is an older version's word, said for the network's failures
  // too: it holds nothing back.
  const std::string& key = disc->ids.musicbrainz;
  if (!again && !cache_.Due(key, wall_()) && cache_.Reason(key) != "failed") return false;
  // A fresh request replaces the parked one. Its timer is stopped with it; left running, it could
  // fire too early for a later parking of the same serial.
  if (const auto w = waiting_.find(serial); w != waiting_.end()) {
    scheduler_.StopTimer(w->second.timer);
    waiting_.erase(w);
  }
  Job job;
  job.serial = serial;
  job.disc = std::move(*disc);
  job.servers = servers;
  job.again = again;
  // A trailing slash would double the one each path starts with.
  for (std::string* s : {&job.servers.musicbrainz, &job.servers.cddb})
    while (!s->empty() && s->back() == '/')
      s->pop_back();
  Queue(std::move(job));
  return true;
}

void NameLookup::Queue(Job job) {
  queue_.push_back(std::move(job));
  StartNext();
}

void NameLookup::NetworkBack() {
  std::map<std::string, Parked> waiting;
  // Empties waiting_ before anything is sent, so a job that fails again is parked anew. The discs
  // are queued in order of serial.
  waiting.swap(waiting_);
  for (auto& [serial, w] : waiting) {
    scheduler_.StopTimer(w.timer);
    queue_.push_back(std::move(w.job));
  }
  StartNext();
}

// Drops the work without calling OnNames or OnProblem. last_sent_ stays, so a lookup started right
// after still keeps its distance from the last request.
void NameLookup::CancelAll() {
  queue_.clear();
  current_.reset();
  fetch_.reset();
  StopTimers();
  for (auto& [serial, w] : waiting_)
    scheduler_.StopTimer(w.timer);
  waiting_.clear();
}

// The ids are reset as well as stopped, because kNoTimer is how later checks know that no timer is
// pending.
void NameLookup::StopTimers() {
  for (auto* id : {&wait_timer_, &timeout_timer_}) {
    if (*id != timing::Scheduler::kNoTimer) scheduler_.StopTimer(*id);
    *id = timing::Scheduler::kNoTimer;
  }
}

void NameLookup::StartNext() {
  // current_ is set from here until Finish or CancelAll, which is what keeps the lookups to one at
  // a time.
  if (current_ || queue_.empty()) return;
  current_ = std::make_unique<Job>(std::move(queue_.front()));
  queue_.pop_front();
  Send();
}

bool NameLookup::ToMusicBrainz() const {
  return current_->step == Step::kMusicBrainzId || current_->step == Step::kMusicBrainzToc;
}

const std::string& NameLookup::Server() const {
  return ToMusicBrainz() ? current_->servers.musicbrainz : current_->servers.cddb;
}

std::string NameLookup::StepName() const {
  return ToMusicBrainz() ? "MusicBrainz" : "gnudb";
}

// Sends the request of the current step, or arranges for it later. It is entered again from its
// own spacing timer, from BackOff and from Advance, so it works everything out from current_.
void NameLookup::Send() {
  const std::string& server = Server();
  if (!IsWebAddress(server)) {
    // A setting to fix, not a disc to hold back: nothing goes to the cache.
    const std::string line = "the " + std::string(ToMusicBrainz() ? "MusicBrainz" : "CDDB") +
                             " Server setting \"" + CleanName(server.substr(0, 200)) +
                             "\" is not an http:// or https:// address";
    // A bad MusicBrainz address skips both of its steps and still lets gnudb be asked; a bad CDDB
    // address ends the lookup.
    if (ToMusicBrainz()) {
      Say("quorvane-cdplayer: " + line + "; MusicBrainz is not asked");
      Advance(Step::kCddbQuery);
    } else {
      Finish(Outcome::kSkipped, std::nullopt, line);
    }
    return;
  }
  // No more than one request a second to each server.
  const timing::Duration now = scheduler_.Now();
  if (const auto it = last_sent_.find(server); it != last_sent_.end()) {
    const timing::Duration due = it->second + kSpacing;
    if (now < due) {
      // Rounded up, so that the timer is not set a fraction short: 300.4 ms left becomes 301.
      const auto wait = std::chrono::ceil<timing::Millis>(due - now);
      wait_timer_ = scheduler_.SingleShot(wait, [this] {
        wait_timer_ = timing::Scheduler::kNoTimer;
        Send();
      });
      return;
    }
  }
  // Noted at sending, whatever comes back, and by address, so servers at different addresses do
  // not hold each other up.
  last_sent_[server] = now;

  Request request;
  request.user_agent = user_agent_;
  const Job& job = *current_;
  const std::string hello = cddb::Hello(job.servers.cddb_email, version_);
  switch (job.step) {
    case Step::kMusicBrainzId:
    case Step::kMusicBrainzToc:
      request.url = musicbrainz::LookupUrl(server, job.disc, job.step == Step::kMusicBrainzToc);
      request.accept = "application/json";
      request.max_bytes = musicbrainz::kMaxAnswerBytes;
      // The reader takes its own copy of the disc, since it may run on the fetcher's thread after
      // the job is gone.
      request.read = [disc = job.disc, by_toc = job.step == Step::kMusicBrainzToc](
                         std::string_view body) -> std::any {
        return musicbrainz::ReadAnswer(body, disc, by_toc);
      };
      break;
    case Step::kCddbQuery:
      request.url = cddb::QueryUrl(server, job.disc, hello);
      request.max_bytes = cddb::kMaxAnswerBytes;
      request.read = [](std::string_view body) -> std::any { return cddb::ReadQuery(body); };
      break;
    case Step::kCddbRead:
      request.url = cddb::ReadUrl(server, job.match, hello);
      request.max_bytes = cddb::kMaxAnswerBytes;
      request.read = [disc = job.disc](std::string_view body) -> std::any {
        return cddb::ReadEntry(body, disc);
      };
      break;
  }
  std::weak_ptr<bool> alive = alive_;
  fetch_ = fetcher_.Get(request, [this, alive](Response response) {
    // alive_ goes with this object, so an expired pointer means that no member may be touched.
    if (alive.expired()) return;
    Answered(std::move(response));
  });
  timeout_timer_ = scheduler_.SingleShot(kTimeout, [this] {
    timeout_timer_ = timing::Scheduler::kNoTimer;
    TimedOut();
  });
}

// A silent server counts as a network failure, so the disc is parked for a retry and not held back
// in the cache.
void NameLookup::TimedOut() {
  fetch_.reset();  // abandoned: a late answer is not waited for
  Finish(Outcome::kNetworkFailed, std::nullopt,
         "no answer within " + std::to_string(kTimeout.count() / 1000) + " s");
}

void NameLookup::Answered(Response response) {
  if (timeout_timer_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(timeout_timer_);
  timeout_timer_ = timing::Scheduler::kNoTimer;
  if (response.outcome == Response::Outcome::kFailed) {
    // Only a failure of the network parks the disc; other failed requests count against the server
    // and go into the cache.
    Finish(response.failure == Response::Failure::kNetwork ? Outcome::kNetworkFailed
                                                           : Outcome::kServerFailed,
           std::nullopt, response.error.empty() ? "no answer" : response.error);
    return;
  }
  if (response.outcome == Response::Outcome::kTooLarge) {
    Finish(Outcome::kServerFailed, std::nullopt, "the answer is larger than any disc's");
    return;
  }
  // Handled before the steps, as a busy server is asked the same step again.
  if (response.status == 503) {
    BackOff(response);
    return;
  }
  Job& job = *current_;
  switch (job.step) {
    case Step::kMusicBrainzId:
    case Step::kMusicBrainzToc: {
      // The order is ID, then TOC, then gnudb. Both a 404 and an answer without a fitting medium
      // move on to the next.
      const Step next = job.step == Step::kMusicBrainzId ? Step::kMusicBrainzToc : Step::kCddbQuery;
      if (response.status == 404) {
        Advance(next);
        return;
      }
      if (response.status != 200) break;
      auto answer = Read<musicbrainz::Answer>(response, [&] {
        return musicbrainz::ReadAnswer(response.body, job.disc, job.step == Step::kMusicBrainzToc);
      });
      switch (answer.verdict) {
        case musicbrainz::Answer::Verdict::kFound: {
          Found found{std::move(answer.names), "MusicBrainz release", false};
          if (IsMbid(answer.release)) found.from += " " + answer.release;
          Finish(Outcome::kFound, std::move(found), {});
          return;
        }
        case musicbrainz::Answer::Verdict::kNone:
          Advance(next);
          return;
        case musicbrainz::Answer::Verdict::kMalformed:
          Finish(Outcome::kServerFailed, std::nullopt, "malformed answer: " + answer.why);
          return;
      }
      return;
    }
    case Step::kCddbQuery: {
      if (response.status != 200) break;
      auto answer =
          Read<cddb::QueryAnswer>(response, [&] { return cddb::ReadQuery(response.body); });
      if (answer.verdict == cddb::Verdict::kFound) {
        // Kept in the job because the next step's address is built from it, and so is the source
        // named in the result.
        job.match = answer.match;
        Advance(Step::kCddbRead);
      } else if (answer.verdict == cddb::Verdict::kNone) {
        Finish(Outcome::kUnknown, std::nullopt, {});
      } else {
        Finish(Outcome::kServerFailed, std::nullopt, "malformed answer: " + answer.why);
      }
      return;
    }
    case Step::kCddbRead: {
      if (response.status != 200) break;
      auto answer = Read<cddb::EntryAnswer>(
          response, [&] { return cddb::ReadEntry(response.body, job.disc); });
      if (answer.verdict == cddb::Verdict::kFound)
        Finish(Outcome::kFound,
               Found{std::move(answer.names), "CDDB " + job.match.category + " " + job.match.discid,
                     false},
               {});
      else
        Finish(Outcome::kServerFailed, std::nullopt, "malformed answer: " + answer.why);
      return;
    }
  }
  Finish(Outcome::kServerFailed, std::nullopt, "HTTP status " + std::to_string(response.status));
}

// Clears the count of busy answers, so that each step has its own tries.
void NameLookup::Advance(Step next) {
  current_->step = next;
  current_->busy_answers = 0;
  Send();
}

void NameLookup::BackOff(const Response& response) {
  Job& job = *current_;
  if (++job.busy_answers >= kMostBusyAnswers) {
    Finish(Outcome::kServerFailed, std::nullopt,
           "the server stayed busy (503) after " + std::to_string(kMostBusyAnswers) + " tries");
    return;
  }
  // Doubles with each busy answer: 2000 ms, 4000, 8000. A Retry-After replaces it, and the clamp
  // then holds it between 1 and 60 s: 0 becomes 1 s, 300 becomes 60 s.
  timing::Millis delay = kFirstBackOff * (1 << (job.busy_answers - 1));
  if (response.retry_after) delay = timing::Millis(std::int64_t(*response.retry_after) * 1000);
  delay = std::clamp(delay, kSpacing, kLongestBackOff);
  wait_timer_ = scheduler_.SingleShot(delay, [this] {
    wait_timer_ = timing::Scheduler::kNoTimer;
    Send();
  });
}

void NameLookup::Finish(Outcome outcome, std::optional<Found> found, const std::string& why) {
  // Read before current_ is moved away, since StepName needs it. With current_ empty, a Look made
  // from OnNames can queue and start the same disc again.
  const std::string source = StepName();
  std::unique_ptr<Job> job = std::move(current_);
  fetch_.reset();
  StopTimers();
  const std::string key = job->disc.ids.musicbrainz;
  const std::string line =
      "quorvane-cdplayer: no names for disc " + job->serial + " from " + source + ": " + why;
  // Any other outcome ends the run of network failures, so the pauses start from the shortest
  // again.
  if (outcome != Outcome::kNetworkFailed) network_failures_.erase(key);
  switch (outcome) {
    case Outcome::kFound:
      cache_.Forget(key);
      break;
    case Outcome::kUnknown:
      cache_.Remember(key, wall_() + kAfterUnknown, "unknown");
      break;
    case Outcome::kServerFailed: {
      // A server that failed before waits longer.
      const std::string before = cache_.Reason(key);
      const bool again = before == "server" || before == "server-again";
      // The first failure holds the disc back 3600 s, a repeated one 86400 s; the reason stored
      // here is what tells them apart next time.
      cache_.Remember(key, wall_() + (again ? kAfterSecondServerFailure : kAfterServerFailure),
                      again ? "server-again" : "server");
      Say(line + "; the server failed, asking again in " + (again ? "1 day" : "1 hour"));
      break;
    }
    case Outcome::kNetworkFailed:
      // Removes any older entry, so that the next Look is not held back.
      cache_.Forget(key);
      WaitForNetwork(std::move(job), line);
      break;
    case Outcome::kSkipped:
      Say("quorvane-cdplayer: no names for disc " + job->serial + ": " + why);
      break;
  }
  std::weak_ptr<bool> alive = alive_;
  if (found && job && OnNames) {
    found->again = job->again;
    OnNames(job->serial, *found);
  }
  // OnNames may have destroyed this, and then nothing of it may be touched.
  if (!alive.expired()) StartNext();
}

void NameLookup::WaitForNetwork(std::unique_ptr<Job> job, const std::string& line) {
  // Watched from the first failure on, so that a program that never lacked
  // the network never asks the system about it.
  if (!watching_) {
    watching_ = true;
    fetcher_.WatchNetwork([this] { NetworkBack(); });
  }
  std::size_t& failures = network_failures_[job->disc.ids.musicbrainz];
  ++failures;
  // Failure 1 takes index 0 (1 minute), failure 4 and all later ones index 3 (2 hours).
  const timing::Millis pause = kNetworkPauses[std::min(failures, std::size(kNetworkPauses)) - 1];
  Say(line + "; the network failed, asking again in " + InWords(pause) +
      ", when the network is back, or at the next start");
  // From the start, and as an ordinary lookup: a later answer fills only
  // defaults, without asking the user.
  job->step = Step::kMusicBrainzId;
  job->busy_answers = 0;
  job->again = false;
  const std::string serial = job->serial;
  Parked& waiting = waiting_[serial];
  waiting.job = std::move(*job);
  waiting.timer = scheduler_.SingleShot(pause, [this, serial] {
    const auto it = waiting_.find(serial);
    if (it == waiting_.end()) return;
    Job next = std::move(it->second.job);
    // Taken out before it is queued, so the disc is not both parked and queued.
    waiting_.erase(it);
    Queue(std::move(next));
  });
}

}  // namespace online
