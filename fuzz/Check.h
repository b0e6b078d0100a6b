// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>

// What a fuzz target holds true of the code it drives. A failed check says
// which, then aborts, which libFuzzer reports as a crash, saving the input.
#define FUZZ_CHECK(cond)                                  \
  do {                                                    \
    if (!(cond)) fuzz::Failed(#cond, __FILE__, __LINE__); \
  } while (0)

namespace fuzz {

inline int& ReportFd() {
  static int fd = 2;
  return fd;
}

// Keeps a way to the terminal for Failed when libFuzzer closes stderr
// (-close_fd_mask=2); call from LLVMFuzzerInitialize.
inline void KeepReportFd() {
  ReportFd() = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
}

[[noreturn]] inline void Failed(const char* what, const char* file, int line) {
  ::dprintf(ReportFd(), "%s:%d: check failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz
