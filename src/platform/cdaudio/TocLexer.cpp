// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/TocLexer.h"

#include <cctype>

#include "platform/cdaudio/ImageTime.h"

namespace cdaudio::toc {

// False with `why` on a string without its end.
bool Lexer::Next(Token* t, std::string* why) {
  // The line is noted after the skipping, so a token carries the line it begins on, even a string
  // that runs over several. At the end each further call gives kEnd again.
  SkipSpaceAndComments();
  t->line = line_;
  t->text.clear();
  t->value = 0;
  if (at_ >= text_.size()) {
    t->kind = Token::kEnd;
    return true;
  }
  const char c = text_[at_];
  if (c == '"') return String(t, why);
  if (std::isdigit(static_cast<unsigned char>(c))) {
    Number(t);
    return true;
  }
  if (c == '#') {
    ++at_;
    t->kind = Token::kOffset;
    t->value = Digits();
    return true;
  }
  if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
    t->kind = Token::kWord;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                  text_[at_] == '_' || text_[at_] == '/'))
      t->text += text_[at_++];
    return true;
  }
  t->kind = Token::kSymbol;
  t->text = std::string(1, c);
  ++at_;
  return true;
}

void Lexer::SkipSpaceAndComments() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c == '\n') {
      ++line_;
      ++at_;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++at_;
    } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
      // The newline is left for the branch above, which counts it.
      while (at_ < text_.size() && text_[at_] != '\n')
        ++at_;
    } else {
      break;
    }
  }
}

std::int64_t Lexer::Digits() {
  std::int64_t v = 0;
  while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
    // Digits past this bound are consumed but no longer added. The value stays below 2^50 * 10,
    // far inside 64 bits, yet large enough for the callers' limits to refuse it.
    if (v < (std::int64_t(1) << 50)) v = v * 10 + (text_[at_] - '0');
    ++at_;
  }
  return v;
}

void Lexer::Number(Token* t) {
  const std::size_t begin = at_;
  // Called only to move past the digits; the value is read again below if this is no time.
  Digits();
  // M:S:F needs two colons, each followed by digits; "0 : EN" in a
  // language map is a number and a symbol.
  std::size_t probe = at_;
  bool msf = true;
  for (int part = 0; part < 2; ++part) {
    if (probe + 1 < text_.size() && text_[probe] == ':' &&
        std::isdigit(static_cast<unsigned char>(text_[probe + 1]))) {
      at_ = probe + 1;
      Digits();
      probe = at_;
    } else {
      msf = false;
      break;
    }
  }
  if (msf) {
    t->kind = Token::kMsf;
    t->text = text_.substr(begin, at_ - begin);
    // -1: not a time by the rule both readers share.
    t->value = ParseImageTime(t->text).value_or(-1);
    return;
  } else {
    // Goes back to the first digits, since the probe may have passed one colon: 12:34 gives the
    // number 12, then the symbol ':' and the number 34.
    at_ = begin;
    t->kind = Token::kNumber;
    t->value = Digits();
  }
  t->text = text_.substr(begin, at_ - begin);
}

bool Lexer::String(Token* t, std::string* why) {
  t->kind = Token::kString;
  ++at_;
  while (at_ < text_.size() && text_[at_] != '"') {
    char c = text_[at_++];
    if (c == '\n') ++line_;
    if (c == '\\' && at_ < text_.size()) {
      const char e = text_[at_];
      if (e >= '0' && e <= '7') {
        int v = 0;
        // At most three octal digits make one byte: \351 is 3 * 64 + 5 * 8 + 1 = 233, and in \0011
        // the last 1 is an ordinary character.
        for (int k = 0; k < 3 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7'; ++k)
          v = v * 8 + (text_[at_++] - '0');
        c = char(v);
      } else {
        ++at_;
        // Any other escaped character stands for itself, so \" does not end the string.
        c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
    }
    t->text += c;
  }
  if (at_ >= text_.size()) {
    *why = "a string without its closing quote";
    return false;
  }
  ++at_;
  return true;
}

}  // namespace cdaudio::toc
