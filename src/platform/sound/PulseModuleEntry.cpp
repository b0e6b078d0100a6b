// SPDX-License-Identifier: GPL-3.0-or-later
// The sound-server module's entry (pulse.so), over the sink of PulseSink.cpp.
#include "platform/sound/PulseModule.h"

namespace sound {

extern "C" __attribute__((visibility("default"))) Sink* quorvane_pulse_sink(
    const StreamIdentity& identity, const std::string& media_name, std::string* why) {
  return OpenPulseSink(identity, media_name, why).release();
}

}  // namespace sound
