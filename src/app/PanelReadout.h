// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class TMainForm;

// The time display as a screen reader hears it: the track and the time as
// the digits show them, with what the player is doing where the digits
// cannot tell ("Track 6, 0:04", "Track 6, 0:04, paused", "Track 1, 0:00,
// stopped", "No disc"; while a track above nine is being chosen, "Choosing
// track 10 to 19, 0:04").
std::string TimeReadoutText(const TMainForm& form);

// Describes the digits' panel as that one read-out.
void DescribePanelReadout(TMainForm& form);
