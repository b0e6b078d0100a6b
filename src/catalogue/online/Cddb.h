// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "catalogue/FirstSight.h"
#include "catalogue/online/Disc.h"

// The CDDB protocol over HTTP, as gnudb serves it: "cddb query" with the
// CDDB identifier and the track offsets, then "cddb read" of the first exact
// match. Protocol level 6, whose entries are UTF-8.
namespace online::cddb {

inline constexpr std::size_t kMaxAnswerBytes = 256 << 10;

// The hello arguments, percent-encoded: the user's address split into user
// and host (gnudb asks for a real one, which the user sets), or an anonymous
// pair when none is set; then this program and its version.
std::string Hello(const std::string& email, const std::string& version);

std::string QueryUrl(const std::string& server, const Disc& disc, const std::string& hello);

struct Match {
  std::string category;  // checked: lower-case letters only
  std::string discid;    // checked: 8 hexadecimal digits
};
std::string ReadUrl(const std::string& server, const Match& match, const std::string& hello);

enum class Verdict {
  kFound,
  kNone,       // 202, or only inexact matches (211)
  kMalformed,  // not a CDDB answer, or a server error code
};

struct QueryAnswer {
  Verdict verdict = Verdict::kMalformed;
  Match match;
  std::string why;
};
QueryAnswer ReadQuery(std::string_view body);

struct EntryAnswer {
  Verdict verdict = Verdict::kMalformed;
  TDiscNames names;  // sized for every track of the disc
  std::string why;
};
// DTITLE split at the first " / " into artist and title (the whole as both
// when it has none), TTITLEn for track n+1 of the disc, a keyword repeated
// on further lines continued, escapes (\n \t \\) undone. The text is read as
// UTF-8, or as Latin-1 when it is not valid UTF-8.
EntryAnswer ReadEntry(std::string_view body, const Disc& disc);

}  // namespace online::cddb
