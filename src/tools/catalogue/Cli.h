// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The command line of quorvane-catalogue.
namespace cattool {

enum ExitCode {
  kExitOk = 0,
  kExitFailed = 1,  // the file, the store or the output failed; the message says why
  kExitUsage = 2,
};

struct Streams {
  std::istream& in;   // "import -" reads it
  std::ostream& out;  // "export" without a file writes it
  std::ostream& err;
  // Whether `out` is a terminal: UTF-16 there shows as spaced, garbled text.
  bool out_is_terminal = false;
};

// Runs the program on its arguments (without the program name).
int Run(const std::vector<std::string>& args, Streams io);

}  // namespace cattool
