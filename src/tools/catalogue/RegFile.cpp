// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/catalogue/RegFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/text/Utf8.h"
#include "tools/catalogue/Text.h"

namespace cattool {

namespace {

// Converts registry export files to RegFile and back. Reading decodes the bytes to UTF-8 once, and
// Reader then walks the lines by an index that hex values also move, since their data may run over
// several lines. Writer gathers UTF-8 lines and encodes them in one go at the end, which works
// because names, paths and text have first been checked against the chosen form. Faults in input
// surface as FormatError with a line number, and content that cannot be written as WriteError.
constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kBom = "\xFF\xFE";
// The registry editor keeps hex lines within this many columns.
constexpr std::size_t kLineWidth = 80;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  return TrimLeft(TrimRight(s));
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through as they
// are.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// `s` starts with `prefix`, ASCII letters compared without case.
bool StartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One to eight hex digits and nothing else.
std::optional<std::uint32_t> HexNumber(std::string_view s) {
  // Eight digits fill the 32 bits exactly, so the shifts below lose nothing. "1f" gives 1, then 1
  // << 4 | 15 = 31.
  if (s.empty() || s.size() > 8) return std::nullopt;
  std::uint32_t n = 0;
  for (const char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    n = n << 4 | std::uint32_t(d);
  }
  return n;
}

// A piece of the file's text quoted in a message, kept short.
std::string Shown(std::string_view s) {
  constexpr std::size_t kMax = 24;
  return "\"" + std::string(s.substr(0, kMax)) + (s.size() > kMax ? "...\"" : "\"");
}

// Reader and Writer both ask this to decide whether hex bytes go through the form's text encoding,
// so a type added here changes both directions together.
bool IsText(store::ValueType t) {
  return t == store::ValueType::String || t == store::ValueType::ExpandString ||
         t == store::ValueType::MultiString;
}

// The file as UTF-8 text.
std::string DecodeFile(std::string_view bytes) {
  // The mark alone picks the decoding. The form, and with it how text in hex data is read, comes
  // later from the header line. On input shorter than two bytes substr gives a shorter view, which
  // simply doesn't match.
  if (bytes.substr(0, 2) == kBom) {
    std::string text;
    std::size_t bad = 0;
    if (!Utf16LeToUtf8(bytes.substr(2), text, bad)) {
      // `text` holds what was decoded before the fault, so its line feeds tell the line.
      const int line = 1 + int(std::count(text.begin(), text.end(), '\n'));
      // `bad` counts from after the mark. With 7 bytes there, the units at 0, 2 and 4 decode and
      // `bad` is 6: one byte left over, so the file was cut short. Any other offset means a
      // surrogate without its partner.
      throw FormatError(line, bad + 1 == bytes.size() - 2
                                  ? "the file ends in the middle of a UTF-16 character"
                                  : "a UTF-16 character that is not valid (a lone surrogate)");
    }
    return text;
  }
  if (bytes.substr(0, 2) == "\xFE\xFF")
    throw FormatError(1, "the file is UTF-16 big-endian; registry export files are little-endian");
  return Cp1252ToUtf8(bytes);
}

// Serves one Read call. `lines_` holds views into `text_`, so the text must not change, nor the
// object be copied or moved, after construction.
class Reader {
 public:
  explicit Reader(std::string text) : text_(std::move(text)) {
    // Taken from the member, as the parameter has been moved from by now.
    std::string_view rest = text_;
    // Even an empty text yields one line, so Read can rely on lines_[0]. "a\r\nb\r\n" gives "a",
    // "b" and a last empty line, which Read skips.
    while (true) {
      const auto cut = rest.find('\n');
      std::string_view line = rest.substr(0, cut);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }

  RegFile Read() {
    RegFile file;
    const std::string_view header = TrimRight(lines_[0]);
    if (header == kHeader4) {
      file.form = Form::kRegedit4;
    } else if (header == kHeader5) {
      file.form = Form::kVersion5;
    } else {
      Fail(
          "not a registry export file: the first line must be \"REGEDIT4\" or "
          "\"Windows Registry Editor Version 5.00\"");
    }
    // Must be set before the first value is read, because HexText decodes by it.
    form_ = file.form;
    // HexBytes moves `at_` on to the last line of a continued value, so the increment here goes to
    // the first line after it.
    for (at_ = 1; at_ < lines_.size(); ++at_) {
      const std::string_view line = TrimLeft(lines_[at_]);
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        file.keys.push_back(KeyLine(line));
      } else if (line.front() == '"' || line.front() == '@') {
        if (file.keys.empty()) Fail("a value before the first key");
        // A value belongs to the latest key line. When a key is repeated, each occurrence keeps
        // its own entry and its own values.
        file.keys.back().values.push_back(ValueLine(line));
      } else {
        Fail("not a key, a value or a comment: " + Shown(line));
      }
    }
    return file;
  }

 private:
  // Inside a continued hex value this is the line being read, not the one the value began on.
  int Number() const { return int(at_) + 1; }
  [[noreturn]] void Fail(const std::string& what) const { throw FormatError(Number(), what); }

  RegKey KeyLine(std::string_view line) {
    line = TrimRight(line);
    // The size test catches a lone "[". Only the last character closes the key, so a ']' within
    // the name stays part of it.
    if (line.size() < 2 || line.back() != ']') Fail("a key without its closing ']'");
    const std::string_view path = line.substr(1, line.size() - 2);
    if (path.empty()) Fail("an empty key name");
    if (path.front() == '-') Fail("deleting keys (\"[-...]\") is not supported");
    // Checks every name between backslashes. For "A\" the first cut is at 1 and leaves an empty
    // rest, which is refused; a doubled or leading backslash fails in the same way. Backslashes
    // here are separators, never escapes.
    std::string_view rest = path;
    while (true) {
      const auto cut = rest.find('\\');
      if (rest.substr(0, cut).empty()) Fail("an empty key name in " + Shown(path));
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    return {std::string(path), {}, Number()};
  }

  // A quoted text at the start of `rest`, which moves past its closing quote.
  std::string Quoted(std::string_view& rest) const {
    std::string out;
    // Starts at 1 because the callers have already seen the opening quote at 0.
    for (std::size_t i = 1; i < rest.size(); ++i) {
      const char c = rest[i];
      if (c == '"') {
        // Leaves the caller's view just after the closing quote, so that it can check what
        // follows.
        rest.remove_prefix(i + 1);
        return out;
      }
      if (c == '\\') {
        // A backslash as the last character has nothing to escape, so the text counts as unclosed.
        if (i + 1 == rest.size()) break;
        const char next = rest[++i];
        if (next != '\\' && next != '"')
          Fail(std::string("an unknown escape \"\\") + next +
               "\" in a quoted text (only \\\\ and \\\" are defined)");
        out += next;
        continue;
      }
      out += c;
    }
    Fail("a quoted text without its closing quote");
  }

  // Splits a line into name and data, then picks the type by how the data begins: a quote,
  // "dword:" or "hex". Names are matched nowhere here, so repeated ones are all kept, in order.
  RegValue ValueLine(std::string_view line) {
    RegValue v;
    // Saved now because HexBytes moves `at_`; faults in the decoded text concern the whole value
    // and are reported where it starts.
    const int first_line = Number();
    // '@' leaves the name empty, and so does a quoted "", so both mean the unnamed value.
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else {
      v.name = Quoted(line);
    }
    line = TrimLeft(line);
    if (line.empty() || line.front() != '=') Fail("a value name without '=' after it");
    line = Trim(line.substr(1));
    if (line == "-") Fail("deleting values (\"name\"=-) is not supported");
    if (!line.empty() && line.front() == '"') {
      v.value.type = store::ValueType::String;
      v.value.data = Quoted(line);
      if (!TrimLeft(line).empty()) Fail("text after the closing quote: " + Shown(TrimLeft(line)));
    } else if (StartsNoCase(line, "dword:")) {
      const auto n = HexNumber(Trim(line.substr(6)));
      if (!n) Fail("a dword value needs one to eight hex digits");
      v.value.type = store::ValueType::DWord;
      // Stored low byte first: dword:00000102 becomes the bytes 02 01 00 00. Writer::Value puts
      // them together again in the opposite order.
      for (int shift = 0; shift < 32; shift += 8)
        v.value.data += char((*n >> shift) & 0xFF);
    } else if (StartsNoCase(line, "hex")) {
      line.remove_prefix(3);
      v.value.type = store::ValueType::Binary;
      if (!line.empty() && line.front() == '(') {
        const auto close = line.find(')');
        // For "(2):" `close` is 2, so the digits are the one character at 1. Empty brackets fail
        // in HexNumber.
        const auto type =
            close == std::string_view::npos ? std::nullopt : HexNumber(line.substr(1, close - 1));
        if (!type) Fail("a hex value type needs one to eight hex digits in \"hex(...)\"");
        // Any number is taken as a type, known or not. It passes through a signed 32-bit integer,
        // and Writer::Hex casts to unsigned to print it.
        v.value.type = store::ValueType(std::int32_t(*type));
        line.remove_prefix(close + 1);
      }
      if (line.empty() || line.front() != ':') Fail("a hex value without ':' after its type");
      v.value.data = HexBytes(line.substr(1));
      // Text types are kept as UTF-8, so their bytes are decoded here; other types keep the bytes
      // as read.
      if (IsText(v.value.type)) v.value.data = HexText(v.value.data, first_line);
    } else {
      Fail("a value of unknown type: " + Shown(line));
    }
    return v;
  }

  // Comma-separated bytes, going on over lines that end in '\'.
  std::string HexBytes(std::string_view segment) {
    std::string bytes;
    while (true) {
      // Blanks after the '\' must go first, or the continuation would not be seen.
      segment = TrimRight(segment);
      const bool more = !segment.empty() && segment.back() == '\\';
      if (more) segment.remove_suffix(1);
      std::size_t from = 0;
      // The bound includes the end so that a trailing comma yields one last, empty token: "01,02,"
      // gives 01, 02 and an empty one, which ends the loop.
      while (from <= segment.size()) {
        const auto comma = segment.find(',', from);
        const std::string_view token =
            Trim(segment.substr(from, comma == std::string_view::npos ? comma : comma - from));
        const bool last = comma == std::string_view::npos;
        if (token.empty()) {
          // Only a line's last place may be empty: after a trailing comma,
          // or a line with no bytes at all.
          if (!last) Fail("an empty place between commas in hex data");
        } else {
          // HexNumber takes up to eight digits; the limit of two keeps the number within a byte. A
          // single digit is accepted, so "5" is 05.
          const auto b = token.size() <= 2 ? HexNumber(token) : std::nullopt;
          if (!b) Fail("not a hex byte: " + Shown(token));
          bytes += char(*b);
        }
        if (last) break;
        from = comma + 1;
      }
      if (!more) return bytes;
      if (at_ + 1 >= lines_.size()) Fail("the file ends inside a value continued with '\\'");
      // The next line is data whatever it looks like: a comment line here fails as a bad hex byte,
      // and a blank one ends the value.
      segment = TrimLeft(lines_[++at_]);
    }
  }

  // A text type's bytes as the file's form encodes them, to UTF-8. One
  // terminating NUL is the registry's, not the text's.
  std::string HexText(std::string_view bytes, int line) const {
    if (form_ == Form::kRegedit4) {
      // Takes off one NUL at most. A MultiString's own separators stay, and Writer::Encoded puts
      // the one back.
      if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
      return Cp1252ToUtf8(bytes);
    }
    // With odd sizes refused here, a surrogate fault is all that the decoder below can still
    // report.
    if (bytes.size() % 2 != 0)
      throw FormatError(line, "UTF-16 text in hex data of an odd number of bytes");
    // The explicit length is needed, as a view made from the bare literal would be empty. A text
    // without a terminator is accepted as it is.
    if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == std::string_view("\0\0", 2))
      bytes.remove_suffix(2);
    std::string text;
    std::size_t bad = 0;
    if (!Utf16LeToUtf8(bytes, text, bad))
      throw FormatError(line, "UTF-16 text in hex data that is not valid (a lone surrogate)");
    return text;
  }

  std::string text_;
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;
  Form form_ = Form::kVersion5;
};

// Serves one Write call. Whatever goes into `text_` must be ASCII or have passed Checked, since
// the final encoding relies on it.
class Writer {
 public:
  Writer(Form form, std::vector<std::string>* warnings) : form_(form), warnings_(warnings) {}

  std::string Write(const RegFile& file) {
    Line(form_ == Form::kRegedit4 ? kHeader4 : kHeader5);
    Line("");
    for (const RegKey& key : file.keys) {
      const std::string where = "key \"" + key.path + "\"";
      Line("[" + Checked(NoLineBreak(key.path, where), where) + "]");
      // The unnamed value first, as the registry editor writes it.
      for (const RegValue& v : key.values)
        if (v.name.empty()) Value(v, key.path);
      for (const RegValue& v : key.values)
        if (!v.name.empty()) Value(v, key.path);
      Line("");
    }
    // Dereferenced without a test because Checked has already refused any character that
    // Windows-1252 lacks.
    if (form_ == Form::kRegedit4) return *Utf8ToCp1252(text_);
    // The mark is added as raw bytes after encoding, not as a character of the text.
    return std::string(kBom) + Utf8ToUtf16Le(text_);
  }

 private:
  void Line(std::string_view s) {
    text_ += s;
    text_ += "\r\n";
  }

  std::string_view NoLineBreak(std::string_view s, const std::string& where) const {
    // The length of 3 makes the NUL part of the set. Names and paths have no hex form to fall back
    // on, unlike string data, so they are refused.
    if (s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
      throw WriteError("the " + where + " holds a line break or a NUL, which a file line cannot");
    return s;
  }

  // The text as this form can hold it.
  std::string Checked(std::string_view s, const std::string& where) {
    bool changed = false;
    std::string valid = text::ToValidUtf8(s, &changed);
    if (changed && warnings_)
      warnings_->push_back("the " + where +
                           " is not valid UTF-8; its bad bytes are written as U+FFFD");
    // Tests the repaired text. U+FFFD is not in Windows-1252, so in REGEDIT4 a text with bad bytes
    // ends in this error rather than only a warning.
    if (form_ == Form::kRegedit4 && !Utf8ToCp1252(valid))
      throw WriteError("the " + where +
                       " has characters that REGEDIT4 files cannot hold (outside Windows-1252); "
                       "export in the default form instead");
    return valid;
  }

  // The inverse of Reader::Quoted: a\b"c becomes a\\b\"c.
  static std::string Escaped(std::string_view s) {
    std::string out;
    for (const char c : s) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    return out;
  }

  // Text in the form's encoding with the registry's terminating NUL.
  std::string Encoded(const std::string& utf8) const {
    if (form_ == Form::kRegedit4) return *Utf8ToCp1252(utf8) + '\0';
    return Utf8ToUtf16Le(utf8) + std::string(2, '\0');
  }

  void Value(const RegValue& v, const std::string& key) {
    const std::string where =
        (v.name.empty() ? "unnamed value" : "value \"" + v.name + "\"") + " of key \"" + key + "\"";
    const std::string head =
        (v.name.empty() ? "@" : "\"" + Escaped(Checked(NoLineBreak(v.name, where), where)) + "\"") +
        "=";
    const auto type = v.value.type;
    const std::string& data = v.value.data;
    if (IsText(type)) {
      const std::string text = Checked(data, where);
      // A quoted text must fit on one line, so a String with a line break or a NUL goes out as
      // hex. ExpandString and MultiString do so in any case, as the quoted form would read back as
      // String.
      const bool quotable = text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
      if (type == store::ValueType::String && quotable) {
        Line(head + "\"" + Escaped(text) + "\"");
      } else {
        Hex(head, type, Encoded(text));
      }
    } else if (type == store::ValueType::DWord && data.size() == 4) {
      std::uint32_t n = 0;
      // Starts from the highest byte, the last one stored: 02 01 00 00 gives 00000102. The
      // unsigned cast keeps bytes from 80 up from being sign-extended.
      for (int i = 3; i >= 0; --i)
        n = n << 8 | static_cast<unsigned char>(data[std::size_t(i)]);
      char digits[16];
      std::snprintf(digits, sizeof digits, "%08x", n);
      Line(head + "dword:" + digits);
    } else {
      Hex(head, type, data);
    }
  }

  void Hex(const std::string& head, store::ValueType type, std::string_view bytes) {
    std::string line = head;
    if (type == store::ValueType::Binary) {
      line += "hex:";
    } else {
      char number[16];
      std::snprintf(number, sizeof number, "%x", std::uint32_t(type));
      line += std::string("hex(") + number + "):";
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      std::string piece{kDigits[b >> 4], kDigits[b & 15]};
      // The comma belongs to its byte, so a wrapped line ends in ",\" and the last byte has none.
      if (i + 1 < bytes.size()) piece += ',';
      // Room for the '\' that a continued line ends in.
      if (line.size() + piece.size() + 1 > kLineWidth && line.size() > 2) {
        // A continued line holds 25 bytes: 2 + 25 * 3 = 77 columns, and a further "xx," with its
        // '\' would need 81. A long name may wrap before its first byte, which HexBytes accepts;
        // the size test above stops an indent alone from being wrapped.
        Line(line + "\\");
        line = "  ";
      }
      line += piece;
    }
    // With no bytes this writes the bare "hex:" head, which reads back as empty data.
    Line(line);
  }

  const Form form_;
  // Not owned, and may be null, in which case bad bytes are still replaced but not reported.
  std::vector<std::string>* const warnings_;
  std::string text_;  // UTF-8, every character one the form can hold
};

}  // namespace

RegFile ReadRegFile(std::string_view bytes) {
  if (bytes.empty()) throw FormatError(1, "the file is empty");
  return Reader(DecodeFile(bytes)).Read();
}

std::string WriteRegFile(const RegFile& file, Form form, std::vector<std::string>* warnings) {
  return Writer(form, warnings).Write(file);
}

}  // namespace cattool
