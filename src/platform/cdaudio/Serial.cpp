// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/Serial.h"

namespace cdaudio {

std::uint32_t VolumeSerial(const Toc& toc) {
  std::uint32_t sum = 0;
  for (const Track& t : toc.tracks) {
    const Msf msf = ToMsf(t.start + kLeadInSectors);
    sum += (std::uint32_t(msf.minutes) << 16) + (std::uint32_t(msf.seconds) << 8) +
           std::uint32_t(msf.frames);
  }
  if (!toc.tracks.empty() && toc.tracks.size() < 3) {
    // Short discs add their length and, once more, the frame of track 1's
    // start, as the Windows volume serial does.
    sum += std::uint32_t(toc.leadout - toc.tracks.front().start);
    sum += ToMsf(toc.tracks.front().start + kLeadInSectors).frames;
  }
  return sum;
}

}  // namespace cdaudio
