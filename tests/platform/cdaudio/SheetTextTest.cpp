// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet's text in whatever encoding the ripping tool wrote: UTF-16 by its
// byte-order mark, 8-bit code pages guessed by uchardet, Windows-1252 when
// the guess is unsure; names and file names alike.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "DiscImages.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/cdaudio/ImageFiles.h"

namespace cdaudio::testing {
namespace {

// Audio frames in one sector, 44100 / 75.
constexpr std::int64_t S = 588;

// UTF-8 written in `charset`, the way a tool on Windows saved it.
std::string Encode(const std::string& utf8, const char* charset) {
  // iconv_open takes the target charset first and the source second.
  const iconv_t cd = ::iconv_open(charset, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
  // Four bytes for each byte of input, and a few over, leave ample room for the code pages used
  // here; the unused end is cut off after the conversion.
  std::string out(utf8.size() * 4 + 8, '\0');
  // iconv's signature wants a pointer to non-const input, though it only moves the pointer and
  // does not write to the text.
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  // A character the charset lacks makes iconv fail, and the test with it, so a sheet cannot
  // quietly lose letters before it is read.
  EXPECT_NE(::iconv(cd, &in, &in_left, &to, &to_left), std::size_t(-1)) << charset;
  ::iconv_close(cd);
  out.resize(out.size() - to_left);
  return out;
}

// UTF-16 of the code points `text` holds, with its byte-order mark.
std::string Utf16(const std::u32string& text, bool big_endian) {
  // The mark is U+FEFF in the byte order asked for; units are then appended in the same order.
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  const auto unit = [&](char32_t u) {
    const char hi = char(u >> 8), lo = char(u & 0xFF);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (const char32_t c : text) {
    // Beyond the BMP a character takes two units. For the clef, U+1D11E, 0xD11E is left after the
    // subtraction: its upper bits give 0xD834, its lower ten 0xDD1E.
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      // Written as it stands, NUL included, which the test of hostile text relies on.
      unit(c);
    }
  }
  return out;
}

// The FILE line is in Cyrillic too, so a wrongly decoded sheet fails to find its sound as well as
// garbling its names.
const std::string kRussian =
    "PERFORMER \"Кино\"\r\nTITLE \"Группа крови\"\r\nFILE \"Кино.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Закрой за мной дверь\"\r\n    INDEX 01 00:00:00\r\n";
const std::string kJapanese =
    "PERFORMER \"山下達郎\"\r\nTITLE \"ライド・オン・タイム\"\r\nFILE \"夏.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"夏への扉\"\r\n    INDEX 01 00:00:00\r\n";

TEST(SheetText, EverySheetEncodingGivesTheSameNamesAndFindsItsFile) {
  // The anchor: what Windows-1251 writes for the band's name.
  EXPECT_EQ(Encode("Кино", "CP1251"), "\xCA\xE8\xED\xEE");
  // Kept apart from kRussian because Windows-1251 has no clef and could not encode it.
  const std::u32string clef =
      U"PERFORMER \"Кино 𝄞\"\nTITLE \"Группа крови\"\nFILE \"Кино.wav\" "
      U"WAVE\n  TRACK 01 AUDIO\n    TITLE \"Закрой за мной дверь\"\n"
      U"    INDEX 01 00:00:00\n";
  const struct {
    const char* name;
    std::string bytes;
    std::string wav;  // the audio file's name on disk (UTF-8)
    DiscNames want;
  } cases[] = {
      {"UTF-8", kRussian, "Кино.wav", {"Кино", "Группа крови", {"Закрой за мной дверь"}}},
      {"UTF-16LE with its BOM, a character beyond the BMP",
       Utf16(clef, false),
       "Кино.wav",
       {"Кино 𝄞", "Группа крови", {"Закрой за мной дверь"}}},
      {"UTF-16BE with its BOM",
       Utf16(clef, true),
       "Кино.wav",
       {"Кино 𝄞", "Группа крови", {"Закрой за мной дверь"}}},
      {"Windows-1251",
       Encode(kRussian, "CP1251"),
       "Кино.wav",
       {"Кино", "Группа крови", {"Закрой за мной дверь"}}},
      {"Shift-JIS",
       Encode(kJapanese, "CP932"),
       "夏.wav",
       {"山下達郎", "ライド・オン・タイム", {"夏への扉"}}},
      {"Windows-1252 with its quotes and dashes",
       Encode("PERFORMER \"Café “Tacuba”\"\r\nTITLE \"Señor – Live\"\r\nFILE \"Señor.wav\" "
              "WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Inglés\"\r\n    INDEX 01 00:00:00\r\n",
              "CP1252"),
       "Señor.wav",
       {"Café “Tacuba”", "Señor – Live", {"Inglés"}}},
      // Too little to guess from (uchardet calls this Latin-2): Windows-1252.
      {"a short Western sheet",
       Encode("PERFORMER \"PEÑA\"\nFILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
              "CP1252"),
       "a.wav",
       {"PEÑA", "", {""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The file on disk has its UTF-8 name in every case, so the sheet's file name must be decoded
    // to the same characters for the image to open.
    WriteMarkedAudio(dir, c.wav, 0, 30 * S, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    Disc disc;
    ASSERT_EQ(ReadDiscImage(WriteFile(dir, "disc.cue", c.bytes), &disc), "");
    EXPECT_EQ(disc.names, c.want);
    // One track from sector 0, with the lead-out at 30: the 30 * 588 = 17640 frames just written.
    EXPECT_EQ(disc.toc, (Toc{{{1, 0}}, 30}));
  }
}

TEST(SheetText, TheCodePageIsGuessedOnlyWhereThereIsEnoughToGoBy) {
  // The guess is tested alone here, without a disc. An empty answer means no guess is relied on,
  // and Windows-1252 is used.
  EXPECT_EQ(SheetCodePage(Encode(kRussian, "CP1251")), "WINDOWS-1251");
  EXPECT_EQ(SheetCodePage(Encode(kJapanese, "CP932")), "SHIFT_JIS");
  // Western guesses, and a name or two, are left to Windows-1252.
  EXPECT_EQ(SheetCodePage(Encode("TITLE \"Die Ärzte – Männer sind Schweine, Geräusch\"", "CP1252")),
            "");
  // The same word that is recognised within the whole sheet is too little alone: four letters
  // outside ASCII.
  EXPECT_EQ(SheetCodePage(Encode("TITLE \"Кино\"", "CP1251")), "");
}

TEST(SheetText, HostileTextIsRefusedOrShownNeverCrashes) {
  std::string endless_utf16 = "\xFF\xFE";
  // Each pair of bytes is 0xD800 in little-endian order, a first half that never gets its second.
  // The length is given because the leading NUL would otherwise end the string at once.
  for (int i = 0; i < 100000; ++i)
    endless_utf16 += std::string("\x00\xD8", 2);  // lone high surrogates
  // The lengths of 12 keep the text after the embedded NUL, which a plain literal would lose. In
  // the odd-byte case the first line is sound, and the stray byte is not dropped but refused as a
  // second line.
  const struct {
    const char* name;
    std::string bytes;
    std::string why;
  } cases[] = {
      {"UTF-16 holding a NUL", Utf16(std::u32string(U"TITLE \"a\0b\"\n", 12), false),
       "disc.cue: not a cue sheet (binary data)"},
      {"UTF-16 of lone surrogates", endless_utf16, "disc.cue line 1: not a cue sheet command"},
      {"a BOM and an odd last byte", Utf16(U"TITLE \"x\"\n", false) + "x",
       "disc.cue line 2: not a cue sheet command"},
      {"NUL bytes with no BOM", std::string("TITLE \"a\0b\"\n", 12),
       "disc.cue: not a cue sheet (binary data)"},
      {"random high bytes", std::string(5000, '\xC3') + std::string(5000, '\x28'),
       "disc.cue line 1: not a cue sheet command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Disc disc;
    // The exact reason is compared, so each text must be turned down at the expected line, and not
    // merely survive the reading.
    EXPECT_EQ(ReadDiscImage(WriteFile(dir, "disc.cue", c.bytes), &disc), c.why);
  }
}

}  // namespace
}  // namespace cdaudio::testing
