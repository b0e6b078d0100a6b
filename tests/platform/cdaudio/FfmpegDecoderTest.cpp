// SPDX-License-Identifier: GPL-3.0-or-later
// The audio of older and other rips, decoded by the FFmpeg module: every
// kind the ffmpeg tool can write gives the tool's own samples, lossless
// kinds the ripped disc frame for frame, and a seek lands on its frame.
// (The tool writes no Monkey's Audio, which jmac writes here instead, and no
// TAK, which nothing here writes: TAK is tested as what a hostile file
// claiming it does.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "DeviceFixture.h"
#include "DiscImages.h"
#include "platform/cdaudio/Decoder.h"
#include "platform/cdaudio/ImageDrive.h"

namespace cdaudio::testing {
namespace {

constexpr std::int64_t S = 588;

std::vector<std::int16_t> ReadRaw(const std::string& path) {
  std::vector<std::int16_t> pcm(std::filesystem::file_size(path) / 2);
  std::ifstream(path, std::ios::binary)
      .read(reinterpret_cast<char*>(pcm.data()), std::streamsize(pcm.size() * 2));
  return pcm;
}

// What the ffmpeg tool decodes from `file`: 16-bit stereo at 44.1 kHz.
std::vector<std::int16_t> Reference(const TempDir& dir, const std::string& file) {
  const std::string raw = dir.File("reference.raw");
  EXPECT_TRUE(
      RunFfmpeg("-i " + ShellQuoted(file) + " -ar 44100 -ac 2 -f s16le " + ShellQuoted(raw)));
  return ReadRaw(raw);
}

struct Kind {
  const char* name;
  const char* file;
  const char* codec;  // the ffmpeg tool's encoder and its options (EncodeWithTool)
  bool lossless;
  // How far a sample read after a seek may be from the same sample decoded
  // from the start: Opus's decoder, taken up after its preroll, converges on
  // the samples but not to the bit.
  double seek_error = 0;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"Monkey's Audio", "disc.ape", "jmac c2", true},
      {"Monkey's Audio, its highest compression", "disc.ape", "jmac c4", true},
      {"WavPack", "disc.wv", "-c:a wavpack", true},
      {"ALAC in an .m4a", "disc.m4a", "-c:a alac", true},
      {"Ogg Vorbis", "disc.ogg", "-c:a libvorbis -q:a 4", false},
      {"Opus", "disc.opus", "-c:a libopus -b:a 128k", false, 2},
  };
  return kinds;
}

// Encodes 16-bit stereo raw `raw` as `kind` into `dir`; returns its path.
std::string Encode(const TempDir& dir, const std::string& raw, const Kind& kind) {
  const std::string out = EncodeWithTool(dir, raw, kind.file, kind.codec);
  EXPECT_NE(out, "") << kind.name;
  return out;
}

const Decoder* Module() {
  std::string why;
  const Decoder* decoder = LoadFfmpegDecoder(std::string(QV_TEST_MODULE_DIR) + "/ffmpeg.so", &why);
  EXPECT_NE(decoder, nullptr) << why;
  return decoder;
}

struct Decoded {
  std::int64_t frames = -1;  // what Probe says
  std::vector<std::int16_t> pcm;
};

Decoded DecodeAll(const std::string& path) {
  Decoded d;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(Module()->Probe(fd, &d.frames), "");
  const auto stream = Module()->Open(fd);
  EXPECT_NE(stream, nullptr);
  if (stream == nullptr) {
    ::close(fd);
    return d;
  }
  std::vector<std::int16_t> block(1000 * 2);
  for (;;) {
    const std::int64_t got = stream->Read(block.data(), 1000);
    d.pcm.insert(d.pcm.end(), block.begin(), block.begin() + got * 2);
    if (got < 1000) break;
  }
  // The caller's descriptor is read where it lies, never moved.
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
  ::close(fd);
  return d;
}

// Every kind decodes to the samples the ffmpeg tool gives for the same file,
// and as many frames as it says before decoding.
TEST(FfmpegDecoder, EveryKindGivesTheReferenceToolsSamples) {
  TempDir dir;
  const std::string marked = WriteMarkedRaw(dir, "marked.raw", 0, 150 * S);
  const std::string tones = WriteTones(dir, "tones.raw", 150 * S);
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const std::string file = Encode(dir, kind.lossless ? marked : tones, kind);
    const std::vector<std::int16_t> reference = Reference(dir, file);
    ASSERT_GT(reference.size(), 140u * S * 2);
    const Decoded d = DecodeAll(file);
    EXPECT_EQ(d.frames, std::int64_t(reference.size() / 2));
    ASSERT_EQ(d.pcm.size(), reference.size());
    EXPECT_TRUE(d.pcm == reference);
    if (kind.lossless) {
      // And the ripped disc itself, frame for frame.
      EXPECT_TRUE(d.pcm == ReadRaw(marked));
    }
  }
}

// A seek lands on the very frame: forward, back, near and far, across the
// containers' blocks and pages.
TEST(FfmpegDecoder, ASeekLandsOnItsFrame) {
  TempDir dir;
  const std::string marked = WriteMarkedRaw(dir, "marked.raw", 0, 600 * S);
  const std::string tones = WriteTones(dir, "tones.raw", 600 * S);
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    const std::string file = Encode(dir, kind.lossless ? marked : tones, kind);
    const std::vector<std::int16_t> reference = Reference(dir, file);
    const std::int64_t total = std::int64_t(reference.size() / 2);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto stream = Module()->Open(fd);
    ASSERT_NE(stream, nullptr);
    constexpr std::int64_t n = 2000;
    std::vector<std::int16_t> got(n * 2);
    for (const std::int64_t at :
         {std::int64_t(500 * S + 123), std::int64_t(7), std::int64_t(0), std::int64_t(100 * S),
          std::int64_t(100 * S + 1), std::int64_t(300 * S - 1), std::int64_t(40000),
          std::int64_t(38000), total - n, std::int64_t(12345)}) {
      SCOPED_TRACE(at);
      ASSERT_TRUE(stream->Seek(at));
      ASSERT_EQ(stream->Read(got.data(), n), n);
      const auto want = reference.begin() + at * 2;
      if (kind.lossless) {
        // Exactly the disc's frames from there.
        EXPECT_EQ(MarkOf(got[0], got[1]), std::uint64_t(at) + 1);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want));
        continue;
      }
      // Of a lossy kind: the reference's samples there, within the error
      // a decoder taken up after its preroll may have, and far from the
      // samples one frame off.
      double aligned = 0, shifted = 0;
      for (std::int64_t i = 0; i < n * 2; ++i) {
        aligned = std::max(aligned, std::abs(double(got[std::size_t(i)]) - want[i]));
        if (at > 0)
          shifted = std::max(shifted, std::abs(double(got[std::size_t(i)]) - want[i - 2]));
      }
      EXPECT_LE(aligned, kind.seek_error);
      if (at > 0) {
        EXPECT_GT(shifted, 1000);
      }
    }
    // At the end: nothing more, and no seek beyond it.
    ASSERT_TRUE(stream->Seek(total));
    EXPECT_EQ(stream->Read(got.data(), n), 0);
    EXPECT_FALSE(stream->Seek(total + 1));
    ::close(fd);
  }
}

// A sheet whose FILE is one of these kinds plays its disc, through the
// FFmpeg module, loaded for it alone.
TEST(FfmpegDecoder, ASheetOnAnyKindPlaysTheDiscFrameForFrame) {
  TempDir dir;
  const std::string marked = WriteMarkedRaw(dir, "marked.raw", 0, 260 * S);
  for (const Kind& kind : Kinds()) {
    if (!kind.lossless) continue;
    SCOPED_TRACE(kind.name);
    Encode(dir, marked, kind);
    // The sheet names a .wav, as sheets made for a WAV rip do.
    const std::string cue =
        WriteFile(dir, "disc.cue",
                  std::string("FILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 00 00:01:25\n    INDEX 01 00:01:45\n"
                              "  TRACK 03 AUDIO\n    INDEX 01 00:02:50\n"));
    Disc disc;
    ASSERT_EQ(ReadDiscImage(cue, &disc), "");
    EXPECT_EQ(disc.toc, (Toc{{{1, 0}, {2, 120}, {3, 200}}, 260}));
    const auto source = disc.open_source();
    ASSERT_NE(source, nullptr);
    std::vector<std::int16_t> pcm(8 * S * 2);
    for (const std::int32_t sector : {0, 8, 16, 250, 3, 119, 120, 199, 131}) {
      SCOPED_TRACE(sector);
      ASSERT_EQ(source->Read(sector, 8, pcm.data()), ReadResult::kOk);
      const std::int64_t frames = std::min<std::int64_t>(8, 260 - sector) * S;
      for (std::int64_t i = 0; i < frames; i += 97)
        ASSERT_EQ(MarkOf(pcm[std::size_t(2 * i)], pcm[std::size_t(2 * i + 1)]),
                  std::uint64_t(sector * S + i + 1));
    }
    std::filesystem::remove(dir.File(kind.file));
  }
}

class FfmpegPlay : public DeviceFixture {};

// The device plays such an image as it plays any: EAC's per-track layout in
// Monkey's Audio and WavPack files, a seek into track 2, then on to the end
// across the files, unbroken.
TEST_F(FfmpegPlay, ASeekIntoAPerTrackRipPlaysOnFromThatFrame) {
  for (const Kind& kind : {Kinds()[0], Kinds()[2]}) {
    SCOPED_TRACE(kind.name);
    const std::string ext = std::filesystem::path(kind.file).extension().string();
    for (const auto& [name, first, frames] :
         {std::tuple{"01", 0, 120 * S}, {"02", 120 * S, 80 * S}, {"03", 200 * S, 60 * S}}) {
      const std::string raw = WriteMarkedRaw(dir, std::string(name) + ".raw", first, frames);
      ASSERT_NE(EncodeWithTool(dir, raw, std::string(name) + ext, kind.codec), "");
    }
    UseDrives(WriteFile(dir, "disc.cue",
                        "FILE \"01" + ext +
                            "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                            "  TRACK 02 AUDIO\n    INDEX 00 00:01:25\nFILE \"02" +
                            ext + "\" WAVE\n    INDEX 01 00:00:00\nFILE \"03" + ext +
                            "\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n"));
    SeekIntoTrack2AndPlayToTheEnd();
  }
}

// Files that claim a kind the module decodes, or that it must refuse:
// each says why, in the sheet's one line, and nothing hangs or crashes.
TEST(FfmpegDecoder, HostileAndUnplayableFilesAreRefusedWithWhy) {
  TempDir dir;
  const std::string marked = WriteMarkedRaw(dir, "marked.raw", 0, 30 * S);
  const std::string tones = WriteTones(dir, "tones.raw", 30 * S);
  std::string noise(200000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i)
    noise[i] = char(i * 2654435761u >> 13);
  const struct {
    const char* name;
    std::string make;  // ffmpeg arguments before the output, or "" for `bytes`
    std::string bytes;
    const char* file;
    std::string why;
  } cases[] = {
      {"a WavPack at 48 kHz", "-f s16le -ar 48000 -ac 2 -i " + marked + " -c:a wavpack", "", "x.wv",
       "x.wv: 48000 Hz, a disc image needs 44100 Hz"},
      {"a mono ALAC", "-f s16le -ar 44100 -ac 2 -i " + marked + " -ac 1 -c:a alac", "", "x.m4a",
       "x.m4a: mono, a disc image needs stereo"},
      {"a 32-bit WavPack",
       "-f s16le -ar 44100 -ac 2 -i " + marked + " -c:a wavpack -sample_fmt s32p", "", "x.wv",
       "x.wv: 32-bit, a disc image needs 16-bit samples"},
      {"six-channel Vorbis", "-f s16le -ar 44100 -ac 2 -i " + tones + " -ac 6 -c:a libvorbis", "",
       "x.ogg", "x.ogg: 6 channels, a disc image needs stereo"},
      {"an MP4 of AAC (a codec it does not take)",
       "-f s16le -ar 44100 -ac 2 -i " + tones + " -c:a aac", "", "x.m4a",
       "x.m4a: aac audio, not one of the kinds a disc image may hold (Monkey's Audio, WavPack, "
       "TAK, ALAC, Vorbis, Opus)"},
      {"Monkey's Audio magic and noise", "", "MAC " + noise, "x.ape",
       "x.ape: not audio that can be decoded ("},
      {"TAK magic and noise", "", "tBaK" + noise, "x.tak",
       "x.tak: holds no audio that can be decoded"},
      {"WavPack magic and noise", "", "wvpk" + noise, "x.wv",
       "x.wv: not audio that can be decoded ("},
      {"an Opus header and nothing after", "",
       "OggS" + std::string(24, '\0') + "OpusHead" + std::string(11, '\1'), "x.opus",
       "x.opus: not audio that can be decoded ("},
      {"ftyp and a truncated box", "",
       std::string("\0\0\0\x20"
                   "ftypM4A ",
                   12) +
           noise.substr(0, 50),
       "x.m4a", "x.m4a: not audio that can be decoded ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(c.file);
    std::filesystem::remove(file);
    if (c.make.empty()) {
      WriteFile(dir, c.file, c.bytes);
    } else {
      ASSERT_TRUE(RunFfmpeg(c.make + " " + ShellQuoted(file)));
    }
    const std::string cue = WriteFile(
        dir, "x.cue",
        "FILE \"" + std::string(c.file) + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    Disc disc;
    const std::string why = ReadDiscImage(cue, &disc);
    EXPECT_TRUE(why.starts_with(c.why)) << why;
    EXPECT_TRUE(why.ends_with(" (named by x.cue line 1)")) << why;
  }
}

// A decodable file cut short plays what it has, then ends as a vanished
// disc does; a file that ends before its length is told is never read past.
TEST(FfmpegDecoder, ATruncatedFileReadsWhatItHas) {
  TempDir dir;
  const std::string marked = WriteMarkedRaw(dir, "marked.raw", 0, 200 * S);
  const std::string file = Encode(dir, marked, Kinds()[2]);
  const auto size = std::filesystem::file_size(file);
  std::filesystem::resize_file(file, size / 2);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::int64_t frames = 0;
  const std::string why = Module()->Probe(fd, &frames);
  const auto stream = Module()->Open(fd);
  if (why.empty()) {
    ASSERT_NE(stream, nullptr);
    std::vector<std::int16_t> pcm(std::size_t(frames) * 2);
    const std::int64_t got = stream->Read(pcm.data(), frames);
    EXPECT_GT(got, 50 * S);
    EXPECT_LT(got, 150 * S);
    for (std::int64_t i = 0; i < got; i += 101)
      ASSERT_EQ(MarkOf(pcm[std::size_t(2 * i)], pcm[std::size_t(2 * i + 1)]), std::uint64_t(i + 1));
  } else {
    EXPECT_EQ(stream, nullptr);
  }
  ::close(fd);
}

// FFmpeg comes with its module, which only a file that needs it loads: a
// WAV or FLAC image is read with libsndfile alone.
TEST(FfmpegDecoder, OnlyAFileThatNeedsItLoadsTheModule) {
  const std::string module = std::string(QV_TEST_MODULE_DIR) + "/ffmpeg.so";
  TempDir dir;
  WriteMarkedAudio(dir, "t.flac", 0, 30 * S, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
  Disc disc;
  ASSERT_EQ(ReadDiscImage(WriteFile(dir, "flac.cue",
                                    "FILE \"t.flac\" WAVE\n  TRACK 01 AUDIO\n"
                                    "    INDEX 01 00:00:00\n"),
                          &disc),
            "");
  std::vector<std::int16_t> pcm(S * 2);
  EXPECT_EQ(disc.open_source()->Read(3, 1, pcm.data()), ReadResult::kOk);
  EXPECT_FALSE(IsMapped(module));

  Encode(dir, WriteMarkedRaw(dir, "marked.raw", 0, 30 * S), Kinds()[2]);
  ASSERT_EQ(ReadDiscImage(WriteFile(dir, "wv.cue",
                                    "FILE \"disc.wv\" WAVE\n  TRACK 01 AUDIO\n"
                                    "    INDEX 01 00:00:00\n"),
                          &disc),
            "");
  EXPECT_TRUE(IsMapped(module));
  EXPECT_EQ(disc.open_source()->Read(7, 1, pcm.data()), ReadResult::kOk);
  EXPECT_EQ(MarkOf(pcm[0], pcm[1]), std::uint64_t(7 * S + 1));

  // Only the player's own module, by its absolute path.
  std::string why;
  EXPECT_EQ(LoadFfmpegDecoder("ffmpeg.so", &why), nullptr);
  EXPECT_TRUE(why.starts_with("the FFmpeg module's place is unknown")) << why;
  EXPECT_EQ(LoadFfmpegDecoder(std::string(QV_TEST_MODULE_DIR) + "/sndfile.so", &why), nullptr);
  EXPECT_EQ(why, std::string(QV_TEST_MODULE_DIR) + "/sndfile.so is not the player's FFmpeg module");
}

}  // namespace
}  // namespace cdaudio::testing
