// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/Decoder.h"
#include "platform/modules/Module.h"

namespace cdaudio {

const Decoder* LoadSoundFileDecoder(const std::string& path, std::string* why) {
  const modules::Entry entry =
      modules::LoadEntry(path, kSoundFileModuleEntry, "sound-file module", why);
  if (entry.function == nullptr) return nullptr;
  // Kept to the end: the decoder and its streams are the module's.
  return reinterpret_cast<decltype(&quorvane_sound_file_decoder)>(entry.function)();
}

const Decoder* SoundFileDecoder(std::string* why) {
  struct Loaded {
    std::string why;
    const Decoder* decoder = nullptr;
  };
  // Once, from whichever thread asks first.
  static const Loaded loaded = [] {
    Loaded l;
    l.decoder = LoadSoundFileDecoder(modules::PathOf("sndfile.so"), &l.why);
    return l;
  }();
  if (loaded.decoder == nullptr && why) *why = loaded.why;
  return loaded.decoder;
}

}  // namespace cdaudio
