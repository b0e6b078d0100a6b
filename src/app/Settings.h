#pragma once

#include <memory>
#include <string>

#include "platform/store/Store.h"

// Opens the settings store at `path`, or the user's own (its folder made
// when missing) when `path` is empty. A damaged
// file has been moved aside by then; the user is told once, where it went.
// Null, after an error box, when no store can be had at all.
std::shared_ptr<store::Store> OpenSettings(const std::string& path = {});
