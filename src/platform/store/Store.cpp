// SPDX-License-Identifier: GPL-3.0-or-later
// The registry's semantics on the store: keys, values and the handles to
// them. Opening the file, its locks, checks and backups are in StoreFile.cpp.
#include "platform/store/Store.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/StoreStatement.h"

namespace store {

// The schema. A key is a row of reg_keys under its parent; the root (id 1, no
// parent) is the user's top key. Names compare with NOCASE, so "Repeat" and
// "REPEAT" are one name, and a name keeps the case it was first written in
// (NOCASE folds ASCII letters only; the program's own names are ASCII).
// AUTOINCREMENT keeps ids from being reused, so a handle to a deleted key
// cannot land on a newer one. Data is a blob: readers take its stored length.
// user_version 1 marks this layout.
//
// Durability: each write is its own transaction in SQLite's default rollback
// journal with synchronous = FULL, so it is on disk when the call returns. No
// WAL: a read-only file stays readable, and no shared-memory file sits beside
// the store.
extern const char kStoreSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(
  id     INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES reg_keys(id) ON DELETE CASCADE,
  name   TEXT NOT NULL COLLATE NOCASE,
  UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS reg_values(
  key  INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, name));
INSERT OR IGNORE INTO reg_keys(id, parent, name) VALUES(1, NULL, '');
PRAGMA user_version = 1;
)sql";

namespace {

std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto cut = path.find('\\');
    parts.push_back(path.substr(0, cut));
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}

bool ValidParts(const std::vector<std::string_view>& parts) {
  for (auto p : parts)
    if (p.empty()) return false;
  return true;
}

}  // namespace

void Store::EnsureSchema() {
  // Only a file that lacks the layout is written to here, so a read-only
  // file that has it still opens for reading.
  Statement tables(*this,
                   "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                   "name IN ('reg_keys', 'reg_values')");
  if (tables.Step() && tables.Int(0) == 2) {
    Statement root(*this, "SELECT count(*) FROM reg_keys WHERE id = 1");
    if (root.Step() && root.Int(0) == 1) return;
  }
  Transaction t(*this);
  Exec(kStoreSchema);
  t.Commit();
}

std::optional<KeyId> Store::Child(KeyId parent, std::string_view name) {
  Statement find(*this, "SELECT id FROM reg_keys WHERE parent = ?1 AND name = ?2");
  find.Bind(1, parent).BindText(2, name);
  if (find.Step()) return find.Int(0);
  return std::nullopt;
}

bool Store::KeyExists(KeyId key) {
  Statement find(*this, "SELECT 1 FROM reg_keys WHERE id = ?1");
  find.Bind(1, key);
  return find.Step();
}

std::optional<KeyId> Store::OpenKey(KeyId parent, std::string_view path) {
  if (path.empty()) return KeyExists(parent) ? std::optional<KeyId>(parent) : std::nullopt;
  const auto parts = SplitPath(path);
  if (!ValidParts(parts)) return std::nullopt;
  std::optional<KeyId> key = parent;
  for (auto part : parts) {
    key = Child(*key, part);
    if (!key) break;
  }
  return key;
}

KeyId Store::CreateKey(KeyId parent, std::string_view path) {
  if (path.empty()) {
    if (KeyExists(parent)) return parent;
    throw Error(path_ + ": the key was deleted", SQLITE_CONSTRAINT_FOREIGNKEY);
  }
  const auto parts = SplitPath(path);
  if (!ValidParts(parts))
    throw Error(path_ + ": an empty key name in \"" + std::string(path) + "\"", SQLITE_MISUSE);
  Transaction t(*this);
  KeyId key = parent;
  for (auto part : parts) {
    if (auto child = Child(key, part)) {
      key = *child;
      continue;
    }
    Statement add(*this, "INSERT INTO reg_keys(parent, name) VALUES(?1, ?2)");
    add.Bind(1, key).BindText(2, part).Step();
    key = sqlite3_last_insert_rowid(db_);
  }
  t.Commit();
  return key;
}

bool Store::DeleteKey(KeyId parent, std::string_view path) {
  if (path.empty()) return false;
  Transaction t(*this);
  const auto key = OpenKey(parent, path);
  if (!key || *key == kRoot) return false;
  static const char kSubtree[] =
      "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
      "SELECT k.id FROM reg_keys k JOIN sub ON k.parent = sub.id) ";
  Statement values(*this,
                   (std::string(kSubtree) + "DELETE FROM reg_values WHERE key IN sub").c_str());
  values.Bind(1, *key).Step();
  Statement keys(*this, (std::string(kSubtree) + "DELETE FROM reg_keys WHERE id IN sub").c_str());
  keys.Bind(1, *key).Step();
  t.Commit();
  return true;
}

std::optional<Value> Store::GetValue(KeyId key, std::string_view name) {
  Statement get(*this, "SELECT type, data FROM reg_values WHERE key = ?1 AND name = ?2");
  get.Bind(1, key).BindText(2, name);
  if (!get.Step()) return std::nullopt;
  return Value{ValueType(get.Int(0)), get.Bytes(1)};
}

void Store::SetValue(KeyId key, std::string_view name, const Value& value) {
  // One statement is one transaction: committed and synced when Step returns.
  Statement set(*this,
                "INSERT INTO reg_values(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
                "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  set.Bind(1, key).BindText(2, name).Bind(3, std::int64_t(value.type)).BindBlob(4, value.data);
  set.Step();
}

bool Store::DeleteValue(KeyId key, std::string_view name) {
  Statement del(*this, "DELETE FROM reg_values WHERE key = ?1 AND name = ?2");
  del.Bind(1, key).BindText(2, name).Step();
  return sqlite3_changes(db_) > 0;
}

std::vector<std::string> Store::SubKeyNames(KeyId key) {
  Statement list(*this, "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY name");
  list.Bind(1, key);
  std::vector<std::string> names;
  while (list.Step())
    names.push_back(list.Bytes(0));
  return names;
}

std::vector<std::string> Store::ValueNames(KeyId key) {
  Statement list(*this, "SELECT name FROM reg_values WHERE key = ?1 ORDER BY name");
  list.Bind(1, key);
  std::vector<std::string> names;
  while (list.Step())
    names.push_back(list.Bytes(0));
  return names;
}

void Store::Batch(const std::function<void()>& work) {
  Transaction t(*this);
  work();
  t.Commit();
}

std::uint64_t Store::Revision(bool look_outside) {
  // data_version moves only for other connections' commits (it compares the
  // file's change counter when the read starts); the commit hook counts ours.
  std::int64_t outside = seen_ ? seen_->first : 0;
  if (look_outside || !seen_) {
    Statement version(*this, "PRAGMA data_version");
    version.Step();
    outside = version.Int(0);
  }
  const std::pair<std::int64_t, std::uint64_t> now{outside, commits_};
  if (seen_ && *seen_ != now) ++revision_;
  seen_ = now;
  return revision_;
}

}  // namespace store
