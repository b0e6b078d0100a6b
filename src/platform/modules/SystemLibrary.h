// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dlfcn.h>

namespace modules {

// A system library that only some runs call (a disc's identifiers for the
// online databases, a sheet's code page, a drive's audio), mapped by the
// first call that needs it instead of by every start: each library the
// program names is opened, mapped and relocated before main. Found by its
// soname the way the dynamic linker finds the program's own libraries, and
// kept. Null when it is not there, with what dlopen said on stderr; each
// caller loads its library once (a function-local static).
void* SystemLibrary(const char* soname);

// The function `name` of `library`, as declared by the library's header
// (`decltype(::name)`); null for a null library or a missing function.
template <typename F>
F* Function(void* library, const char* name) {
  return library != nullptr ? reinterpret_cast<F*>(::dlsym(library, name)) : nullptr;
}

// The library's function `name` under its own name and declared type, so
// that the two cannot differ: QV_LIBRARY_FUNCTION(lib, discid_new).
#define QV_LIBRARY_FUNCTION(library, name) ::modules::Function<decltype(::name)>(library, #name)

// For a table of a library's functions under their own names, listed once
// as X(name) X(name)...: QV_LIBRARY_FIELD declares a member for each, and
// QV_LIBRARY_LOAD, with `lib`, `table` and a bool `whole` in scope, loads
// each and clears `whole` for one that is missing.
//
// The table of `soname`, filled by `fill(lib, table)`, which returns whether
// every function is there; null when the library or one of them is not.
// Called once by each table's own function-local static.
template <typename Table, typename Fill>
const Table* LoadTable(const char* soname, Fill fill) {
  void* lib = SystemLibrary(soname);
  if (lib == nullptr) return nullptr;
  static Table table;
  return fill(lib, table) ? &table : nullptr;
}
#define QV_LIBRARY_FIELD(name) decltype(::name)* name = nullptr;
#define QV_LIBRARY_LOAD(name)                  \
  table.name = QV_LIBRARY_FUNCTION(lib, name); \
  whole = whole && table.name != nullptr;

}  // namespace modules
