// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace cdaudio {

// The account of a run that QUORVANE_REPORT asks for at exit, so that
// playing can be checked from outside: where the disc was, how much sound
// the run played and how often the sound ran out.
struct PlayReport {
  std::uint64_t frame = 0;      // disc frame heard last, counted from the disc's start
  std::uint64_t played = 0;     // frames played over the whole run
  std::uint64_t underruns = 0;  // times the sound ran out (sound::Sink::Underruns)
};

// One "name value" line each: "position" and "played" in seconds, then
// "underruns".
std::string FormatPlayReport(const PlayReport& report);
// False, with the reason in `why`, when the file cannot be written.
bool WritePlayReport(const std::string& path, const PlayReport& report, std::string* why);

}  // namespace cdaudio
