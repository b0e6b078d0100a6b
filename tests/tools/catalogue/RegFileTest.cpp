// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/catalogue/RegFile.h"
#include "tools/catalogue/Text.h"

namespace cattool {
namespace {

using namespace std::string_literals;
using store::ValueType;

// A 5.00 file as the registry editor saves it: UTF-16LE after its mark.
std::string Version5(std::string_view text) {
  // The result is raw bytes: FF FE, then two bytes for each UTF-16 unit, so a character beyond
  // U+FFFF takes four. Line ends stay as the caller wrote them.
  return "\xFF\xFE"s + Utf8ToUtf16Le(text);
}

struct Flat {
  std::string key;
  std::string name;
  ValueType type;
  std::string data;
  friend bool operator==(const Flat&, const Flat&) = default;
  // GoogleTest finds this by argument-dependent lookup when a comparison fails. The data goes
  // through PrintToString so that NULs and other unprintable bytes show up as escapes.
  friend void PrintTo(const Flat& f, std::ostream* os) {
    *os << f.key << " | " << f.name << " | " << int(f.type) << " | "
        << ::testing::PrintToString(f.data);
  }
};

// Keeps the order of the file and any repeats, so a comparison also checks both.
std::vector<Flat> Flatten(const RegFile& file) {
  std::vector<Flat> out;
  for (const RegKey& k : file.keys) {
    // A key without values would otherwise leave no trace, and losing it would go unnoticed.
    if (k.values.empty()) out.push_back({k.path, "<no values>", ValueType::String, ""});
    for (const RegValue& v : k.values)
      out.push_back({k.path, v.name, v.value.type, v.value.data});
  }
  return out;
}

const std::string kPlayer = "HKEY_CURRENT_USER\\Quorvane\\CD Player";
// Globals in one source file are initialised from top to bottom, so kPlayer is ready here.
const std::string kDisc = kPlayer + "\\0012AB9F";

TEST(CatalogueReadRegFile, ReadsWhatTheRegistryEditorWrites) {
  // Has a value of each spelling: quoted text with both escapes, the unnamed value "@", a dword,
  // and hex data with and without a type, one of them continued over a line end and one empty.
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"
      "\"Repeat\"=\"1\"\r\n"
      "\"Default Drive\"=\"E\"\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
      "@=\"unnamed\"\r\n"
      "\"Artist\"=\"Sigur R\u00F3s \\\"live\\\" C:\\\\\"\r\n"
      "\"Track 1\"=\"\u65E5\u672C \U0001F3B5\"\r\n"
      "\"Count\"=dword:0000000c\r\n"
      "\"Blob\"=hex:00,ff,10,\\\r\n"
      "  7f\r\n"
      "\"Path\"=hex(2):25,00,48,00,25,00,00,00\r\n"
      "\"List\"=hex(7):61,00,00,00,62,00,63,00,00,00,00,00\r\n"
      "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      "\"Empty\"=hex:\r\n"
      "\r\n";
  const RegFile file = ReadRegFile(Version5(text));
  EXPECT_EQ(file.form, Form::kVersion5);
  // A dword becomes four bytes, lowest first: 0000000c gives 0c 00 00 00. Text in hex is decoded
  // from UTF-16 and loses its final NUL: 25,00,48,00,25,00,00,00 gives "%H%". In a list each
  // string keeps its own NUL and the one that closes the list is dropped, so "a", "bc" gives
  // "a\0bc\0". Type b is 11 and its bytes stay as they are.
  const std::vector<Flat> expected = {
      {kPlayer, "Repeat", ValueType::String, "1"},
      {kPlayer, "Default Drive", ValueType::String, "E"},
      {kDisc, "", ValueType::String, "unnamed"},
      {kDisc, "Artist", ValueType::String, "Sigur R\u00F3s \"live\" C:\\"},
      {kDisc, "Track 1", ValueType::String, "\u65E5\u672C \U0001F3B5"},
      {kDisc, "Count", ValueType::DWord, "\x0c\0\0\0"s},
      {kDisc, "Blob", ValueType::Binary, "\x00\xff\x10\x7f"s},
      {kDisc, "Path", ValueType::ExpandString, "%H%"},
      {kDisc, "List", ValueType::MultiString, "a\0bc\0"s},
      {kDisc, "Big", ValueType(11), "\x01\0\0\0\0\0\0\0"s},
      {kDisc, "Empty", ValueType::Binary, ""},
  };
  EXPECT_EQ(Flatten(file), expected);
  // Lines count from 1 and blank ones count too: the header is 1, the first key 3, its two values
  // 4 and 5, a blank 6, the next key 7.
  EXPECT_EQ(file.keys[0].line, 3);
  EXPECT_EQ(file.keys[1].line, 7);
}

TEST(CatalogueReadRegFile, ReadsRegedit4AsWindows1252) {
  // Under this header text in hex has one byte per character, so 25,48,25,00 is "%H%" and e9 is
  // U+00E9. The last value uses hex(1) to carry a line break, which quoted text on a single line
  // could not.
  const std::string bytes =
      "REGEDIT4\r\n"
      "\r\n"
      "; a comment, then a key with no values\r\n"
      "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"
      "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
      "\"Artist\"=\"Bj\xF6rk \x80\"\r\n"
      "\"Path\"=hex(2):25,48,25,00\r\n"
      "\"List\"=hex(7):e9,00,62,00,00\r\n"
      "\"Line\"=hex(1):61,0d,0a,62,00\r\n";
  const RegFile file = ReadRegFile(bytes);
  EXPECT_EQ(file.form, Form::kRegedit4);
  // The hex(1) value comes back as an ordinary string, with nothing to show that it was not
  // written in quotes.
  const std::vector<Flat> expected = {
      {kPlayer, "<no values>", ValueType::String, ""},
      {kDisc, "Artist", ValueType::String, "Bj\u00F6rk \u20AC"},
      {kDisc, "Path", ValueType::ExpandString, "%H%"},
      {kDisc, "List", ValueType::MultiString, "\u00E9\0b\0"s},
      {kDisc, "Line", ValueType::String, "a\r\nb"},
  };
  EXPECT_EQ(Flatten(file), expected);
}

TEST(CatalogueReadRegFile, TakesPlainLineEndsBlanksAndEitherHeaderInEitherEncoding) {
  // Hand-edited files: LF only, blanks around '=', a repeated key, lower-case
  // type words, short hex bytes and digits, a continuation without a comma.
  const std::string text =
      "REGEDIT4  \n"
      "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\n"
      "  \"A\" = \"x\"  \n"
      "\"B\"=DWORD:1f\n"
      "\"C\"=HEX:1,a\\\n"
      "    b\n"
      "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\n"
      "\"A\"=\"y\"\n";
  // The repeated key is not merged: both values named A stay, in file order. For C, the line end
  // after "a" separates two bytes just as a comma would, so "1,a" and "b" give 01 0a 0b. The dword
  // 1f is filled up to four bytes.
  const std::vector<Flat> expected = {
      {kPlayer, "A", ValueType::String, "x"},
      {kPlayer, "B", ValueType::DWord, "\x1f\0\0\0"s},
      {kPlayer, "C", ValueType::Binary, "\x01\x0a\x0b"},
      {kPlayer, "A", ValueType::String, "y"},
  };
  EXPECT_EQ(Flatten(ReadRegFile(text)), expected);
  // The header decides how hex text is encoded, the mark how the file is.
  const RegFile wide = ReadRegFile(Version5(text));
  EXPECT_EQ(wide.form, Form::kRegedit4);
  EXPECT_EQ(Flatten(wide), expected);
}

TEST(CatalogueReadRegFile, RefusesAMalformedFileWithTheLineAtFault) {
  const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n[" + kPlayer + "]\r\n";
  struct Case {
    std::string name;
    std::string text;
    int line;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"no header", "[" + kPlayer + "]\r\n", 1, "not a registry export file"},
      {"another header", "Windows Registry Editor Version 4.00\r\n", 1, "first line"},
      {"value before key", "REGEDIT4\r\n\r\n\"A\"=\"x\"\r\n", 3, "before the first key"},
      {"open key", "REGEDIT4\r\n[" + kPlayer + "\r\n", 2, "closing ']'"},
      {"empty key", "REGEDIT4\r\n[]\r\n", 2, "empty key name"},
      {"empty part", "REGEDIT4\r\n[" + kPlayer + "\\\\x]\r\n", 2, "empty key name in"},
      {"trailing backslash", "REGEDIT4\r\n[" + kPlayer + "\\]\r\n", 2, "empty key name in"},
      {"key deletion", head + "[-" + kPlayer + "\\0012AB9F]\r\n", 4, "deleting keys"},
      {"value deletion", head + "\"Repeat\"=-\r\n", 4, "deleting values"},
      {"unknown escape", head + "\"A\"=\"C:\\temp\"\r\n", 4, "unknown escape \"\\t\""},
      {"no closing quote", head + "\"A\"=\"abc\r\n", 4, "without its closing quote"},
      {"escaped last quote", head + "\"A\"=\"abc\\\"\r\n", 4, "without its closing quote"},
      {"name without =", head + "\"A\" \"x\"\r\n", 4, "without '='"},
      {"text after string", head + "\"A\"=\"x\" y\r\n", 4, "after the closing quote"},
      {"dword too long", head + "\"A\"=dword:000000001\r\n", 4, "one to eight hex digits"},
      {"dword not hex", head + "\"A\"=dword:12g4\r\n", 4, "one to eight hex digits"},
      {"dword empty", head + "\"A\"=dword:\r\n", 4, "one to eight hex digits"},
      {"bad hex byte", head + "\"A\"=hex:01,1ff\r\n", 4, "not a hex byte: \"1ff\""},
      {"hex gap", head + "\"A\"=hex:01,,02\r\n", 4, "empty place between commas"},
      {"bad on next line", head + "\"A\"=hex:01,\\\r\n  02,zz\r\n", 5, "not a hex byte: \"zz\""},
      {"continued to the end", head + "\"A\"=hex:01,\\\r\n  02,\\", 5, "file ends inside"},
      // A blank line after a '\\' ends the data, as it adds no bytes.
      {"blank after continued", head + "\"A\"=hex:01,\\\r\n\r\n\"B\"=x\r\n", 6, "unknown type"},
      {"bad hex type", head + "\"A\"=hex(x):01\r\n", 4, "hex value type"},
      {"open hex type", head + "\"A\"=hex(2:01\r\n", 4, "hex value type"},
      {"hex without colon", head + "\"A\"=hex 01\r\n", 4, "without ':'"},
      {"unknown type", head + "\"A\"=qword:1\r\n", 4, "unknown type: \"qword:1\""},
      {"stray line", head + "Artist=x\r\n", 4, "not a key, a value or a comment"},
      {"odd UTF-16 text", head + "\"A\"=hex(2):41,00,42\r\n", 4, "odd number of bytes"},
      {"lone surrogate text", head + "\"A\"=hex(1):00,dc,00,00\r\n", 4, "lone surrogate"},
      // Lines are still counted right after data continued over lines.
      {"text after a continued value",
       head + "\"A\"=hex(1):41,\\\r\n  00,00,00\r\n\"B\"=hex(1):41\r\n", 6, "odd number of bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The texts are plain ASCII, so the same case can be read as 8-bit bytes and as UTF-16, and
    // must give the same line and message both ways.
    for (const std::string& bytes : {c.text, Version5(c.text)}) {
      try {
        ReadRegFile(bytes);
        // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases
        // still run.
        ADD_FAILURE() << "read without complaint";
      } catch (const FormatError& e) {
        EXPECT_EQ(e.Line(), c.line) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        // The message itself must begin with the line number, besides Line() returning it.
        EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u)
            << e.what();
      }
    }
  }
}

TEST(CatalogueReadRegFile, RefusesBrokenEncodingsWithTheirLine) {
  struct Case {
    std::string name;
    std::string bytes;
    int line;
    std::string says;
  };
  const std::string start =
      Version5("Windows Registry Editor Version 5.00\r\n\r\n[" + kPlayer + "]\r\n\"A\"=\"");
  // The s suffix keeps the NUL bytes, at which a plain literal would end. A single "A" after the
  // UTF-16 text is half a unit. The lone surrogate is followed by a proper closing quote, so it is
  // the only fault there.
  const std::vector<Case> cases = {
      {"empty", "", 1, "empty"},
      {"big-endian", "\xFE\xFF\0W"s, 1, "big-endian"},
      {"lone surrogate", start + "\x00\xDC\"\0"s, 4, "lone surrogate"},
      {"half a character", start + "A"s, 4, "middle of a UTF-16 character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadRegFile(c.bytes);
      ADD_FAILURE() << "read without complaint";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

RegFile Sample() {
  RegFile f;
  f.keys.push_back({kPlayer, {{"Repeat", {ValueType::String, "1"}}}, 0});
  f.keys.push_back({kDisc,
                    {{"Artist", {ValueType::String, "Bj\u00F6rk \"x\" \\"}},
                     {"", {ValueType::String, "unnamed"}},
                     {"Count", {ValueType::DWord, "\x0c\0\0\x80"s}},
                     {"Blob", {ValueType::Binary, "\x00\xab"s}}},
                    0});
  return f;
}

TEST(CatalogueWriteRegFile, WritesVersion5AsTheRegistryEditorDoes) {
  std::vector<std::string> warnings;
  const std::string bytes = WriteRegFile(Sample(), Form::kVersion5, &warnings);
  // An ASSERT, because the decoding below skips these two bytes without looking at them.
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::string text;
  std::size_t bad = 0;
  ASSERT_TRUE(Utf16LeToUtf8(bytes.substr(2), text, bad));
  // The unnamed value comes first although Sample has it second; the others keep their order. Each
  // key is followed by a blank line, the last one included.
  EXPECT_EQ(text,
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"
            "\"Repeat\"=\"1\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
            "@=\"unnamed\"\r\n"
            "\"Artist\"=\"Bj\u00F6rk \\\"x\\\" \\\\\"\r\n"
            "\"Count\"=dword:8000000c\r\n"
            "\"Blob\"=hex:00,ab\r\n"
            "\r\n");
  EXPECT_TRUE(warnings.empty());
}

TEST(CatalogueWriteRegFile, WritesRegedit4In8BitText) {
  std::vector<std::string> warnings;
  // Apart from the header, the text is that of the 5.00 form; only the encoding differs, with
  // U+00F6 as the single byte F6. Names, dwords and binary data are spelled alike in both.
  EXPECT_EQ(WriteRegFile(Sample(), Form::kRegedit4, &warnings),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Quorvane\\CD Player]\r\n"
            "\"Repeat\"=\"1\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Quorvane\\CD Player\\0012AB9F]\r\n"
            "@=\"unnamed\"\r\n"
            "\"Artist\"=\"Bj\xF6rk \\\"x\\\" \\\\\"\r\n"
            "\"Count\"=dword:8000000c\r\n"
            "\"Blob\"=hex:00,ab\r\n"
            "\r\n");
}

TEST(CatalogueWriteRegFile, EveryValueComesBackAsItWasInBothForms) {
  std::string all_bytes;
  // The counter is an int because a char could not reach 256 to end the loop.
  for (int b = 0; b < 256; ++b)
    all_bytes += char(b);
  RegFile f;
  f.keys.push_back({kPlayer, {}, 0});
  // Chosen to break a simple writer. Line breaks and an inner NUL do not survive in a quoted
  // string. A dword of two bytes must not come back padded to four, as "dword:" would make it. A
  // type above the signed range must keep all its bits, and a type of 0 must not turn into plain
  // binary.
  f.keys.push_back({kDisc,
                    {
                        {"Plain", {ValueType::String, "No Name"}},
                        {"Empty", {ValueType::String, ""}},
                        {"Quote \"and\" \\", {ValueType::String, "\\\"\\\\\""}},
                        {"Lines", {ValueType::String, "one\r\ntwo\nthree\r"}},
                        {"Nul inside", {ValueType::String, "a\0b"s}},
                        {"Expand", {ValueType::ExpandString, "%HOME%\\x \u00E9"}},
                        {"Multi", {ValueType::MultiString, "one\0two\0"s}},
                        {"Multi empty", {ValueType::MultiString, ""}},
                        {"Short dword", {ValueType::DWord, "\x01\x02"}},
                        {"Dword", {ValueType::DWord, "\xff\xff\xff\xff"}},
                        {"All bytes", {ValueType::Binary, all_bytes}},
                        {"None", {ValueType(0), "\x05"}},
                        {"High type", {ValueType(std::int32_t(0xFFFF0011u)), "\x01"}},
                        {"Tab\tin name", {ValueType::String, "\u00FF\u20AC"}},
                    },
                    0});
  for (const Form form : {Form::kVersion5, Form::kRegedit4}) {
    SCOPED_TRACE(int(form));
    std::vector<std::string> warnings;
    const RegFile back = ReadRegFile(WriteRegFile(f, form, &warnings));
    EXPECT_EQ(back.form, form);
    EXPECT_EQ(Flatten(back), Flatten(f));
    // A warning would mean that something was replaced on the way out, and none of these values
    // needs that.
    EXPECT_TRUE(warnings.empty());
  }
  // Characters beyond Windows-1252 need the wide form.
  f.keys[1].values.push_back({"Wide", {ValueType::String, "\u65E5 \U0001F3B5"}});
  // Only the 5.00 form is tried here, as REGEDIT4 would throw for this value. The warnings list
  // may be null when the caller does not want it.
  EXPECT_EQ(Flatten(ReadRegFile(WriteRegFile(f, Form::kVersion5, nullptr))), Flatten(f));
}

TEST(CatalogueWriteRegFile, WrapsHexDataWithinEightyColumns) {
  RegFile f;
  f.keys.push_back({kPlayer, {{"Blob", {ValueType::Binary, std::string(200, '\x5a')}}}, 0});
  const std::string text = WriteRegFile(f, Form::kRegedit4, nullptr);
  std::size_t lines = 0;
  // Each step goes past a CR LF. The walk relies on the text ending with one: the last step then
  // lands exactly on size() and the loop stops.
  for (std::size_t at = 0, next; at < text.size(); at = next + 2) {
    next = text.find("\r\n", at);
    const std::string line = text.substr(at, next - at);
    EXPECT_LE(line.size(), 80u) << line;
    // Skips the header, the key and the blank lines, so the count below is of data lines alone.
    if (line.find("5a") == std::string::npos) continue;
    ++lines;
    // The first data line starts with the value's name, the later ones with two blanks.
    const bool first = line.rfind("\"Blob\"=hex:", 0) == 0;
    EXPECT_TRUE(first || line.rfind("  5a", 0) == 0) << line;
    // Each line but the last ends in a backslash, and the last ends in the data itself, with no
    // comma after it. Nine are needed: a byte takes three columns and the backslash one, so 80
    // columns hold at most 22 bytes after the name and 25 after the indent. Eight lines thus hold
    // at most 22 + 7 * 25 = 197, leaving 3 for the ninth.
    EXPECT_EQ(line.back(), lines < 9 ? '\\' : 'a') << line;
  }
  // 200 bytes of three columns each, about 25 to a line.
  EXPECT_EQ(lines, 9u);
  EXPECT_EQ(ReadRegFile(text).keys[0].values[0].value.data, std::string(200, '\x5a'));
}

TEST(CatalogueWriteRegFile, SaysWhatAFormCannotHold) {
  RegFile wide;
  wide.keys.push_back({kDisc, {{"Artist", {ValueType::String, "\u65E5\u672C"}}}, 0});
  try {
    WriteRegFile(wide, Form::kRegedit4, nullptr);
    ADD_FAILURE() << "written without complaint";
  } catch (const WriteError& e) {
    // The message has to name both the value and its key, so that the user can find the entry
    // among many.
    EXPECT_NE(std::string(e.what()).find("value \"Artist\" of key \"" + kDisc + "\""),
              std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("REGEDIT4"), std::string::npos) << e.what();
  }

  RegFile broken_name;
  // A key's name stands on one line between brackets and has no hex form to fall back on, so a
  // line break in it cannot be written even in the wide form.
  broken_name.keys.push_back({kDisc + "\nx", {}, 0});
  EXPECT_THROW(WriteRegFile(broken_name, Form::kVersion5, nullptr), WriteError);
  RegFile broken_value;
  // The same holds for the name of a value, while its data may contain line breaks. A tab in a
  // name is accepted, as the round trip above shows.
  broken_value.keys.push_back({kDisc, {{"a\r\n", {ValueType::String, ""}}}, 0});
  EXPECT_THROW(WriteRegFile(broken_value, Form::kVersion5, nullptr), WriteError);
}

TEST(CatalogueWriteRegFile, WritesTextThatIsNotUtf8WithReplacementsAndSaysSo) {
  RegFile f;
  // The byte FF occurs nowhere in valid UTF-8.
  f.keys.push_back({kDisc, {{"Artist", {ValueType::String, "ab\xFF"}}}, 0});
  std::vector<std::string> warnings;
  const RegFile back = ReadRegFile(WriteRegFile(f, Form::kVersion5, &warnings));
  // The bad byte becomes U+FFFD and the text before it is kept. The write succeeds with a warning,
  // unlike a character that the form cannot hold, which throws.
  EXPECT_EQ(back.keys[0].values[0].value.data, "ab\uFFFD");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"Artist\""), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("not valid UTF-8"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace cattool
