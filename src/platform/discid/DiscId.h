// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cdaudio/Toc.h"

namespace discid {

// Between the audio session and the data session of an enhanced CD lies
// this much of lead-out and lead-in, which the databases do not count.
constexpr std::int32_t kSessionGap = 11400;

// What the databases know a disc by. Positions are in sectors of absolute
// disc time, so the first track of a plain disc starts at 150.
//
// The two databases count an enhanced CD differently: MusicBrainz counts the
// audio session only, ending kSessionGap before the data track; CDDB counts
// every track and the disc's own lead-out.
struct Identifiers {
  std::string musicbrainz;                // 28 characters
  std::string toc;                        // MusicBrainz's "first last lead-out offset..."
  std::string freedb;                     // 8 lower-case hexadecimal digits
  std::vector<std::int32_t> cddbOffsets;  // every track's start
  int cddbSeconds = 0;                    // the disc's length, lead-in included
  std::string submission;                 // libdiscid's page for adding it to MusicBrainz
};

// The identifiers of a disc with this table of contents. Trailing data
// tracks (an enhanced CD's data session) are left out, and the audio ends
// kSessionGap before the first of them. Empty when the table holds no audio
// or libdiscid refuses it.
std::optional<Identifiers> FromToc(const cdaudio::Toc& toc);

}  // namespace discid
