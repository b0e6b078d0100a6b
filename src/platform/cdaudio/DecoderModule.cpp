// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "platform/cdaudio/Decoder.h"
#include "platform/modules/Module.h"

namespace cdaudio {

namespace {

const Decoder* LoadDecoder(const std::string& path, const char* entry_name, const char* what,
                           std::string* why) {
  const modules::Entry entry = modules::LoadEntry(path, entry_name, what, why);
  if (entry.function == nullptr) return nullptr;
  // Kept to the end: the decoder and its streams are the module's.
  using Get = const Decoder* (*)();
  return reinterpret_cast<Get>(entry.function)();
}

struct Loaded {
  std::string why;
  const Decoder* decoder = nullptr;
};

}  // namespace

const Decoder* LoadSoundFileDecoder(const std::string& path, std::string* why) {
  return LoadDecoder(path, kSoundFileModuleEntry, "sound-file module", why);
}

const Decoder* LoadFfmpegDecoder(const std::string& path, std::string* why) {
  return LoadDecoder(path, kFfmpegModuleEntry, "FFmpeg module", why);
}

const Decoder* SoundFileDecoder(std::string* why) {
  // Once, from whichever thread asks first.
  static const Loaded loaded = [] {
    Loaded l;
    l.decoder = LoadSoundFileDecoder(modules::PathOf("sndfile.so"), &l.why);
    return l;
  }();
  if (loaded.decoder == nullptr && why) *why = loaded.why;
  return loaded.decoder;
}

const Decoder* FfmpegDecoder(std::string* why) {
  static const Loaded loaded = [] {
    Loaded l;
    l.decoder = LoadFfmpegDecoder(modules::PathOf("ffmpeg.so"), &l.why);
    return l;
  }();
  if (loaded.decoder == nullptr && why) *why = loaded.why;
  return loaded.decoder;
}

bool NeedsFfmpeg(int fd) {
  char head[40] = {};
  const ssize_t got = ::pread(fd, head, sizeof head, 0);
  if (got < 12) return false;
  const std::string_view h(head, std::size_t(got));
  if (h.starts_with("MAC ") || h.starts_with("wvpk") || h.starts_with("tBaK")) return true;
  // MP4 (ALAC in an .m4a): a box of type "ftyp" first.
  if (h.substr(4, 4) == "ftyp") return true;
  // Ogg: the first packet names its codec; Ogg FLAC stays with libsndfile.
  if (h.starts_with("OggS") && got >= 36)
    return h.substr(28, 7) == "\x01vorbis" || h.substr(28, 8) == "OpusHead";
  return false;
}

}  // namespace cdaudio
