// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/cdaudio/Disc.h"

namespace cdaudio {

// Reads a table of contents as cdrdao writes it (CD_DA, TRACK, AUDIOFILE or
// FILE with a start and a length in M:S:F or in samples, SILENCE, ZERO,
// PREGAP, START, INDEX, SWAP, DATAFILE, CD_TEXT blocks in any of their
// encodings, FIRST_TRACK_NO) into a disc. Names
// are resolved from the table's own folder; a WAV or FLAC named there is
// decoded, a raw file is big-endian unless SWAP says otherwise. Empty when
// it plays, else what is wrong, naming the file and line.
std::string ReadTocFile(const std::string& path, Disc* disc);

// The encodings a CD-Text language block may name (ENCODING_ISO_8859_1,
// _ASCII, _MS_JIS, _KOREAN, _MANDARIN).
enum class TocEncoding { kLatin1, kAscii, kMsJis, kKorean, kMandarin };

// A cdrdao string's bytes as UTF-8. Octal escapes (\351) are bytes of the
// block's encoding: Latin-1 by default, as cdrdao writes them, unless the
// bytes are UTF-8 already; Shift-JIS (CP932), Korean (CP949) and Mandarin
// (GB18030) as named.
std::string TocStringToUtf8(const std::string& bytes, TocEncoding encoding = TocEncoding::kLatin1);

}  // namespace cdaudio
