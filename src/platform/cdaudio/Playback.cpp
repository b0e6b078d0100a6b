// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/Playback.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/sound/Output.h"

namespace cdaudio {

// Plays a stretch of the disc with two parties sharing a ring: a worker thread fills it from the
// source while the output plays it. The worker marks how its reading ended with Finish, and Poll
// tells those endings apart once the output has drained. Pausing and destruction both close the
// ring first.
Playback::Playback(Source& source, const Toc& toc, std::uint64_t from_frame,
                   std::int32_t end_sector, sound::Output& output, char letter)
    : source_(source),
      toc_(toc),
      from_(from_frame),
      end_(end_sector),
      output_(output),
      letter_(letter),
      ring_(source.Ahead().frames, source.Ahead().refill) {
  worker_ = std::thread([this] { Read(); });
  output_.Start(ring_);
}

Playback::~Playback() {
  // Closed before the join, so that a worker still pushing is turned away and returns. After a
  // pause the output is left alone, as it holds the stream for the resume.
  ring_.Close();
  if (!paused_) output_.Stop();
  worker_.join();
}

void Playback::Pause() {
  // Taken before the output is paused, because Frame answers from this saved count afterwards.
  paused_at_ = output_.Played();
  ring_.Close();
  output_.Pause();
  paused_ = true;
}

std::uint64_t Playback::Frame() const {
  if (paused_) return from_ + paused_at_;
  return from_ + output_.Played();
}

Playback::State Playback::Poll() const {
  switch (output_.State()) {
    case sound::SinkState::kDrained:
      return ring_.Failed() ? State::kSourceGone : State::kEnded;
    case sound::SinkState::kFailed:
      return State::kSinkFailed;
    default:
      return State::kPlaying;
  }
}

void Playback::Read() {
  std::vector<std::int16_t> buffer(std::size_t(kChunkSectors) * kFramesPerSector * 2);
  auto sector = std::int32_t(from_ / kFramesPerSector);
  // From frame 1000, reading starts at sector 1 and drops its first 412 frames; only the first
  // chunk is trimmed.
  std::size_t skip = from_ % kFramesPerSector;  // a play may start inside a sector
  bool told = false;
  while (sector < end_) {
    // A chunk never crosses into another track, so each is audio or not.
    const Track* track = toc_.At(sector);
    const std::int32_t track_end = track ? toc_.End(track->number) : end_;
    // At least one sector, so that the loop always advances.
    const int count = int(std::min({std::int32_t(kChunkSectors), end_ - sector,
                                    std::max(track_end - sector, std::int32_t(1))}));
    if (track != nullptr && !track->audio) {
      // A data track is not sound: it passes as silence.
      std::fill(buffer.begin(), buffer.end(), std::int16_t(0));
    } else {
      const ReadResult r = source_.Read(sector, count, buffer.data());
      if (r == ReadResult::kGone) {
        ring_.Finish(true);
        return;
      }
      // Reported once per playback; the buffer is still pushed, which keeps later sound in its
      // place.
      if (r == ReadResult::kUnreadable && !told) {
        const Msf at = ToMsf(sector + kLeadInSectors);
        std::fprintf(stderr,
                     "quorvane-cdplayer: drive %c: cannot read the disc near %02d:%02d.%02d; "
                     "playing silence there\n",
                     letter_, at.minutes, at.seconds, at.frames);
        told = true;
      }
    }
    const std::size_t frames = std::size_t(count) * kFramesPerSector - skip;
    if (!ring_.Push(buffer.data() + skip * 2, frames)) return;
    skip = 0;
    sector += count;
  }
  ring_.Finish(false);
}

}  // namespace cdaudio
