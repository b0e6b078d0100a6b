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
  for (const char c : url)
    if (std::uint8_t(c) <= ' ' || c == 0x7F || c == '?' || c == '#') return false;
  return true;
}

// The request's reader's result where the fetcher ran it on its own thread;
// else the body is read here.
template <class Answer, class ReadHere>
Answer Read(Response& response, ReadHere read_here) {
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
  CancelAll();
}

bool NameLookup::Look(const std::string& serial, const cdaudio::Toc& toc, const Servers& servers) {
  auto disc = DescribeDisc(toc);
  if (!disc) return false;
  const auto same = [&](const Job& j) { return j.serial == serial; };
  if ((current_ && same(*current_)) || std::any_of(queue_.begin(), queue_.end(), same))
    return false;
  if (!cache_.Due(disc->ids.musicbrainz, wall_())) return false;
  Job job;
  job.serial = serial;
  job.disc = std::move(*disc);
  job.servers = servers;
  // A trailing slash would double the one each path starts with.
  for (std::string* s : {&job.servers.musicbrainz, &job.servers.cddb})
    while (!s->empty() && s->back() == '/')
      s->pop_back();
  queue_.push_back(std::move(job));
  StartNext();
  return true;
}

void NameLookup::CancelAll() {
  queue_.clear();
  current_.reset();
  fetch_.reset();
  StopTimers();
}

void NameLookup::StopTimers() {
  for (auto* id : {&wait_timer_, &timeout_timer_}) {
    if (*id != timing::Scheduler::kNoTimer) scheduler_.StopTimer(*id);
    *id = timing::Scheduler::kNoTimer;
  }
}

void NameLookup::StartNext() {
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

void NameLookup::Send() {
  const std::string& server = Server();
  if (!IsWebAddress(server)) {
    // A setting to fix, not a disc to hold back: nothing goes to the cache.
    const std::string line = "the " + std::string(ToMusicBrainz() ? "MusicBrainz" : "CDDB") +
                             " Server setting \"" + CleanName(server.substr(0, 200)) +
                             "\" is not an http:// or https:// address";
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
      const auto wait = std::chrono::ceil<timing::Millis>(due - now);
      wait_timer_ = scheduler_.SingleShot(wait, [this] {
        wait_timer_ = timing::Scheduler::kNoTimer;
        Send();
      });
      return;
    }
  }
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
    if (alive.expired()) return;
    Answered(std::move(response));
  });
  timeout_timer_ = scheduler_.SingleShot(kTimeout, [this] {
    timeout_timer_ = timing::Scheduler::kNoTimer;
    TimedOut();
  });
}

void NameLookup::TimedOut() {
  fetch_.reset();  // abandoned: a late answer is not waited for
  Finish(Outcome::kFailed, std::nullopt,
         "no answer within " + std::to_string(kTimeout.count() / 1000) + " s");
}

void NameLookup::Answered(Response response) {
  if (timeout_timer_ != timing::Scheduler::kNoTimer) scheduler_.StopTimer(timeout_timer_);
  timeout_timer_ = timing::Scheduler::kNoTimer;
  if (response.outcome == Response::Outcome::kFailed) {
    Finish(Outcome::kFailed, std::nullopt, response.error.empty() ? "no answer" : response.error);
    return;
  }
  if (response.outcome == Response::Outcome::kTooLarge) {
    Finish(Outcome::kFailed, std::nullopt, "the answer is larger than any disc's");
    return;
  }
  if (response.status == 503) {
    BackOff(response);
    return;
  }
  Job& job = *current_;
  switch (job.step) {
    case Step::kMusicBrainzId:
    case Step::kMusicBrainzToc: {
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
        case musicbrainz::Answer::Verdict::kFound:
          Finish(Outcome::kFound, std::move(answer.names), {});
          return;
        case musicbrainz::Answer::Verdict::kNone:
          Advance(next);
          return;
        case musicbrainz::Answer::Verdict::kMalformed:
          Finish(Outcome::kFailed, std::nullopt, "malformed answer: " + answer.why);
          return;
      }
      return;
    }
    case Step::kCddbQuery: {
      if (response.status != 200) break;
      auto answer =
          Read<cddb::QueryAnswer>(response, [&] { return cddb::ReadQuery(response.body); });
      if (answer.verdict == cddb::Verdict::kFound) {
        job.match = answer.match;
        Advance(Step::kCddbRead);
      } else if (answer.verdict == cddb::Verdict::kNone) {
        Finish(Outcome::kUnknown, std::nullopt, {});
      } else {
        Finish(Outcome::kFailed, std::nullopt, "malformed answer: " + answer.why);
      }
      return;
    }
    case Step::kCddbRead: {
      if (response.status != 200) break;
      auto answer = Read<cddb::EntryAnswer>(
          response, [&] { return cddb::ReadEntry(response.body, job.disc); });
      if (answer.verdict == cddb::Verdict::kFound)
        Finish(Outcome::kFound, std::move(answer.names), {});
      else
        Finish(Outcome::kFailed, std::nullopt, "malformed answer: " + answer.why);
      return;
    }
  }
  Finish(Outcome::kFailed, std::nullopt, "HTTP status " + std::to_string(response.status));
}

void NameLookup::Advance(Step next) {
  current_->step = next;
  current_->busy_answers = 0;
  Send();
}

void NameLookup::BackOff(const Response& response) {
  Job& job = *current_;
  if (++job.busy_answers >= kMostBusyAnswers) {
    Finish(Outcome::kFailed, std::nullopt,
           "the server stayed busy (503) after " + std::to_string(kMostBusyAnswers) + " tries");
    return;
  }
  timing::Millis delay = kFirstBackOff * (1 << (job.busy_answers - 1));
  if (response.retry_after) delay = timing::Millis(std::int64_t(*response.retry_after) * 1000);
  delay = std::clamp(delay, kSpacing, kLongestBackOff);
  wait_timer_ = scheduler_.SingleShot(delay, [this] {
    wait_timer_ = timing::Scheduler::kNoTimer;
    Send();
  });
}

void NameLookup::Say(const std::string& line) {
  if (OnProblem)
    OnProblem(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

void NameLookup::Finish(Outcome outcome, std::optional<TDiscNames> names, const std::string& why) {
  const std::string source = StepName();
  const std::unique_ptr<Job> job = std::move(current_);
  fetch_.reset();
  StopTimers();
  const std::string& key = job->disc.ids.musicbrainz;
  switch (outcome) {
    case Outcome::kFound:
      cache_.Forget(key);
      break;
    case Outcome::kUnknown:
      cache_.Remember(key, wall_() + kAfterUnknown, "unknown");
      break;
    case Outcome::kFailed:
      cache_.Remember(key, wall_() + kAfterFailure, "failed");
      Say("quorvane-cdplayer: no names for disc " + job->serial + " from " + source + ": " + why +
          "; trying again tomorrow");
      break;
    case Outcome::kSkipped:
      Say("quorvane-cdplayer: no names for disc " + job->serial + ": " + why);
      break;
  }
  std::weak_ptr<bool> alive = alive_;
  if (names && OnNames) OnNames(job->serial, *names);
  if (!alive.expired()) StartNext();
}

}  // namespace online
