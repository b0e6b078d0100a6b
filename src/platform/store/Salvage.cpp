// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/Salvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

namespace store {

namespace {

// Bounds on the work a damaged file can ask for: rowids tried in all, and in
// one stretch that nothing readable ends (a leaf page holds a few hundred
// rows; deleted ones leave gaps, seldom this wide).
constexpr std::int64_t kMaxProbes = 200'000;
constexpr std::int64_t kMaxGap = 20'000;
constexpr std::size_t kMaxNameBytes = 16383;    // the registry's limit for a value name
constexpr std::size_t kMaxDataBytes = 1 << 20;  // no value of the program is near it
constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;  // as the store's own cap

class Connection {
 public:
  explicit Connection(const std::string& uri, int flags) {
    if (sqlite3_open_v2(uri.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
  }
  ~Connection() { sqlite3_close_v2(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Query {
 public:
  Query(sqlite3* db, const char* sql) {
    if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
    }
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  bool Ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // SQLITE_ROW, SQLITE_DONE, or the error that stopped the read.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  void Restart(std::int64_t from) {
    sqlite3_reset(stmt_);
    sqlite3_bind_int64(stmt_, 1, from);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// "file:" URI for a path: the characters a URI gives a meaning to are escaped.
std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += char(c);
    }
  }
  return uri;
}

// A connection that reads the file as it lies (immutable: no locks, no
// journal played back) and runs nothing the file itself describes.
sqlite3* Harden(sqlite3* db) {
  if (db == nullptr) return nullptr;
  for (int option : {SQLITE_DBCONFIG_ENABLE_TRIGGER, SQLITE_DBCONFIG_ENABLE_VIEW,
                     SQLITE_DBCONFIG_TRUSTED_SCHEMA, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION})
    sqlite3_db_config(db, option, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
  return db;
}

std::optional<std::string> TableSql(sqlite3* db, const char* table) {
  Query q(db, "SELECT type, sql FROM sqlite_master WHERE name = ?1");
  if (!q.Ok()) return std::nullopt;
  sqlite3_bind_text(q.get(), 1, table, -1, SQLITE_STATIC);
  if (q.Step() != SQLITE_ROW) return std::nullopt;
  const auto* type = sqlite3_column_text(q.get(), 0);
  const auto* sql = sqlite3_column_text(q.get(), 1);
  if (type == nullptr || sql == nullptr ||
      std::string(reinterpret_cast<const char*>(type)) != "table")
    return std::nullopt;
  std::string text(reinterpret_cast<const char*>(sql));
  if (q.Step() != SQLITE_DONE) return std::nullopt;  // a second object of the same name
  return text;
}

// Whether the damaged file describes both tables word for word as a fresh
// store does; only then are its rows read with the store's own queries.
bool LayoutIsOurs(sqlite3* damaged) {
  Connection fresh(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (fresh.get() == nullptr ||
      sqlite3_exec(fresh.get(), kStoreSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;
  for (const char* table : {"reg_keys", "reg_values"}) {
    const auto expected = TableSql(fresh.get(), table);
    const auto found = TableSql(damaged, table);
    if (!expected || !found || *expected != *found) return false;
  }
  return true;
}

// The index SQLite makes for UNIQUE(parent, name): none of the file's own.
bool KeyIndexIsOurs(sqlite3* db) {
  Query q(db, "SELECT tbl_name, sql IS NULL FROM sqlite_master WHERE type = 'index' AND name = ?1");
  if (!q.Ok()) return false;
  sqlite3_bind_text(q.get(), 1, "sqlite_autoindex_reg_keys_1", -1, SQLITE_STATIC);
  if (q.Step() != SQLITE_ROW) return false;
  const auto* table = sqlite3_column_text(q.get(), 0);
  return table != nullptr && std::string(reinterpret_cast<const char*>(table)) == "reg_keys" &&
         sqlite3_column_int(q.get(), 1) == 1;
}

std::optional<std::string> Text(sqlite3_stmt* s, int col, std::size_t limit) {
  if (sqlite3_column_type(s, col) != SQLITE_TEXT) return std::nullopt;
  const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
  const auto n = std::size_t(sqlite3_column_bytes(s, col));
  if (n > limit) return std::nullopt;
  return p ? std::string(p, n) : std::string();
}

std::optional<std::int64_t> Integer(sqlite3_stmt* s, int col) {
  if (sqlite3_column_type(s, col) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(s, col);
}

// Reads a table in rowid order. `scan` selects rows from rowid ?1 on; when a
// damaged page stops it, `probe` (one rowid, ?1) is tried for each rowid
// after the last one read, until one answers without an error, and the scan
// goes on from there. `take` gets each row read; it leaves out one that does
// not have the store's shape.
void ReadTable(sqlite3* db, const char* scan, const char* probe, std::int64_t last_rowid,
               const std::function<void(sqlite3_stmt*)>& take) {
  Query rows(db, scan);
  Query one(db, probe);
  if (!rows.Ok() || !one.Ok()) return;
  std::int64_t next = 0;  // rowids of the store start at 1
  std::int64_t probes = 0;
  while (true) {
    rows.Restart(next);
    const std::int64_t resumed_at = next;
    int rc;
    while ((rc = rows.Step()) == SQLITE_ROW) {
      // A damaged tree can lead the scan back to rows it gave already, for
      // ever: rowids that do not rise end the scan as a damaged page does.
      const std::int64_t rowid = sqlite3_column_int64(rows.get(), 0);
      if (rowid < next) {
        rc = SQLITE_CORRUPT;
        break;
      }
      next = rowid + 1;
      take(rows.get());
    }
    if (rc == SQLITE_DONE) return;
    // Step over the unreadable page one rowid at a time; a scan that failed
    // before its first row has nothing readable at `next` itself.
    if (next == resumed_at) ++next;
    bool answered = false;
    const std::int64_t gap_end = next + kMaxGap;
    while (!answered && next <= last_rowid && next < gap_end && probes++ < kMaxProbes) {
      one.Restart(next);
      const int got = one.Step();
      answered = got == SQLITE_ROW || got == SQLITE_DONE;
      if (!answered) ++next;
    }
    if (!answered) return;
  }
}

// The highest rowid worth probing for: what the table's last page says,
// else what the id counter says, else a stretch past the last row read.
std::int64_t LastRowid(sqlite3* db, const char* table_max, const char* table) {
  std::int64_t last = 0;
  Query max(db, table_max);
  if (max.Step() == SQLITE_ROW) last = sqlite3_column_int64(max.get(), 0);
  Query seq(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1");
  if (seq.Ok()) {
    sqlite3_bind_text(seq.get(), 1, table, -1, SQLITE_STATIC);
    if (seq.Step() == SQLITE_ROW)
      last = std::max<std::int64_t>(last, sqlite3_column_int64(seq.get(), 0));
  }
  return last > 0 ? last : kMaxProbes;
}

// Whether SQLite can read the file's table list at all.
bool TableListReadable(sqlite3* db) {
  Query q(db, "SELECT count(*) FROM sqlite_master");
  return q.Ok() && q.Step() == SQLITE_ROW;
}

// What one copy of the file gives: its rows; none, when its table list is
// readable and not the store's (a file of another layout is never read as
// ours); or nothing at all, when the table list cannot be read.
struct Found {
  std::optional<Salvage> rows;
  bool foreign = false;
};

Found SalvageFrom(sqlite3* damaged) {
  Salvage out;
  if (damaged == nullptr || !TableListReadable(damaged)) return {};
  if (!LayoutIsOurs(damaged)) return {std::nullopt, true};

  std::set<std::int64_t> ids;
  std::set<std::pair<std::int64_t, std::string>> seen_values;
  auto take_key = [&](sqlite3_stmt* s) {
    const auto id = Integer(s, 0);
    const auto parent = Integer(s, 1);
    auto name = Text(s, 2, kMaxNameBytes);
    // The root (id 1) is there in every store; key names are never empty
    // and never hold the path separator.
    if (!id || *id <= 1 || !parent || !name || name->empty() ||
        name->find('\\') != std::string::npos || name->find('\0') != std::string::npos ||
        !ids.insert(*id).second)
      return;
    out.keys.push_back({*id, *parent, std::move(*name)});
  };
  ReadTable(damaged, "SELECT id, parent, name FROM reg_keys WHERE id >= ?1 ORDER BY id",
            "SELECT id FROM reg_keys WHERE id = ?1",
            LastRowid(damaged, "SELECT max(id) FROM reg_keys", "reg_keys"), take_key);
  // The index of (parent, name) holds every key whole a second time, so a
  // key on a table page that cannot be read may still be found there. It is
  // read to its end or to its first damaged page.
  if (KeyIndexIsOurs(damaged)) {
    Query index(damaged,
                "SELECT id, parent, name FROM reg_keys INDEXED BY sqlite_autoindex_reg_keys_1 "
                "ORDER BY parent, name");
    while (index.Step() == SQLITE_ROW)
      take_key(index.get());
    std::sort(out.keys.begin(), out.keys.end(),
              [](const SalvagedKey& a, const SalvagedKey& b) { return a.id < b.id; });
  }
  ReadTable(damaged,
            "SELECT rowid, key, name, type, data FROM reg_values WHERE rowid >= ?1 ORDER BY rowid",
            "SELECT rowid FROM reg_values WHERE rowid = ?1",
            LastRowid(damaged, "SELECT max(rowid) FROM reg_values", "reg_values"),
            [&](sqlite3_stmt* s) {
              const auto key = Integer(s, 1);
              auto name = Text(s, 2, kMaxNameBytes);
              const auto type = Integer(s, 3);
              // Registry value types run from 0 to 11.
              if (!key || !name || !type || *type < 0 || *type > 11) return;
              const int kind = sqlite3_column_type(s, 4);
              if (kind != SQLITE_BLOB && kind != SQLITE_TEXT) return;
              const auto* p = static_cast<const char*>(sqlite3_column_blob(s, 4));
              const auto n = std::size_t(sqlite3_column_bytes(s, 4));
              if (n > kMaxDataBytes) return;
              if (!seen_values.insert({*key, *name}).second) return;  // (key, name) is unique
              out.values.push_back(
                  {*key, std::move(*name), std::int32_t(*type), p ? std::string(p, n) : ""});
            });
  return {out, false};
}

std::uint32_t Big32(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}

void PutBig32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + std::size_t(i)] = char(v >> (24 - 8 * i));
}

constexpr char kMagic[] = "SQLite format 3";  // and its NUL: the header's first 16 bytes

// The page size the header gives, when it gives a valid one.
std::size_t PageSizeOf(const std::string& bytes) {
  if (bytes.size() < 100 || bytes.compare(0, 16, std::string(kMagic, 16)) != 0) return 0;
  std::size_t size = std::size_t(std::uint8_t(bytes[16])) << 8 | std::uint8_t(bytes[17]);
  if (size == 1) size = 65536;
  return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

// Page 1 of a fresh store of that page size: the header, and the table
// list with the root pages that a store made by kStoreSchema always has.
std::string FreshFirstPage(std::size_t page_size) {
  Connection fresh(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (fresh.get() == nullptr) return {};
  const std::string size = "PRAGMA page_size = " + std::to_string(page_size);
  if (sqlite3_exec(fresh.get(), size.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(fresh.get(), kStoreSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
    return {};
  sqlite3_int64 length = 0;
  unsigned char* image = sqlite3_serialize(fresh.get(), "main", &length, 0);
  std::string page;
  if (image != nullptr && std::size_t(length) >= page_size)
    page.assign(reinterpret_cast<const char*>(image), page_size);
  sqlite3_free(image);
  return page;
}

// A read-only in-memory copy of `bytes`, hardened like the file itself.
Found SalvageBytes(const std::string& bytes) {
  Connection db(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (db.get() == nullptr || bytes.empty()) return {};
  auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (image == nullptr) return {};
  std::copy(bytes.begin(), bytes.end(), image);
  if (sqlite3_deserialize(
          db.get(), "main", image, sqlite3_int64(bytes.size()), sqlite3_int64(bytes.size()),
          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
    return {};
  return SalvageFrom(Harden(db.get()));
}

// The rows SQLite itself can still read: from the file as it lies, then
// from a copy whose header counts the pages there are, then with a fresh
// page 1 in place of one that cannot be read.
Salvage ReadRows(const std::string& path, const std::string& bytes, std::size_t page_size,
                 bool* foreign) {
  {
    Connection db(FileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    const Found found = SalvageFrom(Harden(db.get()));
    *foreign = found.foreign;
    if (found.foreign) return {};
    // A file cut short is tried again below, as SQLite refuses one whose
    // header counts more pages than there are.
    if (found.rows && (!found.rows->keys.empty() || !found.rows->values.empty()))
      return *found.rows;
  }
  if (bytes.size() < page_size) return {};
  const auto patch = [&](std::string copy) {
    // The page count as the file now has it; the change counter copied to
    // where SQLite looks to see that the count is valid.
    PutBig32(copy, 28, std::uint32_t(copy.size() / page_size));
    PutBig32(copy, 92, Big32(copy, 24));
    PutBig32(copy, 32, 0);  // no free pages: a damaged list would only mislead
    PutBig32(copy, 36, 0);
    return copy;
  };
  if (PageSizeOf(bytes) != 0) {
    const Found found = SalvageBytes(patch(bytes));
    *foreign = found.foreign;
    if (found.foreign) return {};
    if (found.rows) return *found.rows;
  }
  // Page 1 itself is lost: a fresh store's stands in, with its table list.
  const std::string first = FreshFirstPage(page_size);
  if (first.empty()) return {};
  std::string copy = bytes;
  copy.replace(0, page_size, first);
  return SalvageBytes(patch(std::move(copy))).rows.value_or(Salvage{});
}

// SQLite's variable-length integer at `at`, or nothing past `end`.
std::optional<std::uint64_t> Varint(const std::string& b, std::size_t& at, std::size_t end) {
  std::uint64_t v = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= end) return std::nullopt;
    const auto c = std::uint8_t(b[at++]);
    if (i == 8) return (v << 8) | c;
    v = (v << 7) | (c & 0x7f);
    if ((c & 0x80) == 0) return v;
  }
  return v;
}

// One column of a record: its serial type's value as an integer or bytes.
struct Column {
  enum Kind { kNull, kInt, kText, kBlob, kOther } kind = kOther;
  std::int64_t number = 0;
  std::string bytes;
};

// The cells of the leaf pages of a table, read straight off the pages, for
// rows whose way down from the table's root was lost (a damaged interior
// page, a cut). Pages the file's free list names are left out: they hold
// rows deleted long ago.
void CarveLeaves(const std::string& bytes, std::size_t page_size, Salvage& out) {
  const std::size_t pages = bytes.size() / page_size;
  std::vector<bool> free_page(pages + 1, false);
  if (PageSizeOf(bytes) == page_size) {
    std::uint32_t trunk = Big32(bytes, 32);
    for (int guard = 0; trunk != 0 && trunk <= pages && guard < 100000; ++guard) {
      free_page[trunk] = true;
      const std::size_t at = (trunk - 1) * page_size;
      const std::uint32_t leaves =
          std::min<std::uint32_t>(Big32(bytes, at + 4), std::uint32_t(page_size / 4 - 2));
      for (std::uint32_t i = 0; i < leaves; ++i)
        if (const std::uint32_t leaf = Big32(bytes, at + 8 + 4 * i); leaf <= pages)
          free_page[leaf] = true;
      trunk = Big32(bytes, at);
    }
  }
  std::set<std::int64_t> keys;
  for (const auto& k : out.keys)
    keys.insert(k.id);
  std::set<std::pair<std::int64_t, std::string>> values;
  for (const auto& v : out.values)
    values.insert({v.key, v.name});
  const std::size_t max_local = page_size - 35;
  for (std::size_t page = 2; page <= pages; ++page) {
    if (free_page[page]) continue;
    const std::size_t base = (page - 1) * page_size, end = base + page_size;
    if (std::uint8_t(bytes[base]) != 0x0D) continue;  // a table's leaf
    const std::size_t cells =
        std::size_t(std::uint8_t(bytes[base + 3])) << 8 | std::uint8_t(bytes[base + 4]);
    if (8 + 2 * cells > page_size) continue;
    for (std::size_t c = 0; c < cells; ++c) {
      std::size_t at = base + (std::size_t(std::uint8_t(bytes[base + 8 + 2 * c])) << 8 |
                               std::uint8_t(bytes[base + 9 + 2 * c]));
      const auto size = Varint(bytes, at, end);
      const auto rowid = Varint(bytes, at, end);
      if (!size || !rowid || *size > max_local || at + *size > end) continue;  // spills over
      const std::size_t record_end = at + std::size_t(*size);
      std::size_t head = at;
      const auto head_size = Varint(bytes, head, record_end);
      if (!head_size || *head_size > *size) continue;
      std::size_t body = at + std::size_t(*head_size);
      std::vector<Column> cols;
      while (head < at + *head_size && cols.size() < 5) {
        const auto type = Varint(bytes, head, record_end);
        if (!type) break;
        Column col;
        std::size_t length = 0;
        if (*type == 0) {
          col.kind = Column::kNull;
        } else if (*type <= 6 || *type == 8 || *type == 9) {
          static const std::size_t kWidth[] = {0, 1, 2, 3, 4, 6, 8};
          length = *type <= 6 ? kWidth[*type] : 0;
          if (body + length > record_end) break;
          // Big-endian two's complement, sign from the first byte.
          std::uint64_t v = length && std::int8_t(bytes[body]) < 0 ? ~std::uint64_t(0) : 0;
          for (std::size_t i = 0; i < length; ++i)
            v = (v << 8) | std::uint8_t(bytes[body + i]);
          col.kind = Column::kInt;
          col.number = length ? std::int64_t(v) : (*type == 9);
        } else if (*type >= 12) {
          length = std::size_t((*type - 12) / 2);
          if (body + length > record_end) break;
          col.kind = *type % 2 ? Column::kText : Column::kBlob;
          col.bytes = bytes.substr(body, length);
        } else {
          length = *type == 7 ? 8 : 0;
        }
        body += length;
        cols.push_back(std::move(col));
      }
      // A key: (id as the rowid, parent, name); a value: (key, name, type, data).
      if (cols.size() == 3 && cols[0].kind == Column::kNull && cols[1].kind == Column::kInt &&
          cols[2].kind == Column::kText) {
        const std::string& name = cols[2].bytes;
        if (std::int64_t(*rowid) <= 1 || name.empty() || name.size() > kMaxNameBytes ||
            name.find('\\') != std::string::npos || name.find('\0') != std::string::npos ||
            !keys.insert(std::int64_t(*rowid)).second)
          continue;
        out.keys.push_back({std::int64_t(*rowid), cols[1].number, name});
      } else if (cols.size() == 4 && cols[0].kind == Column::kInt &&
                 cols[1].kind == Column::kText && cols[2].kind == Column::kInt &&
                 (cols[3].kind == Column::kBlob || cols[3].kind == Column::kText)) {
        if (cols[1].bytes.size() > kMaxNameBytes || cols[2].number < 0 || cols[2].number > 11 ||
            cols[3].bytes.size() > kMaxDataBytes ||
            !values.insert({cols[0].number, cols[1].bytes}).second)
          continue;
        out.values.push_back(
            {cols[0].number, cols[1].bytes, std::int32_t(cols[2].number), cols[3].bytes});
      }
    }
  }
  std::sort(out.keys.begin(), out.keys.end(),
            [](const SalvagedKey& a, const SalvagedKey& b) { return a.id < b.id; });
}

}  // namespace

Salvage SalvageFile(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= kMaxFileBytes)
      bytes.append(buffer, n);
    std::fclose(f);
  }
  if (bytes.size() > kMaxFileBytes) return {};
  // A header that cannot be read gives no page size: the store's own.
  const std::size_t page_size = PageSizeOf(bytes) ? PageSizeOf(bytes) : 4096;
  bytes.resize(bytes.size() / page_size * page_size);
  bool foreign = false;
  Salvage out = ReadRows(path, bytes, page_size, &foreign);
  if (foreign) return {};
  CarveLeaves(bytes, page_size, out);
  return out;
}

}  // namespace store
