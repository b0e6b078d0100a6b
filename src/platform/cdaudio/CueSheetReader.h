// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/cdaudio/Disc.h"

namespace cdaudio {

// Reads a cue sheet with libcue and its audio files with libsndfile (or as
// raw samples for BINARY and MOTOROLA files) into the disc that was ripped:
// each track starts at its INDEX 01, a pregap belongs to the track before,
// the lead-out is the end of the last file. One file for the disc, one per
// track, and a track's INDEX 00 in the previous file all give the same
// table. Empty when it plays, else what is wrong, naming the file and line.
std::string ReadCueSheet(const std::string& path, Disc* disc);

}  // namespace cdaudio
