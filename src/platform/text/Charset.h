// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text in the other encodings that ripping tools write (UTF-16, the East
// Asian and Cyrillic code pages), made UTF-8. Bytes that are not text of
// the encoding become U+FFFD: the text is shown, never written back.
namespace text {

// UTF-16 without its byte-order mark; a lone surrogate or a last odd byte
// is U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian);

// `bytes` in the code page `charset` names as glibc's iconv knows it
// ("CP932", "WINDOWS-1251", "GB18030"...); nothing when iconv does not know
// that name.
std::optional<std::string> CharsetToUtf8(std::string_view bytes, const std::string& charset);

}  // namespace text
