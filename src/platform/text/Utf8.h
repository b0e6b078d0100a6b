// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Text from outside the program (cue sheets, CD-Text, database answers,
// export files) is checked and converted here, so that all of it follows one
// reading of UTF-8.
namespace text {

// The next character of strict UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF) at `at`, which moves past it; nothing, with `at`
// unchanged, when the bytes there are not one.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& at);
void AppendUtf8(std::string& out, char32_t c);
bool IsUtf8(std::string_view text);
// The text with U+FFFD for each byte that is not valid UTF-8; `changed`
// (when given) is set when there was one.
std::string ToValidUtf8(std::string_view text, bool* changed = nullptr);

// Each byte as the Latin-1 character it stands for.
std::string Latin1ToUtf8(std::string_view bytes);

// Windows-1252 leaves five bytes of 0x80-0x9F without a character. A file
// written on Windows by a program reads them as the C1 controls of the same
// number (so decoding can be undone exactly); text that only has to be shown
// is better off with U+FFFD.
enum class Cp1252Gaps { kControls, kReplacement };
char32_t FromCp1252(unsigned char byte, Cp1252Gaps gaps);
std::string Cp1252ToUtf8(std::string_view bytes, Cp1252Gaps gaps);

}  // namespace text
