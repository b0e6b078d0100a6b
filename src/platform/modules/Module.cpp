// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/modules/Module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace modules {

namespace {

std::mutex folder_lock;
std::string& TestFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string BesideProgram(const std::string& relative) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Never a path that counts from the working folder, where anybody may
  // have put a file of that name: without the program's place, no module.
  if (error || !program.is_absolute()) return "";
  return (program.parent_path() / relative).lexically_normal().string();
}

std::string PathOf(const std::string& file) {
  {
    std::lock_guard lock(folder_lock);
    if (!TestFolder().empty()) return (std::filesystem::path(TestFolder()) / file).string();
  }
  return BesideProgram(std::string(QV_MODULES_FROM_PROGRAM) + "/" + file);
}

void SetFolderForTests(const std::string& folder) {
  std::lock_guard lock(folder_lock);
  TestFolder() = folder;
}

Entry LoadEntry(const std::string& path, const char* name, const std::string& what,
                std::string* why) {
  // A bare name would be looked for along the library path, a relative one
  // from the working folder: only the module the program installed is run.
  if (!std::filesystem::path(path).is_absolute()) {
    if (why)
      *why = "the " + what + "'s place is unknown (\"" + path + "\" is not an absolute path)";
    return {};
  }
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = ::dlerror();
    if (why) *why = "cannot load " + path + ": " + (error != nullptr ? error : "unknown error");
    return {};
  }
  void* function = ::dlsym(module, name);
  if (function == nullptr) {
    if (why) *why = path + " is not the player's " + what;
    ::dlclose(module);
    return {};
  }
  return {module, function};
}

}  // namespace modules
