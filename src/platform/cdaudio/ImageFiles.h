// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The files a disc image is made of, as the readers of sheets and tables
// meet them: names written on Windows, text in whatever encoding the ripping
// tool used, and paths that may be anything but a regular file.
namespace cdaudio {

// The last part of a path, for messages.
std::string BaseName(const std::string& path);
// The extension of a path's last part in lower case, without the dot; empty
// when it has none.
std::string ExtensionOf(const std::string& path);
// The folder part of a path, "." when there is none.
std::string FolderOf(const std::string& path);

// Opens `path` for reading when it is a regular file; never blocks (a FIFO
// is refused before it is opened). The descriptor, or -1 with the reason
// in `why` ("no such file", "a FIFO, not a file", ...).
int OpenRegularFile(const std::string& path, std::string* why);

// Reads a whole regular file of at most `limit` bytes.
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string* bytes,
                   std::string* why);

// The file a sheet in `folder` means by `name`: relative to the sheet's
// folder; a backslash is a folder separator; a name with a drive letter or
// an absolute Windows path means the file of that base name beside the
// sheet. Where that file is missing, one whose name differs only in letter
// case or only in its extension (a .flac where the sheet says .wav) stands
// in. Empty when nothing is found; `*expected` is then the path looked for.
std::string FindNamedFile(const std::string& folder, const std::string& name,
                          std::string* expected);

// A sheet's text as UTF-8 with LF line ends: without a UTF-8 byte-order
// mark, UTF-16 by its byte-order mark, and 8-bit text that is not UTF-8 in
// the code page SheetCodePage guesses, else as Windows-1252.
std::string SheetText(std::string bytes);

// The code page (iconv's name) that uchardet guesses for 8-bit text that is
// not UTF-8; empty when it is unsure (fewer than 16 bytes outside ASCII) or
// guesses a Western one, which is read
// as Windows-1252.
std::string SheetCodePage(const std::string& bytes);

}  // namespace cdaudio
