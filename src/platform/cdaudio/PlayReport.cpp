// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/PlayReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sound/Pcm.h"

namespace cdaudio {

namespace {
// Turns a run's counters into short text and writes it to a file, replacing what the file held.
// Frame counts become seconds by whole-number division, so thousandths are cut off and not
// rounded.
std::string Seconds(std::uint64_t frames) {
  char text[32];
  std::snprintf(
      text, sizeof text, "%llu.%03llu",
      static_cast<unsigned long long>(frames / sound::kSampleRate),
      static_cast<unsigned long long>(frames % sound::kSampleRate * 1000 / sound::kSampleRate));
  return text;
}
}  // namespace

std::string FormatPlayReport(const PlayReport& report) {
  return "position " + Seconds(report.frame) + "\nplayed " + Seconds(report.played) +
         "\nunderruns " + std::to_string(report.underruns) + "\n";
}

bool WritePlayReport(const std::string& path, const PlayReport& report, std::string* why) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    if (why != nullptr) *why = std::strerror(errno);
    return false;
  }
  const std::string text = FormatPlayReport(report);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose may overwrite errno, so the write's own code is kept first. A failed close also counts
  // as failure, because buffered text may reach the file no earlier than that.
  const int write_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  if (why != nullptr) *why = std::strerror(written ? errno : write_error);
  return false;
}

}  // namespace cdaudio
