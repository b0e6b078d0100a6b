// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/store/Store.h"

// Opens the settings store at `path`, or the user's own (its folder made
// when missing) when `path` is empty. A damaged file has been moved aside by
// then, and what could be read from it copied back; the user is told once
// where it went and how many discs came back. A file that another program
// keeps locked is used all the same, after a box that says so. Null, after an
// error box naming the file and the reason, when no store can be had at all.
std::shared_ptr<store::Store> OpenSettings(const std::string& path = {});
