#pragma once

#include <memory>

#include "platform/cdaudio/Drive.h"
#include "platform/time/Scheduler.h"

namespace cdaudio {

// The disc a machine without a drive plays: twelve tracks of 20 to 60
// seconds, each a short musical phrase of its own at a loudness of its own,
// so that the time moves, the meter moves and the 10-button shows. Made up
// in memory as it plays.
Toc DemoToc();
std::unique_ptr<Source> MakeDemoSource();
// A drive with a virtual tray and the demo disc in it; it takes disc images
// in the demo disc's place.
std::unique_ptr<Drive> MakeDemoDrive(timing::Scheduler& scheduler, char letter = 'D');

}  // namespace cdaudio
