// SPDX-License-Identifier: GPL-3.0-or-later
// The sound-server module's entry (pulse.so), over the connection of
// PulseSink.cpp.
#include "platform/sound/PulseModule.h"

namespace sound {

extern "C" __attribute__((visibility("default"))) ServerConnection* quorvane_pulse_connect(
    const StreamIdentity& identity, std::string* why) {
  return ConnectPulse(identity, why).release();
}

}  // namespace sound
