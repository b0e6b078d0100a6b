// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace text {

// `utf8` for a display that draws only ASCII letters and digits: every
// letter of another script written in Latin letters, then without their
// accents (ICU's "Any-Latin; Latin-ASCII"), so "Björk" is "Bjork", Cyrillic,
// Greek and kana come out in Latin letters. What has no Latin form stays as
// it is. ASCII comes back unchanged and never touches ICU; the transliterator
// is made at the first text that needs it. Main thread.
std::string AsciiLetters(std::string_view utf8);

}  // namespace text
