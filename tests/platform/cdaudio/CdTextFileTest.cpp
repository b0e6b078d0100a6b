// SPDX-License-Identifier: GPL-3.0-or-later
// The CD-Text file a ripping tool saves beside its sheet (CDTEXTFILE): its
// names, read by libcdio, lie below the sheet's own; one that cannot be
// read costs the names, never the disc.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DiscImages.h"
#include "platform/cdaudio/ImageDrive.h"

namespace cdaudio::testing {
namespace {

constexpr std::int64_t S = 588;

// CRC-16 (CCITT, polynomial 0x1021) of a pack's 16 bytes, inverted, as the
// lead-in carries it.
std::uint16_t PackCrc(const std::uint8_t* pack) {
  std::uint16_t crc = 0;
  for (int i = 0; i < 16; ++i) {
    crc ^= std::uint16_t(pack[i] << 8);
    for (int b = 0; b < 8; ++b)
      crc = std::uint16_t((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return std::uint16_t(~crc);
}

// One language block (English, ISO-8859-1) of CD-Text packs: titles and
// performers of the album ([0]) and of each track, then the size packs.
std::string CdTextPacks(const std::vector<std::string>& titles,
                        const std::vector<std::string>& performers) {
  std::string out;
  int seq = 0;
  int counts[16] = {};
  const auto pack = [&](std::uint8_t type, std::uint8_t track, std::uint8_t position,
                        const std::uint8_t* payload) {
    std::uint8_t p[18] = {type, track, std::uint8_t(seq++), position};
    for (int i = 0; i < 12; ++i)
      p[4 + i] = payload[i];
    const std::uint16_t crc = PackCrc(p);
    p[16] = std::uint8_t(crc >> 8);
    p[17] = std::uint8_t(crc & 0xFF);
    out.append(reinterpret_cast<const char*>(p), 18);
    ++counts[type - 0x80];
  };
  for (const auto& [type, texts] :
       {std::pair{std::uint8_t(0x80), &titles}, std::pair{std::uint8_t(0x81), &performers}}) {
    // The strings with their NULs, end to end, twelve bytes a pack; each
    // pack says whose string its first byte belongs to and how far into it.
    std::vector<std::uint8_t> bytes, owner, into;
    for (std::size_t t = 0; t < texts->size(); ++t) {
      const std::string& s = (*texts)[t];
      for (std::size_t k = 0; k <= s.size(); ++k) {
        bytes.push_back(k < s.size() ? std::uint8_t(s[k]) : 0);
        owner.push_back(std::uint8_t(t));
        into.push_back(std::uint8_t(std::min<std::size_t>(k, 15)));
      }
    }
    while (bytes.size() % 12 != 0) {
      bytes.push_back(0);
      owner.push_back(owner.back());
      into.push_back(0);
    }
    for (std::size_t at = 0; at < bytes.size(); at += 12)
      pack(type, owner[at], into[at], &bytes[at]);
  }
  // Size information: three packs, 36 bytes.
  std::uint8_t size[36] = {0x00, 1, std::uint8_t(titles.size() - 1), 0};
  counts[15] = 3;
  for (int i = 0; i < 16; ++i)
    size[4 + i] = std::uint8_t(counts[i]);
  size[20] = std::uint8_t(seq + 2);  // the last pack's number in block 0
  size[28] = 0x09;                   // English
  for (int i = 0; i < 3; ++i)
    pack(0x8F, std::uint8_t(i), 0, size + 12 * i);
  return out;
}

std::string Sheet(const std::string& cdtext_line) {
  return "PERFORMER \"Night Ferry\"\n" + cdtext_line +
         "FILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Opening\"\n"
         "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n";
}

const std::string kPacks = CdTextPacks({"Harbour Lights", "From the file", "Duet, a long title"},
                                       {"Someone Else", "", "Ana Flores"});

TEST(CdTextFile, ItsNamesLieBelowTheSheetsOwn) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"bare packs", kPacks},
      // As saved from a drive: the length (of what follows it) and two
      // reserved bytes, and a NUL at the end.
      {"with the drive's header and a NUL",
       std::string{char((kPacks.size() + 2) >> 8), char((kPacks.size() + 2) & 0xFF), 0, 0} +
           kPacks + std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteMarkedAudio(dir, "disc.wav", 0, 150 * S, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    WriteFile(dir, "disc.cdt", c.bytes);
    Disc disc;
    ASSERT_EQ(ReadDiscImage(WriteFile(dir, "disc.cue", Sheet("CDTEXTFILE \"disc.cdt\"\n")), &disc),
              "");
    EXPECT_EQ(disc.note, "");
    // The sheet's performer and track 1's title stand; the rest comes from
    // the file.
    EXPECT_EQ(disc.names, (DiscNames{"Night Ferry",
                                     "Harbour Lights",
                                     {"Opening", "Duet, a long title (Ana Flores)"}}));
    EXPECT_EQ(disc.toc, (Toc{{{1, 0}, {2, 75}}, 150}));
  }
}

TEST(CdTextFile, OneThatCannotBeReadCostsTheNamesNotTheDisc) {
  const std::string without = " (named by disc.cue line 2); the disc plays without its names";
  const struct {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::string note;
  } cases[] = {
      {"missing", [](const TempDir&) {}, "disc.cdt: no such file" + without},
      {"not whole packs", [](const TempDir& d) { WriteFile(d, "disc.cdt", kPacks.substr(7)); },
       "disc.cdt: not CD-Text (not a whole number of 18-byte packs)" + without},
      {"empty", [](const TempDir& d) { WriteFile(d, "disc.cdt", ""); },
       "disc.cdt: not CD-Text (not a whole number of 18-byte packs)" + without},
      {"a FIFO", [](const TempDir& d) { ::mkfifo(d.File("disc.cdt").c_str(), 0600); },
       "disc.cdt: a FIFO, not a file" + without},
      {"huge", [](const TempDir& d) { WriteFile(d, "disc.cdt", std::string(18 << 20, 'x')); },
       "disc.cdt: too big for a cue sheet or table of contents" + without},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteMarkedAudio(dir, "disc.wav", 0, 150 * S, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    c.make(dir);
    Disc disc;
    ASSERT_EQ(ReadDiscImage(WriteFile(dir, "disc.cue", Sheet("CDTEXTFILE \"disc.cdt\"\n")), &disc),
              "");
    EXPECT_EQ(disc.note, c.note);
    EXPECT_EQ(disc.names, (DiscNames{"Night Ferry", "", {"Opening", ""}}));
  }
  // Packs of garbage that are whole packs: whatever libcdio makes of them,
  // the disc plays.
  TempDir dir;
  WriteMarkedAudio(dir, "disc.wav", 0, 150 * S, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::string garbage(18 * 300, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i)
    garbage[i] = char(i * 7919 % 251);
  WriteFile(dir, "disc.cdt", garbage);
  Disc disc;
  EXPECT_EQ(ReadDiscImage(WriteFile(dir, "disc.cue", Sheet("CDTEXTFILE \"disc.cdt\"\n")), &disc),
            "");
  EXPECT_EQ(disc.toc, (Toc{{{1, 0}, {2, 75}}, 150}));
}

}  // namespace
}  // namespace cdaudio::testing
