// SPDX-License-Identifier: GPL-3.0-or-later
// What sheets and tables say about times, lengths and text: one rule for a
// time in both readers, data tracks measured in their own sectors, and
// CD-Text in the encodings a table names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DiscImages.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/cdaudio/ImageTime.h"
#include "platform/cdaudio/Serial.h"

namespace cdaudio::testing {
namespace {

constexpr std::int64_t S = 588;  // frames per sector

TEST(ImageTimes, OneRuleReadsATimeAndWritesItBack) {
  const struct {
    const char* text;
    std::int64_t sectors;  // -1: not a time
  } cases[] = {
      {"00:00:00", 0},
      {"0:0:0", 0},
      {"01:02:03", 4500 + 150 + 3},
      {"00:59:74", 4499},
      {"999:59:74", 999 * 4500 + 4499},
      {"00:00:75", -1},
      {"00:00:100", -1},
      {"00:60:00", -1},
      {"1000:00:00", -1},
      {"588", -1},
      {"1:2", -1},
      {"1:2:3:4", -1},
      {"-1:00:00", -1},
      {"00:+1:00", -1},
      {"00: 1:00", -1},
      {"", -1},
      {"::", -1},
      {"00:00:0x", -1},
      {"64738:06:66", -1},
      {"99999999999999999999:00:00", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseImageTime(c.text).value_or(-1), c.sectors);
  }
  // Any count of frames reads back as a time, however far beyond a disc.
  EXPECT_EQ(FramesText(0), "00:00:00");
  EXPECT_EQ(FramesText((4500 + 150 + 3) * S + S - 1), "01:02:03");
  EXPECT_EQ(FramesText(kMaxImageFrames), "999:00:00");
  EXPECT_EQ(FramesText(std::int64_t(1) << 62), "1742889651711:01:64");
  EXPECT_EQ(FramesText(-S), "-00:00:01");
  EXPECT_EQ(FramesText(INT64_MIN), "-3485779303422:03:53");
}

struct Case {
  const char* name;
  std::string image;  // the file name: .cue or .toc
  std::string text;
  std::string why;  // the whole refusal; empty when it opens
};

// Both readers refuse what is not a time with the line that says it, and
// neither lets a length run past what a sector number holds.
TEST(ImageTimes, BothReadersRefuseWhatIsNotATimeWithItsLine) {
  const std::string cue_head = "FILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n";
  const std::string toc_head = "CD_DA\nTRACK AUDIO\n";
  const std::string rule = " is not a time (mm:ss:ff, seconds 0-59, frames 0-74)";
  std::string endless_zero = toc_head;
  for (int i = 0; i < 600; ++i)
    endless_zero += "ZERO 999:00:00\n";
  endless_zero += "FILE \"x.bin\" 0\n";
  const std::vector<Case> cases = {
      {"frames past 74 in an INDEX", "x.cue", cue_head + "    INDEX 01 00:00:100\n",
       "x.cue line 3: 00:00:100" + rule},
      {"a bare sector count as an INDEX", "x.cue", cue_head + "    INDEX 01 588\n",
       "x.cue line 3: 588" + rule},
      {"a PREGAP with frames past 74", "x.cue",
       cue_head + "    PREGAP 00:00:100\n    INDEX 01 00:00:00\n",
       "x.cue line 3: 00:00:100" + rule},
      {"a POSTGAP of 60 seconds", "x.cue", cue_head + "    INDEX 01 00:00:00\n    POSTGAP 0:60:0\n",
       "x.cue line 4: 0:60:0" + rule},
      {"an INDEX past 999 minutes", "x.cue", cue_head + "    INDEX 01 4294967296:00:00\n",
       "x.cue line 3: 4294967296:00:00" + rule},
      {"the same frames past 74 in a table", "x.toc", toc_head + "FILE \"x.bin\" 0:0:75\n",
       "x.toc line 3: 0:0:75" + rule},
      {"the minutes that overflowed, kept readable", "x.toc",
       toc_head + "FILE \"x.bin\" 0 64738:06:66\n", "x.toc line 3: 64738:06:66" + rule},
      {"a sample count beyond any disc", "x.toc", toc_head + "FILE \"x.bin\" 0 99999999999999999\n",
       "x.toc line 3: 99999999999999999 samples, longer than any disc"},
      {"a silence beyond any disc", "x.toc",
       toc_head + "SILENCE 9223372036854775807\nFILE \"x.bin\" 0\n",
       "x.toc line 3: 9223372036854775807 samples, longer than any disc"},
      {"parts that add up beyond any disc", "x.toc", endless_zero,
       "x.toc line 2: track 1 ends at 599401:40:00, longer than any disc"},
      {"a data track's byte count beyond any disc", "x.toc",
       "CD_ROM\nTRACK MODE1\nZERO 99999999999999999\nTRACK AUDIO\nFILE \"x.bin\" 0\n",
       "x.toc line 3: 99999999999999999 bytes, longer than any disc"},
      // The edges of the rule open in both.
      {"a sheet's largest seconds and frames", "x.cue",
       cue_head + "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 0:59:74\n", ""},
      {"a table's largest seconds and frames", "x.toc",
       toc_head + "FILE \"x.bin\" 0 0:59:74\nTRACK AUDIO\nFILE \"x.bin\" 0:59:74\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteMarkedRaw(dir, "x.bin", 0, 100 * 75 * S, c.image.ends_with(".toc"));
    Disc disc;
    EXPECT_EQ(ReadDiscImage(WriteFile(dir, c.image, c.text), &disc), c.why);
    if (c.why.empty()) {
      EXPECT_EQ(disc.toc, (Toc{{{1, 0}, {2, 4499}}, 7500}));
    }
  }
}

// However big its files, a sheet's disc stays within what a disc can be.
TEST(ImageTimes, ASheetOnFilesLongerThanAnyDiscIsRefused) {
  TempDir dir;
  // Sparse: a hole of 1000 minutes of raw audio costs no disk space.
  WriteFile(dir, "x.bin", "");
  std::filesystem::resize_file(dir.File("x.bin"), std::uintmax_t(1000) * 60 * 44100 * 4);
  Disc disc;
  EXPECT_EQ(ReadDiscImage(WriteFile(dir, "x.cue",
                                    "FILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n"
                                    "    INDEX 01 00:00:00\n"),
                          &disc),
            "x.cue: 1000:00:00 of audio, longer than any disc");
}

// A data track's M:S:F lengths are sectors; a plain number in one is bytes
// of the sectors its mode has; a data file without a length gives it.
TEST(ImageTimes, ADataTrackIsMeasuredInItsOwnSectors) {
  const struct {
    const char* name;
    std::string toc;
    Toc want;
  } cases[] = {
      {"ZERO in M:S:F in a MODE1 track",
       "CD_ROM\nTRACK MODE1\nZERO 1:0:0\nTRACK AUDIO\nFILE \"a.bin\" 0\n",
       {{{1, 0, false}, {2, 4500}}, 4500 + 300}},
      {"an enhanced CD as cdrdao writes it: audio, then a MODE2_FORM1 track",
       "CD_ROM_XA\nTRACK AUDIO\nFILE \"a.bin\" 0\nTRACK MODE2_FORM1\n"
       "ZERO MODE2_FORM1 02:30:00\n",
       {{{1, 0}, {2, 300, false}}, 300 + 150 * 75}},
      {"ZERO in bytes of 2048 in a MODE1 track",
       "CD_ROM\nTRACK MODE1\nZERO 204800\nTRACK AUDIO\nFILE \"a.bin\" 0\n",
       {{{1, 0, false}, {2, 100}}, 400}},
      {"ZERO in bytes of its own mode in a mixed track",
       "CD_ROM_XA\nTRACK MODE2_FORM_MIX\nZERO MODE2_FORM2 232400\nZERO 23360\n"
       "TRACK AUDIO\nFILE \"a.bin\" 0\n",
       {{{1, 0, false}, {2, 110}}, 410}},
      {"a DATAFILE without a length: the whole file, in the track's sectors",
       "CD_ROM\nTRACK MODE1\nDATAFILE \"d.iso\"\nTRACK AUDIO\nFILE \"a.bin\" 0\n",
       {{{1, 0, false}, {2, 200}}, 500}},
      {"a DATAFILE with a length in M:S:F",
       "CD_ROM\nTRACK MODE1\nDATAFILE \"d.iso\" 00:01:00\nTRACK AUDIO\nFILE \"a.bin\" 0\n",
       {{{1, 0, false}, {2, 75}}, 375}},
      {"a data FILE with a start and no length: from there to its end",
       "CD_ROM\nTRACK MODE1\nFILE \"d.iso\" 00:00:50\nTRACK AUDIO\nFILE \"a.bin\" 0\n",
       {{{1, 0, false}, {2, 150}}, 450}},
      {"a data FILE with a start in bytes and a length",
       "CD_ROM\nTRACK MODE1\nFILE \"d.iso\" 20480 00:00:20\nTRACK AUDIO\nFILE \"a.bin\" 0\n",
       {{{1, 0, false}, {2, 20}}, 320}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteMarkedRaw(dir, "a.bin", 0, 300 * S, true);
    WriteFile(dir, "d.iso", std::string(200 * 2048, 'd'));
    Disc disc;
    ASSERT_EQ(ReadDiscImage(WriteFile(dir, "x.toc", c.toc), &disc), "");
    EXPECT_EQ(disc.toc, c.want);
  }
}

// The disc serial as the identifier is defined, worked out here by hand
// from a table: each track's start as M:S:F past the lead-in, packed
// (m << 16) + (s << 8) + f and summed; a disc of one or two tracks adds its
// length in sectors and the first start's frame once more.
std::uint32_t SerialByHand(const std::vector<std::int32_t>& starts, std::int32_t leadout) {
  std::uint32_t sum = 0;
  for (std::int32_t start : starts) {
    const std::int32_t at = start + 150;
    sum +=
        std::uint32_t(at / 4500) << 16 | std::uint32_t(at / 75 % 60) << 8 | std::uint32_t(at % 75);
  }
  if (starts.size() < 3)
    sum += std::uint32_t(leadout - starts.front() + (starts.front() + 150) % 75);
  return sum;
}

// A sheet's data track takes its place on the disc in whatever sectors its
// mode has, in a file of its own or in one with the audio: its length is its
// bytes over its sector size, so the tracks after it, the lead-out and the
// serial are the disc's, and the audio around it is read from its own bytes.
TEST(ImageTimes, ASheetsDataTrackTakesItsPlaceInItsModesSectors) {
  const struct {
    const char* mode;
    std::int64_t bytes;
  } modes[] = {{"MODE1/2048", 2048}, {"MODE2/2048", 2048}, {"MODE2/2332", 2332},
               {"MODE2/2336", 2336}, {"MODE1/2352", 2352}, {"MODE2/2352", 2352}};
  // 200 sectors of data and 300 of audio (two tracks), on every layout: the
  // data's table has it at 0 or at 300, the lead-out at 500.
  const Toc data_first{{{1, 0, false}, {2, 200}, {3, 350}}, 500};
  const Toc data_last{{{1, 0}, {2, 150}, {3, 300, false}}, 500};
  const struct {
    const char* name;
    const char* sheet;  // %s: the data track's mode
    bool data_first;
    bool shared;
  } layouts[] = {
      {"an enhanced CD: the audio, then the data in a file of its own",
       "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n"
       "FILE \"data.iso\" BINARY\n  TRACK 03 %s\n    INDEX 01 00:00:00\n",
       false, false},
      {"a mixed-mode CD: the data in a file of its own, then the audio",
       "FILE \"data.iso\" BINARY\n  TRACK 01 %s\n    INDEX 01 00:00:00\n"
       "FILE \"audio.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 03 AUDIO\n    INDEX 01 00:02:00\n",
       true, false},
      {"one file: the data, then the audio",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 %s\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:02:50\n  TRACK 03 AUDIO\n    INDEX 01 00:04:50\n",
       true, true},
      {"one file: the audio, then the data",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n  TRACK 03 %s\n    INDEX 01 00:04:00\n",
       false, true},
  };
  for (const auto& m : modes) {
    for (const auto& l : layouts) {
      SCOPED_TRACE(std::string(m.mode) + ", " + l.name);
      TempDir dir;
      // A few bytes past the last whole sector of shorter sectors make no
      // sector of their own.
      const std::string data(std::size_t(200 * m.bytes + (m.bytes < 2352 ? 100 : 0)), 'd');
      const std::int64_t audio_from = l.data_first ? 200 * S : 0;
      const std::string raw = WriteMarkedRaw(dir, "audio.bin", audio_from, 300 * S);
      if (l.shared) {
        std::string audio(std::filesystem::file_size(raw), '\0');
        std::FILE* in = std::fopen(raw.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(std::fread(audio.data(), 1, audio.size(), in), audio.size());
        std::fclose(in);
        // Shared, the data has whole sectors only, or the audio would move.
        const std::string whole = data.substr(0, std::size_t(200 * m.bytes));
        WriteFile(dir, "disc.bin", l.data_first ? whole + audio : audio + whole);
      } else {
        WriteFile(dir, "data.iso", data);
      }
      char sheet[512];
      std::snprintf(sheet, sizeof sheet, l.sheet, m.mode);
      Disc disc;
      ASSERT_EQ(ReadDiscImage(WriteFile(dir, "x.cue", sheet), &disc), "");
      const Toc& want = l.data_first ? data_first : data_last;
      EXPECT_EQ(disc.toc, want);
      EXPECT_EQ(VolumeSerial(disc.toc),
                l.data_first ? SerialByHand({0, 200, 350}, 500) : SerialByHand({0, 150, 300}, 500));
      // The audio is its own frames, from its first sector to its last.
      ASSERT_TRUE(disc.open_source);
      const auto source = disc.open_source();
      ASSERT_NE(source, nullptr);
      std::vector<std::int16_t> frames(kFramesPerSector * 2);
      const std::int32_t first_audio = l.data_first ? 200 : 0;
      for (std::int32_t sector :
           {first_audio, first_audio + 1, first_audio + 150, first_audio + 299}) {
        ASSERT_EQ(source->Read(sector, 1, frames.data()), ReadResult::kOk) << sector;
        for (std::size_t f = 0; f < kFramesPerSector; f += 97)
          ASSERT_EQ(MarkOf(frames[2 * f], frames[2 * f + 1]),
                    std::uint64_t(sector) * kFramesPerSector + f + 1)
              << "sector " << sector << " frame " << f;
      }
    }
  }
}

// A data file too short for its track, or longer than any disc in its own
// sectors, is refused with what is wrong.
TEST(ImageTimes, ASheetsDataFileOfTheWrongSizeIsRefused) {
  TempDir dir;
  WriteMarkedRaw(dir, "audio.bin", 0, 300 * S);
  const std::string sheet =
      "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
      "FILE \"data.iso\" BINARY\n  TRACK 02 MODE1/2048\n    INDEX 01 00:00:00\n";
  Disc disc;
  WriteFile(dir, "data.iso", std::string(2047, 'd'));  // not one sector
  EXPECT_EQ(ReadDiscImage(WriteFile(dir, "x.cue", sheet), &disc),
            "x.cue line 6: track 2 starts at 00:00:00, after the end of data.iso (00:00:00)");
  // Sparse: 200 GB of 2048-byte sectors cost no disk space.
  std::filesystem::resize_file(dir.File("data.iso"), std::uintmax_t(200) << 30);
  // 104857600 sectors of data after 300 of audio: 23301:45:25.
  EXPECT_EQ(ReadDiscImage(dir.File("x.cue"), &disc),
            "x.cue: 23301:45:25 of audio, longer than any disc");
}

TEST(ImageTimes, ADataTrackWithoutALengthSaysWhatIsMissing) {
  const std::vector<Case> cases = {
      {"a data FILE whose file holds nothing after its start", "x.toc",
       "CD_ROM\nTRACK MODE1\nFILE \"d.iso\" 0\nTRACK AUDIO\nFILE \"a.bin\" 0\n",
       "x.toc line 3: FILE gives no length, and d.iso holds no data after 00:00:00 for the "
       "track: give its length"},
      {"a DATAFILE shorter than one sector", "x.toc",
       "CD_ROM\nTRACK AUDIO\nFILE \"a.bin\" 0\nTRACK MODE1\nDATAFILE \"d.iso\"\n",
       "x.toc line 5: DATAFILE gives no length, and d.iso holds no data after 00:00:00 for the "
       "track: give its length"},
      {"a data track of nothing but a ZERO of no length", "x.toc",
       "CD_ROM\nTRACK AUDIO\nFILE \"a.bin\" 0\nTRACK MODE1\nZERO 0\n",
       "x.toc line 4: track 2 has no length: none of its parts gives one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteMarkedRaw(dir, "a.bin", 0, 300 * S, true);
    WriteFile(dir, "d.iso", std::string(100, 'd'));
    Disc disc;
    EXPECT_EQ(ReadDiscImage(WriteFile(dir, c.image, c.text), &disc), c.why);
  }
}

TEST(ImageTimes, FirstTrackNoNumbersTheTracksFromThere) {
  TempDir dir;
  WriteMarkedRaw(dir, "a.bin", 0, 300 * S, true);
  Disc disc;
  ASSERT_EQ(ReadDiscImage(WriteFile(dir, "x.toc",
                                    "CD_DA\nFIRST_TRACK_NO 5\nTRACK AUDIO\nFILE \"a.bin\" 0 "
                                    "00:02:00\nTRACK AUDIO\nFILE \"a.bin\" 00:02:00\n"),
                          &disc),
            "");
  EXPECT_EQ(disc.toc, (Toc{{{5, 0}, {6, 150}}, 300}));
  for (const char* bad : {"0", "100", "\"5\""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ReadDiscImage(WriteFile(dir, "y.toc",
                                      std::string("CD_DA\nFIRST_TRACK_NO ") + bad +
                                          "\nTRACK AUDIO\nFILE \"a.bin\" 0\n"),
                            &disc),
              "y.toc line 2: unexpected \"" + std::string(bad == std::string("\"5\"") ? "5" : bad) +
                  "\"");
  }
  // Once the tracks have begun it is too late.
  EXPECT_EQ(ReadDiscImage(
                WriteFile(dir, "z.toc", "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0\nFIRST_TRACK_NO 5\n"),
                &disc),
            "z.toc line 4: unexpected \"FIRST_TRACK_NO\"");
}

// Each language block's strings are read in the encoding it names.
TEST(ImageTimes, TableCdTextIsReadInTheEncodingItsBlockNames) {
  const struct {
    const char* encoding;
    std::string bytes;  // as octal escapes in the table
    std::string want;   // UTF-8
  } cases[] = {
      {"", "Caf\\351", "Caf\xC3\xA9"},
      {"ENCODING_ISO_8859_1", "Caf\\351", "Caf\xC3\xA9"},
      {"ENCODING_ASCII", "Plain words", "Plain words"},
      {"ENCODING_MS_JIS", "\\223\\372\\226\\173", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"ENCODING_KOREAN", "\\307\\321\\261\\271", "\xED\x95\x9C\xEA\xB5\xAD"},
      {"ENCODING_MANDARIN", "\\326\\320\\316\\304", "\xE4\xB8\xAD\xE6\x96\x87"},
      // A byte pair that is no character of the code page is shown as one.
      {"ENCODING_MS_JIS", "A\\377B",
       "A\xEF\xBF\xBD"
       "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    TempDir dir;
    WriteMarkedRaw(dir, "a.bin", 0, 300 * S, true);
    // The encoding before the strings in the album's block, after them in
    // the track's.
    const std::string toc =
        std::string("CD_DA\nCD_TEXT {\n  LANGUAGE_MAP { 0 : 9 }\n  LANGUAGE 0 {\n    ") +
        c.encoding + "\n    TITLE \"" + c.bytes + "\"\n    PERFORMER \"" + c.bytes +
        "\"\n  }\n}\nTRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"" + c.bytes + "\" " + c.encoding +
        " } }\nFILE \"a.bin\" 0\n";
    Disc disc;
    ASSERT_EQ(ReadDiscImage(WriteFile(dir, "x.toc", toc), &disc), "");
    EXPECT_EQ(disc.names, (DiscNames{c.want, c.want, {c.want}}));
  }
  TempDir dir;
  WriteMarkedRaw(dir, "a.bin", 0, 300 * S, true);
  Disc disc;
  EXPECT_EQ(ReadDiscImage(WriteFile(dir, "x.toc",
                                    "CD_DA\nCD_TEXT { LANGUAGE 0 { ENCODING_EBCDIC TITLE \"x\" } "
                                    "}\nTRACK AUDIO\nFILE \"a.bin\" 0\n"),
                          &disc),
            "x.toc line 2: unexpected \"ENCODING_EBCDIC\"");
}

}  // namespace
}  // namespace cdaudio::testing
