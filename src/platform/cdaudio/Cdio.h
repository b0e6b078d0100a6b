// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the libcdio back ends share. Only this folder includes libcdio.

#include <cdio/cdio.h>

#include <string>

#include "platform/cdaudio/DiscNames.h"
#include "platform/cdaudio/Toc.h"

namespace cdaudio {

// libcdio reports problems through a process-wide log that prints to stderr.
// We keep its first warning instead and say what matters in one line of our
// own. Installed once, on first use.
void QuietCdio();
// The first warning or error libcdio logged on this thread since the last
// call, then forgotten.
std::string TakeCdioMessage();

// The table of contents libcdio reads from `cdio`; false when it reads none.
bool ReadCdioToc(CdIo_t* cdio, Toc* toc);

// The names in a disc's CD-Text, from its first language block (libcdio
// hands its strings over as UTF-8, whether the block is Latin-1 or not);
// empty without CD-Text.
DiscNames ReadCdioNames(CdIo_t* cdio, const Toc& toc);
// The same from CD-Text that libcdio holds.
DiscNames NamesFromCdio(const cdtext_t* cdtext, const Toc& toc);

}  // namespace cdaudio
