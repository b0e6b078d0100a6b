// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDrive.h"

using namespace cdaudio;

// Lays the track lengths end to end after the lead-in to build the table of contents that Check
// reports; an empty list counts as no disc.
void FakeDrive::Insert(const std::vector<int>& trackSeconds) {
  toc_ = {};
  std::int32_t sector = kLeadInSectors;
  for (std::size_t i = 0; i < trackSeconds.size(); ++i) {
    toc_.tracks.push_back({int(i) + 1, sector, true});
    sector += trackSeconds[i] * kSectorsPerSecond;
  }
  toc_.leadout = sector;
  has_disc_ = !trackSeconds.empty();
}

DriveStatus FakeDrive::Check() {
  // The table outlives Remove, so has_disc_ alone decides whether it is reported.
  if (!has_disc_) return {Media::kNotReady, {}};
  return {Media::kReady, toc_};
}

std::unique_ptr<Claim> FakeDrive::Acquire(MciError* error) {
  if (error) *error = MCIERR_HARDWARE;
  return nullptr;
}
