// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "catalogue/FirstSight.h"
#include "catalogue/online/Disc.h"

// MusicBrainz's web service (version 2, JSON): what to ask and what to take
// from its answer.
namespace online::musicbrainz {

// A longer answer is not a disc lookup's; it is cut off and fails.
inline constexpr std::size_t kMaxAnswerBytes = 4 << 20;

// The disc ID lookup with the releases' artist credits and tracks. With the
// TOC, MusicBrainz falls back to its fuzzy match on the table of contents
// when it does not know the disc ID (CD stubs left out).
std::string LookupUrl(const std::string& server, const Disc& disc, bool with_toc);

struct Answer {
  enum class Verdict { kFound, kNone, kMalformed };
  Verdict verdict = Verdict::kMalformed;
  TDiscNames names;     // when found: sized for every track of the disc
  std::string release;  // when found: the release's MBID, as the server gave it
  std::string why;      // when malformed
};

// Reads a 200 answer. A medium fits the disc when it carries the disc's ID,
// or, for the TOC match (`by_toc`), when its audio tracks are as many as the
// disc's and each length given is within kLengthSlackMs of the disc's. Of
// the releases with such a medium, the one with the earliest date wins (a
// date without a month counts as its year's start, an undated release comes
// last), the first listed on a tie.
Answer ReadAnswer(std::string_view body, const Disc& disc, bool by_toc);

inline constexpr int kLengthSlackMs = 5000;

}  // namespace online::musicbrainz
