// SPDX-License-Identifier: GPL-3.0-or-later
// The store's statements and transactions, shared by its two halves
// (Store.cpp, StoreFile.cpp); nothing outside the store includes it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/store/Store.h"

namespace store {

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

}  // namespace store
