// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound/AlsaLibrary.h"

namespace sound {

namespace {

void IgnoreAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

const AlsaLibrary* Alsa() {
  // Initialised once even if several threads call first; a null result is kept as well, so a
  // failed load is not retried.
  static const AlsaLibrary* const loaded =
      modules::LoadTable<AlsaLibrary>("libasound.so.2", [](void* lib, AlsaLibrary& table) {
        bool whole = true;
        QV_ALSA_FUNCTIONS(QV_LIBRARY_LOAD)
        if (whole) table.snd_lib_error_set_handler(IgnoreAlsaDiagnostic);
        // One missing function rejects the whole table, so callers need to check only the returned
        // pointer.
        return whole;
      });
  return loaded;
}

}  // namespace sound
