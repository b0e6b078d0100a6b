// SPDX-License-Identifier: GPL-3.0-or-later
// The words, strings, numbers and times a table of contents is made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cdaudio::toc {

struct Token {
  enum Kind { kEnd, kWord, kString, kNumber, kMsf, kOffset, kSymbol } kind = kEnd;
  std::string text;        // the word, the string's bytes, the digits, the symbol
  std::int64_t value = 0;  // numbers and offsets; sectors for M:S:F
  int line = 0;
};

class Lexer {
 public:
  explicit Lexer(const std::string& text) : text_(text) {}

  bool Next(Token* t, std::string* why);

 private:
  void SkipSpaceAndComments();
  std::int64_t Digits();
  void Number(Token* t);
  bool String(Token* t, std::string* why);

  const std::string& text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

}  // namespace cdaudio::toc
