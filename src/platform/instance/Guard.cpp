// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance/Guard.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace instance {

namespace {

// Connections of this user that have not sent their request yet. A peer that
// connects and stays silent holds one place until newer ones push it out.
constexpr std::size_t kMaxPending = 8;
// Longer than any request; a longer message is not ours.
constexpr std::size_t kReadLimit = kMaxRequestBytes;

std::string FileStem(const std::string& name) {
  std::string stem;
  for (unsigned char c : name)
    stem += std::isalnum(c) ? char(std::tolower(c)) : '-';
  return stem;
}

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Fills `addr` for `path`; false when the path is too long for a socket.
bool SocketAddress(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

const sockaddr* Generic(const sockaddr_un& addr) {
  return reinterpret_cast<const sockaddr*>(&addr);
}

}  // namespace

bool PeerAllowed(uid_t peer, uid_t self) {
  return peer == self;
}

std::string FallbackBase() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') return cache;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::string(home) + "/.cache";
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return std::string(pw->pw_dir) + "/.cache";
  return {};
}

std::string PrivateDirectory(const std::string& base, std::string* problem) {
  if (base.empty() || base[0] != '/') {
    *problem = "no home folder for the single-instance lock";
    return {};
  }
  // Whoever may write into the base may move our folder away and put one of
  // theirs in its place: the base must be this user's and closed to writers.
  for (std::size_t cut = base.find('/', 1);; cut = base.find('/', cut + 1)) {
    const std::string part = base.substr(0, cut);
    if (::mkdir(part.c_str(), 0700) == 0) ::chmod(part.c_str(), 0700);
    if (cut == std::string::npos) break;
  }
  struct stat base_st {};
  if (::stat(base.c_str(), &base_st) != 0 || !S_ISDIR(base_st.st_mode)) {
    *problem = Errno("cannot use " + base);
    return {};
  }
  if (base_st.st_uid != ::geteuid() || (base_st.st_mode & 022) != 0) {
    *problem = base + " is not a folder of this user closed to others";
    return {};
  }
  const std::string dir = base + "/quorvane-cdplayer-" + std::to_string(::geteuid());
  if (::mkdir(dir.c_str(), 0700) == 0) {
    ::chmod(dir.c_str(), 0700);  // the umask may have taken more
    return dir;
  }
  if (errno != EEXIST) {
    *problem = Errno("cannot create " + dir);
    return {};
  }
  // Anyone may have made it first; use it only if it is ours alone.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    *problem = dir + " is not a private directory of this user";
    return {};
  }
  return dir;
}

namespace {

// Anyone who may write into the folder may delete the lock or the socket and
// so turn the one-player rule off.
std::string WhyNotPrivate(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return Errno(dir);
  if (!S_ISDIR(st.st_mode)) return dir + " is not a directory";
  if (st.st_uid != ::geteuid()) return dir + " belongs to another user";
  if ((st.st_mode & 077) != 0) return dir + " is open to other users";
  return {};
}

// What lies at the socket's place and is no socket is nobody's to remove.
std::string WhyNoSocketPlace(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISSOCK(st.st_mode)) return {};
  return path + " is not a socket";
}

std::string SocketPath(const std::string& dir, const std::string& name) {
  return dir + "/" + FileStem(name) + ".sock";
}

std::string LockPath(const std::string& dir, const std::string& name) {
  return dir + "/" + FileStem(name) + ".lock";
}

// Whether a running instance holds the lock file (a shared lock is refused
// while it holds its exclusive one).
bool LockHeld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // lets go of the shared lock, if it was had
  return held;
}

}  // namespace

std::string InstanceDirectory(const std::string& name, const std::string& fallback_base,
                              std::string* problem, std::string* warning) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string why;
  if (runtime && runtime[0] == '/') {
    why = WhyNotPrivate(runtime);
    if (why.empty()) {
      why = WhyNoSocketPlace(SocketPath(runtime, name));
      // A player that started before the socket's place was taken still
      // holds the lock here: this start must find it, and say it cannot
      // reach it, rather than run a second player in the fall-back.
      if (why.empty() || LockHeld(LockPath(runtime, name))) return runtime;
    }
  }
  std::string dir = PrivateDirectory(fallback_base, problem);
  if (dir.empty()) return dir;
  if (const std::string taken = WhyNoSocketPlace(SocketPath(dir, name)); !taken.empty()) {
    *problem = taken;
    return {};
  }
  if (!why.empty()) *warning = why + "; using " + dir + " instead";
  return dir;
}

std::string Guard::Request(const std::string& name) {
  return name + ": come forward\n";
}

Guard::Guard(std::string name, Ask ask) : name_(std::move(name)), ask_(std::move(ask)) {
  dir_ = InstanceDirectory(name_, FallbackBase(), &problem_, &warning_);
  Acquire();
}

Guard::Guard(std::string dir, std::string name, Ask ask)
    : dir_(std::move(dir)), name_(std::move(name)), ask_(std::move(ask)) {
  Acquire();
}

Guard::~Guard() {
  if (ask_fd_ >= 0) ::close(ask_fd_);
  while (!pending_.empty())
    Drop(pending_.front());
  if (listen_fd_ >= 0) {
    // Gone before the lock is, so it never takes a successor's socket.
    ::unlink(socket_path_.c_str());
    ::close(listen_fd_);
  }
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void Guard::Acquire() {
  if (dir_.empty()) return;  // unguarded; problem_ says why
  lock_path_ = LockPath(dir_, name_);
  socket_path_ = SocketPath(dir_, name_);
  lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) {
    problem_ = Errno("cannot open " + lock_path_);
    return;
  }
  int rc;
  do
    rc = ::flock(lock_fd_, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return;
  const bool taken = errno == EWOULDBLOCK;
  if (!taken) problem_ = Errno("cannot lock " + lock_path_);
  ::close(lock_fd_);
  lock_fd_ = -1;
  if (taken) {
    duplicate_ = true;
    SendRequest();
  }
}

void Guard::SendRequest() {
  const std::string unreached = "a player is running, but cannot be reached at " + socket_path_;
  sockaddr_un addr;
  if (!SocketAddress(socket_path_, addr)) {
    problem_ = unreached + ": the path is too long for a socket";
    return;
  }
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    problem_ = Errno(unreached);
    return;
  }
  // Non-blocking: a running instance that does not accept (its queue full,
  // or not answering yet) must not hold this start up.
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::connect(fd, Generic(addr), sizeof addr) == 0 &&
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
      PeerAllowed(peer.uid, ::geteuid())) {
    // Only to a player of this user: another's socket in our place hears
    // nothing from us.
    const std::string request = EncodeRequest(name_, ask_);
    delivered_ = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                 ssize_t(request.size());
  }
  if (!delivered_) {
    problem_ = Errno(unreached);
    ::close(fd);
    return;
  }
  ask_fd_ = fd;  // kept for the answer
}

bool Guard::AwaitAnswer(int timeout_ms) {
  if (ask_fd_ < 0) return false;
  pollfd p{ask_fd_, POLLIN, 0};
  int rc;
  do
    rc = ::poll(&p, 1, timeout_ms);
  while (rc < 0 && errno == EINTR);
  char buf[kMaxPathBytes * 2 + 16];
  const ssize_t n = rc == 1 ? ::recv(ask_fd_, buf, sizeof buf, MSG_DONTWAIT) : -1;
  ::close(ask_fd_);
  ask_fd_ = -1;
  if (n == 0) return true;  // a player that hangs up without answering took it
  if (n < 0) {
    problem_ = "the running player did not answer";
    return false;
  }
  const std::optional<std::string> refusal = DecodeAnswer(std::string_view(buf, std::size_t(n)));
  refusal_ = refusal ? *refusal : "the running player's answer is unreadable";
  return true;
}

bool Guard::StartAnswering() {
  if (Answering()) return true;
  if (duplicate_ || lock_fd_ < 0) return false;  // not ours to answer
  sockaddr_un addr;
  if (!SocketAddress(socket_path_, addr)) {
    problem_ = socket_path_ + " is too long for a socket";
    return false;
  }
  // A socket left by an instance that died; the lock makes it ours. Nothing
  // else at that place is removed.
  if (const std::string why = WhyNoSocketPlace(socket_path_); !why.empty()) {
    problem_ = why;
    return false;
  }
  ::unlink(socket_path_.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || ::bind(fd, Generic(addr), sizeof addr) != 0 ||
      ::chmod(socket_path_.c_str(), 0600) != 0 || ::listen(fd, int(kMaxPending)) != 0) {
    problem_ = Errno("cannot listen on " + socket_path_);
    if (fd >= 0) ::close(fd);
    ::unlink(socket_path_.c_str());
    return false;
  }
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = fd;
  if (epoll_fd_ < 0 || ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
    problem_ = Errno("cannot watch " + socket_path_);
    ::close(fd);
    ::unlink(socket_path_.c_str());
    return false;
  }
  listen_fd_ = fd;
  return true;
}

int Guard::Poll() {
  if (!Answering()) return 0;
  int requests = 0;
  ReadPending(requests);
  AcceptPending(requests);
  return requests;
}

void Guard::AcceptPending(int& requests) {
  while (true) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: nothing more waiting
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        !PeerAllowed(peer.uid, ::geteuid())) {
      ::close(fd);  // not a word is read from another user
      continue;
    }
    // A start sends right after connecting, so its request is normally
    // here already; only a connection still silent has to wait.
    const Read got = ReadOne(fd);
    if (got != Read::Silent) {
      requests += got == Read::Request;
      ::close(fd);
      continue;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = fd;
    if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
      ::close(fd);
      continue;
    }
    pending_.push_back(fd);
    if (pending_.size() > kMaxPending) Drop(pending_.front());
  }
}

void Guard::ReadPending(int& requests) {
  for (const int fd : std::deque<int>(pending_)) {
    const Read got = ReadOne(fd);
    if (got == Read::Silent) continue;
    requests += got == Read::Request;
    Drop(fd);  // one message per connection, whatever it was
  }
}

Guard::Read Guard::ReadOne(int fd) {
  std::string buf(kReadLimit, '\0');
  // MSG_TRUNC gives the size of the whole message, so an overlong one is
  // told apart from one that fits.
  const ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT | MSG_TRUNC);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Read::Silent;
  if (n <= 0) return Read::Other;  // the peer hung up, or an empty message
  std::string why;
  std::optional<Ask> ask;
  if (std::size_t(n) > buf.size()) {
    why = "longer than " + std::to_string(kMaxRequestBytes) + " bytes";
  } else {
    ask = DecodeRequest(std::string_view(buf.data(), std::size_t(n)), name_, &why);
  }
  const std::string answer = EncodeAnswer(ask ? Answer(*ask) : why);
  // The peer may be gone or not reading; the answer is never waited for.
  ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (!ask && OnRefused) OnRefused(why);
  return ask ? Read::Request : Read::Other;
}

std::string Guard::Answer(const Ask& ask) {
  if (OnRequest) return OnRequest(ask);
  if (ask.kind != Ask::Kind::kComeForward) return "this player takes no such request";
  if (OnComeForward) OnComeForward();
  return {};
}

void Guard::Drop(int fd) {
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
  ::close(fd);
  pending_.erase(std::find(pending_.begin(), pending_.end(), fd));
}

}  // namespace instance
