// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cdaudio {

// Sectors are addressed from the start of the program area, which sits 150
// sectors (two seconds) into the disc's absolute time: sector 0 is 00:02:00.
constexpr int kSectorsPerSecond = 75;
constexpr std::int32_t kLeadInSectors = 150;
constexpr std::size_t kSectorBytes = 2352;
constexpr std::size_t kFramesPerSector = 588;  // stereo PCM frames
constexpr int kMaxTracks = 99;

struct Msf {
  int minutes = 0;
  int seconds = 0;
  int frames = 0;
};
constexpr Msf ToMsf(std::int32_t sectors) {
  return {sectors / (60 * kSectorsPerSecond), sectors / kSectorsPerSecond % 60,
          sectors % kSectorsPerSecond};
}

struct Track {
  int number = 0;
  std::int32_t start = 0;  // first sector
  bool audio = true;
  friend bool operator==(const Track&, const Track&) = default;
};

// A disc's table of contents.
struct Toc {
  std::vector<Track> tracks;  // in disc order, numbered one after another
  std::int32_t leadout = 0;   // the sector just past the last track

  friend bool operator==(const Toc&, const Toc&) = default;

  int Count() const { return int(tracks.size()); }
  int First() const { return tracks.empty() ? 0 : tracks.front().number; }
  int Last() const { return tracks.empty() ? 0 : tracks.back().number; }
  const Track* Find(int number) const;
  // The sector just past track `number`.
  std::int32_t End(int number) const;
  // The track that holds `sector`; the last track for the lead-out and
  // beyond, null before the first.
  const Track* At(std::int32_t sector) const;
  bool HasAudio() const;
  // Where playing stops: the end of the last audio track.
  std::int32_t AudioEnd() const;
  // Empty when the table is usable, else what is wrong with it.
  std::string Problem() const;
};

}  // namespace cdaudio
