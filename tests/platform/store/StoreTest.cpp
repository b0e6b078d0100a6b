// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Child.h"
#include "platform/store/Store.h"

namespace store {
namespace {

using Names = std::vector<std::string>;

class StoreKeys : public ::testing::Test {
 protected:
  // Declared before the store, which is opened inside it. Destruction runs the other way round, so
  // the fixture lets go of its store before the directory object is destroyed.
  testing::TempDir dir;
  std::shared_ptr<Store> store = Store::Open(dir.File("registry.sqlite3"));
};

// Creating a key that exists in another case returns the existing id and leaves its name alone.
// Values follow the same rule: writing REPEAT replaces the data of Repeat, so one name is left, in
// its first spelling, holding "0".
TEST_F(StoreKeys, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
  const KeyId player = store->CreateKey(Store::kRoot, "Quorvane\\CD Player");
  EXPECT_EQ(store->OpenKey(Store::kRoot, "QUORVANE\\cd player"), player);
  EXPECT_EQ(store->CreateKey(Store::kRoot, "quorvane\\CD PLAYER"), player);
  EXPECT_EQ(store->SubKeyNames(Store::kRoot), Names{"Quorvane"});

  store->SetValue(player, "Repeat", {ValueType::String, "1"});
  store->SetValue(player, "REPEAT", {ValueType::String, "0"});
  EXPECT_EQ(store->ValueNames(player), Names{"Repeat"});
  EXPECT_EQ(store->GetValue(player, "rEpEaT")->data, "0");
}

TEST_F(StoreKeys, APathWithAnEmptyPartNamesNoKey) {
  store->CreateKey(Store::kRoot, "A\\B");
  // The paths have their empty part in the middle, at the end, at the start and on both sides.
  // Opening one just finds nothing, while creating one throws.
  for (const char* path : {"A\\\\B", "A\\", "\\A", "\\"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(store->OpenKey(Store::kRoot, path));
    EXPECT_THROW(store->CreateKey(Store::kRoot, path), Error);
  }
  // A refused path must not leave part of itself behind, such as a key made before the empty part
  // was reached.
  EXPECT_EQ(store->SubKeyNames(Store::kRoot), Names{"A"});
}

TEST_F(StoreKeys, DeletingAKeyTakesEverythingBelowIt) {
  const KeyId disc = store->CreateKey(Store::kRoot, "Quorvane\\CD Player\\0012AB9F");
  store->SetValue(disc, "Artist", {ValueType::String, "A"});
  // Deep enough that a delete which only went one or two levels down would
  // leave rows behind.
  std::string deep = "Quorvane\\CD Player\\0012AB9F";
  // Builds a chain from L0 down to L39 with a value at each level, so leftover values would matter
  // as much as leftover keys.
  for (int level = 0; level < 40; ++level) {
    deep += "\\L" + std::to_string(level);
    store->SetValue(store->CreateKey(Store::kRoot, deep), "V", {ValueType::String, "x"});
  }
  const KeyId sibling = store->CreateKey(Store::kRoot, "Quorvane\\CD Player\\TEMPDISC");
  store->SetValue(sibling, "Artist", {ValueType::String, "kept"});

  // The path is spelled in another case than the one it was created with; deletion matches names
  // as opening does.
  EXPECT_TRUE(store->DeleteKey(Store::kRoot, "quorvane\\cd player\\0012ab9f"));

  EXPECT_FALSE(store->KeyExists(disc));
  EXPECT_FALSE(store->OpenKey(Store::kRoot, deep));
  EXPECT_EQ(store->GetValue(sibling, "Artist")->data, "kept");
  EXPECT_EQ(store->SubKeyNames(*store->OpenKey(Store::kRoot, "Quorvane\\CD Player")),
            Names{"TEMPDISC"});
  // A key made again under the old name starts empty.
  const KeyId again = store->CreateKey(Store::kRoot, "Quorvane\\CD Player\\0012AB9F");
  EXPECT_TRUE(store->ValueNames(again).empty());
  EXPECT_TRUE(store->SubKeyNames(again).empty());
}

// An empty path stands for the starting key itself, and DeleteKey refuses it for the root and for
// an ordinary key alike. Refusals and missing names return false and do not throw.
TEST_F(StoreKeys, DeleteNeverTakesTheParentOrTheRoot) {
  const KeyId top = store->CreateKey(Store::kRoot, "Quorvane");
  EXPECT_FALSE(store->DeleteKey(top, ""));
  EXPECT_FALSE(store->DeleteKey(Store::kRoot, ""));
  EXPECT_FALSE(store->DeleteKey(top, "Missing"));
  EXPECT_TRUE(store->KeyExists(top));
  EXPECT_TRUE(store->KeyExists(Store::kRoot));
}

TEST_F(StoreKeys, AHandleToADeletedKeyStaysDeadWhenTheNameComesBack) {
  const KeyId old = store->CreateKey(Store::kRoot, "Disc");
  store->DeleteKey(Store::kRoot, "Disc");
  const KeyId fresh = store->CreateKey(Store::kRoot, "Disc");
  // Ids are not handed out again. If the new key got the old id, a stale handle would silently
  // read and write the new key's values.
  EXPECT_NE(old, fresh);
  // With an empty path, OpenKey amounts to asking whether the key still exists.
  EXPECT_FALSE(store->OpenKey(old, ""));
  EXPECT_THROW(store->SetValue(old, "Artist", {ValueType::String, "lost"}), Error);
  EXPECT_THROW(store->CreateKey(old, "Sub"), Error);
  EXPECT_TRUE(store->ValueNames(fresh).empty());
}

TEST_F(StoreKeys, ValuesKeepTheirTypeAndEveryByte) {
  const KeyId key = store->CreateKey(Store::kRoot, "K");
  // The explicit lengths matter: a string built from a bare literal would end at its first NUL,
  // leaving the binary value empty. The other entries cover an empty string, text outside ASCII
  // and 100000 bytes in one value.
  const std::vector<std::pair<std::string, Value>> cases = {
      {"empty", {ValueType::String, ""}},
      {"nul inside", {ValueType::String, std::string("a\0b", 3)}},
      {"utf-8", {ValueType::String, "Motörhead – Ace of Spades"}},
      {"long", {ValueType::String, std::string(100000, 'x')}},
      {"binary", {ValueType::Binary, std::string("\x00\xff\x10", 3)}},
      {"dword", {ValueType::DWord, std::string("\x01\x00\x00\x00", 4)}},
  };
  for (const auto& [name, value] : cases)
    store->SetValue(key, name, value);
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    const auto read = store->GetValue(key, name);
    // Stops the test if the value is missing, before the pointer-style reads below.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, value.type);
    EXPECT_EQ(read->data, value.data);
  }
  // Writing a string over another type makes it a string.
  store->SetValue(key, "binary", {ValueType::String, "now text"});
  // The type is replaced together with the data, and the lookup in capitals shows that it is the
  // same value.
  EXPECT_EQ(store->GetValue(key, "BINARY")->type, ValueType::String);
}

TEST_F(StoreKeys, NamesThatLookLikeSqlAreJustNames) {
  const std::string evil = "x'); DROP TABLE reg_values; --";
  // The backslash in the middle still splits the path. The SQL-like name becomes a subkey of the
  // root, and the quoted rest, with its %s and ?1, becomes the key below it, so the root lists
  // only the first part.
  const KeyId key = store->CreateKey(Store::kRoot, evil + "\\\"quoted\" %s ?1");
  store->SetValue(key, evil, {ValueType::String, evil});
  EXPECT_EQ(store->GetValue(key, evil)->data, evil);
  EXPECT_EQ(store->SubKeyNames(Store::kRoot), Names{evil});
  EXPECT_TRUE(store->DeleteValue(key, evil));
  EXPECT_FALSE(store->GetValue(key, evil));
}

TEST_F(StoreKeys, TwoStoresOnOneFileSeeEachOthersWrites) {
  auto other = Store::Open(store->Path());
  const KeyId here = store->CreateKey(Store::kRoot, "Quorvane\\CD Player");
  const auto there = other->OpenKey(Store::kRoot, "Quorvane\\CD Player");
  // Key ids come from the file, so both handles get the same number for a path. Being fatal, the
  // check also protects the dereferences below.
  ASSERT_EQ(there, here);

  store->SetValue(here, "Repeat", {ValueType::String, "1"});
  EXPECT_EQ(other->GetValue(*there, "Repeat")->data, "1");
  other->SetValue(*there, "repeat", {ValueType::String, "0"});
  EXPECT_EQ(store->GetValue(here, "Repeat")->data, "0");  // the last write wins
  EXPECT_TRUE(other->DeleteKey(Store::kRoot, "Quorvane"));
  EXPECT_FALSE(store->KeyExists(here));
}

// What each handle's Revision says after one thing happened to the file.
struct RevisionCase {
  const char* name;
  // Chooses the handle that acts. Both handles are checked whichever one it is.
  bool by_other;                        // done through the second handle
  // Compared with whether the revision moved, so a case fails both when a commit goes unnoticed
  // and when the revision moves without one.
  bool changes;                         // commits a change
  void (*act)(Store& s, KeyId player);  // the CD Player key, with an Artist
};

// StoreKeys is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StoreRevision : public StoreKeys, public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(StoreRevision, MovesForEveryHandleWhenAnyOfThemCommits) {
  const RevisionCase& c = GetParam();
  const KeyId key = store->CreateKey(Store::kRoot, "Quorvane\\CD Player");
  store->SetValue(key, "Artist", {ValueType::String, "A"});
  auto other = Store::Open(store->Path());
  // Both starting points are read after the second handle is open and the setup is committed, so
  // neither of those can be mistaken for the action.
  const std::uint64_t here = store->Revision();
  const std::uint64_t there = other->Revision();
  EXPECT_EQ(store->Revision(), here);  // nothing happened in between
  EXPECT_EQ(other->Revision(), there);

  c.act(c.by_other ? *other : *store, key);

  EXPECT_EQ(store->Revision() != here, c.changes);
  EXPECT_EQ(other->Revision() != there, c.changes);
  // Seen once, it stays until the next commit.
  const std::uint64_t seen = store->Revision();
  EXPECT_EQ(store->Revision(), seen);
  // Proves that the revision can still move, even in the cases where the action was expected to
  // leave it alone.
  other->SetValue(Store::kRoot, "Title", {ValueType::String, "T"});
  EXPECT_NE(store->Revision(), seen);
}

// With false, Revision() counts this handle's own commits but does not check the file for those of
// others; with true it does both. The steps go from the first value, unchanged by the other's
// commit, to a new one after an own commit, and to a third once the store looks.
TEST_F(StoreKeys, OwnCommitsShowWithoutLookingOutsideOthersOnlyWhenLooking) {
  auto other = Store::Open(store->Path());
  const std::uint64_t first = store->Revision(false);  // the first call looks
  other->SetValue(Store::kRoot, "Theirs", {ValueType::String, "1"});
  EXPECT_EQ(store->Revision(false), first);
  store->SetValue(Store::kRoot, "Ours", {ValueType::String, "1"});
  const std::uint64_t ours = store->Revision(false);
  EXPECT_NE(ours, first);
  const std::uint64_t theirs = store->Revision(true);
  EXPECT_NE(theirs, ours) << "their commit is seen once the store looks";
  EXPECT_EQ(store->Revision(true), theirs);
}

// Reads, a failed write and an abandoned batch must leave the revision alone, while sets, deletes,
// new keys and finished batches must move it. Cases marked true in the second field act through
// the other handle, so the first has to notice a commit it did not make.
const RevisionCase kRevisionCases[] = {
    {"ReadsHere", false, false,
     [](Store& s, KeyId player) {
       s.GetValue(player, "Artist");
       s.SubKeyNames(Store::kRoot);
       s.OpenKey(Store::kRoot, "Quorvane\\CD Player\\Missing");
     }},
    {"ReadsThere", true, false, [](Store& s, KeyId player) { s.ValueNames(player); }},
    {"AFailedWrite", false, false,
     [](Store& s, KeyId player) {
       // No key has an id this far above the player's, so the write is refused and nothing is
       // committed.
       EXPECT_THROW(s.SetValue(player + 1000, "Artist", {ValueType::String, "x"}), Error);
     }},
    {"ABatchThatThrows", true, false,
     [](Store& s, KeyId player) {
       // The value is written before the throw, so an unmoved revision shows that the batch was
       // rolled back. The error itself still reaches the caller.
       EXPECT_THROW(s.Batch([&] {
         s.SetValue(player, "Artist", {ValueType::String, "B"});
         throw Error("stop", 0);
       }),
                    Error);
     }},
    {"SetValueHere", false, true,
     [](Store& s, KeyId player) {
       s.SetValue(player, "Artist", {ValueType::String, "B"});
     }},
    {"SetValueThere", true, true,
     [](Store& s, KeyId player) {
       s.SetValue(player, "Artist", {ValueType::String, "B"});
     }},
    {"DeleteValueHere", false, true,
     [](Store& s, KeyId player) { s.DeleteValue(player, "Artist"); }},
    {"CreateKeyThere", true, true, [](Store& s, KeyId player) { s.CreateKey(player, "0012AB9F"); }},
    {"DeleteKeyHere", false, true, [](Store& s, KeyId) { s.DeleteKey(Store::kRoot, "Quorvane"); }},
    {"BatchHere", false, true,
     [](Store& s, KeyId player) {
       // The key created inside the batch can be used at once by the next call, before anything is
       // committed.
       s.Batch([&] {
         s.SetValue(s.CreateKey(player, "0012AB9F"), "Artist", {ValueType::String, "C"});
         s.SetValue(player, "Artist", {ValueType::String, "C"});
       });
     }},
    {"BatchThere", true, true,
     [](Store& s, KeyId player) { s.Batch([&] { s.DeleteValue(player, "Artist"); }); }},
};
INSTANTIATE_TEST_SUITE_P(Actions, StoreRevision, ::testing::ValuesIn(kRevisionCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace store
