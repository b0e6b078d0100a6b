// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DiscResume.h"

#include <cstdio>
#include <exception>

// Reads, stores and clears the disc's place through disc_, catching std::exception so that a
// failed access leaves the caller running without a place.
std::optional<std::uint32_t> TDiscResume::Place() {
  if (!enabled_) return std::nullopt;
  try {
    return disc_.LastPosition();
  } catch (const std::exception& e) {
    Failed(e);
    return std::nullopt;
  }
}

void TDiscResume::Keep(std::uint32_t tmsf) {
  // Reset before the checks: after a refused write, Played waits another 30 s of play instead of
  // retrying at each tick.
  unkept_ = timing::Duration{0};
  if (!enabled_ || !disc_.Active()) return;
  try {
    disc_.SetLastPosition(tmsf);
  } catch (const std::exception& e) {
    Failed(e);
  }
}

void TDiscResume::Forget() {
  unkept_ = timing::Duration{0};
  if (!enabled_ || !disc_.Active()) return;
  try {
    disc_.ForgetLastPosition();
  } catch (const std::exception& e) {
    Failed(e);
  }
}

void TDiscResume::Played(timing::Duration played, std::uint32_t tmsf) {
  unkept_ += played;
  if (unkept_ >= kEvery) Keep(tmsf);
}

void TDiscResume::Failed(const std::exception& e) {
  // The player goes on; a box every half minute would help nobody.
  if (said_) return;
  // Never cleared, so reading, keeping and forgetting share one message per object.
  said_ = true;
  std::fprintf(stderr, "quorvane-cdplayer: the disc's place is not kept: %s\n", e.what());
}
