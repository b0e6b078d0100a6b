// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <limits>
#include <string>

// Every file the program reads comes from outside: a FIFO in its place would
// block the open, a link to /dev/zero or a huge file would be read without
// end. One way in for all of them, which never blocks, takes only a regular
// file, and refuses one larger than a file of its kind ever is.
namespace files {

struct Kind {
  std::size_t max_bytes = std::numeric_limits<std::size_t>::max();
  // A file the program made itself is never a link; one the user names
  // (a disc image) may well be.
  bool follow_links = false;
};

enum class Problem {
  kNone,
  kMissing,     // no such file
  kLink,        // a symbolic link where none is expected
  kNotRegular,  // a folder, a FIFO, a device, a socket
  kTooBig,
  kUnreadable,  // access denied, an I/O error
};

struct Opened {
  int fd = -1;  // open for reading, blocking as usual; the caller closes it
  Problem problem = Problem::kNone;
  std::string why;  // "a FIFO, not a file", "larger than 1 MiB", ...
};

// Opens `path` for reading with O_NONBLOCK (and O_NOFOLLOW unless the kind
// follows links), then checks what was opened: a regular file within the
// kind's size.
Opened OpenForReading(const std::string& path, const Kind& kind);

// The whole file through OpenForReading; it may not grow past the cap while
// read either. False with the reason.
bool ReadWhole(const std::string& path, const Kind& kind, std::string* bytes, Problem* problem,
               std::string* why);

// Why a path that exists is not something to read as a file ("" for a
// regular file).
std::string KindProblem(unsigned mode);

// Moves an odd file (a problem other than kMissing or kUnreadable) of
// ours out of the way to `<path>.odd-<seconds since 1970>`, so that the
// program can make a proper one, and says so in one line on stderr, with
// `what` naming it ("the lookup memory"). A file of another user is left
// where it is, also with one line. True when the path is free now.
bool MoveAside(const std::string& path, const std::string& what, const std::string& why);

}  // namespace files
