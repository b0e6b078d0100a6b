// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/store/Store.h"
#include "tools/catalogue/Cli.h"
#include "tools/catalogue/RegFile.h"

namespace cattool {
namespace {

using namespace std::string_literals;
using store::Store;
using store::ValueType;

// Runs the catalogue tool in process, with string streams in place of the standard ones, and
// checks its exit code, its output and what it leaves on disk. Each test has its own folder with a
// store path in it; files are written there, imported, exported and read back, and Artist() looks
// into the store directly. The exit codes are 0 for success, 1 for work that could not be done and
// 2 for a command line that makes no sense. This sample, one disc with two values in single-byte
// text, is the input for most tests.
const std::string kWindowsFile =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
    "\"Artist\"=\"Bj\xF6rk\"\r\n"
    "\"Track 1\"=\"J\xF3ga\"\r\n";

class CatalogueCli : public ::testing::Test {
 protected:
  struct Result {
    int code;
    std::string out;
    std::string err;
  };
  // Whether the output is a terminal is passed in rather than detected, so both cases can be
  // tested. The member hides the tool's function of the same name, hence the qualified call.
  Result Run(std::vector<std::string> args, const std::string& input = "",
             bool out_is_terminal = false) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = cattool::Run(args, {in, out, err, out_is_terminal});
    return {code, out.str(), err.str()};
  }
  static std::string Read(const std::string& path) {
    // Binary here and in Write(), so that CR LF pairs and UTF-16 bytes are compared exactly as
    // they stand in the file.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }
  std::string Artist() {
    // Opening makes the store if there is none, so a test that checks for a missing store must do
    // so before calling this.
    const auto s = Store::Open(db);
    const auto disc = s->OpenKey(Store::kRoot, "Quorvane\\CD Player\\0012AB9F");
    if (!disc) return "<no disc>";
    const auto v = s->GetValue(*disc, "Artist");
    return v ? v->data : "<no artist>";
  }

  // Declared before db, whose initialiser asks it for a path; members are initialised in this
  // order.
  testing::TempDir dir;
  const std::string db = dir.File("registry.sqlite3");
};

TEST_F(CatalogueCli, ImportsAFileAndExportsItAgain) {
  Write(dir.File("windows.reg"), kWindowsFile);
  Result r = Run({"--store", db, "import", dir.File("windows.reg")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Imported 2 values in 1 key into " + db + "\n");
  EXPECT_EQ(r.err, "");
  // The file holds ö as the single byte F6; the store has it as UTF-8.
  EXPECT_EQ(Artist(), "Bj\u00F6rk");

  r = Run({"export", "--regedit4", "--store=" + db});
  EXPECT_EQ(r.code, 0) << r.err;
  // Two sections come out though one went in: the parent key now exists too and is listed without
  // values.
  EXPECT_EQ(r.out,
            "REGEDIT4\r\n\r\n"
            "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
            "\"Artist\"=\"Bj\xF6rk\"\r\n"
            "\"Track 1\"=\"J\xF3ga\"\r\n\r\n");

  // The default form, to a file; reading it back gives the same catalogue.
  r = Run({"--store", db, "export", dir.File("out.reg")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string wide = Read(dir.File("out.reg"));
  // FF FE is the byte order mark of little-endian UTF-16.
  EXPECT_EQ(wide.substr(0, 2), "\xFF\xFE");
  const RegFile back = ReadRegFile(wide);
  EXPECT_EQ(back.form, Form::kVersion5);
  ASSERT_EQ(back.keys.size(), 2u);
  // Index 1 is the disc, because the parent key comes first.
  EXPECT_EQ(back.keys[1].values[0].value.data, "Bj\u00F6rk");
}

TEST_F(CatalogueCli, ImportReadsStandardInput) {
  const Result r = Run({"--store", db, "import", "-"}, kWindowsFile);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Artist(), "Bj\u00F6rk");
}

TEST_F(CatalogueCli, AMalformedFileIsRefusedWithItsLineAndNothingIsWritten) {
  Write(dir.File("bad.reg"), kWindowsFile + "\"Track 2\"=hex:zz\r\n");
  const Result r = Run({"--store", db, "import", dir.File("bad.reg")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  // The sample has five lines, counting the blank one, so the line appended to it is the sixth.
  EXPECT_EQ(r.err, "quorvane-catalogue: " + dir.File("bad.reg") +
                       ": line 6: not a hex byte: \"zz\"; nothing was imported\n");
  // Not even an empty store was made.
  EXPECT_FALSE(Exists(db));

  Write(dir.File("outside.reg"), kWindowsFile + "[HKEY_CURRENT_USER\\Software]\r\n");
  const Result outside = Run({"--store", db, "import", dir.File("outside.reg")});
  EXPECT_EQ(outside.code, 1);
  EXPECT_NE(outside.err.find(": line 6: the key \"HKEY_CURRENT_USER\\Software\" lies outside"),
            std::string::npos)
      << outside.err;
  // The disc's own lines were sound and came before the bad key, yet none of them was stored: a
  // file is imported whole or not at all.
  EXPECT_EQ(Artist(), "<no disc>");
}

TEST_F(CatalogueCli, FilesAndStoresThatCannotBeUsedSaySo) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string says;
  };
  Write(dir.File("ok.reg"), kWindowsFile);
  const std::string other = dir.File("other.sqlite3");
  Store::Open(other);  // for the export that has a store to read
  const std::vector<Case> cases = {
      {"missing file",
       {"--store", db, "import", dir.File("none.reg")},
       "cannot open " + dir.File("none.reg") + ": No such file or directory"},
      {"a folder", {"--store", db, "import", dir.Path()}, dir.Path() + " is a folder"},
      {"no store to export", {"--store", db, "export"}, "no store at " + db},
      {"store in a missing folder",
       {"--store", dir.File("none/registry.sqlite3"), "import", dir.File("ok.reg")},
       "nothing was imported"},
      {"export into a missing folder",
       {"--store", other, "export", dir.File("none/out.reg")},
       "cannot create " + dir.File("none/out.reg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, 1);
    // rfind() with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(r.err.rfind("quorvane-catalogue: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
  }
}

TEST_F(CatalogueCli, AnExportThatCannotBeWrittenLeavesTheOldFile) {
  {
    // The inner block closes this store before the tool opens the same file.
    const auto s = Store::Open(db);
    s->SetValue(s->CreateKey(Store::kRoot, "Quorvane\\CD Player\\0012AB9F"), "Artist",
                {ValueType::String, "\u65E5\u672C"});
  }
  Write(dir.File("out.reg"), "old");
  const Result r = Run({"--store", db, "export", "--regedit4", dir.File("out.reg")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("REGEDIT4 files cannot hold"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was exported"), std::string::npos) << r.err;
  // The failed export must leave the old content whole, neither emptied nor half written.
  EXPECT_EQ(Read(dir.File("out.reg")), "old");

  // Replacing keeps the file's mode and leaves no temporary file behind.
  ::chmod(dir.File("out.reg").c_str(), 0640);
  // The same store goes out without trouble in the default form, since UTF-16 can hold these
  // characters.
  EXPECT_EQ(Run({"--store", db, "export", dir.File("out.reg")}).code, 0);
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("out.reg").c_str(), &st), 0);
  // A newly created file would usually get another mode, such as 0644 under a umask of 022, so
  // 0640 shows that the old one was carried over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadRegFile(Read(dir.File("out.reg"))).keys.size(), 2u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
    ++files;
  EXPECT_EQ(files, 2u);  // the store and out.reg
}

TEST_F(CatalogueCli, UsesTheUsersStoreWithoutStore) {
  const std::string config = dir.File("config");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because the setenv() below may invalidate the pointer from getenv().
  // Afterwards old only tells whether the variable was set.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Drops any default store opened earlier, so that the next use finds its path through the
  // changed variable.
  store::SetDefaultStore(nullptr);

  // Export reads the store only; it makes none.
  Result r = Run({"export"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no store at " + config + "/quorvane-cdplayer/registry.sqlite3"),
            std::string::npos)
      << r.err;
  // The folder itself is checked, so an export that made directories on its way to the missing
  // store would fail too.
  EXPECT_FALSE(Exists(config));

  Write(dir.File("in.reg"), kWindowsFile);
  r = Run({"import", dir.File("in.reg")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Exists(config + "/quorvane-cdplayer/registry.sqlite3"));
  r = Run({"export", "--regedit4"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"Artist\"=\"Bj\xF6rk\""), std::string::npos) << r.out;

  store::SetDefaultStore(nullptr);
  // A variable that was unset is removed again rather than left empty, which would not be the same
  // for later tests.
  if (old) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

TEST_F(CatalogueCli, AnExportToATerminalIsWrittenThereOnlyIn8BitsOrWhenForced) {
  Write(dir.File("in.reg"), kWindowsFile);
  ASSERT_EQ(Run({"--store", db, "import", dir.File("in.reg")}).code, 0);
  const std::string bom = "\xFF\xFE";
  struct Case {
    std::vector<std::string> args;
    bool terminal;
    int code;
    std::string out_starts;  // empty: nothing on standard output
  };
  const std::vector<Case> cases = {
      {{"export"}, true, 1, ""},
      {{"export", "-"}, true, 1, ""},
      {{"export", "--regedit4"}, true, 0, "REGEDIT4"},
      {{"export", "--force"}, true, 0, bom},
      {{"export", "-", "--force"}, true, 0, bom},
      {{"export"}, false, 0, bom},  // a pipe or a file takes it as always
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--store", db};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(args) + (c.terminal ? " to a terminal" : ""));
    const Result r = Run(args, "", c.terminal);
    EXPECT_EQ(r.code, c.code) << r.err;
    // With an empty out_starts this compares two empty strings and always holds, so the refused
    // cases get their own check below.
    EXPECT_EQ(r.out.substr(0, c.out_starts.size()), c.out_starts);
    if (c.out_starts.empty()) {
      EXPECT_EQ(r.out, "");
      // The refusal has to name the reason, UTF-16, and both ways round it.
      EXPECT_NE(r.err.find("UTF-16"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("--regedit4"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    }
  }
  // A named file is no terminal, whatever standard output is.
  const Result file = Run({"--store", db, "export", dir.File("out.reg")}, "", true);
  EXPECT_EQ(file.code, 0) << file.err;
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(Read(dir.File("out.reg")).substr(0, 2), bom);
}

TEST_F(CatalogueCli, ADamagedStoreIsMovedAsideAndSaidSo) {
  // A block of x characters lacks the header of an SQLite file, so it cannot be opened as a store.
  Write(db, std::string(4096, 'x'));
  const Result r = Run({"--store", db, "import", "-"}, kWindowsFile);
  EXPECT_EQ(r.code, 0) << r.err;
  // Checked only up to the dash, as the rest of the new name is not fixed here.
  EXPECT_NE(r.err.find("the store " + db + " was damaged; it was moved to " + db + ".damaged-"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Artist(), "Bj\u00F6rk");
}

TEST_F(CatalogueCli, ArgumentsThatMakeNoSenseAreUsageErrors) {
  // Covers a missing or unknown command, too few or too many files, export options given to
  // import, a store option without a path, and an unknown option.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"copy"},
      {"import"},
      {"import", "a.reg", "b.reg"},
      {"export", "a.reg", "b.reg"},
      {"import", "--regedit4", "a.reg"},
      {"import", "--force", "a.reg"},
      {"--store"},
      {"--store=", "export"},
      {"--verbose", "export"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result r = Run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("quorvane-catalogue: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Usage: quorvane-catalogue"), std::string::npos) << r.err;
  }
  const Result help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  // Help that was asked for goes to standard output with code 0; the same usage text after a
  // mistake goes to standard error.
  EXPECT_EQ(help.out.rfind("Usage: quorvane-catalogue", 0), 0u);
  // After "--" a name that starts with '-' is a file.
  const Result dashed = Run({"--store", db, "import", "--", "-x.reg"});
  // Code 1 with "cannot open" shows the name was tried as a file; taken for an option, it would
  // have given code 2.
  EXPECT_EQ(dashed.code, 1);
  EXPECT_NE(dashed.err.find("cannot open -x.reg"), std::string::npos) << dashed.err;
}

}  // namespace
}  // namespace cattool
