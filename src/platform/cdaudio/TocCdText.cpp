// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-Text blocks of a table of contents and their encodings.
#include <map>
#include <string>

#include "platform/cdaudio/TocFileReader.h"
#include "platform/cdaudio/TocParser.h"
#include "platform/text/Charset.h"
#include "platform/text/Utf8.h"

namespace cdaudio {

namespace toc {

// { ... } with nested braces, keeping the first language block's texts.
bool TocParser::CdText(Texts* into) {
  // The current token must be the block's opening brace; on success the token after the closing
  // one is current, so the caller goes on from there.
  if (!IsSymbol('{')) return Bad(), false;
  if (!Advance()) return false;
  bool taken = false;
  while (!IsSymbol('}')) {
    if (tok_.kind == Token::kEnd) return Bad(), false;
    if (IsWord("LANGUAGE_MAP")) {
      if (!Advance() || !SkipBlock()) return false;
    } else if (IsWord("LANGUAGE")) {
      if (!Advance() || !Expect(Token::kNumber)) return false;
      // The first LANGUAGE block is kept whatever its number. Later ones get null but are still
      // parsed, so a mistake in them fails the table too.
      if (!Language(taken ? nullptr : into)) return false;
      taken = true;
    } else {
      return Bad(), false;
    }
  }
  return Advance();
}

bool TocParser::Language(Texts* into) {
  if (!IsSymbol('{')) return Bad(), false;
  if (!Advance()) return false;
  // The strings' bytes, decoded at the block's end: the encoding may be
  // named anywhere in it.
  std::string title, performer;
  TocEncoding encoding = TocEncoding::kLatin1;
  while (!IsSymbol('}')) {
    if (tok_.kind != Token::kWord) return Bad(), false;
    const std::string key = tok_.text;
    // An encoding word stands alone, with no value after it, so the loop goes on before a value is
    // looked for. One that Encoding() does not know fails the table.
    if (key.starts_with("ENCODING_")) {
      if (!Encoding(key, &encoding)) return Bad(), false;
      if (!Advance()) return false;
      continue;
    }
    if (!Advance()) return false;
    // A value is a string or a braced block. Strings under other keys are dropped, and a repeated
    // key keeps its last string.
    if (tok_.kind == Token::kString) {
      if (key == "TITLE") title = tok_.text;
      if (key == "PERFORMER") performer = tok_.text;
      if (!Advance()) return false;
    } else if (!SkipBlock()) {
      return false;
    }
  }
  if (into != nullptr) {
    into->title = TocStringToUtf8(title, encoding);
    into->performer = TocStringToUtf8(performer, encoding);
  }
  return Advance();
}

bool TocParser::Encoding(const std::string& word, TocEncoding* encoding) {
  static const std::map<std::string, TocEncoding> kEncodings = {
      {"ENCODING_ISO_8859_1", TocEncoding::kLatin1},
      {"ENCODING_ASCII", TocEncoding::kAscii},
      {"ENCODING_MS_JIS", TocEncoding::kMsJis},
      {"ENCODING_KOREAN", TocEncoding::kKorean},
      {"ENCODING_MANDARIN", TocEncoding::kMandarin}};
  const auto it = kEncodings.find(word);
  if (it == kEncodings.end()) return false;
  *encoding = it->second;
  return true;
}

bool TocParser::SkipBlock() {
  if (!IsSymbol('{')) return Bad(), false;
  // The opening brace is still current, so the first pass raises the depth to 1 before the test.
  // For { 1 { 2 } } it goes 1, 2, 1, 0. A brace inside quotes is part of a kString token and does
  // not count.
  int depth = 0;
  do {
    if (tok_.kind == Token::kEnd) return Bad(), false;
    if (IsSymbol('{')) ++depth;
    if (IsSymbol('}')) --depth;
    if (!Advance()) return false;
  } while (depth > 0);
  return true;
}

}  // namespace toc

std::string TocStringToUtf8(const std::string& bytes, TocEncoding encoding) {
  const char* charset = nullptr;
  switch (encoding) {
    case TocEncoding::kLatin1:
    case TocEncoding::kAscii:
      // ASCII is Latin-1's first half; a byte above it is read as Latin-1.
      return text::IsUtf8(bytes) ? bytes : text::Latin1ToUtf8(bytes);
    case TocEncoding::kMsJis:
      charset = "CP932";
      break;
    case TocEncoding::kKorean:
      charset = "CP949";
      break;
    case TocEncoding::kMandarin:
      charset = "GB18030";
      break;
  }
  // A failed conversion does not fail the table: the text falls back to the same bytes made into
  // valid UTF-8.
  return text::CharsetToUtf8(bytes, charset).value_or(text::ToValidUtf8(bytes));
}

}  // namespace cdaudio
