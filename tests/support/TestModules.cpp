// SPDX-License-Identifier: GPL-3.0-or-later
// Part of every test program: the player's modules are found where the build
// made them, since a test program does not sit where the player does.
#include "platform/modules/Module.h"

namespace {
const bool kModulesFound = (modules::SetFolderForTests(QV_TEST_MODULE_DIR), true);
}  // namespace
