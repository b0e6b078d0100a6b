// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <deque>
#include <functional>
#include <string>

#include "platform/instance/Request.h"

namespace instance {

// The name a running player is known by.
inline constexpr char kInstanceName[] = "Quorvane Cdplayer";

// One running player per user. The first start holds an flock on
// `<dir>/quorvane-cdplayer.lock` (the name in lower case, '-' for the rest)
// for its whole life; the kernel drops it when the process ends, however it
// ends, so a crash never blocks the next start. A later start finds the lock
// taken, sends its request (Request.h: come forward, open discs, a remote
// command) over the Unix socket beside it (`.sock`), may wait for the answer
// (AwaitAnswer), and should then exit. The lock file stays on disk:
// removing it would let two starts lock two different files.
//
// The first start answers only once the program calls StartAnswering (when
// it has its final title); until then a later start reaches nobody, and says
// so (RequestDelivered false, Problem why). Requests then arrive as follows,
// all on the main thread:
// watch NotifyFd() for reading (a QSocketNotifier does) and call Poll() when
// it is readable, or call Poll() from a timer. Poll never blocks; it calls
// OnRequest once for each valid request from a process of this user and
// sends back what that returns; a malformed one is answered with its reason
// and told to OnRefused.
class Guard {
 public:
  // Takes the lock in InstanceDirectory(name, FallbackBase()), or, when another
  // instance holds it, sends `ask` to that one.
  explicit Guard(std::string name = kInstanceName, Ask ask = {});
  // The same in exactly `dir`.
  Guard(std::string dir, std::string name, Ask ask = {});
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  // Another instance runs: this start should end (exit code 0).
  bool IsDuplicate() const { return duplicate_; }
  // For a duplicate: whether the running instance got the request (false
  // while it has not started answering).
  bool RequestDelivered() const { return delivered_; }
  // Why the guard could not do its work (the start then counts as the first
  // instance, unguarded), or, for a duplicate, why the request did not
  // reach the running one; empty when all is well.
  const std::string& Problem() const { return problem_; }
  // One line for the user when the guard went to the private fall-back
  // folder instead of the runtime folder; empty otherwise.
  const std::string& Warning() const { return warning_; }

  // For a delivered request: waits at most `timeout_ms` for the running
  // instance's answer. True when it answered (Refusal then says whether it
  // took the request) or hung up without a word, as players before answers
  // did; false, with Problem, when no answer came in time.
  bool AwaitAnswer(int timeout_ms);
  // The running instance's one line on why it refused; empty when it took it.
  const std::string& Refusal() const { return refusal_; }

  // First instance only: begin accepting requests. False when the socket
  // cannot be made (see Problem).
  bool StartAnswering();
  bool Answering() const { return listen_fd_ >= 0; }
  // Readable when Poll has something to do; -1 while not answering.
  int NotifyFd() const { return Answering() ? epoll_fd_ : -1; }
  // Handles what is waiting and returns the number of valid requests.
  int Poll();

  // A valid request; returns the refusal sent back, empty to accept. Unset,
  // a "come forward" calls OnComeForward and anything else is refused.
  std::function<std::string(const Ask&)> OnRequest;
  std::function<void()> OnComeForward;
  // A message that is no request, with why (one short phrase).
  std::function<void(const std::string&)> OnRefused;

  // The "come forward" request's exact bytes for this instance name.
  static std::string Request(const std::string& name);

 private:
  void Acquire();
  void SendRequest();
  enum class Read { Request, Other, Silent };
  void AcceptPending(int& requests);
  void ReadPending(int& requests);
  // Reads and answers the one message of `fd`.
  Read ReadOne(int fd);
  std::string Answer(const Ask& ask);
  void Drop(int fd);

  std::string dir_;
  std::string name_;
  std::string lock_path_;
  std::string socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int epoll_fd_ = -1;
  std::deque<int> pending_;  // accepted, same user, request not read yet
  Ask ask_;                  // what a duplicate sends
  int ask_fd_ = -1;          // a duplicate's connection, for the answer
  std::string refusal_;
  bool duplicate_ = false;
  bool delivered_ = false;
  std::string problem_;
  std::string warning_;
};

// Whether a peer with these credentials may ask this process to come
// forward: only a process of the same user.
bool PeerAllowed(uid_t peer, uid_t self);

// Where an instance of `name` keeps its lock and socket: `$XDG_RUNTIME_DIR`
// when that is an absolute path to a directory of this user closed to
// everyone else, in which the socket's name is free or a socket (or whose
// lock a running instance holds); otherwise PrivateDirectory(fallback_base),
// with one line in `warning` when the runtime folder was set but refused.
// Every start of the user decides alike, so all of them meet in the same
// folder. Empty, with `problem` filled in, when there is no usable directory
// (the fall-back's socket place, too, may hold something else).
std::string InstanceDirectory(const std::string& name, const std::string& fallback_base,
                              std::string* problem, std::string* warning);

// The user's own cache folder (`$XDG_CACHE_HOME`, else ~/.cache), where the
// fall-back lies: no other user can make or hold anything there, as they
// could in /tmp. Empty when there is no home.
std::string FallbackBase();

// `<base>/quorvane-cdplayer-<uid>`, made with mode 0700 when missing (and
// `base` too). Used only when `base` is this user's folder that nobody else
// may write in, and an existing one only when it is a real directory (no
// symlink) owned by this user and closed to everyone else; otherwise empty,
// with `problem`.
std::string PrivateDirectory(const std::string& base, std::string* problem);

}  // namespace instance
