// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The order a shuffled disc plays in: passes over its audio tracks, each
// track once per pass, drawn from the random source it is given (so that a
// test knows every order). A cursor marks the track playing in the pass.
class TShuffleOrder {
 public:
  // A number from 0 to bound - 1; bound is at least 1.
  using TRandom = std::function<std::size_t(std::size_t bound)>;
  // Seeded from the system, for the program.
  static TRandom SystemRandom();

  explicit TShuffleOrder(TRandom random);

  // A new pass over `tracks`, at its first track. `first`, when it is one of
  // them, starts the pass (the track that plays as shuffling begins);
  // otherwise the first is drawn, and with more than one track it is never
  // `last` (the track that ended the pass before).
  void NewPass(const std::vector<std::uint8_t>& tracks, std::uint8_t first = 0,
               std::uint8_t last = 0);
  // No pass: shuffling is off, or the disc has gone.
  void Clear();
  bool HasPass() const { return !order_.empty(); }
  const std::vector<std::uint8_t>& Pass() const { return order_; }
  // The track at the cursor, 0 without a pass.
  std::uint8_t Current() const;
  // Moves to the next track of the pass and returns it; 0 at its end, where
  // the cursor stays.
  std::uint8_t Next();
  // Moves to the track before and returns it; the pass's first stays.
  std::uint8_t Previous();
  // `track` was chosen by hand and plays now: it moves to the cursor, and the
  // pass goes on with the tracks not yet played. False for a track that is
  // not in the pass (a data track), which changes nothing.
  bool Choose(std::uint8_t track);

 private:
  TRandom random_;
  std::vector<std::uint8_t> order_;
  std::size_t at_ = 0;
};
