// SPDX-License-Identifier: GPL-3.0-or-later
// The disc images people have: every layout of one ripped disc gives that
// disc's table of contents and plays its frames from where they lie; every
// broken one is refused with the file at fault and why.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "platform/cdaudio/Decoder.h"
#include "platform/cdaudio/Drives.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/cdaudio/Serial.h"
#include "platform/cdaudio/TocFileReader.h"

namespace cdaudio::testing {
namespace {

// A sector times S is its first frame, in 64 bits: sector 120 starts at frame 70560.
constexpr std::int64_t S = 588;  // frames per sector
constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
constexpr int kAiff = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;

// The ripped disc: track 2's pregap (sectors 100-119) belongs to track 1.
const Toc kDisc{{{1, 0}, {2, 120}, {3, 200}}, 260};

// The one-file sheet for kDisc, on `file`.
std::string OneFileSheet(const std::string& file, const std::string& type) {
  return "FILE \"" + file + "\" " + type +
         "\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    INDEX 00 00:01:25\n    INDEX 01 00:01:45\n"
         "  TRACK 03 AUDIO\n    INDEX 01 00:02:50\n";
}

// One file per track, each from its track's first index on.
std::string PerTrackSheet(const std::string& a, const std::string& b, const std::string& c) {
  return "FILE \"" + a + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n" +  //
         "FILE \"" + b + "\" WAVE\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n" +
         "    INDEX 01 00:00:20\n" +  //
         "FILE \"" + c + "\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n";
}

// Half-open: {100, 120} covers sectors 100 to 119.
struct Range {
  std::int32_t from, to;  // sectors
};

// One way of storing the same disc. `make` writes the audio and the sheet or table into the given
// folder; `silent` lists the sectors whose marks no file holds, so that they are expected as
// zeros.
struct Layout {
  const char* name;
  std::function<std::string(const TempDir&)> make;  // returns the image's path
  std::vector<Range> silent = {};                   // sectors the rip holds as silence
};

const std::vector<Layout>& Layouts() {
  // Built once, on first use. The order matters: the seek test takes entry 6, the one with INDEX
  // 00 in the file before, by its position, so an entry put in ahead of it changes what that test
  // plays.
  static const std::vector<Layout> layouts = {
      {"a .bin under another name",
       [](const TempDir& d) {
         // The numbers are the first disc frame whose mark is written and how many frames follow,
         // so a file's content tells where on the disc it belongs.
         WriteMarkedRaw(d, "image.bin", 0, 260 * S);
         return WriteFile(d, "Night Ferry.cue", OneFileSheet("image.bin", "BINARY"));
       }},
      {"big-endian raw (MOTOROLA)",
       [](const TempDir& d) {
         // The last argument writes the samples big-endian, as the MOTOROLA type in the sheet
         // declares them; read in the wrong order, the marks would not match.
         WriteMarkedRaw(d, "image.raw", 0, 260 * S, true);
         return WriteFile(d, "disc.cue", OneFileSheet("image.raw", "MOTOROLA"));
       }},
      {"one WAV",
       [](const TempDir& d) {
         WriteMarkedAudio(d, "disc.wav", 0, 260 * S, kWav);
         return WriteFile(d, "disc.cue", OneFileSheet("disc.wav", "WAVE"));
       }},
      {"one FLAC",
       [](const TempDir& d) {
         WriteMarkedAudio(d, "disc.flac", 0, 260 * S, kFlac);
         return WriteFile(d, "disc.cue", OneFileSheet("disc.flac", "WAVE"));
       }},
      {"one AIFF",
       [](const TempDir& d) {
         WriteMarkedAudio(d, "disc.aiff", 0, 260 * S, kAiff);
         return WriteFile(d, "disc.cue", OneFileSheet("disc.aiff", "AIFF"));
       }},
      {"one WAV per track",
       [](const TempDir& d) {
         // The files are cut at 100 and 200, not at the track starts: 100 + 100 + 60 sectors make
         // the 260 of the disc, and track 2's pregap opens the second file.
         WriteMarkedAudio(d, "01 - Intro.wav", 0, 100 * S, kWav);
         WriteMarkedAudio(d, "02.wav", 100 * S, 100 * S, kWav);
         WriteMarkedAudio(d, "03.wav", 200 * S, 60 * S, kWav);
         return WriteFile(d, "disc.cue", PerTrackSheet("01 - Intro.wav", "02.wav", "03.wav"));
       }},
      {"EAC noncompliant: INDEX 00 in the file before",
       [](const TempDir& d) {
         // Here the pregap is the tail of the first file, which therefore holds 120 sectors. Track
         // 2 is declared under 01.flac, but its INDEX 01 comes after the next FILE line and is
         // frame 0 of 02.flac, disc sector 120.
         WriteMarkedAudio(d, "01.flac", 0, 120 * S, kFlac);
         WriteMarkedAudio(d, "02.flac", 120 * S, 80 * S, kFlac);
         WriteMarkedAudio(d, "03.flac", 200 * S, 60 * S, kFlac);
         return WriteFile(d, "disc.cue",
                          "FILE \"01.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 00 00:01:25\n"
                          "FILE \"02.flac\" WAVE\n    INDEX 01 00:00:00\n"
                          "FILE \"03.flac\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n");
       }},
      {"the sheet says .wav, the files are .flac, one in other letter case",
       [](const TempDir& d) {
         // Two names differ from the sheet in their extension and the third only in letter case,
         // so both ways of finding a file are needed for this one disc.
         WriteMarkedAudio(d, "01 x.flac", 0, 100 * S, kFlac);
         WriteMarkedAudio(d, "02 x.flac", 100 * S, 100 * S, kFlac);
         WriteMarkedAudio(d, "03 X.WAV", 200 * S, 60 * S, kWav);
         return WriteFile(d, "disc.cue", PerTrackSheet("01 x.wav", "02 x.wav", "03 x.wav"));
       }},
      {"BOM, CRLF, REM, CATALOG, FLAGS, ISRC, Windows folder separators",
       [](const TempDir& d) {
         // The folder has to exist before the audio is written into it. The sheet names it with a
         // backslash, which must be taken as a folder separator.
         std::filesystem::create_directory(d.File("Album"));
         WriteMarkedAudio(d, "Album/disc.flac", 0, 260 * S, kFlac);
         // INDEX 02 at sector 150 lies inside track 2 and must not move its start from 120. The
         // byte order mark stands directly before the first REM, so it has to be skipped for that
         // line to be recognised.
         return WriteFile(d, "disc.cue",
                          "\xEF\xBB\xBFREM GENRE Rock\r\nREM COMMENT \"ExactAudioCopy v1.0\"\r\n"
                          "CATALOG 0123456789012\r\nFILE \"Album\\disc.flac\" WAVE\r\n"
                          "  TRACK 01 AUDIO\r\n    FLAGS DCP\r\n    ISRC GBAAA0000001\r\n"
                          "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    FLAGS PRE\r\n"
                          "    INDEX 00 00:01:25\r\n    INDEX 01 00:01:45\r\n"
                          "    INDEX 02 00:02:00\r\n  TRACK 03 AUDIO\r\n"
                          "    INDEX 01 00:02:50\r\n");
       }},
      {"REM lines of several unquoted words, before and inside the tracks",
       [](const TempDir& d) {
         WriteMarkedAudio(d, "disc.flac", 0, 260 * S, kFlac);
         // Remarks are free text: the unclosed quotes, the braces, the bare REM and the lower-case
         // rem must neither be refused nor swallow the lines after them.
         return WriteFile(d, "disc.cue",
                          "REM GENRE Heavy Metal\nREM DATE 2001 / 2003\n"
                          "REM COMMENT \"EAC\" v1.0 \"beta\nREM\nrem replaygain_album_gain -7 dB\n"
                          "FILE \"disc.flac\" WAVE\n  TRACK 01 AUDIO\n    REM GENRE Heavy Metal\n"
                          "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    REM DATE 2001 / 2003\n"
                          "    INDEX 00 00:01:25\n    REM COMMENT a { b } \"c\n"
                          "    INDEX 01 00:01:45\n  TRACK 03 AUDIO\n    INDEX 01 00:02:50\n"
                          "REM after the last track\n");
       }},
      {"a name with a drive letter means the file beside the sheet",
       [](const TempDir& d) {
         WriteMarkedAudio(d, "disc.wav", 0, 260 * S, kWav);
         // No such Windows folder exists here; only the last part of the name, disc.wav, can lead
         // to the audio.
         return WriteFile(d, "disc.cue", OneFileSheet("C:\\Users\\me\\Music\\disc.wav", "WAVE"));
       }},
      {"PREGAP: silence that is in no file",
       [](const TempDir& d) {
         // No file holds marks for sectors 100-119: the first ends at 100 and the second resumes
         // at 120. PREGAP has to insert those 20 sectors, or tracks 2 and 3 would start 20 sectors
         // early.
         WriteMarkedAudio(d, "01.wav", 0, 100 * S, kWav);
         WriteMarkedAudio(d, "02.wav", 120 * S, 80 * S, kWav);
         WriteMarkedAudio(d, "03.wav", 200 * S, 60 * S, kWav);
         return WriteFile(d, "disc.cue",
                          "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    PREGAP 00:00:20\n"
                          "    INDEX 01 00:00:00\nFILE \"03.wav\" WAVE\n  TRACK 03 AUDIO\n"
                          "    INDEX 01 00:00:00\n");
       },
       {{100, 120}}},
      {"POSTGAP: silence after a track's audio",
       [](const TempDir& d) {
         // The same files and the same disc as with PREGAP, but the 20 silent sectors are declared
         // at the end of track 1.
         WriteMarkedAudio(d, "01.wav", 0, 100 * S, kWav);
         WriteMarkedAudio(d, "02.wav", 120 * S, 80 * S, kWav);
         WriteMarkedAudio(d, "03.wav", 200 * S, 60 * S, kWav);
         return WriteFile(d, "disc.cue",
                          "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "    POSTGAP 00:00:20\nFILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n"
                          "    INDEX 01 00:00:00\nFILE \"03.wav\" WAVE\n  TRACK 03 AUDIO\n"
                          "    INDEX 01 00:00:00\n");
       },
       {{100, 120}}},
      {"toc: ZERO for the pregap, a CD_ROM header",
       [](const TempDir& d) {
         // Track 2 is 20 sectors of ZERO and then 80 from b.bin (00:01:05). START without a time
         // marks the point reached, so the track starts at 100 + 20 = 120. Track 3 takes the
         // remaining 60 sectors of b.bin.
         WriteMarkedRaw(d, "a.bin", 0, 100 * S, true);
         WriteMarkedRaw(d, "b.bin", 120 * S, 140 * S, true);
         return WriteFile(d, "disc.toc",
                          "CD_ROM\nTRACK AUDIO\nFILE \"a.bin\" 0\nTRACK AUDIO\n"
                          "ZERO 00:00:20\nSTART\nFILE \"b.bin\" 0 00:01:05\n"
                          "TRACK AUDIO\nFILE \"b.bin\" 00:01:05\n");
       },
       {{100, 120}}},
      {"toc: one WAV, M:S:F and sample counts, START",
       [](const TempDir& d) {
         // The last track is given in samples: 117600 / 588 is sector 200 and 35280 / 588 is 60
         // sectors. Track 2's audio begins at 100, and START 00:00:20 moves its start to 120.
         WriteMarkedAudio(d, "data.wav", 0, 260 * S, kWav);
         return WriteFile(d, "disc.toc",
                          "CD_DA\n// made by hand\nTRACK AUDIO\nFILE \"data.wav\" 0 00:01:25\n"
                          "TRACK AUDIO\nFILE \"data.wav\" 00:01:25 00:01:25\nSTART 00:00:20\n"
                          "TRACK AUDIO\nFILE \"data.wav\" 117600 35280\n");
       }},
      {"toc: big-endian raw in a subfolder",
       [](const TempDir& d) {
         // The INDEX after START only divides track 2 and must not change the table of contents.
         // Track 3 gives no length and so runs from sector 200 to the end of the file.
         std::filesystem::create_directory(d.File("rip"));
         WriteMarkedRaw(d, "rip/data.bin", 0, 260 * S, true);
         return WriteFile(d, "disc.toc",
                          "CD_DA\nTRACK AUDIO\nNO COPY\nFILE \"rip/data.bin\" 0 00:01:25\n"
                          "TRACK AUDIO\nFILE \"rip/data.bin\" 00:01:25 00:01:25\nSTART 00:00:20\n"
                          "INDEX 00:00:10\nTRACK AUDIO\nAUDIOFILE \"rip/data.bin\" 00:02:50\n");
       }},
      {"toc: SWAP for little-endian raw",
       [](const TempDir& d) {
         // Raw audio named by a toc is otherwise taken as big-endian, as in the other toc layouts;
         // these samples are little-endian and come out right only if SWAP is obeyed on every
         // line.
         WriteMarkedRaw(d, "data.raw", 0, 260 * S);
         return WriteFile(d, "disc.toc",
                          "CD_DA\nTRACK AUDIO\nAUDIOFILE \"data.raw\" SWAP 0 00:01:25\n"
                          "TRACK AUDIO\nAUDIOFILE \"data.raw\" SWAP 00:01:25 00:01:25\n"
                          "START 00:00:20\nTRACK AUDIO\nAUDIOFILE \"data.raw\" SWAP 00:02:50\n");
       }},
      {"toc: SILENCE, START and a file per track",
       [](const TempDir& d) {
         // Each file is used whole, since no length is given, and raw and FLAC files are mixed in
         // one table. The 20 sectors of SILENCE stand where no file has audio.
         WriteMarkedRaw(d, "a.bin", 0, 100 * S, true);
         WriteMarkedRaw(d, "b.bin", 120 * S, 80 * S, true);
         WriteMarkedAudio(d, "c.flac", 200 * S, 60 * S, kFlac);
         return WriteFile(d, "disc.toc",
                          "CD_DA\nTRACK AUDIO\nFILE \"a.bin\" 0\nTRACK AUDIO\n"
                          "SILENCE 00:00:20\nSTART\nFILE \"b.bin\" 0\n"
                          "TRACK AUDIO\nFILE \"c.flac\" 0\n");
       },
       {{100, 120}}},
  };
  return layouts;
}

// `frame` counts from the start of the disc, so the sector bounds are scaled to frames before
// comparing.
bool Silent(const std::vector<Range>& silent, std::int64_t frame) {
  for (const Range& r : silent)
    if (frame >= r.from * S && frame < r.to * S) return true;
  return false;
}

// Every frame of `sectors` read from the source is the one the ripped disc
// has there.
::testing::AssertionResult ReadsTheDisc(Source& source, std::int32_t first, int count,
                                        const std::vector<Range>& silent) {
  // Two 16-bit samples, left and right, for each frame.
  std::vector<std::int16_t> pcm(std::size_t(count) * kFramesPerSector * 2);
  if (source.Read(first, count, pcm.data()) != ReadResult::kOk)
    return ::testing::AssertionFailure() << "sector " << first << " not read";
  for (std::int64_t i = 0; i < count * S; ++i) {
    const std::int64_t frame = first * S + i;
    // A frame's mark is its disc position plus one, so that 0 is left to mean silence: frame 0
    // carries mark 1, and the first frame of sector 120 carries 70561.
    const std::uint64_t want = Silent(silent, frame) ? 0 : std::uint64_t(frame) + 1;
    const std::uint64_t got = MarkOf(pcm[std::size_t(2 * i)], pcm[std::size_t(2 * i + 1)]);
    if (got != want)
      return ::testing::AssertionFailure()
             << "frame " << frame << " holds mark " << got << ", not " << want;
  }
  return ::testing::AssertionSuccess();
}

// The layouts are held to one answer: the same table of contents and volume serial, no note, and
// the same frames. A failed ASSERT ends the whole test, so later layouts are then not tried; the
// trace names the one at fault.
TEST(CdImageLayouts, EveryLayoutOfOneRipIsThatDiscFrameForFrame) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    TempDir dir;
    const std::string path = layout.make(dir);
    Disc disc;
    // An empty string means success; otherwise it is the reason for the refusal.
    ASSERT_EQ(ReadDiscImage(path, &disc), "");
    EXPECT_EQ(disc.toc, kDisc);
    EXPECT_EQ(VolumeSerial(disc.toc), VolumeSerial(kDisc));
    EXPECT_EQ(disc.note, "");
    ASSERT_TRUE(disc.open_source);
    // One source serves all the reads below, so the scattered ones start from a source that has
    // already run to the end and must go back. The straight pass reads 8 sectors at a time, the
    // last time only the 4 from 256 on.
    const auto source = disc.open_source();
    ASSERT_NE(source, nullptr);
    // Straight through, as playing reads...
    for (std::int32_t s = 0; s < 260; s += 8)
      ASSERT_TRUE(ReadsTheDisc(*source, s, int(std::min(8, 260 - s)), layout.silent));
    // ...and where seeks land, across the files' seams.
    for (std::int32_t s : {250, 3, 119, 120, 99, 199, 200, 131, 0})
      ASSERT_TRUE(ReadsTheDisc(*source, s, 1, layout.silent));
    // Beyond the lead-out is silence, not an error.
    std::vector<std::int16_t> past(kFramesPerSector * 2, 7);
    // The buffer was filled with 7s beforehand, so a read that reported success but left it
    // untouched would fail the next check.
    EXPECT_EQ(source->Read(260, 1, past.data()), ReadResult::kOk);
    EXPECT_EQ(past, std::vector<std::int16_t>(kFramesPerSector * 2, 0));
  }
}

// An image that must be refused. `why` is compared only as the beginning of the reason, so a case
// may leave out the closing part that tells which line named the file.
struct Broken {
  const char* name;
  std::function<std::string(const TempDir&)> make;  // returns the image's path
  std::string why;                                  // what the refusal begins with
};

// Each broken image goes through three doors: read directly, put in a drive from the start, and
// dropped on a drive that already has a disc. The reason from the first is what the other two must
// report.
TEST(CdImageErrors, EveryRefusalNamesTheFileAtFaultAndWhyInOneLine) {
  const std::vector<Broken> cases = {
      {"a missing second file",
       [](const TempDir& d) {
         WriteMarkedAudio(d, "01 - Opening.wav", 0, 100 * S, kWav);
         WriteMarkedAudio(d, "03.wav", 200 * S, 60 * S, kWav);
         return WriteFile(d, "Night Ferry.cue",
                          PerTrackSheet("01 - Opening.wav", "02.wav", "03.wav"));
       },
       "02.wav: no such file (named by Night Ferry.cue line 4)"},
      {"a 48 kHz FLAC",
       [](const TempDir& d) {
         // The sheet and the length are in order; only the sample rate, the argument after the
         // format, is wrong.
         WriteMarkedAudio(d, "x.flac", 0, 260 * S, kFlac, 48000);
         return WriteFile(d, "x.cue", OneFileSheet("x.flac", "WAVE"));
       },
       "x.flac: 48000 Hz, a disc image needs 44100 Hz (named by x.cue line 1)"},
      {"a mono WAV",
       [](const TempDir& d) {
         // The last two arguments are the sample rate and the channel count, here one channel at
         // the correct rate.
         WriteMarkedAudio(d, "x.wav", 0, 260 * S, kWav, 44100, 1);
         return WriteFile(d, "x.cue", OneFileSheet("x.wav", "WAVE"));
       },
       "x.wav: mono, a disc image needs stereo"},
      {"a 24-bit WAV",
       [](const TempDir& d) {
         WriteMarkedAudio(d, "x.wav", 0, 260 * S, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
         return WriteFile(d, "x.cue", OneFileSheet("x.wav", "WAVE"));
       },
       "x.wav: 24-bit, a disc image needs 16-bit samples"},
      {"a WAV that is no audio",
       [](const TempDir& d) {
         WriteFile(d, "x.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
         return WriteFile(d, "x.cue", OneFileSheet("x.wav", "WAVE"));
       },
       "x.wav: not audio that can be decoded"},
      {"an unknown command",
       [](const TempDir& d) {
         WriteMarkedRaw(d, "x.bin", 0, 260 * S);
         return WriteFile(d, "Night Ferry.cue",
                          "FILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "    SHUFFLE yes\n");
       },
       "Night Ferry.cue line 4: not a cue sheet command"},
      {"a malformed INDEX",
       [](const TempDir& d) {
         WriteMarkedRaw(d, "x.bin", 0, 260 * S);
         return WriteFile(d, "x.cue",
                          "REM one\nFILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n"
                          "    INDEX 01 00:xx:00\n");
       },
       "x.cue line 4: 00:xx:00 is not a time (mm:ss:ff, seconds 0-59, frames 0-74)"},
      {"a line libcue cannot parse",
       [](const TempDir& d) {
         WriteMarkedRaw(d, "x.bin", 0, 260 * S);
         return WriteFile(d, "x.cue",
                          "REM one\nFILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n"
                          "    INDEX 01 00:00:00\n    FLAGS DCP \"x\n");
       },
       "x.cue line 5: malformed FLAGS line"},
      {"a track without INDEX 01",
       [](const TempDir& d) {
         WriteMarkedRaw(d, "x.bin", 0, 260 * S);
         return WriteFile(d, "x.cue",
                          "FILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n");
       },
       "x.cue line 4: track 2 has no INDEX 01"},
      {"a track that starts beyond the audio",
       [](const TempDir& d) {
         WriteMarkedRaw(d, "x.bin", 0, 150 * S);
         return WriteFile(d, "x.cue", OneFileSheet("x.bin", "BINARY"));
       },
       "x.cue line 8: track 3 starts at 00:02:50, after the end of x.bin (00:02:00)"},
      {"a sheet that is a FIFO",
       [](const TempDir& d) {
         // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the
         // test; the refusal has to come without waiting for a writer.
         EXPECT_EQ(::mkfifo(d.File("fifo.cue").c_str(), 0600), 0);
         return d.File("fifo.cue");
       },
       "fifo.cue: a FIFO, not a file"},
      {"an audio file that is a FIFO",
       [](const TempDir& d) {
         EXPECT_EQ(::mkfifo(d.File("x.bin").c_str(), 0600), 0);
         return WriteFile(d, "x.cue", OneFileSheet("x.bin", "BINARY"));
       },
       "x.bin: a FIFO, not a file (named by x.cue line 1)"},
      {"a sheet that links to /dev/zero",
       [](const TempDir& d) {
         // The link is followed to a device that can be read for ever, so it must be refused by
         // its kind, not by what reading it gives.
         std::filesystem::create_symlink("/dev/zero", d.File("zero.cue"));
         return d.File("zero.cue");
       },
       "zero.cue: a character device, not a file"},
      {"an audio file that is a socket",
       [](const TempDir& d) {
         // bind creates the socket's entry in the folder, and closing the descriptor leaves that
         // entry behind for the reader to find. The zeroed address and the copy of at most one
         // byte less than its size keep the path terminated.
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         const std::string path = d.File("x.bin");
         path.copy(addr.sun_path, sizeof addr.sun_path - 1);
         EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         ::close(s);
         return WriteFile(d, "x.cue", OneFileSheet("x.bin", "BINARY"));
       },
       "x.bin: a socket, not a file (named by x.cue line 1)"},
      {"a sheet with a FILE and no TRACK",
       [](const TempDir& d) { return WriteFile(d, "x.cue", "FILE \"x.bin\" BINARY\n"); },
       "x.cue: no tracks in it"},
      {"a toc naming a missing file",
       [](const TempDir& d) {
         return WriteFile(d, "x.toc", "CD_DA\n\nTRACK AUDIO\nFILE \"gone.bin\" 0 00:01:00\n");
       },
       "gone.bin: no such file (named by x.toc line 4)"},
      {"a toc with a word it does not know",
       [](const TempDir& d) {
         WriteMarkedRaw(d, "x.bin", 0, 260 * S, true);
         return WriteFile(d, "x.toc", "CD_DA\nTRACK AUDIO\nSHUFFLE\nFILE \"x.bin\" 0\n");
       },
       "x.toc line 3: unexpected \"SHUFFLE\""},
      {"a toc whose START lies beyond its track",
       [](const TempDir& d) {
         // The track has 75 sectors of audio and START asks for sector 150. The line reported is
         // that of TRACK, not of START.
         WriteMarkedRaw(d, "x.bin", 0, 260 * S, true);
         return WriteFile(d, "x.toc",
                          "CD_DA\nTRACK AUDIO\nFILE \"x.bin\" 0 00:01:00\nSTART 00:02:00\n");
       },
       "x.toc line 2: track 1 starts at 00:02:00, beyond its audio (00:01:00)"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Declared before the drives made on it, so that it is destroyed after them.
    timing::VirtualScheduler clock;
    const std::string path = c.make(dir);
    Disc disc;
    const std::string why = ReadDiscImage(path, &disc);
    // Only the beginning is compared here; from now on the complete reason is expected, so the
    // messages below also check its ending.
    EXPECT_EQ(why.substr(0, c.why.size()), c.why) << why;

    // In a drive: empty, with that reason in one line.
    ::testing::internal::CaptureStderr();
    auto drives = Drives::FromList(path, clock);
    // Asked twice on purpose: the captured text must hold the reason once, so a second look at the
    // drive may not print it again.
    EXPECT_FALSE(drives->HoldsAudioDisc('D'));
    EXPECT_FALSE(drives->HoldsAudioDisc('D'));
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "quorvane-cdplayer: drive D: disc image " + path + ": " + why + "; the drive is empty\n");

    // Dropped: refused with the same reason for the box, and one line.
    auto demo = Drives::FromList("demo", clock);
    std::string dropped;
    ::testing::internal::CaptureStderr();
    // The refusal must leave the drive as it was: it is handed the reason, prints one line, and
    // still goes by the name "demo" afterwards.
    EXPECT_FALSE(demo->Find('D')->ChangeImage(path, &dropped));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quorvane-cdplayer: drive D: disc image " + path + " refused: " + why + "\n");
    EXPECT_EQ(dropped, why);
    EXPECT_EQ(demo->Find('D')->Name(), "demo");
  }
}

// Names are read from a cue sheet, a toc and a Windows-1252 sheet in turn into the same Disc, so
// each read must also replace what the one before it left there.
TEST(CdImageNames, CdTextOfSheetsAndTablesNamesTheDisc) {
  TempDir dir;
  WriteMarkedAudio(dir, "disc.wav", 0, 260 * S, kWav);
  const std::string cue = WriteFile(dir, "named.cue",
                                    "PERFORMER \"Night Ferry\"\nTITLE \"Harbour Lights\"\n"
                                    "FILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n"
                                    "    TITLE \"Opening\"\n    PERFORMER \"\"\n"
                                    "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                                    "    TITLE \"Duet\"\n    PERFORMER \"Ana Flores\"\n"
                                    "    INDEX 01 00:01:45\n  TRACK 03 AUDIO\n"
                                    "    PERFORMER \"Night Ferry\"\n    INDEX 01 00:02:50\n");
  Disc disc;
  ASSERT_EQ(ReadDiscImage(cue, &disc), "");
  // A track's performer is added in brackets only when it is neither empty nor the disc's own:
  // "Duet" gets "(Ana Flores)". Track 3 has a performer but no title, and its name stays empty.
  EXPECT_EQ(disc.names,
            (DiscNames{"Night Ferry", "Harbour Lights", {"Opening", "Duet (Ana Flores)", ""}}));

  // cdrdao writes Latin-1 as octal escapes, and every track's PERFORMER
  // even when it is empty; only the first language block counts.
  const std::string toc = WriteFile(
      dir, "Jos\xC3\xA9 Gonz\xC3\xA1lez - In Our Nature.toc",
      "CD_DA\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n    1 : 9\n  }\n"
      "  LANGUAGE 0 {\n    TITLE \"In Our Nature\"\n    PERFORMER \"Jos\\351 Gonz\\341lez\"\n"
      "    TOC_INFO1 { 0, 1, 2,\n 3 }\n  }\n"
      "  LANGUAGE 1 {\n    TITLE \"Other\"\n    PERFORMER \"Other\"\n  }\n}\n"
      "TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"How Low\"\n    PERFORMER \"\"\n  }\n}\n"
      "FILE \"disc.wav\" 0 00:01:45\n"
      "TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"Caf\\351 \\\"Noir\\\"\" PERFORMER \"Jos\\351 "
      "Gonz\\341lez\" } }\nFILE \"disc.wav\" 00:01:45 00:01:05\n");
  ASSERT_EQ(ReadDiscImage(toc, &disc), "");
  // Track 1 runs 120 sectors (00:01:45) and track 2 another 80 (00:01:05), which puts the lead-out
  // at 200 although the WAV goes on to 260.
  EXPECT_EQ(disc.toc, (Toc{{{1, 0}, {2, 120}}, 200}));
  // The table holds the four characters \351, which stand for the Latin-1 byte E9 and become C3 A9
  // in UTF-8; the escaped quotes lose their backslashes. Track 2's performer equals the disc's
  // once both are decoded, so it is not added.
  EXPECT_EQ(disc.names, (DiscNames{"Jos\xC3\xA9 Gonz\xC3\xA1lez",
                                   "In Our Nature",
                                   {"How Low", "Caf\xC3\xA9 \"Noir\""}}));

  // A sheet in Windows-1252, the file name it gives among its words.
  WriteMarkedAudio(dir, "Caf\xC3\xA9.wav", 0, 260 * S, kWav);
  // Bytes 93, 94 and 96 tell Windows-1252 from Latin-1: they are curly quotes and a dash here, but
  // control codes there. The audio file has a UTF-8 name on disk, so the name in the FILE line
  // must be converted as well before it can be found.
  const std::string cp1252 = WriteFile(
      dir, "cp1252.cue",
      "PERFORMER \"Caf\xE9 \x93Tacuba\x94\"\r\nTITLE \"Re\"\r\nFILE \"Caf\xE9.wav\" WAVE\r\n"
      "  TRACK 01 AUDIO\r\n    TITLE \"Ingl\xE9s \x96 Live\"\r\n    INDEX 01 00:00:00\r\n");
  ASSERT_EQ(ReadDiscImage(cp1252, &disc), "");
  EXPECT_EQ(disc.names, (DiscNames{"Caf\xC3\xA9 \xE2\x80\x9CTacuba\xE2\x80\x9D",
                                   "Re",
                                   {"Ingl\xC3\xA9s \xE2\x80\x93 Live"}}));
  // One track and no length given, so the lead-out is the end of the file, 260.
  EXPECT_EQ(disc.toc, (Toc{{{1, 0}}, 260}));

  // And the drive hands them out.
  timing::VirtualScheduler clock;
  auto drives = Drives::FromList(cue, clock);
  EXPECT_EQ(drives->Names('D').artist, "Night Ferry");
  // The built-in demo disc has no names, and the drive must say so instead of inventing some.
  EXPECT_TRUE(Drives::FromList("demo", clock)->Names('D').Empty());
}

// Exercises the parts of a cdrdao table that give neither position nor title, such as the
// catalogue number, copy flags, ISRC, empty text fields and a SIZE_INFO block over two lines: they
// have to be passed over without upsetting what follows.
TEST(CdImageNames, ATableAsCdrdaoWritesItIsReadWholeWithItsNames) {
  TempDir dir;
  WriteMarkedAudio(dir, "data.wav", 0, 260 * S, kWav);
  const std::string toc = WriteFile(
      dir, "album.toc",
      "CD_DA\n\nCATALOG \"0724384260323\"\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n\n"
      "  LANGUAGE 0 {\n    TITLE \"Harbour Lights\"\n    PERFORMER \"Night Ferry\"\n"
      "    DISC_ID \"\"\n    UPC_EAN \"\"\n"
      "    SIZE_INFO { 0,  1, 14,  0, 20, 24,  0,  0,  0,  0,  0,  0,\n"
      "                0,  3, 13,  0,  0,  0,  0,  0,  9,  0,  0,  0}\n  }\n}\n\n"
      "// Track 1\nTRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\nTWO_CHANNEL_AUDIO\n"
      "ISRC \"GBAAA0000001\"\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Opening\"\n"
      "    PERFORMER \"\"\n    SONGWRITER \"\"\n    COMPOSER \"\"\n    ARRANGER \"\"\n"
      "    MESSAGE \"\"\n    ISRC \"\"\n  }\n}\nFILE \"data.wav\" 0 00:01:25\n\n"
      "// Track 2\nTRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\nTWO_CHANNEL_AUDIO\n"
      "CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Duet\"\n    PERFORMER \"Ana Flores\"\n  }\n}\n"
      "FILE \"data.wav\" 00:01:25 00:01:25\nSTART 00:00:20\n\n"
      "// Track 3\nTRACK AUDIO\nTWO_CHANNEL_AUDIO\nFILE \"data.wav\" 00:02:50 00:00:60\n");
  Disc disc;
  ASSERT_EQ(ReadDiscImage(toc, &disc), "");
  // 100 + 100 + 60 sectors, with track 2's start moved 20 in by START, give the ripped disc once
  // more.
  EXPECT_EQ(disc.toc, kDisc);
  EXPECT_EQ(disc.names,
            (DiscNames{"Night Ferry", "Harbour Lights", {"Opening", "Duet (Ana Flores)", ""}}));
}

TEST(CdImageNames, TocStringsAreLatin1UnlessTheyAreUtf8) {
  // The single byte E9 at the end is not valid UTF-8 and so is converted from Latin-1. The next
  // string is already valid UTF-8 and must stay as it is, or its é would be encoded twice.
  EXPECT_EQ(TocStringToUtf8("Jos\351"), "Jos\xC3\xA9");
  EXPECT_EQ(TocStringToUtf8("Jos\xC3\xA9"), "Jos\xC3\xA9");
  EXPECT_EQ(TocStringToUtf8("plain"), "plain");
}

class CdImagePlay : public DeviceFixture {};

// In this layout track 2's start is the first frame of its own file while its pregap lies in the
// file before, so a position counted from INDEX 00 instead of INDEX 01 would be 20 sectors off.
TEST_F(CdImagePlay, ASeekLandsOnTheFrameOfTheRippedDiscInPerTrackFlacs) {
  UseDrives(Layouts()[6].make(dir));  // EAC's noncompliant FLACs
  SeekIntoTrack2AndPlayToTheEnd();
}

TEST_F(CdImagePlay, ATruncatedFlacPlaysWhatItHasThenEndsAsAVanishedDisc) {
  WriteMarkedAudio(dir, "disc.flac", 0, 260 * S, kFlac);
  const auto size = std::filesystem::file_size(dir.File("disc.flac"));
  // Cutting the tail leaves the FLAC header whole, with the full length in it, so the image opens
  // normally and the loss shows only when playing reaches it.
  std::filesystem::resize_file(dir.File("disc.flac"), size / 2);
  UseDrives(WriteFile(dir, "disc.cue", OneFileSheet("disc.flac", "WAVE")));
  ASSERT_EQ(device->Open('D'), 0u);
  ASSERT_EQ(device->TrackCount().value, 3u);  // the header promises it all
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_FAILURE);
  ASSERT_EQ(heard.runs.size(), 1u);
  EXPECT_EQ(heard.runs[0].first, 0u);
  // Half the bytes of a compressed file are not exactly half its frames, so the end is only
  // bracketed: between 80 and 200 of the 260 sectors.
  EXPECT_GT(heard.runs[0].frames, 80u * S);
  EXPECT_LT(heard.runs[0].frames, 200u * S);
  EXPECT_EQ(err,
            "quorvane-cdplayer: disc image disc.flac: the audio ends before the image says "
            "(truncated or gone); the disc ends there\n");
}

// A small shortfall is treated unlike a truncated file: the drive reports it when the image is
// read, and playing still ends as a success.
TEST_F(CdImagePlay, AudioAFewFramesShortOfTheTableEndsTheDiscWhereItEnds) {
  // The table names 260 sectors; the WAV holds 259 and a half.
  WriteMarkedAudio(dir, "data.wav", 0, 259 * S + S / 2, kWav);
  const std::string toc = WriteFile(dir, "short.toc",
                                    "CD_DA\nTRACK AUDIO\nFILE \"data.wav\" 0 00:02:50\n"
                                    "TRACK AUDIO\nFILE \"data.wav\" 00:02:50 00:00:60\n");
  ::testing::internal::CaptureStderr();
  // The capture is already running here, so a line printed while the image is being put in the
  // drive is caught as well.
  UseDrives(toc);
  ASSERT_EQ(device->Open('D'), 0u);
  // The table keeps the 260 sectors it states, though the last one is only half there.
  EXPECT_EQ(drives->Find('D')->Check().toc, (Toc{{{1, 0}, {2, 200}}, 260}));
  ASSERT_EQ(device->Play(Recorder()), 0u);
  Advance(30000);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Half a sector, 588 / 2 = 294 frames, is missing.
  EXPECT_EQ(err, "quorvane-cdplayer: drive D: disc image " + toc +
                     ": data.wav: the audio ends 294 frames before the last track does; playing "
                     "what is there\n");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].code, MCI_NOTIFY_SUCCESSFUL);
  // What there is, then the rest of the last sector as silence.
  EXPECT_EQ(heard.runs,
            (std::vector<Listener::Run>{{0, 259 * S + S / 2, false}, {0, S / 2, true}}));
}

// libsndfile and its codecs come with the sound-file module, which only an
// image whose audio must be decoded loads: a raw image, little- or
// big-endian, is read and played without it.
TEST(CdImageDecoding, OnlyAnImageWhoseAudioIsDecodedLoadsTheSoundFileModule) {
  const std::string module = std::string(QV_TEST_MODULE_DIR) + "/sndfile.so";
  TempDir dir;
  std::vector<std::int16_t> pcm(kFramesPerSector * 2);
  // Both images are 30 sectors of raw audio, one behind a cue sheet and the other behind a toc, so
  // both byte orders are tried before the module is looked for.
  for (const std::string& raw : {WriteCueBin(dir, "raw", {{30}}), WriteToc(dir, "swapped", {30})}) {
    SCOPED_TRACE(raw);
    Disc disc;
    ASSERT_EQ(ReadDiscImage(raw, &disc), "");
    const auto source = disc.open_source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Read(5, 1, pcm.data()), ReadResult::kOk);
    // Sector 5 starts at frame 2940, whose mark is 2941.
    EXPECT_EQ(MarkOf(pcm[0], pcm[1]), std::uint64_t(5 * S + 1));
  }
  // Must come before the WAV is read below, and needs a process in which nothing earlier has
  // loaded the module.
  EXPECT_FALSE(IsMapped(module));

  WriteMarkedAudio(dir, "t.wav", 0, 30 * S, kWav);
  const std::string sheet = WriteFile(dir, "wav.cue",
                                      "FILE \"t.wav\" WAVE\n  TRACK 01 AUDIO\n"
                                      "    INDEX 01 00:00:00\n");
  Disc disc;
  ASSERT_EQ(ReadDiscImage(sheet, &disc), "");
  EXPECT_EQ(disc.toc.leadout, 30);
  // Reading the sheet is enough to load the module, before any source is opened: the sheet gives
  // no length, and the lead-out of 30 comes from the WAV itself.
  EXPECT_TRUE(IsMapped(module));
  const auto source = disc.open_source();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Read(7, 1, pcm.data()), ReadResult::kOk);
  EXPECT_EQ(MarkOf(pcm[0], pcm[1]), std::uint64_t(7 * S + 1));
}

// Only the player's own module, by its absolute path, is ever loaded; what
// cannot be says why.
TEST(CdImageDecoding, TheSoundFileModuleIsLoadedOnlyFromItsPlaceAndSaysWhyNot) {
  TempDir dir;
  const std::string dir_module = std::string(QV_TEST_MODULE_DIR);
  const struct {
    std::string path;
    // The beginning of the reason expected. For the missing file it stops after the colon, because
    // what follows is not fixed by this test.
    std::string why;
  } cases[] = {
      {"sndfile.so",
       "the sound-file module's place is unknown (\"sndfile.so\" is not an absolute "
       "path)"},
      {dir.File("none.so"), "cannot load " + dir.File("none.so") + ": "},
      {dir_module + "/pulse.so", dir_module + "/pulse.so is not the player's sound-file module"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string why;
    // Three different refusals: a path that is not absolute, a file that does not exist, and a
    // module from the right folder that is not the sound-file one.
    EXPECT_EQ(LoadSoundFileDecoder(c.path, &why), nullptr);
    EXPECT_TRUE(why.starts_with(c.why)) << why;
  }
  std::string why;
  const Decoder* decoder = LoadSoundFileDecoder(dir_module + "/sndfile.so", &why);
  ASSERT_NE(decoder, nullptr) << why;
  // Probe works on an open descriptor, not on a path, and this test closes the descriptor itself
  // afterwards.
  const int fd = ::open(WriteMarkedAudio(dir, "t.flac", 0, 10 * S, kFlac).c_str(), O_RDONLY);
  std::int64_t frames = 0;
  EXPECT_EQ(decoder->Probe(fd, &frames), "");
  // The length is counted in frames, not samples or sectors: 10 sectors are 5880.
  EXPECT_EQ(frames, 10 * S);
  ::close(fd);
}

}  // namespace
}  // namespace cdaudio::testing
