// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class QObject;

// Qt's word on the network (QNetworkInformation): `back` runs each time the
// system says it became reachable. Loaded on first use, with the first
// backend that knows reachability; where none does, nothing ever runs.
class TNetworkWatch {
 public:
  explicit TNetworkWatch(std::function<void()> back);
  ~TNetworkWatch();
  TNetworkWatch(const TNetworkWatch&) = delete;
  TNetworkWatch& operator=(const TNetworkWatch&) = delete;

  // Whether a backend could be loaded.
  bool Watching() const { return watching_; }

 private:
  std::unique_ptr<QObject> context_;  // the connection ends with it
  bool watching_ = false;
};
