// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// Which disc a drop on the panel, an argument, a later start's request or a
// desktop's URI means; the one place that decides it. One drive holds one
// disc, so the first item that names one wins:
// - a cue sheet or a cdrdao .toc, by its name;
// - a disc's audio file (.bin, .wav, .flac, ...) whose sheet sits beside it
//   under the same name;
// - a folder holding exactly one sheet;
// - a file:// URI (of this computer) of any of these;
// - a CD drive: its device node (/dev/sr0) or a cdda:// URI (cdda://sr0),
//   what file managers hand over when an audio CD goes in.
// `sheet` or `drive` is set for the winner (nothing else is opened here);
// both are empty when no item names a disc, and `why` then says so about
// the first one, in a sentence for a message box. The sheets that the
// items after the winner name are in `others`.
struct TDroppedDisc {
  std::string sheet;
  std::string drive;  // a device node
  std::vector<std::string> others;
  std::string why;
  bool Found() const { return !sheet.empty() || !drive.empty(); }
};

TDroppedDisc FindDroppedDisc(const std::vector<std::string>& items);
