// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace cdaudio {

// One open audio file of a disc image being decoded (WAV, FLAC, AIFF...).
class DecodedStream {
 public:
  virtual ~DecodedStream() = default;
  // Moves to stereo frame `frame`; false when the file cannot go there.
  virtual bool Seek(std::int64_t frame) = 0;
  // Up to `frames` stereo frames into `out` (host order); fewer at the end.
  virtual std::int64_t Read(std::int16_t* out, std::int64_t frames) = 0;
};

// Decodes the audio files of disc images, with libsndfile, from the
// sound-file module (sndfile.so): libsndfile and its codecs (FLAC, Vorbis,
// Opus, MP3) are mapped only by a run that plays or reads such an image,
// never for a raw one. Every call takes a file descriptor the caller keeps.
class Decoder {
 public:
  virtual ~Decoder() = default;
  // Empty, with the frames in `frames`, when the file plays as CD audio;
  // else why not, e.g. "48000 Hz, a disc image needs 44100 Hz".
  virtual std::string Probe(int fd, std::int64_t* frames) const = 0;
  // Null when the file cannot be decoded.
  virtual std::unique_ptr<DecodedStream> Open(int fd) const = 0;
};

// The module's decoder, loaded at the first call from any thread and kept to
// the end; null, with why in `why`, when the module cannot be loaded.
const Decoder* SoundFileDecoder(std::string* why);
// The decoder of the module at `path`, loaded now (for the tests).
const Decoder* LoadSoundFileDecoder(const std::string& path, std::string* why);

// The module's one function: its decoder, which lives as long as the module.
extern "C" const Decoder* quorvane_sound_file_decoder();
inline constexpr char kSoundFileModuleEntry[] = "quorvane_sound_file_decoder";

// Decodes what libsndfile does not read (Monkey's Audio, WavPack, TAK, ALAC
// in MP4, Ogg Vorbis, Opus) with FFmpeg's libavformat and libavcodec, from
// the FFmpeg module (ffmpeg.so), loaded only for such a file. Its samples
// are the ffmpeg tool's for the same file (`-f s16le`; Opus resampled to
// 44.1 kHz as `-ar 44100` does), and a seek lands on the frame asked for.
const Decoder* FfmpegDecoder(std::string* why);
const Decoder* LoadFfmpegDecoder(const std::string& path, std::string* why);
extern "C" const Decoder* quorvane_ffmpeg_decoder();
inline constexpr char kFfmpegModuleEntry[] = "quorvane_ffmpeg_decoder";

// Whether the file's first bytes announce one of the kinds only the FFmpeg
// module decodes.
bool NeedsFfmpeg(int fd);

}  // namespace cdaudio
