// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/cdaudio/Disc.h"

namespace cdaudio {

// The disc a machine without a drive plays: twelve tracks of 20 to 60
// seconds, each a short musical phrase of its own at a loudness of its own,
// so that the time moves, the meter moves and the 10-button shows. Made up
// in memory as it plays.
Toc DemoToc();
std::unique_ptr<Source> MakeDemoSource();
// The demo disc as an image drive's reader gives it; it has no names of
// its own and needs no file.
std::string ReadDemoDisc(const std::string& name, Disc* disc);

}  // namespace cdaudio
