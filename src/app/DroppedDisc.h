// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Which disc image a drop on the panel means. One drive holds one disc, so
// the first of the dropped paths that names one wins:
// - a cue sheet or a cdrdao .toc, by its name;
// - a disc's audio file (.bin, .wav, .flac, ...) whose sheet sits beside it
//   under the same name;
// - a folder holding exactly one sheet.
// `sheet` is empty when none does, and `why` then says so about the first
// path, in a sentence for a message box.
struct TDroppedDisc {
  std::string sheet;
  std::string why;
};

TDroppedDisc FindDroppedDisc(const std::vector<std::string>& paths);
