// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "catalogue/online/Fetch.h"

// The name lookups' HTTP requests, through the libcurl fetcher of the HTTP
// module (HttpModule.h), which is loaded at the first request. libcurl and
// what it links (OpenSSL, GnuTLS, Kerberos, LDAP...) would otherwise be
// mapped and touched at every start, about 8 MiB, although a disc is looked
// up once and most starts ask nothing. A module that cannot be loaded fails
// every request the way a missing network does, and says why once on stderr.
// The module stays loaded to the end: OpenSSL cannot be let go of.
class TModuleFetcher final : public online::Fetcher {
 public:
  // The module where the program installs it, beside itself (DefaultPath).
  TModuleFetcher();
  explicit TModuleFetcher(std::string path);
  ~TModuleFetcher() override;
  TModuleFetcher(const TModuleFetcher&) = delete;
  TModuleFetcher& operator=(const TModuleFetcher&) = delete;

  std::unique_ptr<online::Fetch> Get(const online::Request& request, Done done) override;
  void WatchNetwork(std::function<void()> back) override;

  // The module's place relative to the running program, the same in the
  // build tree and where it is installed; "" when the program's own place
  // cannot be read. Only an absolute path is ever loaded.
  static std::string DefaultPath();
  bool Loaded() const { return real_ != nullptr; }

 private:
  void Load();

  std::string path_;
  bool tried_ = false;
  std::string why_;  // why the module did not load
  std::unique_ptr<online::Fetcher> real_;
};
