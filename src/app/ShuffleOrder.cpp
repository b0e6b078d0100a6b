// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShuffleOrder.h"

#include <algorithm>
#include <memory>
#include <random>
#include <utility>

TShuffleOrder::TRandom TShuffleOrder::SystemRandom() {
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(*engine);
  };
}

TShuffleOrder::TShuffleOrder(TRandom random) : random_(std::move(random)) {}

void TShuffleOrder::NewPass(const std::vector<std::uint8_t>& tracks, std::uint8_t first,
                            std::uint8_t last) {
  order_ = tracks;
  at_ = 0;
  const std::size_t n = order_.size();
  // Fisher-Yates from the front: position i takes one of the tracks not yet
  // placed, so every order is as likely as every other.
  std::size_t from = 0;
  if (const auto it = std::find(order_.begin(), order_.end(), first);
      first != 0 && it != order_.end()) {
    std::iter_swap(order_.begin(), it);
    from = 1;
  }
  for (std::size_t i = from; i + 1 < n; ++i) {
    const std::size_t j = i + random_(n - i);
    std::swap(order_[i], order_[j]);
  }
  // A pass after a pass does not begin with the track just heard.
  if (from == 0 && n > 1 && order_.front() == last)
    std::swap(order_[0], order_[1 + random_(n - 1)]);
}

void TShuffleOrder::Clear() {
  order_.clear();
  at_ = 0;
}

std::uint8_t TShuffleOrder::Current() const {
  return order_.empty() ? 0 : order_[at_];
}

std::uint8_t TShuffleOrder::Next() {
  if (order_.empty() || at_ + 1 >= order_.size()) return 0;
  return order_[++at_];
}

std::uint8_t TShuffleOrder::Previous() {
  if (order_.empty()) return 0;
  if (at_ > 0) --at_;
  return order_[at_];
}

bool TShuffleOrder::Choose(std::uint8_t track) {
  const auto it = std::find(order_.begin(), order_.end(), track);
  if (it == order_.end()) return false;
  const auto i = std::size_t(it - order_.begin());
  if (i == at_) return true;
  order_.erase(it);
  if (i > at_) {
    // Not yet played: it plays next, and the tracks it skipped wait their turn.
    order_.insert(order_.begin() + std::ptrdiff_t(at_ + 1), track);
    ++at_;
  } else {
    // Played already in this pass: it plays again now, the rest still to come.
    order_.insert(order_.begin() + std::ptrdiff_t(at_), track);
  }
  return true;
}
