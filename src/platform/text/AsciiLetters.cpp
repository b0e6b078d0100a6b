// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/AsciiLetters.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace text {

namespace {

icu::Transliterator* ToAscii() {
  // Made once: building the rules costs milliseconds, not worth a second
  // time; one that cannot be made is not tried again either.
  static const std::unique_ptr<icu::Transliterator> made = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8("Any-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
    if (U_FAILURE(status)) t.reset();
    return t;
  }();
  return made.get();
}

}  // namespace

std::string AsciiLetters(std::string_view utf8) {
  bool ascii = true;
  for (const char c : utf8)
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(utf8);
  icu::Transliterator* t = ToAscii();
  if (t == nullptr) return std::string(utf8);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  t->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace text
