// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/recorder/Recorder.h"

namespace sound {

// Takes a plain int, so a value outside RecorderResult can arrive; it falls to the default branch,
// which puts the number into the text: 7 gives "Unknown recording error 7."
std::string RecorderErrorText(int code) {
  switch (code) {
    case kRecordOk:
      return "The recording device did what was asked.";
    case kRecordBadDevice:
      return "There is no such recording device.";
    case kRecordAllocated:
      return "The recording device is already open.";
    case kRecordNotOpen:
      return "The recording device is not open.";
    case kRecordBadBuffer:
      return "The recording buffer has no room for a single frame.";
    case kRecordBadFormat:
      return "The recording device cannot record in this format.";
    case kRecordStillQueued:
      return "The recording device still holds buffers.";
    case kRecordUnprepared:
      return "The recording buffer has not been prepared.";
    default:
      return "Unknown recording error " + std::to_string(code) + ".";
  }
}

}  // namespace sound
