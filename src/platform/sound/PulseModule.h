// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/sound/PulseSink.h"
#include "platform/sound/Sink.h"

namespace sound {

// Whether a sound server can be there at all, from what libpulse itself
// would try: $PULSE_SERVER, else a default-server of its client.conf files,
// else the socket of a per-user server ($PULSE_RUNTIME_PATH, then
// $XDG_RUNTIME_DIR/pulse, then the older ~/.config/pulse/*-runtime) or of
// the system-wide one. A server named by a host or a TCP port may be there;
// one named by a socket only if the socket is.
bool SoundServerMayBeThere();

// OpenPulseSink through the sound-server module (pulse.so, which alone links
// libpulse), loaded only when a server may be there. libpulse and what it
// pulls in (libsndfile and its codecs, X11's session libraries...) would
// otherwise be mapped and touched by every run, about 1.6 MiB, also where no
// server runs. The module is let go of when no server answers and no sink
// of it is left; libpulse itself stays mapped once loaded (it is built not
// to be unloaded). Returns null with why when no server answers; when the
// module cannot be loaded, says so once on stderr and returns null with why.
std::unique_ptr<Sink> OpenPulseSinkFromModule(const StreamIdentity& identity,
                                              const std::string& media_name, std::string* why,
                                              const std::string& module_path);

// The module's one function: OpenPulseSink's sink, for the caller to own.
extern "C" Sink* quorvane_pulse_sink(const StreamIdentity& identity, const std::string& media_name,
                                     std::string* why);
inline constexpr char kPulseModuleEntry[] = "quorvane_pulse_sink";

}  // namespace sound
