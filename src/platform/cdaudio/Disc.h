// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/cdaudio/DiscNames.h"
#include "platform/cdaudio/Source.h"
#include "platform/cdaudio/Toc.h"

namespace cdaudio {

// A disc as one of the readers (cue sheet, cdrdao table, demo disc) found it
// in an image drive.
struct Disc {
  Toc toc;
  DiscNames names;
  // Something worth one line on stderr although the disc plays (its audio
  // ends a little before the table says), or empty.
  std::string note;
  // A reader for its sound, or null when that cannot be opened any more.
  std::function<std::unique_ptr<Source>()> open_source;
};

// Reads what is at `path` into `disc`: empty when it plays, else what is
// wrong, naming the file at fault ("x.flac: 48000 Hz, ...").
using DiscReader = std::function<std::string(const std::string& path, Disc* disc)>;

}  // namespace cdaudio
