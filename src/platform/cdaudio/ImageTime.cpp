// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/ImageTime.h"

#include <cinttypes>
#include <cstdio>

namespace cdaudio {

namespace {

// The digits of one field, at most `most`; nothing when not digits.
std::optional<std::int64_t> Field(std::string_view digits, std::int64_t most) {
  // The four-digit cap keeps the running value at 9999 or less, so it cannot overflow. It counts
  // leading zeros too: "0075" passes this test, "00075" does not.
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  std::int64_t v = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > most) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::int64_t> ParseImageTime(std::string_view text) {
  const std::size_t a = text.find(':');
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t b = text.find(':', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  const auto m = Field(text.substr(0, a), kMaxImageMinutes);
  const auto s = Field(text.substr(a + 1, b - a - 1), 59);
  // The last field takes everything after the second colon, so a third colon lands in it and is
  // refused as a non-digit.
  const auto f = Field(text.substr(b + 1), 74);
  if (!m || !s || !f) return std::nullopt;
  // A minute is 60 * 75 = 4500 sectors: "01:02:03" gives 4500 + 150 + 3 = 4653.
  return *m * 4500 + *s * 75 + *f;
}

std::string NotATime(std::string_view text) {
  return std::string(text) + " is not a time (mm:ss:ff, seconds 0-59, frames 0-74)";
}

std::string FramesText(std::int64_t frames) {
  const char* sign = frames < 0 ? "-" : "";
  // Negated as unsigned, so the most negative count has a magnitude too.
  const std::uint64_t magnitude =
      frames < 0 ? std::uint64_t(0) - std::uint64_t(frames) : std::uint64_t(frames);
  const std::uint64_t sectors = magnitude / 588;
  char text[64];
  // Minutes are not wrapped into hours, so they may grow past two digits. 2646588 frames are 4501
  // sectors, written "01:00:01".
  std::snprintf(text, sizeof text, "%s%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64, sign, sectors / 4500,
                sectors / 75 % 60, sectors % 75);
  return text;
}

}  // namespace cdaudio
