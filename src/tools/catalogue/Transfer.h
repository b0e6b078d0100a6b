// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/store/Store.h"
#include "tools/catalogue/RegFile.h"

// The player's part of the store and registry export files: the key
// `Quorvane\CD Player` below the user's root, with its settings and one
// subkey per disc, as `HKEY_CURRENT_USER\Quorvane\CD Player` on Windows.
namespace cattool {

inline constexpr char kStoreKey[] = "Quorvane\\CD Player";
inline constexpr char kRegistryKey[] = "HKEY_CURRENT_USER\\Quorvane\\CD Player";

// The key and everything below it, depth first: each key with its values,
// then its subkeys in alphabetical order. No keys when the store has none.
RegFile ExportCatalogue(store::Store& store);

struct ImportCount {
  int keys = 0;
  int values = 0;
};

// Adds and replaces the file's keys and values; deletes nothing. A key
// outside kRegistryKey refuses the whole file (FormatError with its line)
// before anything is written; the writes are one transaction, so a store
// that fails half way keeps none of them (store::Error). A disc's names
// (its "Artist", "Title" and "Track n" strings) keep the file's spelling
// and spacing, but lose control characters and direction overrides, have
// broken UTF-8 repaired and are capped as every stored name is
// (text/NameText.h).
ImportCount ImportCatalogue(const RegFile& file, store::Store& store);

}  // namespace cattool
