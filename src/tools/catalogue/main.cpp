// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-catalogue: the player's catalogue to and from registry export files.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/catalogue/Cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cattool::Run(args, {std::cin, std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1});
}
