// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/HttpModule.h"

#include "app/desktop/HttpFetcher.h"

// Hands out a heap-allocated fetcher through an exported, unmangled symbol.
extern "C" __attribute__((visibility("default"))) online::Fetcher* quorvane_http_fetcher() {
  return new THttpFetcher;
}
