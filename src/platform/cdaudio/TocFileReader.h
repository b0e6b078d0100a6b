// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/cdaudio/Disc.h"

namespace cdaudio {

// Reads a table of contents as cdrdao writes it (CD_DA, TRACK, AUDIOFILE or
// FILE with a start and a length in M:S:F or in samples, SILENCE, ZERO,
// PREGAP, START, INDEX, SWAP, DATAFILE, CD_TEXT blocks) into a disc. Names
// are resolved from the table's own folder; a WAV or FLAC named there is
// decoded, a raw file is big-endian unless SWAP says otherwise. Empty when
// it plays, else what is wrong, naming the file and line.
std::string ReadTocFile(const std::string& path, Disc* disc);

// A cdrdao string's bytes as UTF-8: octal escapes (\351) are bytes of
// Latin-1, as cdrdao writes them, unless the bytes are UTF-8 already.
std::string TocStringToUtf8(const std::string& bytes);

}  // namespace cdaudio
