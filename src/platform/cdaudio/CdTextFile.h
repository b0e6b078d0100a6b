// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/cdaudio/DiscNames.h"
#include "platform/cdaudio/Toc.h"

namespace cdaudio {

// The names in a CD-Text file's bytes (the packs as a drive reads them from
// the lead-in, with or without the drive's 4-byte header, as ripping tools
// save them beside a sheet), parsed by libcdio; false with why in `why`
// when they are not CD-Text. Without libcdio's headers, which the cue
// sheet's reader cannot include beside libcue's.
bool NamesFromCdTextFile(std::string bytes, const Toc& toc, DiscNames* names, std::string* why);

}  // namespace cdaudio
