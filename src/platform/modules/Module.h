// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The player's modules: shared objects of its own, installed in one folder
// relative to the program, that hold libraries most runs never need, so
// those are mapped only by the runs that use them.
namespace modules {

// The module `file` in the modules' folder, the same relative to the
// program in the build tree as installed; "" when the program's own place
// cannot be read. Only an absolute path is ever loaded.
std::string PathOf(const std::string& file);

// A `relative` path (to a file) from the running program's folder, made
// absolute; "" when the program's place cannot be read.
std::string BesideProgram(const std::string& relative);

// Test programs do not sit where the player does: they name the folder
// their modules were built in (absolute) before the first PathOf.
void SetFolderForTests(const std::string& folder);

// The module at `path` and its function `name`. Only an absolute path is
// loaded, never one looked for along the library path or from the working
// folder. When either cannot be had, the module is let go of again and both
// are null, with why in `why`; `what` names the module in that reason.
struct Entry {
  void* module = nullptr;  // for dlclose, if it is ever to go
  void* function = nullptr;
};
Entry LoadEntry(const std::string& path, const char* name, const std::string& what,
                std::string* why);

}  // namespace modules
