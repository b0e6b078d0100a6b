// SPDX-License-Identifier: GPL-3.0-or-later
// The store keeps each statement once prepared. Whatever a caller did with
// it before (a read left with rows to go, a failed step, a rolled back
// batch, a use further up the stack), the next caller must get a statement
// that answers as a freshly prepared one would.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>

#include "Child.h"
#include "platform/store/Store.h"

namespace store {
namespace {

using Names = std::vector<std::string>;

Value Text(const std::string& s) {
  return {ValueType::String, s};
}

class StoreStatements : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::shared_ptr<Store> store = Store::Open(dir.File("registry.sqlite3"));
};

TEST_F(StoreStatements, InterleavedReadsAndWritesAgreeWithAPlainMap) {
  const KeyId keys[] = {store->CreateKey(Store::kRoot, "A"), store->CreateKey(Store::kRoot, "B"),
                        store->CreateKey(Store::kRoot, "A\\C")};
  std::map<std::pair<KeyId, std::string>, std::string> model;
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 600; ++i) {
    const KeyId key = keys[next(3)];
    const std::string name = "Track " + std::to_string(next(6));
    SCOPED_TRACE("step " + std::to_string(i) + ", key " + std::to_string(key) + ", " + name);
    switch (next(4)) {
      case 0: {
        const std::string data = "name " + std::to_string(i);
        store->SetValue(key, name, Text(data));
        model[{key, name}] = data;
        break;
      }
      case 1: {
        const auto it = model.find({key, name});
        const auto read = store->GetValue(key, name);
        ASSERT_EQ(read.has_value(), it != model.end());
        if (read) {
          EXPECT_EQ(read->data, it->second);
        }
        break;
      }
      case 2:
        ASSERT_EQ(store->DeleteValue(key, name), model.erase({key, name}) == 1);
        break;
      default: {
        Names expected;
        for (const auto& [at, data] : model)
          if (at.first == key) expected.push_back(at.second);
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(store->ValueNames(key), expected);
      }
    }
  }
}

TEST_F(StoreStatements, AReadLeavesNoLockForOtherHandlesToWaitOn) {
  // Each of these stops stepping at its first row; a statement kept with
  // that row still open would hold the file's read lock, and the other
  // handle's write would wait out the busy timeout and fail.
  const KeyId key = store->CreateKey(Store::kRoot, "Quorvane\\CD Player");
  store->SetValue(key, "Artist", Text("before"));
  auto other = Store::Open(store->Path());
  const KeyId there = *other->OpenKey(Store::kRoot, "Quorvane\\CD Player");
  int round = 0;
  for (auto read : {+[](Store&s, KeyId k) { s.GetValue(k, "Artist"); },
                    +[](Store&s, KeyId) { s.OpenKey(Store::kRoot, "Quorvane\\CD Player"); },
                    +[](Store&s, KeyId k) { s.KeyExists(k); }}) {
    SCOPED_TRACE(round);
    read(*store, key);
    const std::string data = "written " + std::to_string(++round);
    ASSERT_NO_THROW(other->SetValue(there, "Artist", Text(data)));
    EXPECT_EQ(store->GetValue(key, "Artist")->data, data);
  }
}

struct Failing {
  const char* name;
  void (*call)(Store& s, KeyId dead);
  void (*good)(Store& s, KeyId live);  // the same statements on a live key
};

class StoreStatementFailures : public StoreStatements,
                               public ::testing::WithParamInterface<Failing> {};

TEST_P(StoreStatementFailures, LeaveTheStatementUsableAndReportAsAFreshOneWould) {
  const KeyId dead = store->CreateKey(Store::kRoot, "Gone");
  const KeyId live = store->CreateKey(Store::kRoot, "Here");
  store->DeleteKey(Store::kRoot, "Gone");
  struct Failure {
    std::string what, statement;
    int code = 0;
    bool operator==(const Failure&) const = default;
  };
  auto failure = [&](Store& s) -> Failure {
    try {
      GetParam().call(s, dead);
    } catch (const Error& e) {
      return {e.what(), e.Statement(), e.Code()};
    }
    return {"no failure", "", 0};
  };
  const auto first = failure(*store);
  EXPECT_EQ(first.code, SQLITE_CONSTRAINT_FOREIGNKEY);
  // The words name the file and the reason; the statement is kept apart.
  EXPECT_EQ(first.what, store->Path() + ": FOREIGN KEY constraint failed");
  EXPECT_EQ(first.statement.rfind("INSERT INTO ", 0), 0u) << first.statement;

  GetParam().good(*store, live);
  EXPECT_EQ(store->GetValue(*store->OpenKey(live, "Sub"), "Artist")->data, "written");
  EXPECT_EQ(failure(*store), first);  // the kept statement fails the same way again
  // A store that never prepared it says exactly the same.
  EXPECT_EQ(failure(*Store::Open(store->Path())), first);
  store->DeleteKey(live, "Sub");
  GetParam().good(*store, live);
  EXPECT_EQ(store->SubKeyNames(live), Names{"Sub"});
}

const Failing kFailing[] = {
    {"SetValueOnADeletedKey",
     [](Store& s, KeyId dead) { s.SetValue(dead, "Artist", Text("lost")); },
     [](Store& s, KeyId live) { s.SetValue(s.CreateKey(live, "Sub"), "Artist", Text("written")); }},
    {"CreateKeyBelowADeletedKey", [](Store& s, KeyId dead) { s.CreateKey(dead, "Sub\\Deeper"); },
     [](Store& s, KeyId live) {
       s.SetValue(s.CreateKey(live, "Sub\\Deeper"), "Other", Text("x"));
       s.SetValue(*s.OpenKey(live, "Sub"), "Artist", Text("written"));
     }},
};
INSTANTIATE_TEST_SUITE_P(Calls, StoreStatementFailures, ::testing::ValuesIn(kFailing),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(StoreStatements, ABatchThatThrowsLeavesItsStatementsUsable) {
  const KeyId key = store->CreateKey(Store::kRoot, "K");
  store->SetValue(key, "V", Text("kept"));
  EXPECT_THROW(store->Batch([&] {
    store->SetValue(key, "V", Text("rolled back"));
    EXPECT_EQ(store->GetValue(key, "V")->data, "rolled back");
    store->CreateKey(key, "New");
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_EQ(store->GetValue(key, "V")->data, "kept");
  EXPECT_FALSE(store->OpenKey(key, "New"));
  store->SetValue(store->CreateKey(key, "New"), "V", Text("after"));
  EXPECT_EQ(store->GetValue(*store->OpenKey(key, "New"), "V")->data, "after");
  EXPECT_EQ(Store::Open(store->Path())->GetValue(key, "V")->data, "kept");
}

TEST_F(StoreStatements, TheSameStatementUsedWhileItIsSteppedGetsItsOwn) {
  const KeyId a = store->CreateKey(Store::kRoot, "A");
  const KeyId b = store->CreateKey(Store::kRoot, "B");
  for (const char* name : {"a1", "a2", "a3", "a4"})
    store->CreateKey(a, name);
  for (const char* name : {"b1", "b2"})
    store->CreateKey(b, name);

  // On each step of the listing of A's subkeys, list B's with the same
  // statement text, and write and read a value, from inside the step.
  const std::string list = "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY name";
  int outer_steps = 0;
  int depth = 0;
  std::vector<Names> inner;
  std::vector<std::string> visits;
  store->SetStepHook([&](std::string_view sql) {
    if (sql != list || depth > 0) return;
    ++depth;
    ++outer_steps;
    inner.push_back(store->SubKeyNames(b));
    store->SetValue(b, "Visits", Text(std::to_string(outer_steps)));
    visits.push_back(store->GetValue(b, "Visits")->data);
    --depth;
  });
  EXPECT_EQ(store->SubKeyNames(a), (Names{"a1", "a2", "a3", "a4"}));
  store->SetStepHook(nullptr);

  EXPECT_EQ(outer_steps, 5);  // four rows, then the end
  EXPECT_EQ(inner, std::vector<Names>(5, Names{"b1", "b2"}));
  EXPECT_EQ(visits, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  // Both handed back: the kept one answers again, for either key.
  EXPECT_EQ(store->SubKeyNames(b), (Names{"b1", "b2"}));
  EXPECT_EQ(store->SubKeyNames(a), (Names{"a1", "a2", "a3", "a4"}));
  EXPECT_EQ(Store::Open(store->Path())->GetValue(b, "Visits")->data, "5");
}

}  // namespace
}  // namespace store
