// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/online/Fetch.h"

// The one function of the HTTP module (HttpModule.cpp, built on its own as
// http.so): a new libcurl fetcher, for the caller to own. The program looks
// it up by this name once the module is loaded (ModuleFetcher.h).
extern "C" online::Fetcher* quorvane_http_fetcher();
inline constexpr char kHttpModuleEntry[] = "quorvane_http_fetcher";
