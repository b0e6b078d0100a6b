// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace store {

// The SQL that lays out a fresh store (Store.cpp).
extern const char kStoreSchema[];

// Rows read back from a damaged store file, as they were stored.
struct SalvagedKey {
  std::int64_t id = 0;
  std::int64_t parent = 0;
  std::string name;
};
struct SalvagedValue {
  std::int64_t key = 0;
  std::string name;
  std::int32_t type = 0;
  std::string data;
};
struct Salvage {
  std::vector<SalvagedKey> keys;  // in id order, so a parent comes before its children
  std::vector<SalvagedValue> values;
};

// Every key and value row that can still be read from the store file at
// `path`, which SQLite reported as damaged. The file is only read, never
// changed, and not trusted: its two tables are used only when the file
// describes them exactly as the store makes them, nothing the file holds is
// run (no triggers, views or functions of its own), pages that cannot be
// read are stepped over, and rows that do not have the store's shapes are
// left out. Nothing at all when even the file's table list cannot be read.
Salvage SalvageFile(const std::string& path);

}  // namespace store
