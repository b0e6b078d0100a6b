// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace timing {

// With QUORVANE_TRACE=startup, each step of the start that is done prints
// "startup STEP SECONDS" on stderr, SECONDS from CLOCK_MONOTONIC, so that
// the time from exec to the first frame can be taken apart from outside.
// Costs a flag test otherwise.
void TraceStartStep(const char* step);

}  // namespace timing
