// SPDX-License-Identifier: GPL-3.0-or-later
// The store's SQLite file: opening it, the lock wait, the integrity check,
// the hand-off to salvage when it is damaged, and its backups. The keys and
// values on it are in Store.cpp.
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
#include "platform/store/StoreStatement.h"

namespace store {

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
