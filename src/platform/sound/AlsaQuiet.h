// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <alsa/asoundlib.h>

#include <mutex>

namespace sound {

// alsa-lib prints its own diagnostics on stderr ("ALSA lib control.c: ...
// Invalid CTL default" on a machine without a card); the program says what
// matters itself, in one line. Every user of alsa-lib calls this first.
inline void IgnoreAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

inline void QuietAlsaLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(IgnoreAlsaDiagnostic); });
}

}  // namespace sound
