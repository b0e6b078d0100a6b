// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/modules/SystemLibrary.h"

#include <discid/discid.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SystemLibrary, LoadsALibraryTheProgramDoesNotLinkAndCallsItsFunctions) {
  void* lib = modules::SystemLibrary("libdiscid.so.0");
  ASSERT_NE(lib, nullptr);
  auto* make = QV_LIBRARY_FUNCTION(lib, discid_new);
  auto* put = QV_LIBRARY_FUNCTION(lib, discid_put);
  auto* id = QV_LIBRARY_FUNCTION(lib, discid_get_id);
  auto* free = QV_LIBRARY_FUNCTION(lib, discid_free);
  ASSERT_TRUE(make && put && id && free);
  // One track of a minute: the call reaches libdiscid's own code.
  DiscId* disc = make();
  // The first entry is the end of the disc, the second the start of track 1, both in sectors at 75
  // a second: 150 + 60 * 75 = 4650.
  int offsets[100] = {150 + 60 * 75, 150};
  ASSERT_TRUE(put(disc, 1, 1, offsets));
  // The text belongs to the disc object, so it is used before the object is freed. A disc ID has
  // 28 characters.
  EXPECT_EQ(std::string(id(disc)).size(), 28u);
  free(disc);
  // A second call finds the same library.
  EXPECT_EQ(modules::SystemLibrary("libdiscid.so.0"), lib);
}

TEST(SystemLibrary, AMissingLibraryOrFunctionIsNullAndTheReasonIsSaid) {
  testing::internal::CaptureStderr();
  void* none = modules::SystemLibrary("libquorvane-none.so.0");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(said.find("cannot load libquorvane-none.so.0: "), std::string::npos) << said;

  // Looking up a function in a library that failed to load gives null too, so callers can check
  // the pointers alone.
  EXPECT_EQ(QV_LIBRARY_FUNCTION(none, discid_new), nullptr);
  void* lib = modules::SystemLibrary("libdiscid.so.0");
  ASSERT_NE(lib, nullptr);
  // The signature is arbitrary, as the pointer is never called.
  EXPECT_EQ(modules::Function<void()>(lib, "quorvane_no_such_function"), nullptr);
}

}  // namespace
