// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "catalogue/MyDiscMan.h"
#include "platform/store/Registry.h"
#include "platform/store/Store.h"
#include "tools/catalogue/RegFile.h"
#include "tools/catalogue/Text.h"
#include "tools/catalogue/Transfer.h"

namespace cattool {
namespace {

using namespace std::string_literals;
using store::Store;
using store::ValueType;

// Runs exports, imports and batches against a real store on disk and checks what it holds
// afterwards. A test fills the store through Set or through TMyDiscMan, or hands registry text to
// ReadRegFile, then moves it with ExportCatalogue or ImportCatalogue. Results are compared as
// exact file bytes, as the lines Dump makes of the whole store, or as the player's own classes
// read them. All helpers go through the shared pointer s, so replacing it turns them to another
// store. GoogleTest makes a new fixture for each test, but the loops inside a test reuse one store
// from case to case.
const std::string kPlayer = "HKEY_CURRENT_USER\\Quorvane\\CD Player";

// Gives UTF-8 text the shape of a 5.00 file: the byte order mark FF FE, then UTF-16 with the low
// byte first. "a" becomes FF FE 61 00.
std::string Version5(std::string_view text) {
  return "\xFF\xFE"s + Utf8ToUtf16Le(text);
}

class CatalogueTransfer : public ::testing::Test {
 protected:
  // Takes a path from the root and also serves for a key that exists: several Set calls on one
  // path add to the same key.
  store::KeyId Key(const std::string& path) { return s->CreateKey(Store::kRoot, path); }
  void Set(const std::string& key, const std::string& name, const std::string& text) {
    s->SetValue(Key(key), name, {ValueType::String, text});
  }
  // Every key below the root with its values, one line each, in store order.
  std::vector<std::string> Dump() {
    // A key without values leaves no line, so an empty result does not prove that there are no
    // keys.
    std::vector<std::string> lines;
    Walk(Store::kRoot, "", lines);
    return lines;
  }

  // Must stay declared before the store: members are built in order and destroyed in reverse, so
  // the directory is there when the database opens and goes only after the fixture lets go of the
  // store.
  testing::TempDir dir;
  std::shared_ptr<Store> s = Store::Open(dir.File("registry.sqlite3"));

 private:
  // Lists a key's own values before going down into its subkeys. The data is appended as raw bytes
  // whatever its type, so a DWord shows as four bytes.
  void Walk(store::KeyId id, const std::string& path, std::vector<std::string>& lines) {
    for (const std::string& name : s->ValueNames(id))
      lines.push_back(path + " | " + name + " = " + s->GetValue(id, name)->data);
    // The name was just listed under this id, so the opened key is dereferenced unchecked. The
    // empty path at the root keeps a leading backslash off the top keys.
    for (const std::string& name : s->SubKeyNames(id))
      Walk(*s->OpenKey(id, name), path.empty() ? name : path + "\\" + name, lines);
  }
};

TEST_F(CatalogueTransfer, ExportsThePlayersKeyDepthFirstAndNothingBesideIt) {
  // Values and disc keys are stored out of alphabetical order on purpose, so the sorted result
  // below cannot come from the order of writing.
  Set("Quorvane\\CD Player", "Repeat", "1");
  Set("Quorvane\\CD Player", "Default Drive", "E");
  Set("Quorvane\\CD Player\\00ABCDEF", "Artist", "B");
  Set("Quorvane\\CD Player\\0012AB9F", "Artist", "A");
  Set("Quorvane\\CD Player\\0012AB9F\\Deeper", "Note", "n");
  // A key with no values must still come out as a header of its own.
  Key("Quorvane\\CD Player\\TEMPDISC");
  Set("Quorvane", "Outside", "not exported");
  // Begins with the same text as the player's key, so a bare prefix comparison would wrongly
  // export it.
  Set("Quorvane\\CD Players", "Outside", "not exported");
  Set("Elsewhere", "Outside", "not exported");

  const RegFile file = ExportCatalogue(*s);
  std::vector<std::string> got;
  // Flattens keys and values into one list, so that a single comparison covers their order and
  // which value belongs to which key.
  for (const RegKey& k : file.keys) {
    got.push_back("[" + k.path + "]");
    for (const RegValue& v : k.values)
      got.push_back(v.name + "=" + v.value.data);
  }
  EXPECT_EQ(got, (std::vector<std::string>{
                     "[" + kPlayer + "]",
                     "Default Drive=E",
                     "Repeat=1",
                     "[" + kPlayer + "\\0012AB9F]",
                     "Artist=A",
                     "[" + kPlayer + "\\0012AB9F\\Deeper]",
                     "Note=n",
                     "[" + kPlayer + "\\00ABCDEF]",
                     "Artist=B",
                     "[" + kPlayer + "\\TEMPDISC]",
                 }));
}

TEST_F(CatalogueTransfer, AStoreWithoutThePlayersKeyExportsNoKeys) {
  // The parent key exists here, only the player's key below it is missing. That gives an empty
  // file, not an error.
  Set("Quorvane", "Other", "x");
  EXPECT_TRUE(ExportCatalogue(*s).keys.empty());
}

TEST_F(CatalogueTransfer, ImportAddsAndReplacesButDeletesNothing) {
  Set("Quorvane\\CD Player\\0012AB9F", "Artist", "Old");
  Set("Quorvane\\CD Player\\0012AB9F", "Track 1", "Kept");
  Set("Quorvane\\CD Player\\00ABCDEF", "Artist", "Untouched");
  // The first header and "ARTIST" differ from the stored names in case alone, so they have to find
  // the existing entries and not make second ones.
  const RegFile file =
      ReadRegFile(Version5("Windows Registry Editor Version 5.00\r\n\r\n"
                           "[hkey_current_user\\QUORVANE\\cd player\\0012ab9f]\r\n"
                           "\"ARTIST\"=\"New\"\r\n"
                           "\"Track 2\"=\"Added\"\r\n"
                           "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\00FF00FF\\Sub]\r\n"
                           "\"Count\"=dword:00000002\r\n"));
  const ImportCount n = ImportCatalogue(file, *s);
  // Counts what the file lists: two headers and three values. The replaced Artist counts like an
  // added value, and 00FF00FF, made only on the way to Sub, is not counted.
  EXPECT_EQ(n.keys, 2);
  EXPECT_EQ(n.values, 3);
  // Names keep the spelling they were first stored in.
  EXPECT_EQ(Dump(), (std::vector<std::string>{
                        "Quorvane\\CD Player\\0012AB9F | Artist = New",
                        "Quorvane\\CD Player\\0012AB9F | Track 1 = Kept",
                        "Quorvane\\CD Player\\0012AB9F | Track 2 = Added",
                        "Quorvane\\CD Player\\00ABCDEF | Artist = Untouched",
                        "Quorvane\\CD Player\\00FF00FF\\Sub | Count = \x02\0\0\0"s,
                    }));
  // The dump shows bytes without their type, so the type is checked apart.
  EXPECT_EQ(
      s->GetValue(*s->OpenKey(Store::kRoot, "Quorvane\\CD Player\\00FF00FF\\Sub"), "Count")->type,
      ValueType::DWord);
}

TEST_F(CatalogueTransfer, AKeyOutsideThePlayersRefusesTheWholeFile) {
  // A valid section comes first, so an import that checked each key only on reaching it would
  // already have written Artist.
  const std::string start =
      "REGEDIT4\r\n\r\n"
      "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
      "\"Artist\"=\"would be written first\"\r\n";
  // Near misses: the parent, a longer and a shorter last name, an extra level in front, another
  // root and the short form of the right root.
  for (const std::string key : {
           "HKEY_CURRENT_USER\\Quorvane",
           "HKEY_CURRENT_USER\\Quorvane\\CD Players",
           "HKEY_CURRENT_USER\\Quorvane\\CD Playe",
           "HKEY_CURRENT_USER\\Software\\Quorvane\\CD Player",
           "HKEY_LOCAL_MACHINE\\Quorvane\\CD Player",
           "HKCU\\Quorvane\\CD Player",
       }) {
    SCOPED_TRACE(key);
    const RegFile file = ReadRegFile(start + "\r\n[" + key + "]\r\n\"A\"=\"x\"\r\n");
    // Caught by hand because both the line number and the message are examined.
    try {
      ImportCatalogue(file, *s);
      ADD_FAILURE() << "imported";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.Line(), 6);
      EXPECT_NE(std::string(e.what()).find("\"" + key + "\" lies outside " + kPlayer),
                std::string::npos)
          << e.what();
    }
    EXPECT_TRUE(Dump().empty());
    // Needed beside the dump, which would not show a key created without values.
    EXPECT_TRUE(s->SubKeyNames(Store::kRoot).empty());
  }
}

TEST_F(CatalogueTransfer, AStoreThatFailsHalfWayKeepsNoneOfTheFile) {
  Set("Quorvane\\CD Player", "Repeat", "0");
  // Another program's rule makes the third value's write fail, after two
  // keys and values went in within the same import.
  sqlite3* other = nullptr;
  // A trigger is kept in the database file, so one made over this second connection also acts on
  // the store's writes after the connection is closed.
  ASSERT_EQ(sqlite3_open(dir.File("registry.sqlite3").c_str(), &other), SQLITE_OK);
  // RAISE(ABORT) undoes only the failing statement and leaves the transaction's earlier writes
  // standing. The import has to roll those back itself for the check below to hold.
  ASSERT_EQ(sqlite3_exec(other,
                         "CREATE TRIGGER refuse BEFORE INSERT ON reg_values "
                         "WHEN NEW.name = 'Track 2' BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);

  const RegFile file = ReadRegFile(
      "REGEDIT4\r\n"
      "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"
      "\"Repeat\"=\"1\"\r\n"
      "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
      "\"Track 1\"=\"One\"\r\n"
      "\"Track 2\"=\"Two\"\r\n");
  EXPECT_THROW(ImportCatalogue(file, *s), store::Error);
  // Repeat had already been replaced by 1 when the failure came, so reading 0 shows that
  // overwritten values return as well as added ones going.
  EXPECT_EQ(Dump(), std::vector<std::string>{"Quorvane\\CD Player | Repeat = 0"});

  // The store goes on working for the next write.
  Set("Quorvane\\CD Player", "Repeat", "1");
  // The trigger is still in place, but it refuses only the name Track 2.
  EXPECT_EQ(Dump(), std::vector<std::string>{"Quorvane\\CD Player | Repeat = 1"});
}

TEST_F(CatalogueTransfer, ABatchIsOneTransaction) {
  // An exception thrown inside the batch undoes its writes and reaches the caller with its own
  // type.
  EXPECT_THROW(s->Batch([&] {
    Set("Quorvane\\CD Player\\0012AB9F", "Artist", "A");
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_TRUE(Dump().empty());

  s->Batch([&] {
    Set("Quorvane\\CD Player\\0012AB9F", "Artist", "A");
    Set("Quorvane\\CD Player\\0012AB9F", "Title", "T");
  });
  // Another connection sees what was committed.
  const auto again = Store::Open(dir.File("registry.sqlite3"));
  // The result may be empty, so it is asserted before being dereferenced.
  const auto disc = again->OpenKey(Store::kRoot, "Quorvane\\CD Player\\0012AB9F");
  ASSERT_TRUE(disc);
  EXPECT_EQ(again->ValueNames(*disc), (std::vector<std::string>{"Artist", "Title"}));
}

// A catalogue saved on Windows, in the 5.00 form, as the player there keeps
// it: the player here finds the disc's names under the same identifier.
TEST_F(CatalogueTransfer, ACatalogueFromWindowsIsThePlayersCatalogue) {
  // The Japanese track name has no place in code page 1252, so this catalogue needs the UTF-16
  // form.
  const RegFile file =
      ReadRegFile(Version5("Windows Registry Editor Version 5.00\r\n"
                           "\r\n"
                           "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"
                           "\"Repeat\"=\"1\"\r\n"
                           "\"Default Drive\"=\"E\"\r\n"
                           "\r\n"
                           "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
                           "\"Artist\"=\"Bj\u00F6rk\"\r\n"
                           "\"Title\"=\"Hom\u00F3geneous \\\"Live\\\"\"\r\n"
                           "\"Track 1\"=\"J\u00F3ga\"\r\n"
                           "\"Track 2\"=\"\u65E5\u672C\"\r\n"
                           "\r\n"));
  ImportCatalogue(file, *s);

  TMyDiscMan names(nullptr, s);
  names.OpenDisc("0012AB9F", 12);  // an entry that exists keeps its names
  EXPECT_EQ(names.Artist(), "Bj\u00F6rk");
  EXPECT_EQ(names.Title(), "Hom\u00F3geneous \"Live\"");
  EXPECT_EQ(names.TrackName(1), "J\u00F3ga");
  EXPECT_EQ(names.TrackName(2), "\u65E5\u672C");
  // The file names only tracks 1 and 2. A track without a stored value reads as the placeholder.
  EXPECT_EQ(names.TrackName(3), TMyDiscMan::kNotYetSet);
  store::TRegIniFile settings(s, "Quorvane");
  ASSERT_TRUE(settings.OpenKey("CD Player", false));
  // An empty section name reads from the opened key itself, not from a subkey.
  EXPECT_TRUE(settings.ReadBool("", "Repeat", false));
  EXPECT_EQ(settings.ReadString("", "Default Drive", ""), "E");
}

// What the player writes goes out as the registry on Windows holds it.
TEST_F(CatalogueTransfer, ThePlayersCatalogueGoesOutAsWindowsKeepsIt) {
  {
    TMyDiscMan names(nullptr, s);
    // Opening a disc the store does not know writes its default entries, which is why Title and
    // Track 1 appear below though nothing sets them.
    names.OpenDisc("0012AB9F", 2);
    names.SetArtist("Bj\u00F6rk");
    names.SetTrackName(2, "\"Quoted\" \\ back");
  }
  const std::string bytes = WriteRegFile(ExportCatalogue(*s), Form::kVersion5, nullptr);
  // The player's key has a header even without values. In the data, quotes and backslashes each
  // gain a backslash, as in Track 2.
  EXPECT_EQ(bytes, Version5("Windows Registry Editor Version 5.00\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
                            "\"Artist\"=\"Bj\u00F6rk\"\r\n"
                            "\"Title\"=\"No Title\"\r\n"
                            "\"Track 1\"=\"No Name\"\r\n"
                            "\"Track 2\"=\"\\\"Quoted\\\" \\\\ back\"\r\n"
                            "\r\n"));
}

// Where a disc's names came from travels with them, both ways.
TEST_F(CatalogueTransfer, NamesFromGoesOutAndComesBackWithTheNames) {
  {
    TMyDiscMan names(nullptr, s);
    names.OpenDisc("0012AB9F", 1);
    names.Batch([&] {
      names.SetArtist("Online");
      names.SetNamesFrom("MusicBrainz release 0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    });
    names.OpenDisc("00ABCDEF", 1);
    names.Batch([&] {
      names.SetTitle("Mine");
      names.SetNamesFrom(TMyDiscMan::kFromTyped);
    });
  }
  // The bytes and the dump are taken before s is replaced, while it still points to the first
  // store.
  const std::string bytes = WriteRegFile(ExportCatalogue(*s), Form::kVersion5, nullptr);
  const std::vector<std::string> before = Dump();
  testing::TempDir other;
  // From here Dump and the names read a new, empty store, so whatever they find came from the file
  // alone.
  s = Store::Open(other.File("registry.sqlite3"));
  ImportCatalogue(ReadRegFile(bytes), *s);
  EXPECT_EQ(Dump(), before);
  TMyDiscMan names(nullptr, s);
  names.OpenDisc("0012AB9F", 1);
  EXPECT_EQ(names.NamesFrom(), "MusicBrainz release 0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  // Names from an online source count as automatic, typed ones do not, and that difference has to
  // survive the round trip.
  EXPECT_TRUE(names.AutomaticNames(1));
  names.OpenDisc("00ABCDEF", 1);
  // Compares with the literal text, so a change to the constant, which would no longer match
  // catalogues already saved, fails here.
  EXPECT_EQ(names.NamesFrom(), "typed");
  EXPECT_FALSE(names.AutomaticNames(1));
}

// An import keeps the user's own spelling and spacing, but no name comes in
// that could break a line, turn the text around it or run on for ever.
// Values that are no disc's names are taken as they are.
TEST_F(CatalogueTransfer, ImportedNamesKeepTheirSpacingWithinTheCapsOfEveryName) {
  // Longer than the 4096 that a name may keep. The other values below must hold all 5000.
  const std::string runaway(5000, 'x');
  const struct {
    const char* what;
    std::string in;
    std::string stored;
  } cases[] = {
      {"spacing kept", "  Two  Spaces ", "  Two  Spaces "},
      {"a tab and a line break dropped", "a\tb\nc", "abc"},
      {"a right-to-left override", "evil\u202Etxt.exe", "eviltxt.exe"},
      {"isolates", "\u2066a\u2069\u2067b\u2068", "ab"},
      {"an escape sequence's ESC", "\x1B[31mred", "[31mred"},
      {"a runaway name", runaway, runaway.substr(0, 4096)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegFile file;
    // Built directly, without the text reader, so that raw line breaks and control characters
    // reach the import unaltered. The last field is the key's line number.
    file.keys.push_back({kPlayer + "\\0012AB9F", {}, 1});
    for (const char* name : {"Artist", "Title", "Track 7"})
      file.keys[0].values.push_back({name, {ValueType::String, c.in}});
    // Lies in the disc's key but is neither artist, title nor track, so the name rules must leave
    // it alone.
    file.keys[0].values.push_back({"Comment", {ValueType::String, c.in}});
    file.keys.push_back({kPlayer, {{"CDDB Email", {ValueType::String, c.in}}}, 2});
    // The store is not emptied between cases: each import replaces the values of the one before.
    ImportCatalogue(file, *s);
    store::TRegIniFile player(s, "Quorvane\\CD Player");
    for (const char* name : {"Artist", "Title", "Track 7"})
      EXPECT_EQ(player.ReadString("0012AB9F", name, ""), c.stored) << name;
    EXPECT_EQ(player.ReadString("0012AB9F", "Comment", ""), c.in);
    EXPECT_EQ(player.ReadString("", "CDDB Email", ""), c.in);
  }
}

}  // namespace
}  // namespace cattool
