// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// A failure of the database underneath. what() names the file and says the
// reason in words, fit to show a user; the statement that failed, when one
// did, is kept apart for a developer's eyes.
class Error : public std::runtime_error {
 public:
  Error(const std::string& what, int code, std::string statement = {})
      : std::runtime_error(what), code_(code), statement_(std::move(statement)) {}
  int Code() const { return code_; }
  const std::string& Statement() const { return statement_; }
  // Another connection held a lock the call needed for longer than the wait.
  bool Locked() const;

 private:
  int code_;
  std::string statement_;
};

// Value types, numbered as the registry numbers them. The program writes only
// strings; the others can exist in a store and are reported as what they are.
enum class ValueType : std::int32_t {
  String = 1,
  ExpandString = 2,  // text as String, with %VARIABLE% references left in
  Binary = 3,
  DWord = 4,        // 4 bytes, little-endian
  MultiString = 7,  // text as String, each string followed by one NUL
};

struct Value {
  ValueType type = ValueType::String;
  std::string data;  // a string's characters, no terminating NUL; may hold any byte
};

// A key as long as it exists. Ids are never reused, so a handle to a deleted
// key stays dead even when a key of the same name is created again.
using KeyId = std::int64_t;

// What happened when the database file was found damaged at open.
// Whatever could still be read from it was copied into the fresh file.
// The fresh file starts as the newest backup that SQLite finds whole, and
// every row that could still be read from the damaged file goes over it
// (those rows are newer, or the backup lacks them).
struct Recovery {
  std::string path;        // the store's file, now fresh
  std::string moved_to;    // where the damaged file was put
  std::string backup;      // the backup it started from; empty when none was whole
  std::size_t keys = 0;    // keys read back from the damaged file (the root not counted)
  std::size_t values = 0;  // values read back from the damaged file
};

// A hierarchical key/value store in one SQLite file, with registry rules:
// key paths separated by '\', names compared without regard to ASCII case
// (the case first written is kept), typed values, and every write committed
// and synced to disk before the call returns. Several Store objects, in this
// process or in others, may use one file at once; the last write wins.
//
// Main thread only: one Store is one SQLite connection.
class Store {
 public:
  // How long a call waits for another connection's lock before it fails.
  static constexpr int kLockWaitMs = 3000;

  // Opens the file, creating it (mode 0600) when missing; its directory must
  // exist. A file SQLite reports as damaged is moved aside and a fresh store
  // started with every key and value that could still be read from it (see
  // TakeRecovery). A file another program keeps locked past the wait opens
  // all the same (see TakeLockedAtOpen). Throws Error when the file cannot
  // be used.
  static std::shared_ptr<Store> Open(const std::string& path);

  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::string& Path() const { return path_; }

  // The top of the hierarchy (the user's root key). It cannot be deleted.
  static constexpr KeyId kRoot = 1;

  // The key at `path` below `parent`, or nothing when a part of it is
  // missing. An empty path names `parent` itself (when it still exists).
  std::optional<KeyId> OpenKey(KeyId parent, std::string_view path);
  // As OpenKey, creating what is missing. Throws Error.
  KeyId CreateKey(KeyId parent, std::string_view path);
  // Deletes the key at `path` below `parent` with all its subkeys and values.
  // False when there was no such key. Throws Error.
  bool DeleteKey(KeyId parent, std::string_view path);
  bool KeyExists(KeyId key);

  std::optional<Value> GetValue(KeyId key, std::string_view name);
  // Writes or replaces a value. Throws Error, also when `key` was deleted.
  void SetValue(KeyId key, std::string_view name, const Value& value);
  bool DeleteValue(KeyId key, std::string_view name);

  // Names as first written, in alphabetical order (ignoring ASCII case).
  std::vector<std::string> SubKeyNames(KeyId key);
  std::vector<std::string> ValueNames(KeyId key);

  // Runs `work` as one transaction: the keys it creates and the values it
  // writes reach the disk together when Batch returns, or, when `work`
  // throws, none of them do (the exception goes on to the caller). Inside,
  // the calls above do not commit on their own. Throws Error.
  void Batch(const std::function<void()>& work);

  // SQLite's integrity check over the whole file, then the page cache it
  // filled let go (it is a full read: not for the start, where the open
  // catches a file SQLite cannot read at all). A file found damaged is
  // moved aside and rebuilt as at open (TakeRecovery), on this same handle;
  // key ids from before may be gone then. Returns whether it was whole.
  // Throws Error when no fresh file can be made.
  bool CheckIntegrity();

  // Backups beside the file (`<file>.backup-1` the newest, `-2` the one
  // before), each a whole copy through SQLite's backup API, mode 0600. A
  // copy that fails SQLite's check replaces nothing. Written at each clean
  // close and at most hourly while running (the caller's timing). False,
  // with nothing changed, when the copy could not be made.
  static constexpr int kBackupsKept = 2;
  bool WriteBackup();
  std::string BackupPath(int n) const { return path_ + ".backup-" + std::to_string(n); }

  // Set once when Open moved a damaged file aside; the first call hands it
  // over, later calls give nothing, so the program tells the user once.
  std::optional<Recovery> TakeRecovery();
  // True once when Open found the file locked by another program for longer
  // than the wait. Its checks are then made by the first call that gets the
  // file (the damage check waits for the next open); until the lock goes,
  // calls fail with Locked() errors.
  bool TakeLockedAtOpen();

  // A number that moves when a change was committed to the file since the
  // last call, by this Store or by any other connection, in this process or
  // another. It may also move for a transaction that changed no row. This
  // handle's own commits cost nothing to see; other connections' cost a
  // statement and the file's locks, and are only looked for when
  // `look_outside` is set (the first call always looks). Throws Error.
  std::uint64_t Revision(bool look_outside = true);

  // Tests: called with the statement's SQL before each step of a statement,
  // so a test can see what a caller costs or act in the middle of a read.
  // Not called for transaction control (BEGIN, COMMIT).
  void SetStepHook(std::function<void(std::string_view sql)> hook) { step_hook_ = std::move(hook); }

 private:
  class Statement;
  class Transaction;
  // A statement prepared once and kept for the connection's life; in_use
  // while a Statement holds it, so a nested use of the same text prepares
  // its own.
  struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  explicit Store(std::string path);
  void Connect();
  // Finalizes the kept statements, then closes the connection.
  void Close();
  bool Healthy();
  void EnsureSchema();
  // Makes the settings and the schema sure when the open could not (locked).
  void Settle();
  // Moves the damaged file aside and starts a fresh one from the newest
  // whole backup and what can still be read from the damaged file.
  void Rebuild();
  // The newest backup that SQLite's check finds whole, copied over the
  // fresh file; its path, or empty.
  std::string RestoreBackup();
  // Fills the fresh store with what can still be read from the damaged file.
  void CopyBack(Recovery& recovery);
  KeyId PlaceKey(KeyId id, KeyId parent, std::string_view name);
  static int OnBusy(void* self, int count);
  void Exec(const char* sql);
  std::optional<KeyId> Child(KeyId parent, std::string_view name);
  [[noreturn]] void Fail(const std::string& doing, int code);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, Prepared, TextHash, std::equal_to<>> prepared_;
  std::optional<Recovery> recovery_;
  bool locked_at_open_ = false;
  bool unsettled_ = false;
  bool settling_ = false;
  // The busy handler: when the current wait began, and when a wait last ran
  // out with no call getting through since. For a while after that, calls
  // do not wait again, so a long lock costs the user one wait, not one per
  // call.
  static constexpr int kLockRetryAfterMs = 30000;
  std::int64_t busy_since_ms_ = 0;
  std::int64_t gave_up_at_ms_ = 0;
  bool gave_up_ = false;
  std::function<void(std::string_view)> step_hook_;
  // Revision: this connection's commits (SQLite's data_version leaves them
  // out) and what the last call saw.
  std::uint64_t commits_ = 0;
  std::optional<std::pair<std::int64_t, std::uint64_t>> seen_;
  std::uint64_t revision_ = 0;
};

// `$XDG_CONFIG_HOME/quorvane-cdplayer/registry.sqlite3`, with ~/.config when
// the variable is unset, empty or not an absolute path.
std::string DefaultPath();

// The process-wide store on DefaultPath(), opened on first use with its
// directories made (mode 0700) as needed. Throws Error.
std::shared_ptr<Store> DefaultStore();
// Replaces the process-wide store (tests; nullptr reopens from the
// environment on next use).
void SetDefaultStore(std::shared_ptr<Store> store);

}  // namespace store
