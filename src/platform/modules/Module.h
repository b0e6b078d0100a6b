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

// Loads the module at `path`: only an absolute path, never one looked for
// along the library path or from the working folder. Null, with why in
// `why`, when it cannot; `what` names the module in that reason.
void* Load(const std::string& path, const std::string& what, std::string* why);

// The module's function `name`, or null with why.
void* Find(void* module, const char* name, const std::string& path, const std::string& what,
           std::string* why);

}  // namespace modules
