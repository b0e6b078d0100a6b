// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/modules/SystemLibrary.h"

#include <cstdio>

namespace modules {

void* SystemLibrary(const char* soname) {
  // RTLD_NOW as the program's own libraries are bound (-z now): a missing
  // function fails here, not in the middle of a read.
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = ::dlerror();
    std::fprintf(stderr, "quorvane-cdplayer: cannot load %s: %s\n", soname,
                 error != nullptr ? error : "unknown error");
  }
  return library;
}

}  // namespace modules
