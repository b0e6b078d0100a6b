// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/HttpFetcher.h"

#include <curl/curl.h>

#include "app/desktop/NetworkWatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

// Headers are a few hundred bytes; a server that sends more is not one of
// ours, and the cap keeps it from being read without end.
constexpr std::size_t kMostHeaderBytes = 64 << 10;

// The static's initializer runs once even if several fetchers are made, and each constructor comes
// here before it can start a worker, so curl's global setup is never raced by transfers.
void InitCurl() {
  static const bool ready = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)ready;
}

// The key for next_slot_: the host in lower case, so that "Example.org" and "example.org" share
// one queue. The port is not part of it. An address curl cannot parse gives an empty string.
std::string HostOf(const std::string& url) {
  std::string host;
  if (CURLU* u = curl_url()) {
    char* part = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK && part != nullptr)
      host = part;
    curl_free(part);
    curl_url_cleanup(u);
  }
  for (char& c : host)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return host;
}

std::string SchemeOf(const std::string& url) {
  const auto colon = url.find("://");
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

// Compares whole entries of a comma-separated list. For "https" in "http,https" the first entry, 0
// to 4, differs; the next starts at 5 and runs to the end, 10, and matches. Case and spaces count,
// so entries must be written as SchemeOf returns them, in lower case.
bool Listed(const std::string& list, const std::string& scheme) {
  std::size_t at = 0;
  while (at <= list.size()) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    if (list.compare(at, comma - at, scheme) == 0) return true;
    at = comma + 1;
  }
  return false;
}

// Header values arrive with their line end: " 120\r\n" becomes "120". A string of nothing but
// blanks comes out empty.
std::string Trim(std::string s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.back()))
    s.pop_back();
  std::size_t lead = 0;
  while (lead < s.size() && space(s[lead]))
    ++lead;
  return s.substr(lead);
}

}  // namespace

namespace http {

// Takes both forms of the header, a count of seconds or a date, and returns seconds from `now`, or
// nothing when the value is empty or unreadable.
std::optional<int> RetryAfterSeconds(const std::string& raw, long long now) {
  const std::string value = Trim(raw);
  if (value.empty()) return std::nullopt;
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Nine digits always fit an int; a longer count could make std::stoi throw, so it becomes the
    // largest wait given out.
    if (value.size() > 9) return 999999999;
    return std::stoi(value);
  }
  const std::time_t when = curl_getdate(value.c_str(), nullptr);
  if (when == -1) return std::nullopt;
  const long long wait = static_cast<long long>(when) - now;
  // A date 90 seconds after `now` gives 90; one already past gives 0, not a negative wait.
  return int(std::clamp<long long>(wait, 0, 999999999));
}

}  // namespace http

// One request from Get to its delivery; shared by the handle (main thread)
// and the worker.
struct THttpFetcher::Job {
  online::Request request;
  Done done;                         // main thread only
  // Set by the main thread and read by the worker in its wait, in curl's callbacks and between
  // steps.
  std::atomic<bool> dropped{false};  // the handle went, or the fetcher
  // Set when the worker has no more to do than post its answer, so that joining its thread then
  // takes hardly any time.
  std::atomic<bool> finished{false};
  std::thread thread;
  std::mutex wake_lock;
  std::condition_variable wake;  // a wait for the host's turn ends early when dropped

  // The current transfer, worker thread only.
  std::string body;
  // Counted over all the responses of one transfer: a new status line does not set it back.
  std::size_t header_bytes = 0;
  bool headers_ended = false;  // the blank line came
  bool too_large = false;
  std::string retry_after;
  std::atomic<std::size_t>* counted = nullptr;  // the fetcher's BodyBytesRead
};

class THttpFetcher::Handle final : public online::Fetch {
 public:
  explicit Handle(std::shared_ptr<Job> job) : job_(std::move(job)) {}
  // Letting go of the handle cancels the request without waiting for the worker, whose thread is
  // joined later by JoinFinished or the fetcher's destructor.
  ~Handle() override {
    job_->dropped = true;
    job_->done = nullptr;
    // Taken after `dropped` is set: the worker tests the flag with this lock held, so it either
    // sees the flag or is already asleep and gets the notify.
    std::lock_guard lock(job_->wake_lock);
    job_->wake.notify_all();
  }

 private:
  std::shared_ptr<Job> job_;
};

THttpFetcher::THttpFetcher() : THttpFetcher(Options()) {}

THttpFetcher::THttpFetcher(Options options) : options_(std::move(options)) {
  InitCurl();
}

THttpFetcher::~THttpFetcher() {
  std::vector<std::shared_ptr<Job>> jobs;
  {
    // The list is taken out under the lock and the joins come after it, because a worker may still
    // need lock_ in WaitTurn before it can end.
    std::lock_guard lock(lock_);
    jobs.swap(jobs_);
  }
  for (const auto& job : jobs) {
    job->dropped = true;
    {
      std::lock_guard lock(job->wake_lock);
      job->wake.notify_all();
    }
    // Workers use the fetcher's options, slots and byte counter, so none may outlive it.
    if (job->thread.joinable()) job->thread.join();
  }
}

void THttpFetcher::WatchNetwork(std::function<void()> back) {
  // The old watch goes before a new one is made; an empty `back` just ends the watching.
  watch_.reset();
  if (back) watch_ = std::make_unique<TNetworkWatch>(std::move(back));
}

// Counts the body bytes of all requests, with those of redirects and the block that broke a size
// cap.
std::size_t THttpFetcher::BodyBytesRead() const {
  return body_bytes_;
}

// Threads are reaped here, at the next Get, since a worker cannot join itself. Unfinished jobs are
// moved to the front and stay; the rest are joined outside the lock.
void THttpFetcher::JoinFinished() {
  std::vector<std::shared_ptr<Job>> done;
  {
    std::lock_guard lock(lock_);
    const auto split = std::stable_partition(jobs_.begin(), jobs_.end(),
                                             [](const auto& j) { return !j->finished; });
    done.assign(split, jobs_.end());
    jobs_.erase(split, jobs_.end());
  }
  for (const auto& job : done)
    if (job->thread.joinable()) job->thread.join();
}

std::unique_ptr<online::Fetch> THttpFetcher::Get(const online::Request& request, Done done) {
  JoinFinished();
  auto job = std::make_shared<Job>();
  job->request = request;
  job->done = std::move(done);
  job->counted = &body_bytes_;
  {
    std::lock_guard lock(lock_);
    // The list keeps the job until its thread is joined; destroying a std::thread that is still
    // joinable would end the program.
    jobs_.push_back(job);
  }
  job->thread = std::thread([this, job] { Run(job); });
  return std::make_unique<Handle>(job);
}

// Reserves the host's next free slot under the lock, then sleeps without it. With a spacing of one
// second, three requests made together get turns at 0, 1 and 2 seconds. A host not seen before
// starts at the clock's epoch, so its first turn is now. A request dropped while waiting leaves
// its slot used. False means dropped.
bool THttpFetcher::WaitTurn(const std::string& host, Job& job) {
  Clock::time_point turn;
  {
    std::lock_guard lock(lock_);
    const Clock::time_point now = options_.pace.now();
    Clock::time_point& next = next_slot_[host];
    turn = std::max(now, next);
    next = turn + options_.spacing;
  }
  if (turn > options_.pace.now()) {
    const auto stop = [&job] { return job.dropped.load(); };
    if (options_.pace.wait) {
      options_.pace.wait(turn, stop);
    } else {
      std::unique_lock lock(job.wake_lock);
      job.wake.wait_until(lock, turn, stop);
    }
  }
  return !job.dropped;
}

namespace {

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& job = *static_cast<THttpFetcher::Job*>(user);
  const std::size_t n = size * count;
  *job.counted += n;
  const std::size_t cap = job.request.max_bytes;
  // With a cap of 1000 and 900 bytes held, a block of 200 is refused whole and the body stays at
  // 900. A cap of 0 means no limit.
  if (job.dropped || (cap != 0 && job.body.size() + n > cap)) {
    // curl reports the same write error for both reasons to stop; this flag lets Run tell them
    // apart.
    job.too_large = !job.dropped;
    return 0;  // curl stops and closes the connection
  }
  // One block of the cap's size at the first bytes: the body never doubles
  // past it, and the pages not reached are never touched.
  if (job.body.capacity() < cap && cap != 0) job.body.reserve(cap);
  job.body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& job = *static_cast<THttpFetcher::Job*>(user);
  const std::size_t n = size * count;
  job.header_bytes += n;
  // Any count other than `n` makes curl give up the transfer.
  if (job.dropped || job.header_bytes > kMostHeaderBytes) return 0;
  const std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response (after a 100 Continue): only its own headers count.
    job.retry_after.clear();
    job.headers_ended = false;
  }
  if (line == "\r\n" || line == "\n") job.headers_ended = true;
  const auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name)
      c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "retry-after") job.retry_after = Trim(line.substr(colon + 1));
  }
  return n;
}

// curl calls this also while no data moves, so a dropped request ends even when the server is
// silent; anything but 0 aborts.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<THttpFetcher::Job*>(user)->dropped ? 1 : 0;
}

// What the network did wrong, as opposed to the server (TLS, redirects, the
// protocol): asked again as soon as the network may be back.
bool NetworkFault(CURLcode rc) {
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    // The connection closed before the announced length had come.
    case CURLE_PARTIAL_FILE:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The worker's whole life: one transfer per turn of the loop, a further one for each redirect,
// then the answer posted to the main thread. The outcome starts as failed, so every early break,
// and a curl handle that could not be made, leaves a failure behind.
void THttpFetcher::Run(const std::shared_ptr<Job>& job) {
  online::Response response;
  response.outcome = online::Response::Outcome::kFailed;
  bool network_fault = false;
  // One deadline for everything: waits for a turn and redirects use up the same time.
  const Clock::time_point deadline = options_.pace.now() + options_.time_limit;
  std::string url = job->request.url;
  CURL* curl = curl_easy_init();
  for (int redirects = 0; curl != nullptr; ++redirects) {
    if (!WaitTurn(HostOf(url), *job)) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - options_.pace.now());
    // Less than a millisecond left is cut to 0, which curl would take as no limit of ours at all.
    if (left.count() <= 0) {
      response.error = "no answer in time";
      network_fault = true;
      break;
    }
    job->body.clear();
    job->header_bytes = 0;
    job->headers_ended = false;
    job->too_large = false;
    job->retry_after.clear();
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Redirects are followed by this loop, so that each one waits its turn at its own host and has
    // its scheme checked.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // One fresh connection per request, closed after it: nothing is ever
    // resent on a connection that turned out dead.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(left.count()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, job->request.user_agent.c_str());
    curl_slist* headers = nullptr;
    if (!job->request.accept.empty())
      headers = curl_slist_append(headers, ("Accept: " + job->request.accept).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (job->request.max_bytes != 0)
      curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(job->request.max_bytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, job.get());
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, job.get());
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    // Looked at before `rc`, as a drop makes curl report an error that is not the network's or the
    // server's.
    if (job->dropped) break;
    // Either OnBody ran over the cap, or curl saw an announced length above it and stopped before
    // the body.
    if (job->too_large || rc == CURLE_FILESIZE_EXCEEDED) {
      response.outcome = online::Response::Outcome::kTooLarge;
      break;
    }
    if (rc != CURLE_OK) {
      response.error =
          rc == CURLE_OPERATION_TIMEDOUT ? "no answer in time" : curl_easy_strerror(rc);
      network_fault = NetworkFault(rc);
      break;
    }
    if (!job->headers_ended) {
      response.error = "the answer broke off in its headers";
      break;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* next = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next);
    // A 3xx without a target, such as 304, is handed on as an ordinary answer.
    if (status >= 300 && status < 400 && next != nullptr) {
      // With a limit of 3, three redirects are followed and the fourth fails, after four requests.
      if (redirects >= options_.most_redirects) {
        response.error = "more than " + std::to_string(options_.most_redirects) + " redirects";
        break;
      }
      if (!Listed(options_.redirect_schemes, SchemeOf(next))) {
        response.error = "a redirect to an address that is not https";
        break;
      }
      // Copied, because the string belongs to the curl handle, which the next round resets.
      url = next;
      continue;
    }
    response.outcome = online::Response::Outcome::kAnswered;
    response.status = int(status);
    // Wall-clock time, since the header may name a calendar date.
    response.retry_after = http::RetryAfterSeconds(job->retry_after, std::time(nullptr));
    response.body = std::move(job->body);
    // The reader runs here on the worker, so it must not touch what belongs to the main thread.
    // Its result replaces the body; other statuses keep theirs.
    if (status == 200 && job->request.read) {
      response.read = job->request.read(response.body);
      response.body.clear();
      response.body.shrink_to_fit();
    }
    break;
  }
  if (curl != nullptr) curl_easy_cleanup(curl);
  if (response.outcome == online::Response::Outcome::kFailed)
    response.failure =
        network_fault ? online::Response::Failure::kNetwork : online::Response::Failure::kServer;
  // The job may stay in jobs_ until the next Get, so its memory is given back now.
  job->body.clear();
  job->body.shrink_to_fit();
  job->finished = true;
  if (job->dropped) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [job, response = std::move(response)]() mutable {
        // The handle may have gone between the posting and this call. Both happen on the main
        // thread, so the test holds until `done` runs.
        if (job->dropped || job->done == nullptr) return;
        // Moved out first: the callback may destroy its own handle, which clears job->done, and
        // must not be destroyed while running.
        Done done = std::move(job->done);
        job->done = nullptr;
        done(std::move(response));
      },
      Qt::QueuedConnection);
}
