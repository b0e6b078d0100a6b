// SPDX-License-Identifier: GPL-3.0-or-later
#include "Child.h"

#include <grp.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/store/Registry.h"

namespace store::testing {

// Gives the store tests scratch directories, forked children, a held database lock, a generated
// catalogue and a way to damage one page. RunChild carries a child's result back through a pipe as
// plain text, errors included. The catalogue calls work as a chain: FillCatalogue marks each
// disc's texts with its number, DamageLeaf returns a page's former bytes, and DiscsNotIn searches
// such bytes for the marks.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qv-store-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string RunChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "child: no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "child: no fork";
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    try {
      out = body();
    } catch (const std::exception& e) {
      out = std::string("child: threw ") + e.what();
    }
    // write may take only part of the text, so the loop goes on from what was accepted.
    for (std::size_t done = 0; done < out.size();) {
      const auto n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += std::size_t(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  // Read to the end before waiting: a child with more text than the pipe holds would block in
  // write and never exit. The end comes only because the parent closed its own write end above.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child: died " + out;
  return out;
}

bool CanSwitchUser() {
  return ::geteuid() == 0;
}

void BecomeOtherUser() {
  // setuid comes last, because the two calls before it need the privileges it gives up.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
    throw std::runtime_error("cannot switch user");
}

LockHolder::LockHolder(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
  holding_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

LockHolder::~LockHolder() {
  // Join first, so that the timer thread can neither commit alongside this Release nor use db_
  // once it is closed.
  if (releaser_.joinable()) releaser_.join();
  Release();
  sqlite3_close_v2(db_);
}

void LockHolder::Release() {
  if (holding_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  holding_ = false;
}

void LockHolder::ReleaseAfter(int ms) {
  // Call this once per holder: assigning to a std::thread that is still joinable terminates the
  // program.
  releaser_ = std::thread([this, ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    Release();
  });
}

std::string CatalogueDisc(int i) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", 0xD15C0000u + unsigned(i));
  return text;
}

std::string CatalogueText(const std::string& what, int i) {
  return what + " <" + std::to_string(i) + ">";
}

void FillCatalogue(Store& store, int discs) {
  // The deleter does nothing, since the caller keeps ownership of the store.
  TRegIniFile ini(std::shared_ptr<Store>(&store, [](Store*) {}), "Quorvane");
  ini.OpenKey("CD Player", true);
  store.Batch([&] {  // one sync for the lot
    ini.WriteString("", "Repeat", "1");
    for (int i = 0; i < discs; ++i) {
      const std::string disc = CatalogueDisc(i);
      ini.WriteString(disc, "Artist", CatalogueText("Artist", i));
      ini.WriteString(disc, "Title", CatalogueText("Title", i));
      for (int t = 1; t <= kCatalogueTracks; ++t)
        ini.WriteString(disc, "Track " + std::to_string(t),
                        CatalogueText("Song " + std::to_string(t), i));
    }
  });
}

std::vector<int> DiscsNotIn(const std::string& bytes, int discs) {
  std::vector<int> outside;
  // The closing bracket matters: " <1>" does not match inside " <12>".
  for (int i = 0; i < discs; ++i)
    if (bytes.find(" <" + std::to_string(i) + ">") == std::string::npos) outside.push_back(i);
  return outside;
}

std::string DamageLeaf(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  std::vector<std::int64_t> leaves;
  std::int64_t page_size = 0;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' "
                       "ORDER BY pageno",
                       -1, &q, nullptr);
    sqlite3_bind_text(q, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(q) == SQLITE_ROW)
      leaves.push_back(sqlite3_column_int64(q, 0));
    sqlite3_finalize(q);
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &q, nullptr);
    if (sqlite3_step(q) == SQLITE_ROW) page_size = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
  }
  sqlite3_close_v2(db);
  if (leaves.empty() || page_size == 0) throw std::runtime_error("no leaf page of " + table);
  const std::int64_t page = leaves[leaves.size() / 2];
  std::string bytes = ReadFile(path);
  // SQLite counts pages from 1, so with 4096-byte pages page 3 starts at byte 8192.
  const std::size_t at = std::size_t((page - 1) * page_size);
  const std::string before = bytes.substr(at, std::size_t(page_size));
  // Eight bytes replace eight, so no other page moves.
  bytes.replace(at, 8, 8, '\xFF');
  WriteFile(path, bytes);
  return before;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char buf[4096];
  // A short last read sets the stream's fail state but still delivers bytes. A file of 5000 bytes
  // gives 4096, then 904 through gcount, then nothing.
  while (in.read(buf, sizeof buf) || in.gcount() > 0)
    bytes.append(buf, std::size_t(in.gcount()));
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace store::testing
