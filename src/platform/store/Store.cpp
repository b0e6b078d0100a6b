// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/Store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/files/SafeFile.h"
#include "platform/store/Salvage.h"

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

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsLock(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Why a call failed, in words a user reads; SQLite's own text where it has
// nothing better, never a statement.
std::string Reason(sqlite3* db, int code) {
  const int system = db ? sqlite3_system_errno(db) : 0;
  const std::string errno_text = system != 0 ? std::string(": ") + std::strerror(system) : "";
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "another program keeps it locked";
    case SQLITE_READONLY:
      return "it cannot be written (read-only)";
    case SQLITE_FULL:
      return "the disk is full";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return "it is damaged";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "access is denied";
    case SQLITE_CANTOPEN:
      return "it cannot be opened" + errno_text;
    case SQLITE_IOERR:
      return "reading or writing it failed" + errno_text;
    default:
      return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  }
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Thrown inside Open when SQLite says the file is damaged.
struct Damaged {};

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

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Renames without ever replacing a file that is already there.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: a hard link fails on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  return ::unlink(from.c_str()) == 0;
}

// Moves the damaged file to `<path>.damaged-<stamp>` (with a number added
// when that name is taken). Journal files still beside it belong to it and
// go along, so they stay with it and are never paired with the fresh file.
std::string MoveAside(const std::string& path) {
  const std::string base = path + ".damaged-" + Stamp();
  std::string target = base;
  for (int n = 2; !RenameNoReplace(path, target); ++n) {
    if (errno != EEXIST || n > 1000)
      throw Error(
          "Cannot move the damaged settings file " + path + " aside: " + std::strerror(errno),
          SQLITE_CANTOPEN);
    target = base + "-" + std::to_string(n);
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    if (Exists(path + suffix)) RenameNoReplace(path + suffix, target + suffix);
  }
  return target;
}

// SQLite opens the store and its journal as it finds them: a FIFO in their
// place blocks the open for ever, a link to a device is read without end.
// What is not a regular file (the store itself may be a link to one, as a
// user's synced settings often are), or is far larger than any store, is
// moved out of the way first, with one line; a store that is not ours and
// cannot be moved is refused.
void ClearOddFiles(const std::string& path) {
  constexpr std::size_t kMostStoreBytes = std::size_t(1) << 30;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const bool main = suffix[0] == '\0';
    const std::string file = path + suffix;
    const files::Kind kind{.max_bytes = kMostStoreBytes, .follow_links = main};
    const files::Opened opened = files::OpenForReading(file, kind);
    if (opened.fd >= 0) {
      ::close(opened.fd);
      continue;
    }
    if (opened.problem == files::Problem::kMissing || opened.problem == files::Problem::kUnreadable)
      continue;
    const std::string what = main ? "the settings file" : "the settings file's journal";
    if (!files::MoveAside(file, what, opened.why) && main)
      throw Error("Cannot use " + path + ": it is " + opened.why, SQLITE_CANTOPEN);
  }
}

// Makes the file with mode 0600 when it is missing, whatever the umask.
void CreateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return;
    throw Error("Cannot create " + path + ": " + std::strerror(errno), SQLITE_CANTOPEN);
  }
  ::fchmod(fd, 0600);
  ::close(fd);
}

// mkdir -p, each directory it makes with mode 0700.
void MakeDirectories(const std::string& dir) {
  for (std::size_t cut = 1; cut != std::string::npos;) {
    cut = dir.find('/', cut + 1);
    const std::string part = dir.substr(0, cut);
    if (::mkdir(part.c_str(), 0700) == 0) {
      ::chmod(part.c_str(), 0700);
      continue;
    }
    struct stat st {};
    if (errno != EEXIST || ::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw Error("Cannot create directory " + part + ": " + std::strerror(errno), SQLITE_CANTOPEN);
  }
}

}  // namespace

// One prepared statement; values are always bound, never spliced into SQL.
// The program runs the same few texts over and over, so the connection keeps
// each one's statement once prepared and parses it no more. A Statement
// borrows it and hands it back reset, with no bindings and no read lock left;
// a text already borrowed further up the stack gets a private one.
class Store::Statement {
 public:
  Statement(Store& store, const char* sql) : store_(store) {
    store.Settle();
    auto kept = store.prepared_.find(std::string_view(sql));
    if (kept == store.prepared_.end()) {
      sqlite3_stmt* fresh = nullptr;
      const int rc =
          sqlite3_prepare_v3(store.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &fresh, nullptr);
      if (rc != SQLITE_OK) store.Fail("prepare", rc);
      try {
        kept = store.prepared_.emplace(sql, Prepared{fresh, false}).first;
      } catch (...) {
        sqlite3_finalize(fresh);
        throw;
      }
    }
    if (!kept->second.in_use) {
      slot_ = &kept->second;
      slot_->in_use = true;
      stmt_ = slot_->stmt;
      return;
    }
    const int rc = sqlite3_prepare_v2(store.db_, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) store.Fail("prepare", rc);
  }
  ~Statement() {
    if (!slot_) {
      sqlite3_finalize(stmt_);
      return;
    }
    // The result is the last step's error, already reported.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    slot_->in_use = false;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int i, std::int64_t v) {
    Check(sqlite3_bind_int64(stmt_, i, v));
    return *this;
  }
  Statement& BindText(int i, std::string_view text) {
    Check(sqlite3_bind_text(stmt_, i, NonNull(text), int(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int i, std::string_view data) {
    Check(sqlite3_bind_blob(stmt_, i, NonNull(data), int(data.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // True while there is a row to read.
  bool Step() {
    if (store_.step_hook_) store_.step_hook_(sqlite3_sql(stmt_));
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
      store_.gave_up_ = false;  // the file answers again: the next lock gets its wait
      return rc == SQLITE_ROW;
    }
    store_.Fail(sqlite3_sql(stmt_), rc);
  }
  std::int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  std::string Bytes(int col) {
    const void* p = sqlite3_column_blob(stmt_, col);
    return p ? std::string(static_cast<const char*>(p),
                           std::size_t(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  static const char* NonNull(std::string_view s) { return s.data() ? s.data() : ""; }
  void Check(int rc) {
    if (rc != SQLITE_OK) store_.Fail("bind", rc);
  }

  Store& store_;
  Prepared* slot_ = nullptr;  // null for a private statement
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE takes the write lock at once, so the reads inside see what
// the writes will change; rolled back unless committed. Inside a Batch the
// batch's transaction is the one that counts, so an inner one does nothing.
class Store::Transaction {
 public:
  explicit Transaction(Store& store)
      : store_(store), outermost_(sqlite3_get_autocommit(store.db_) != 0) {
    if (outermost_) {
      store.Settle();
      store.Exec("BEGIN IMMEDIATE");
    }
  }
  ~Transaction() {
    if (outermost_ && !done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    if (outermost_) store_.Exec("COMMIT");
    done_ = true;
  }

 private:
  Store& store_;
  const bool outermost_;
  bool done_ = false;
};

namespace {

// SQLite gives every connection up front a block of 20 page slots, each
// written as it is threaded on a free list: about 87 KiB resident from the
// first read, for a settings file of a few pages. Without it, each page read
// gets its slot as it comes. Must be set before SQLite's first use, once.
void ConfigureSqlite() {
  static const bool configured = [] {
    // Fails harmlessly if something else in the process started SQLite.
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    return true;
  }();
  (void)configured;
}

}  // namespace

Store::Store(std::string path) : path_(std::move(path)) {}

Store::~Store() {
  Close();
}

void Store::Close() {
  // A connection closed with statements still prepared would linger, and
  // keep the file open, until they were finalized.
  for (auto& [sql, kept] : prepared_)
    sqlite3_finalize(kept.stmt);
  prepared_.clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  seen_.reset();
}

std::shared_ptr<Store> Store::Open(const std::string& path) {
  std::shared_ptr<Store> store(new Store(path));
  // An empty file is a new store to SQLite; beside a backup it is a store
  // that lost everything (cut to nothing), and the backup has it.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
    for (int n = 1; n <= kBackupsKept; ++n) {
      if (Exists(store->BackupPath(n))) {
        store->Rebuild();
        return store;
      }
    }
  }
  try {
    store->Connect();
  } catch (const Damaged&) {
    store->Rebuild();
  }
  return store;
}

void Store::Rebuild() {
  // Moved while still open: closing lets SQLite tidy up its log files,
  // and those belong with the damaged file.
  const std::string moved = MoveAside(path_);
  Close();
  try {
    Connect();
  } catch (const Damaged&) {
    throw Error("The fresh settings file " + path_ + " is damaged", SQLITE_CORRUPT);
  }
  recovery_ = Recovery{path_, moved, RestoreBackup()};
  CopyBack(*recovery_);
}

namespace {

// A connection of our own to a backup or a copy being made, closed with it.
struct Side {
  sqlite3* db = nullptr;
  Side(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db);
      db = nullptr;
    }
  }
  ~Side() { sqlite3_close_v2(db); }
  bool Whole() const {
    sqlite3_stmt* check = nullptr;
    bool whole = db != nullptr &&
                 sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                 sqlite3_step(check) == SQLITE_ROW;
    const auto* verdict = whole ? sqlite3_column_text(check, 0) : nullptr;
    whole = verdict != nullptr && std::string_view(reinterpret_cast<const char*>(verdict)) == "ok";
    sqlite3_finalize(check);
    return whole;
  }
};

bool CopyDatabase(sqlite3* from, sqlite3* to) {
  sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
  if (copy == nullptr) return false;
  const int step = sqlite3_backup_step(copy, -1);
  return sqlite3_backup_finish(copy) == SQLITE_OK && step == SQLITE_DONE;
}

}  // namespace

std::string Store::RestoreBackup() {
  for (int n = 1; n <= kBackupsKept; ++n) {
    const std::string file = BackupPath(n);
    const files::Opened opened =
        files::OpenForReading(file, {.max_bytes = std::size_t(1) << 30, .follow_links = false});
    if (opened.fd < 0) continue;
    ::close(opened.fd);
    Side backup(file, SQLITE_OPEN_READONLY);
    if (!backup.Whole()) continue;
    for (auto& [sql, kept] : prepared_)
      sqlite3_finalize(kept.stmt);
    prepared_.clear();
    if (CopyDatabase(backup.db, db_)) return file;
  }
  return {};
}

bool Store::CheckIntegrity() {
  bool whole = false;
  try {
    whole = Healthy();
  } catch (const Error& e) {
    if (!IsDamage(e.Code())) throw;
  }
  sqlite3_db_release_memory(db_);
  Exec("PRAGMA shrink_memory");
  if (!whole) Rebuild();
  return whole;
}

bool Store::WriteBackup() {
  const std::string fresh = path_ + ".backup-new";
  ::unlink(fresh.c_str());
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  ::close(fd);
  bool made = false;
  {
    Side copy(fresh, SQLITE_OPEN_READWRITE);
    made = copy.db != nullptr && CopyDatabase(db_, copy.db) && copy.Whole();
  }
  if (made) {
    for (int n = kBackupsKept; n > 1; --n)
      ::rename(BackupPath(n - 1).c_str(), BackupPath(n).c_str());
    made = ::rename(fresh.c_str(), BackupPath(1).c_str()) == 0;
  }
  if (!made) ::unlink(fresh.c_str());
  return made;
}

KeyId Store::PlaceKey(KeyId id, KeyId parent, std::string_view name) {
  // Under its old id where that is free and the name not taken, so that the
  // program's handles to it stay good when the rebuild happens while it
  // runs; else the key of that name, found or made.
  if (!KeyExists(id) && !Child(parent, name)) {
    Statement add(*this, "INSERT INTO reg_keys(id, parent, name) VALUES(?1, ?2, ?3)");
    add.Bind(1, id).Bind(2, parent).BindText(3, name).Step();
    return id;
  }
  return CreateKey(parent, name);
}

void Store::CopyBack(Recovery& recovery) {
  const Salvage found = SalvageFile(recovery.moved_to);
  // Old ids to the keys made for them; a key whose parent was lost has
  // nowhere to go, and neither has anything below it. The backup's keys
  // kept their ids, so rows of theirs whose key row was lost still land.
  std::map<KeyId, KeyId> placed{{kRoot, kRoot}};
  {
    Statement keys(*this, "SELECT id FROM reg_keys");
    while (keys.Step())
      placed[keys.Int(0)] = keys.Int(0);
  }
  std::size_t keys = 0, values = 0;
  try {
    Batch([&] {
      for (const SalvagedKey& key : found.keys) {
        const auto parent = placed.find(key.parent);
        if (placed.contains(key.id)) {
          ++keys;
        } else if (parent != placed.end()) {
          placed[key.id] = PlaceKey(key.id, parent->second, key.name);
          ++keys;
        }
      }
      for (const SalvagedValue& value : found.values) {
        const auto key = placed.find(value.key);
        if (key == placed.end()) continue;
        SetValue(key->second, value.name, Value{ValueType(value.type), value.data});
        ++values;
      }
    });
  } catch (const Error&) {
    return;  // nothing copied; the file set aside still holds all of it
  }
  recovery.keys = keys;
  recovery.values = values;
}

void Store::Connect() {
  ConfigureSqlite();
  ClearOddFiles(path_);
  CreateFile(path_);
  const int rc =
      sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string why = Reason(db_, rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw Error("Cannot open " + path_ + ": " + why, rc);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_handler(db_, &Store::OnBusy, this);
  sqlite3_commit_hook(
      db_,
      [](void* self) {
        ++static_cast<Store*>(self)->commits_;
        return 0;  // let it commit
      },
      this);
  try {
    Exec("PRAGMA foreign_keys = ON");
    Exec("PRAGMA synchronous = FULL");
    // The whole-file check waits for CheckIntegrity, after the start: a
    // file SQLite cannot read at all fails here all the same.
    EnsureSchema();
  } catch (const Error& e) {
    if (IsDamage(e.Code())) throw Damaged{};
    if (!e.Locked()) throw;
    // Another program (a backup, a sync, the catalogue tool) holds the file
    // past the wait. The program goes on with it: calls fail while the lock
    // lasts, and the first that gets through finishes what was left here.
    locked_at_open_ = true;
    unsettled_ = true;
  }
}

void Store::Settle() {
  // Inside a transaction the safety level cannot change; Transaction settles
  // before it begins.
  if (!unsettled_ || settling_ || sqlite3_get_autocommit(db_) == 0) return;
  settling_ = true;
  try {
    Exec("PRAGMA synchronous = FULL");
    EnsureSchema();
  } catch (...) {
    settling_ = false;
    throw;
  }
  settling_ = false;
  unsettled_ = false;
}

int Store::OnBusy(void* self, int count) {
  auto& store = *static_cast<Store*>(self);
  const std::int64_t now = NowMs();
  if (count == 0) {
    // A wait that ran out not long ago: the lock is most likely still held,
    // so this call fails at once instead of freezing the program again.
    if (store.gave_up_ && now - store.gave_up_at_ms_ < kLockRetryAfterMs) return 0;
    store.gave_up_ = false;
    store.busy_since_ms_ = now;
  }
  if (now - store.busy_since_ms_ >= kLockWaitMs) {
    store.gave_up_ = true;
    store.gave_up_at_ms_ = now;
    return 0;
  }
  // Most locks last one commit of another program: look again soon.
  sqlite3_sleep(count < 20 ? 1 : 10);
  return 1;
}

bool Store::Healthy() {
  Statement check(*this, "PRAGMA quick_check");
  return check.Step() && check.Bytes(0) == "ok";
}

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

void Store::Exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(sql, rc);
  gave_up_ = false;
}

void Store::Fail(const std::string& doing, int code) {
  throw Error(path_ + ": " + Reason(db_, code), code, doing);
}

bool Error::Locked() const {
  return IsLock(code_);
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

bool Store::TakeLockedAtOpen() {
  return std::exchange(locked_at_open_, false);
}

std::optional<Recovery> Store::TakeRecovery() {
  auto r = std::move(recovery_);
  recovery_.reset();
  return r;
}

std::string DefaultPath() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
      base = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
      base = pw->pw_dir;
    }
    base += "/.config";
  }
  return base + "/quorvane-cdplayer/registry.sqlite3";
}

namespace {
std::shared_ptr<Store>& DefaultSlot() {
  static std::shared_ptr<Store> store;
  return store;
}
}  // namespace

std::shared_ptr<Store> DefaultStore() {
  auto& slot = DefaultSlot();
  if (!slot) {
    const std::string path = DefaultPath();
    MakeDirectories(path.substr(0, path.rfind('/')));
    slot = Store::Open(path);
  }
  return slot;
}

void SetDefaultStore(std::shared_ptr<Store> store) {
  DefaultSlot() = std::move(store);
}

}  // namespace store
