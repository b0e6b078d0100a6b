// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cdaudio/Source.h"

namespace cdaudio {

// How a file holds its samples.
enum class Samples {
  kLittleEndian,  // raw 16-bit stereo, as on the disc
  kBigEndian,     // raw, byte-swapped ("MOTOROLA", a cdrdao file without SWAP)
  kDecoded,       // a container libsndfile decodes: WAV, FLAC, AIFF, ...
  kCodec,         // what FFmpeg decodes: Monkey's Audio, WavPack, TAK, ALAC, Vorbis, Opus
};

struct AudioFile {
  std::string path;
  Samples samples = Samples::kLittleEndian;
  std::int64_t offset = 0;  // raw files: the byte of the first sample
  std::int64_t frames = 0;  // stereo frames from there to the end
};

// Learns the length of the audio file at `path` without reading it through.
// `declared` is what the sheet says; a file that begins as a WAV, FLAC,
// AIFF, Ogg, Monkey's Audio, WavPack, TAK or MP4 file is decoded whatever
// the sheet says. Empty when the file
// plays as CD audio (44.1 kHz, 16-bit, stereo), else why not, e.g.
// "48000 Hz, a disc image needs 44100 Hz".
std::string ProbeAudioFile(const std::string& path, Samples declared, std::int64_t offset,
                           AudioFile* file);

// A stretch of the disc: frames of a file, or silence.
struct Piece {
  std::int64_t frames = 0;
  int file = -1;          // into ImageLayout::files; -1 for silence
  std::int64_t from = 0;  // the stretch's first frame in the file
};

// Where every frame of a disc image comes from, from sector 0 on.
struct ImageLayout {
  std::vector<AudioFile> files;
  std::vector<Piece> pieces;

  std::int64_t Frames() const;
  // Adds a stretch, merged with the one before when it continues it.
  void Add(const Piece& piece);
};

// Reads the layout's sound; beyond its end is silence. A file that ends
// before its stretch does (a truncated FLAC) reads as gone from there on.
std::unique_ptr<Source> MakeImageSource(std::shared_ptr<const ImageLayout> layout);

}  // namespace cdaudio
