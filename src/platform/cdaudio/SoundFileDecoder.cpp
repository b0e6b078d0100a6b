// SPDX-License-Identifier: GPL-3.0-or-later
// The sound-file module (sndfile.so): the Decoder over libsndfile.
#include <sndfile.h>

#include "platform/cdaudio/Decoder.h"

namespace cdaudio {

namespace {

// Puts libsndfile behind the Decoder interface. Probe opens a file to judge whether it fits a disc
// image and closes it again, giving back an empty string or the reason against it. Open repeats
// none of those checks, so a caller that needs 44100 Hz stereo in 16 bits has to probe first.
std::string SubtypeProblem(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
      return {};
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return "8-bit";
    case SF_FORMAT_PCM_24:
      return "24-bit";
    case SF_FORMAT_PCM_32:
      return "32-bit";
    case SF_FORMAT_FLOAT:
      return "32-bit floating point";
    case SF_FORMAT_DOUBLE:
      return "64-bit floating point";
    case SF_FORMAT_VORBIS:
      return "Ogg Vorbis (lossy)";
    case SF_FORMAT_OPUS:
      return "Opus (lossy)";
    default:
      break;
  }
  SF_FORMAT_INFO info{};
  info.format = format & SF_FORMAT_SUBMASK;
  // Without a handle, libsndfile answers from its own table of formats; 0 means it knew this one.
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr)
    return info.name;
  return "not 16-bit PCM";
}

class SoundFileStream final : public DecodedStream {
 public:
  explicit SoundFileStream(SNDFILE* sf) : sf_(sf) {}
  // The stream owns the handle from construction on.
  ~SoundFileStream() override { sf_close(sf_); }
  SoundFileStream(const SoundFileStream&) = delete;
  SoundFileStream& operator=(const SoundFileStream&) = delete;

  // sf_seek returns the position reached, or -1, so comparing it with the target covers both
  // outcomes.
  bool Seek(std::int64_t frame) override { return sf_seek(sf_, frame, SEEK_SET) == frame; }
  std::int64_t Read(std::int16_t* out, std::int64_t frames) override {
    return sf_readf_short(sf_, out, frames);
  }

 private:
  SNDFILE* const sf_;
};

class LibsndfileDecoder final : public Decoder {
 public:
  std::string Probe(int fd, std::int64_t* frames) const override {
    SF_INFO info{};
    // SF_FALSE keeps sf_close from closing fd, which stays the caller's.
    SNDFILE* sf = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (sf == nullptr) {
      // With no handle to ask, a null argument fetches the reason for the failed open.
      std::string why = sf_strerror(nullptr);
      return "not audio that can be decoded (" + why + ")";
    }
    sf_close(sf);
    if (info.samplerate != 44100)
      return std::to_string(info.samplerate) + " Hz, a disc image needs 44100 Hz";
    if (info.channels != 2)
      return (info.channels == 1 ? std::string("mono")
                                 : std::to_string(info.channels) + " channels") +
             ", a disc image needs stereo";
    if (std::string p = SubtypeProblem(info.format); !p.empty())
      return p + ", a disc image needs 16-bit samples";
    *frames = info.frames;
    return {};
  }

  std::unique_ptr<DecodedStream> Open(int fd) const override {
    SF_INFO info{};
    SNDFILE* sf = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (sf == nullptr) return nullptr;
    return std::make_unique<SoundFileStream>(sf);
  }
};

}  // namespace

// The one decoder is built at the first call and shared, so callers must not delete it.
extern "C" __attribute__((visibility("default"))) const Decoder* quorvane_sound_file_decoder() {
  static const LibsndfileDecoder decoder;
  return &decoder;
}

}  // namespace cdaudio
