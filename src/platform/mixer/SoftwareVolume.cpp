// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mixer/SoftwareVolume.h"

#include "platform/sound/Gain.h"

namespace sound {

// Left fills the low half and right the high: left 0x1234 with right 0xABCD gives 0xABCD1234.
bool SoftwareVolume::GetVolume(std::uint32_t& volume) {
  volume = std::uint32_t(gain_.Left()) | (std::uint32_t(gain_.Right()) << 16);
  return true;
}

bool SoftwareVolume::SetVolume(std::uint32_t volume) {
  gain_.Set(std::uint16_t(volume & 0xFFFF), std::uint16_t(volume >> 16));
  return true;
}

}  // namespace sound
