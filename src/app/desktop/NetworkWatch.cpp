// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/NetworkWatch.h"

#include <QNetworkInformation>
#include <QObject>

// Turns Qt's reachability changes into calls of `back`, sharing a backend that is already loaded;
// a network that is online at construction triggers nothing until it changes.
TNetworkWatch::TNetworkWatch(std::function<void()> back) : context_(std::make_unique<QObject>()) {
  using Info = QNetworkInformation;
  watching_ =
      Info::instance() != nullptr || Info::loadBackendByFeatures(Info::Feature::Reachability);
  if (!watching_) return;
  QObject::connect(Info::instance(), &Info::reachabilityChanged, context_.get(),
                   [back = std::move(back)](Info::Reachability now) {
                     // Changes to Local, Site, Disconnected or Unknown are passed over.
                     if (now == Info::Reachability::Online && back) back();
                   });
}

TNetworkWatch::~TNetworkWatch() = default;
