// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "catalogue/online/Fetch.h"

class QNetworkAccessManager;
class TNetworkWatch;

// HTTP GETs through QtNetwork on the main loop, for the name lookups. Nothing
// here blocks: DNS, the connection and the transfer all run on the event
// loop, and dropping a fetch aborts its reply. Redirects are followed only
// where they do not go from https to http. Must go before the
// QCoreApplication.
class THttpFetcher final : public online::Fetcher {
 public:
  THttpFetcher();
  ~THttpFetcher() override;
  THttpFetcher(const THttpFetcher&) = delete;
  THttpFetcher& operator=(const THttpFetcher&) = delete;

  std::unique_ptr<online::Fetch> Get(const online::Request& request, Done done) override;
  void WatchNetwork(std::function<void()> back) override;

 private:
  class Reply;
  std::unique_ptr<QNetworkAccessManager> manager_;
  std::unique_ptr<TNetworkWatch> watch_;
};
