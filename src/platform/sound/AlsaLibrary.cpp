// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/AlsaLibrary.h"

#include "platform/modules/SystemLibrary.h"

namespace sound {

namespace {

void IgnoreAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

const AlsaLibrary* Alsa() {
  static const AlsaLibrary* const loaded = []() -> const AlsaLibrary* {
    void* lib = modules::SystemLibrary("libasound.so.2");
    if (lib == nullptr) return nullptr;
    static AlsaLibrary alsa;
    bool whole = true;
#define QV_ALSA_LOAD(name)                    \
  alsa.name = QV_LIBRARY_FUNCTION(lib, name); \
  whole = whole && alsa.name != nullptr;
    QV_ALSA_FUNCTIONS(QV_ALSA_LOAD)
#undef QV_ALSA_LOAD
    if (!whole) return nullptr;
    alsa.snd_lib_error_set_handler(IgnoreAlsaDiagnostic);
    return &alsa;
  }();
  return loaded;
}

}  // namespace sound
