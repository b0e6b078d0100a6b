// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/catalogue/Cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "platform/store/Store.h"
#include "tools/catalogue/RegFile.h"
#include "tools/catalogue/Transfer.h"

namespace cattool {

namespace {

constexpr char kProgram[] = "quorvane-catalogue";

// The program's name is spelled out here, apart from kProgram, so a change to one needs the same
// change in the other.
constexpr char kUsage[] =
    "Usage: quorvane-catalogue [--store PATH] export [--regedit4] [--force] [FILE]\n"
    "       quorvane-catalogue [--store PATH] import FILE\n"
    "\n"
    "Copies the player's settings and disc catalogue, the key\n"
    "HKEY_CURRENT_USER\\Quorvane\\CD Player, to and from a registry export file.\n"
    "\n"
    "  export [FILE]  write it to FILE, or to standard output without one\n"
    "  import FILE    add the file's keys and values, replacing values of the\n"
    "                 same name; nothing is deleted (FILE \"-\" is standard input)\n"
    "  --regedit4     export in the 8-bit REGEDIT4 form rather than the\n"
    "                 \"Windows Registry Editor Version 5.00\" form\n"
    "  --force        write the UTF-16 form to a terminal all the same\n"
    "  --store PATH   use this store rather than the user's\n"
    "                 ($XDG_CONFIG_HOME/quorvane-cdplayer/registry.sqlite3)\n"
    "  -h, --help     show this text\n";

struct Options {
  // Unset means that the option was not given; Parse refuses an empty path, so a set one has text.
  std::optional<std::string> store;
  bool regedit4 = false;
  bool force = false;
  bool help = false;
  std::vector<std::string> words;  // the command and its file
};

// Parses the arguments; a message when they make no sense.
std::optional<std::string> Parse(const std::vector<std::string>& args, Options& o) {
  // After "--" everything is a word, even with a leading dash: "export -- -x" gives the words
  // "export" and "-x".
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" counts as a word, since it stands for a standard stream where a file is named.
    if (options_end || a == "-" || a.empty() || a[0] != '-') {
      o.words.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--regedit4") {
      o.regedit4 = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--store") {
      // The next argument is taken as the path whatever it looks like, and skipped by the loop.
      if (i + 1 == args.size()) return "--store needs a path";
      o.store = args[++i];
    } else if (a.rfind("--store=", 0) == 0) {
      // 8 is the length of "--store=". With nothing after it the path comes out empty, which is
      // refused after the loop.
      o.store = a.substr(8);
    } else {
      return "unknown option " + a;
    }
  }
  // Help goes before the checks below, so that it needs no command. An unknown option ahead of or
  // behind it has already ended the loop with a message.
  if (o.help) return std::nullopt;
  if (o.store && o.store->empty()) return "--store needs a path";
  if (o.words.empty()) return "a command is needed: export or import";
  const std::string& command = o.words[0];
  if (command == "export") {
    if (o.words.size() > 2) return "export takes at most one file";
  } else if (command == "import") {
    if (o.words.size() != 2) return "import needs one file";
    if (o.regedit4) return "--regedit4 is for export; import reads either form";
    if (o.force) return "--force is for export";
  } else {
    return "unknown command " + command;
  }
  return std::nullopt;
}

// Reads errno as it stands at the call, so code that must close a descriptor first takes the text
// before doing so.
std::string Errno() {
  return std::strerror(errno);
}

// The whole file, or a message.
std::optional<std::string> ReadAll(const std::string& path, std::istream& in, std::string& bytes) {
  if (path == "-") {
    char buf[65536];
    // The last read usually falls short and fails, yet its bytes count. For 70000 bytes the first
    // read gives 65536, the second fails with 4464 that are still appended, and the third gives
    // none and ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
      bytes.append(buf, std::size_t(in.gcount()));
    // End of input sets the stream's fail and eof bits as a matter of course; only the bad bit
    // tells of a real read error.
    if (in.bad()) return "cannot read standard input";
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open " + path + ": " + Errno();
  struct stat st {};
  // Opening a folder for reading succeeds, and only the read would fail, so it is recognised here
  // for a clearer message.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return path + " is a folder, not a file";
  }
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal cut the call short before any byte came; it is simply tried again.
      if (errno == EINTR) continue;
      const std::string why = "cannot read " + path + ": " + Errno();
      ::close(fd);
      return why;
    }
    bytes.append(buf, std::size_t(n));
  }
  ::close(fd);
  return std::nullopt;
}

// A write may take only part of the bytes, so the view shrinks by what was taken until it is
// empty: 4 taken of 10 leaves 6 for the next round. On failure errno is left for the caller to
// read.
bool WriteFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

// Writes the file whole or not at all: a regular file is replaced only once
// its successor is complete on disk. Anything else (a pipe, a terminal) is
// written straight. A message when that fails.
std::optional<std::string> WriteAll(const std::string& path, std::string_view bytes) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return path + " is a folder";
    // Renaming a new file over a pipe or device would replace it instead of feeding it, so this
    // one is opened as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return "cannot open " + path + ": " + Errno();
    const bool ok = WriteFd(fd, bytes);
    // Taken before the close, which may change errno; it means something only when the write
    // failed.
    const std::string why = Errno();
    ::close(fd);
    if (!ok) return "cannot write " + path + ": " + why;
    return std::nullopt;
  }
  // Beside the target, so that the rename stays within one file system and swaps the file in one
  // step. The process id keeps two runs at the same time apart.
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  // O_EXCL refuses a name that is already there rather than writing into it. The umask trims 0666
  // for a file that is new.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot create " + temp + ": " + Errno();
  // The chain stops at its first failure, so errno below belongs to that step. The mask drops the
  // file type and keeps the permissions: 0100644 becomes 0644. The fsync comes before the rename,
  // so that the name never moves to contents not yet on disk.
  bool ok =
      WriteFd(fd, bytes) && (!exists || ::fchmod(fd, st.st_mode & 07777) == 0) && ::fsync(fd) == 0;
  std::string why = Errno();
  // Closing can report a late write error; it counts only if nothing failed earlier, so that the
  // first reason is the one told.
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = Errno();
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = Errno();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return "cannot write " + path + ": " + why;
  }
  return std::nullopt;
}

// Called right after the store is opened, so that the user hears of lost data before the
// transfer's own result. Prints nothing when there was no recovery.
void TellRecovery(store::Store& s, std::ostream& err) {
  if (const auto r = s.TakeRecovery())
    err << kProgram << ": the store " << r->path << " was damaged; it was moved to " << r->moved_to
        << " and a fresh one started with the " << r->keys << " keys and " << r->values
        << " values that could still be read from it\n";
}

int Export(const Options& o, Streams io) {
  const bool to_stdout = o.words.size() < 2 || o.words[1] == "-";
  // Checked before the store is opened: a refused export touches nothing.
  if (to_stdout && io.out_is_terminal && !o.regedit4 && !o.force) {
    io.err << kProgram
           << ": the export is UTF-16, which a terminal shows as garbled text; nothing was "
              "written. Name a FILE, send it to a pipe, use --regedit4 for the 8-bit form, or "
              "--force to write it here all the same\n";
    return kExitFailed;
  }
  const std::string path = o.store.value_or(store::DefaultPath());
  struct stat st {};
  // A missing store is an error for an export, so it is reported before anything tries to open
  // one.
  if (::stat(path.c_str(), &st) != 0) {
    io.err << kProgram << ": no store at " << path << ": " << Errno() << "\n";
    return kExitFailed;
  }
  std::string bytes;
  std::vector<std::string> warnings;
  try {
    const auto s = store::Store::Open(path);
    TellRecovery(*s, io.err);
    // The export is built whole in memory, so an exception here leaves the output file untouched.
    bytes = WriteRegFile(ExportCatalogue(*s), o.regedit4 ? Form::kRegedit4 : Form::kVersion5,
                         &warnings);
  } catch (const std::exception& e) {
    io.err << kProgram << ": " << e.what() << "; nothing was exported\n";
    return kExitFailed;
  }
  for (const std::string& w : warnings)
    io.err << kProgram << ": warning: " << w << "\n";
  if (!to_stdout) {
    if (const auto why = WriteAll(o.words[1], bytes)) {
      io.err << kProgram << ": " << *why << "\n";
      return kExitFailed;
    }
    return kExitOk;
  }
  io.out.write(bytes.data(), std::streamsize(bytes.size()));
  // Flushed before the check, as a write error may show only when the buffer is emptied.
  io.out.flush();
  if (!io.out) {
    io.err << kProgram << ": cannot write to standard output\n";
    return kExitFailed;
  }
  return kExitOk;
}

// Parse has made sure that there are exactly two words, so the file's name is there.
int Import(const Options& o, Streams io) {
  const std::string& file = o.words[1];
  const std::string shown = file == "-" ? "standard input" : file;
  std::string bytes;
  if (const auto why = ReadAll(file, io.in, bytes)) {
    io.err << kProgram << ": " << *why << "\n";
    return kExitFailed;
  }
  try {
    const RegFile reg = ReadRegFile(bytes);
    // The file is read and checked whole before the store is touched.
    std::shared_ptr<store::Store> s =
        o.store ? store::Store::Open(*o.store) : store::DefaultStore();
    TellRecovery(*s, io.err);
    const ImportCount n = ImportCatalogue(reg, *s);
    io.out << "Imported " << n.values << (n.values == 1 ? " value" : " values") << " in " << n.keys
           << (n.keys == 1 ? " key" : " keys") << " into " << s->Path() << "\n";
  } catch (const FormatError& e) {
    // Handlers are tried in order: this one stands before the general one so that a malformed file
    // is named in the message.
    io.err << kProgram << ": " << shown << ": " << e.what() << "; nothing was imported\n";
    return kExitFailed;
  } catch (const std::exception& e) {
    io.err << kProgram << ": " << e.what() << "; nothing was imported\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args, Streams io) {
  Options o;
  if (const auto problem = Parse(args, o)) {
    io.err << kProgram << ": " << *problem << "\n" << kUsage;
    return kExitUsage;
  }
  if (o.help) {
    io.out << kUsage;
    return kExitOk;
  }
  // Parse lets through no command but these two, and a call without one has ended above, either as
  // a usage error or as help.
  return o.words[0] == "export" ? Export(o, io) : Import(o, io);
}

}  // namespace cattool
