// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Child.h"
#include "platform/store/Registry.h"

namespace store {
namespace {

using Names = std::vector<std::string>;

// The message of the ERegistryException that `f` raises, or "" when it
// raises none.
template <class F>
std::string Raised(F&& f) {
  // Only ERegistryException is caught; an exception of another type passes through and fails the
  // test.
  try {
    f();
  } catch (const ERegistryException& e) {
    return e.what();
  }
  return "";
}

class StoreRegIni : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // Must stay below dir: members are initialised in order of declaration, and the path comes from
  // dir. Destruction runs the other way, so this handle is let go before the directory is removed.
  std::shared_ptr<Store> store = Store::Open(dir.File("registry.sqlite3"));

  // The settings key as the program opens it.
  std::unique_ptr<TRegIniFile> Settings() {
    // Each call makes a separate wrapper on the shared store, with its own current key.
    auto ini = std::make_unique<TRegIniFile>(store, "Quorvane");
    EXPECT_TRUE(ini->OpenKey("CD Player", true));
    return ini;
  }
  // value() throws when the path does not exist, so a wrong path fails the test instead of
  // yielding a made-up id.
  KeyId Key(const std::string& path) { return store->OpenKey(Store::kRoot, path).value(); }
};

TEST_F(StoreRegIni, CreatesItsKeyDirectlyBelowTheRoot) {
  TRegIniFile ini(store, "Quorvane");
  EXPECT_EQ(store->SubKeyNames(Store::kRoot), Names{"Quorvane"});
  ini.WriteString("", "Here", "yes");
  EXPECT_EQ(store->GetValue(Key("Quorvane"), "Here")->data, "yes");
  // A second wrapper on an existing key makes nothing new.
  TRegIniFile again(store, "QUORVANE");
  EXPECT_EQ(store->SubKeyNames(Store::kRoot), Names{"Quorvane"});
  EXPECT_EQ(again.ReadString("", "here", "no"), "yes");
}

TEST_F(StoreRegIni, NamesMatchWithoutCase) {
  auto ini = Settings();
  ini->WriteString("", "Default Drive", "E");
  ini->WriteString("0012AB9F", "Track 1", "Intro");
  EXPECT_TRUE(ini->ValueExists("DEFAULT DRIVE"));
  EXPECT_EQ(ini->ReadString("", "default drive", "D"), "E");
  EXPECT_EQ(ini->ReadString("0012ab9f", "TRACK 1", "?"), "Intro");
  EXPECT_TRUE(ini->KeyExists("0012Ab9f"));

  TRegIniFile other(store, "quorvane");
  EXPECT_TRUE(other.OpenKey("cd PLAYER", false));
  other.WriteString("", "DEFAULT DRIVE", "F");
  EXPECT_EQ(ini->ReadString("", "Default Drive", "D"), "F");
  // Writing as "DEFAULT DRIVE" changed the data but kept the spelling of the first write.
  EXPECT_EQ(store->ValueNames(Key("Quorvane\\CD Player")), Names{"Default Drive"});
}

TEST_F(StoreRegIni, OpenKeyMovesOnlyWhenItSucceeds) {
  TRegIniFile ini(store, "Quorvane");
  EXPECT_FALSE(ini.OpenKey("CD Player", false));
  // The failed open must not have left the key behind.
  EXPECT_FALSE(ini.KeyExists("CD Player"));
  ini.WriteString("", "Where", "top");  // still on Quorvane
  EXPECT_TRUE(store->GetValue(Key("Quorvane"), "Where"));

  // One call creates both levels, as CD Player did not exist yet.
  EXPECT_TRUE(ini.OpenKey("CD Player\\Deeper", true));
  ini.WriteString("", "Where", "deeper");
  EXPECT_EQ(store->GetValue(Key("Quorvane\\CD Player\\Deeper"), "Where")->data, "deeper");

  // A leading '\' counts from the root, not from the current key.
  EXPECT_TRUE(ini.OpenKey("\\Quorvane", false));
  EXPECT_EQ(ini.ReadString("", "Where", "?"), "top");
  // Two separators in a row enclose an empty name, which is refused even when creating is allowed.
  // The next read shows that the wrapper stayed on Quorvane.
  EXPECT_FALSE(ini.OpenKey("Bad\\\\Path", true));
  EXPECT_EQ(ini.ReadString("", "Where", "?"), "top");
}

TEST_F(StoreRegIni, SectionsAreSubkeysOfTheCurrentKey) {
  auto ini = Settings();
  // A read never creates its section.
  EXPECT_EQ(ini->ReadString("0012AB9F", "Artist", "Not yet set"), "Not yet set");
  EXPECT_FALSE(ini->KeyExists("0012AB9F"));
  // A write does.
  ini->WriteString("0012AB9F", "Artist", "Someone");
  EXPECT_EQ(store->GetValue(Key("Quorvane\\CD Player\\0012AB9F"), "Artist")->data, "Someone");
  EXPECT_EQ(ini->ReadString("0012AB9F", "Artist", "Not yet set"), "Someone");
  // The empty section is the current key; values of a subkey are not in it.
  EXPECT_FALSE(ini->ValueExists("Artist"));
  EXPECT_EQ(ini->ReadString("", "Artist", "Not yet set"), "Not yet set");
  EXPECT_TRUE(ini->CreateKey("Empty"));
  EXPECT_TRUE(ini->KeyExists("Empty"));
  EXPECT_TRUE(ini->CreateKey("Empty"));  // already there is fine
}

TEST_F(StoreRegIni, DeleteKeyTakesAllSubkeys) {
  auto ini = Settings();
  ini->WriteString("0012AB9F", "Artist", "A");
  // A section may be a path; this single write also makes Sub on the way to SubSub.
  ini->WriteString("0012AB9F\\Sub\\SubSub", "X", "1");
  ini->WriteString("TEMPDISC", "Artist", "B");

  EXPECT_TRUE(ini->DeleteKey("0012ab9f"));
  EXPECT_FALSE(ini->KeyExists("0012AB9F"));
  EXPECT_FALSE(ini->KeyExists("0012AB9F\\Sub\\SubSub"));
  EXPECT_EQ(ini->ReadString("0012AB9F\\Sub\\SubSub", "X", "gone"), "gone");
  EXPECT_EQ(ini->ReadString("TEMPDISC", "Artist", "?"), "B");
  // The key is already gone, and deleting nothing reports false.
  EXPECT_FALSE(ini->DeleteKey("0012AB9F"));
  // An empty name means the current key, which DeleteKey refuses to remove.
  EXPECT_FALSE(ini->DeleteKey(""));
  EXPECT_TRUE(ini->KeyExists(""));
}

TEST_F(StoreRegIni, AValueOfAnotherTypeIsReportedNotRead) {
  auto ini = Settings();
  // Set through the store itself, because the wrapper's writes used here produce text.
  store->SetValue(Key("Quorvane\\CD Player"), "Repeat", {ValueType::DWord, std::string(4, '\1')});
  EXPECT_TRUE(ini->ValueExists("Repeat"));
  // The message repeats the name as the caller spelled it, not as it is stored; the ReadBool call
  // below gets 'repeat' back.
  EXPECT_EQ(Raised([&] { ini->ReadString("", "Repeat", "0"); }), "Invalid data type for 'Repeat'");
  EXPECT_EQ(Raised([&] { ini->ReadBool("", "repeat", false); }), "Invalid data type for 'repeat'");
  // The write replaces the type along with the data, so the value can be read again.
  ini->WriteBool("", "Repeat", true);
  EXPECT_TRUE(ini->ReadBool("", "Repeat", false));
}

TEST_F(StoreRegIni, ReadBoolTakesAWholeNumberInText) {
  auto ini = Settings();
  struct Case {
    const char* text;  // nullptr: no value at all
    bool asTrue;       // with default false
    bool asFalse;      // with default true
  };
  // Where the text parses, both columns agree; where it does not, each shows its own default,
  // false then true. The limits differ by notation: 2147483648 is one past the signed range, while
  // 0xFFFFFFFF still fits in 32 bits and counts as true.
  const Case cases[] = {
      {"1", true, true},
      {"0", false, false},
      {"0x1", true, true},
      {"0x0", false, false},
      {"0X10", true, true},
      {"0x00000000", false, false},
      {"-1", true, true},
      {"+0", false, false},
      {"0xFFFFFFFF", true, true},
      {"007", true, true},
      {"junk", false, true},
      {"", false, true},
      {"0x", false, true},
      {"0xg", false, true},
      {" 1", false, true},
      {"1 ", false, true},
      {"1.0", false, true},
      {"2147483648", false, true},
      {"0x100000000", false, true},
      {nullptr, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(missing)");
    // Clears the previous case's value, so that the nullptr case finds nothing. On the first pass
    // there is no such key, and the false result is ignored.
    ini->DeleteKey("Case");
    if (c.text) ini->WriteString("Case", "Repeat", c.text);
    // Asking with both defaults tells a parsed answer from a default handed back.
    EXPECT_EQ(ini->ReadBool("Case", "Repeat", false), c.asTrue);
    EXPECT_EQ(ini->ReadBool("Case", "Repeat", true), c.asFalse);
  }
}

TEST(StoreWholeNumber, ParsesDecimalAndHexadecimalWithin32Bits) {
  // Hexadecimal is taken as a 32-bit pattern, so 0xFFFFFFFF gives -1, while decimal must lie
  // within the signed range. The lowest number is spelled as a subtraction because 2147483648
  // alone does not fit an int.
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"0", 0},
      {"42", 42},
      {"-42", -42},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"0x1F", 31},
      {"0Xff", 255},
      {"0x7FFFFFFF", 2147483647},
      {"0xFFFFFFFF", -1},
      {"-0x10", -16},
      {"0x", std::nullopt},
      {"x1", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // Comparing optionals keeps a refused text apart from a parsed 0.
    EXPECT_EQ(ParseWholeNumber(text), expected);
  }
}

TEST_F(StoreRegIni, WriteBoolWritesOneAndZero) {
  auto ini = Settings();
  ini->WriteBool("", "Repeat", true);
  EXPECT_EQ(ini->ReadString("", "Repeat", ""), "1");
  ini->WriteBool("", "Repeat", false);
  EXPECT_EQ(ini->ReadString("", "Repeat", ""), "0");
  // The flag is stored as text, which is why ReadString above can read it.
  EXPECT_EQ(store->GetValue(Key("Quorvane\\CD Player"), "Repeat")->type, ValueType::String);
}

TEST_F(StoreRegIni, AKeyDeletedUnderAnOpenWrapper) {
  // The catalogue's situation: one wrapper sits on a disc key that another
  // deletes. Reads find nothing; a write to the dead key fails loudly; a
  // write through a section makes the key again.
  auto root = Settings();
  root->WriteString("0012AB9F", "Artist", "A");
  TRegIniFile onDisc(store, "Quorvane");
  ASSERT_TRUE(onDisc.OpenKey("CD Player\\0012AB9F", false));

  EXPECT_TRUE(root->DeleteKey("0012AB9F"));
  EXPECT_EQ(onDisc.ReadString("", "Artist", "Not yet set"), "Not yet set");
  EXPECT_FALSE(onDisc.ValueExists("Artist"));
  // With an empty section the wrapper writes to its own dead key, so the error names the value.
  // With a section it fails earlier, at making the subkey, and the error names the section.
  EXPECT_EQ(Raised([&] { onDisc.WriteString("", "Artist", "B"); }),
            "Failed to set data for 'Artist'");
  EXPECT_EQ(Raised([&] { onDisc.WriteString("Sub", "Artist", "B"); }), "Failed to create key Sub");

  // This wrapper sits on CD Player, which still exists, so the disc key can be made below it.
  root->WriteString("0012AB9F", "Artist", "C");
  EXPECT_EQ(root->ReadString("0012AB9F", "Artist", "?"), "C");
  EXPECT_EQ(store->ValueNames(Key("Quorvane\\CD Player\\0012AB9F")), Names{"Artist"});
}

TEST_F(StoreRegIni, ABadKeyNameIsAFailureToCreate) {
  auto ini = Settings();
  // In the C++ literal each pair of backslashes is one character, so the path has two separators
  // around an empty name.
  EXPECT_EQ(Raised([&] { ini->CreateKey("A\\\\B"); }), "Failed to create key A\\\\B");
  // A trailing separator leaves an empty last name, which is refused likewise.
  EXPECT_EQ(Raised([&] { ini->WriteString("A\\", "V", "x"); }), "Failed to create key A\\");
  // The constructor creates its key, so a bad name already raises there.
  EXPECT_EQ(Raised([&] { TRegIniFile(store, "Quorvane\\"); }), "Failed to create key Quorvane\\");
}

TEST_F(StoreRegIni, TheProcessWideStoreIsTheOneInUse) {
  SetDefaultStore(store);
  {
    // Without a store argument the wrapper uses the one set by SetDefaultStore, so that call must
    // come first.
    TRegIniFile ini("Quorvane");
    ini.WriteString("CD Player", "Repeat", "1");
  }
  // Cleared so that later tests in this process do not inherit the store of this one.
  SetDefaultStore(nullptr);
  EXPECT_EQ(store->GetValue(Key("Quorvane\\CD Player"), "Repeat")->data, "1");
}

}  // namespace
}  // namespace store
