// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <alsa/asoundlib.h>

#include "platform/modules/SystemLibrary.h"

namespace sound {

// The ALSA calls of the sink and the mixer. With a sound server the player
// speaks to it through its own module and never opens ALSA, so libasound is
// loaded at the first ALSA sink or mixer opened, not at every start.
#define QV_ALSA_FUNCTIONS(X)                    \
  X(snd_lib_error_set_handler)                  \
  X(snd_strerror)                               \
  X(snd_pcm_open)                               \
  X(snd_pcm_set_params)                         \
  X(snd_pcm_get_params)                         \
  X(snd_pcm_prepare)                            \
  X(snd_pcm_writei)                             \
  X(snd_pcm_recover)                            \
  X(snd_pcm_delay)                              \
  X(snd_pcm_drain)                              \
  X(snd_pcm_drop)                               \
  X(snd_pcm_close)                              \
  X(snd_card_next)                              \
  X(snd_card_get_name)                          \
  X(snd_mixer_open)                             \
  X(snd_mixer_attach)                           \
  X(snd_mixer_selem_register)                   \
  X(snd_mixer_load)                             \
  X(snd_mixer_close)                            \
  X(snd_mixer_get_hctl)                         \
  X(snd_hctl_nonblock)                          \
  X(snd_mixer_handle_events)                    \
  X(snd_mixer_first_elem)                       \
  X(snd_mixer_elem_next)                        \
  X(snd_mixer_elem_set_callback)                \
  X(snd_mixer_elem_set_callback_private)        \
  X(snd_mixer_elem_get_callback_private)        \
  X(snd_mixer_selem_is_active)                  \
  X(snd_mixer_selem_has_playback_volume)        \
  X(snd_mixer_selem_has_playback_volume_joined) \
  X(snd_mixer_selem_has_playback_channel)       \
  X(snd_mixer_selem_is_playback_mono)           \
  X(snd_mixer_selem_get_name)                   \
  X(snd_mixer_selem_get_index)                  \
  X(snd_mixer_selem_get_playback_volume_range)  \
  X(snd_mixer_selem_get_playback_volume)        \
  X(snd_mixer_selem_set_playback_volume)        \
  X(snd_mixer_selem_set_playback_volume_all)

// Each function under its own name and declared type.
struct AlsaLibrary {
  QV_ALSA_FUNCTIONS(QV_LIBRARY_FIELD)
};

// libasound, loaded by the first call and kept, its own diagnostics on
// stderr switched off ("ALSA lib control.c: ... Invalid CTL default" on a
// machine without a card: the program says what matters itself, in one
// line). Null when the library or one of its functions is not there.
const AlsaLibrary* Alsa();

}  // namespace sound
