// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/Toc.h"

namespace cdaudio {

// Answers lookups on a table of contents. Finding by number relies on tracks being numbered
// without gaps, and finding by sector on rising starts; Problem checks both, so it belongs before
// the lookups on a table from outside.
const Track* Toc::Find(int number) const {
  const int i = number - First();
  if (tracks.empty() || i < 0 || i >= Count()) return nullptr;
  return &tracks[std::size_t(i)];
}

std::int32_t Toc::End(int number) const {
  const int i = number - First();
  if (i < 0 || i >= Count()) return leadout;
  return i + 1 < Count() ? tracks[std::size_t(i) + 1].start : leadout;
}

const Track* Toc::At(std::int32_t sector) const {
  const Track* found = nullptr;
  for (const Track& t : tracks) {
    // With starts 0 and 1000, sector 999 belongs to the first track and 1000 to the second.
    if (t.start > sector) break;
    found = &t;
  }
  return found;
}

bool Toc::HasAudio() const {
  for (const Track& t : tracks) {
    if (t.audio) return true;
  }
  return false;
}

std::int32_t Toc::AudioEnd() const {
  for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
    if (it->audio) return End(it->number);
  }
  // Without audio the end is the first track's start, which leaves nothing to play.
  return tracks.empty() ? leadout : tracks.front().start;
}

std::string Toc::Problem() const {
  if (tracks.empty()) return "no tracks";
  if (Count() > kMaxTracks || First() < 1 || Last() > kMaxTracks) return "impossible track numbers";
  if (tracks.front().start < 0) return "a track starts before the program area";
  for (std::size_t i = 1; i < tracks.size(); ++i) {
    if (tracks[i].number != tracks[i - 1].number + 1) return "track numbers out of order";
    // Equal starts are refused too, so no track is empty.
    if (tracks[i].start <= tracks[i - 1].start) return "tracks out of order or overlapping";
  }
  if (leadout <= tracks.back().start) return "the last track ends before it starts";
  return {};
}

}  // namespace cdaudio
