// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace files {

namespace {

// Text for the `why` fields: both ways a path can lack a file share one phrase, and any other
// error is strerror's text with a small first letter, so EACCES reads "permission denied".
std::string ErrnoText(int error) {
  if (error == ENOENT || error == ENOTDIR) return "no such file";
  std::string text = std::strerror(error);
  // The cast matters: tolower is undefined for a negative char other than EOF.
  if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Picks the largest unit that divides the size exactly, so the limit is never rounded: 1048576
// gives "1 MiB", 2048 gives "2 KiB", 1536 stays "1536 bytes".
std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string KindProblem(unsigned mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a FIFO, not a file";
  if (S_ISCHR(mode)) return "a character device, not a file";
  if (S_ISBLK(mode)) return "a block device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISLNK(mode)) return "a link, not a file";
  return "not a regular file";
}

Opened OpenForReading(const std::string& path, const Kind& kind) {
  Opened opened;
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and
  // is refused below without a byte read. O_NOCTTY: a terminal does not
  // become ours.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  // O_NOFOLLOW concerns only the last part of the path; links among the folders above it are still
  // followed.
  if (!kind.follow_links) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    // Kept at once, because the lstat calls below may overwrite errno.
    const int error = errno;
    struct stat st {};
    // ELOOP also comes from a chain of too many links among the folders, so lstat confirms that
    // the path itself is a link; otherwise the error ends up as kUnreadable.
    if (error == ELOOP && !kind.follow_links && ::lstat(path.c_str(), &st) == 0 &&
        S_ISLNK(st.st_mode)) {
      opened.problem = Problem::kLink;
      opened.why = "a link, not a file";
    } else if (error == ENOENT || error == ENOTDIR) {
      opened.problem = Problem::kMissing;
      opened.why = ErrnoText(error);
    } else if (error == ENXIO || error == ENODEV || error == EISDIR) {
      // A socket, or a device without its driver: nothing to read anyway.
      opened.problem = Problem::kNotRegular;
      opened.why = ::lstat(path.c_str(), &st) == 0 ? KindProblem(st.st_mode) : ErrnoText(error);
    } else {
      opened.problem = Problem::kUnreadable;
      opened.why = ErrnoText(error);
    }
    return opened;
  }
  struct stat st {};
  // Asks the descriptor, not the path, so the checks hold for the very file that will be read,
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    opened.problem = Problem::kUnreadable;
    opened.why = ErrnoText(errno);
    ::close(fd);
    return opened;
  }
  if (!S_ISREG(st.st_mode)) {
    opened.problem = Problem::kNotRegular;
    opened.why = KindProblem(st.st_mode);
    ::close(fd);
    return opened;
  }
  // The sign is tested first, since a negative size would turn into a huge unsigned one. A file of
  // exactly max_bytes passes.
  if (st.st_size < 0 || std::uint64_t(st.st_size) > kind.max_bytes) {
    opened.problem = Problem::kTooBig;
    opened.why = "larger than " + SizeText(kind.max_bytes);
    ::close(fd);
    return opened;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Set only after every check, so fd >= 0 goes with Problem::kNone and each refusal leaves it at
  // -1.
  opened.fd = fd;
  return opened;
}

// `problem` and `why` may be null, `bytes` may not. When the open is refused `bytes` keeps its old
// content; when reading fails later it is left empty.
bool ReadWhole(const std::string& path, const Kind& kind, std::string* bytes, Problem* problem,
               std::string* why) {
  const Opened opened = OpenForReading(path, kind);
  if (problem) *problem = opened.problem;
  if (opened.fd < 0) {
    if (why) *why = opened.why;
    return false;
  }
  bytes->clear();
  char buffer[16384];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(opened.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      if (problem) *problem = Problem::kUnreadable;
      if (why) *why = ErrnoText(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    // A file that grows while it is read is held to the same cap.
    if (bytes->size() + std::size_t(got) > kind.max_bytes) {
      if (problem) *problem = Problem::kTooBig;
      if (why) *why = "larger than " + SizeText(kind.max_bytes);
      ok = false;
      break;
    }
    bytes->append(buffer, std::size_t(got));
  }
  ::close(opened.fd);
  if (!ok) bytes->clear();
  return ok;
}

bool MoveAside(const std::string& path, const std::string& what, const std::string& why) {
  struct stat st {};
  // lstat looks at a link itself, not its target. Nothing there means the path is already free;
  // any other failure returns false without a line on stderr.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (st.st_uid != ::getuid()) {
    std::fprintf(stderr, "quorvane-cdplayer: %s %s is %s and not ours; it is left as it is\n",
                 what.c_str(), path.c_str(), why.c_str());
    return false;
  }
  const std::string target = path + ".odd-" + std::to_string(std::time(nullptr));
  // RENAME_NOREPLACE keeps an earlier file moved aside in the same second from being overwritten.
  // EINVAL means the file system lacks that flag, and only then is plain rename tried; errno below
  // belongs to whichever call failed last.
  if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0 &&
      (errno != EINVAL || ::rename(path.c_str(), target.c_str()) != 0)) {
    std::fprintf(stderr, "quorvane-cdplayer: %s %s is %s and cannot be moved aside: %s\n",
                 what.c_str(), path.c_str(), why.c_str(), std::strerror(errno));
    return false;
  }
  std::fprintf(stderr, "quorvane-cdplayer: %s %s was %s; moved aside to %s\n", what.c_str(),
               path.c_str(), why.c_str(), target.c_str());
  return true;
}

}  // namespace files
