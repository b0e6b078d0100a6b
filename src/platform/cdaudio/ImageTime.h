// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Times as cue sheets and cdrdao tables write them. Both readers follow one
// rule, so a sheet and a table that say the same thing give the same disc.
namespace cdaudio {

// No disc image is longer than this; a time or a disc beyond it is a
// damaged table, and keeping below it keeps every sum of times far from
// overflowing a sector number.
constexpr std::int64_t kMaxImageMinutes = 999;
constexpr std::int64_t kMaxImageSectors = kMaxImageMinutes * 60 * 75;
constexpr std::int64_t kMaxImageFrames = kMaxImageSectors * 588;

// "m:ss:ff" in sectors: minutes 0-999, seconds 0-59, frames 0-74, each of
// digits only; nothing for any other text ("00:00:100", "588", "1:2").
std::optional<std::int64_t> ParseImageTime(std::string_view text);

// Why `text` is refused as a time, for the line's message.
std::string NotATime(std::string_view text);

// "mm:ss:ff" for a count of stereo frames (rounded down to a sector),
// readable for any count, however large or negative.
std::string FramesText(std::int64_t frames);

}  // namespace cdaudio
