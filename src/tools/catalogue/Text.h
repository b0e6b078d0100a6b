// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The text encodings of registry export files, to and from the UTF-8 that
// the store holds.
namespace cattool {

// Windows-1252, the 8-bit code page of REGEDIT4 files. Every byte has a
// character: the five the code page leaves out stand for the C1 controls of
// the same number, as Windows reads them, so decoding and encoding are exact
// inverses.
std::string Cp1252ToUtf8(std::string_view bytes);
// Nothing when the text is not valid UTF-8 or holds a character the code
// page lacks.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// UTF-16 little-endian bytes to UTF-8. False for an odd number of bytes or a
// lone surrogate; `out` then holds what was decoded before the fault and
// `bad_byte` says where it is.
bool Utf16LeToUtf8(std::string_view bytes, std::string& out, std::size_t& bad_byte);
// UTF-8 to UTF-16 little-endian. Bytes that are not valid UTF-8 become
// U+FFFD each, and `lossy` (when given) is set.
std::string Utf8ToUtf16Le(std::string_view utf8, bool* lossy = nullptr);

}  // namespace cattool
