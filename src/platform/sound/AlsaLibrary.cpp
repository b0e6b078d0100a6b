// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/AlsaLibrary.h"

namespace sound {

namespace {

void IgnoreAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

const AlsaLibrary* Alsa() {
  static const AlsaLibrary* const loaded = []() -> const AlsaLibrary* {
    void* lib = modules::SystemLibrary("libasound.so.2");
    if (lib == nullptr) return nullptr;
    static AlsaLibrary table;
    bool whole = true;
    QV_ALSA_FUNCTIONS(QV_LIBRARY_LOAD)
    if (!whole) return nullptr;
    table.snd_lib_error_set_handler(IgnoreAlsaDiagnostic);
    return &table;
  }();
  return loaded;
}

}  // namespace sound
