// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of contents: any table is judged usable or not without fault, and
// on a usable one every look-up agrees with the tracks.
#include <cstddef>
#include <cstdint>

#include "Check.h"
#include "device/CDROM.h"
#include "platform/cdaudio/Serial.h"
#include "platform/cdaudio/Toc.h"

using namespace cdaudio;

namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::int32_t Next32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = v << 8 | Next();
    return std::int32_t(v);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  Toc toc;
  // Mostly plausible tables (numbers in order, growing starts), sometimes
  // anything at all: the first byte says which.
  const bool wild = in.Next() & 1;
  const int count = in.Next() % 110;
  int number = in.Next() % 101;
  std::int32_t start = wild ? in.Next32() : in.Next() * 75;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t b = in.Next();
    toc.tracks.push_back({number, start, (b & 1) == 0});
    number = wild ? in.Next() : number + 1;
    start = wild ? in.Next32() : start + 1 + (b >> 1) * 150;
  }
  toc.leadout = wild ? in.Next32() : start + in.Next();

  // Asked of any table: no fault.
  const bool usable = toc.Problem().empty();
  (void)toc.HasAudio();
  (void)toc.AudioEnd();
  (void)toc.Find(in.Next());
  (void)toc.End(in.Next());
  (void)toc.At(in.Next32());
  if (!usable) return 0;

  // Only a usable table is ever handed on, to the identifier among others.
  FUZZ_CHECK(SerialText(VolumeSerial(toc)).size() == 8);

  FUZZ_CHECK(toc.Count() >= 1 && toc.Count() <= kMaxTracks);
  FUZZ_CHECK(toc.At(toc.tracks.front().start - 1) == nullptr);
  bool audio = false;
  for (const Track& t : toc.tracks) {
    FUZZ_CHECK(toc.Find(t.number) == &t);
    FUZZ_CHECK(toc.End(t.number) > t.start);
    FUZZ_CHECK(toc.At(t.start) == &t);
    FUZZ_CHECK(toc.At(toc.End(t.number) - 1) == &t);
    audio = audio || t.audio;
  }
  FUZZ_CHECK(toc.At(toc.leadout) == &toc.tracks.back());
  FUZZ_CHECK(toc.Find(toc.First() - 1) == nullptr && toc.Find(toc.Last() + 1) == nullptr);
  FUZZ_CHECK(toc.HasAudio() == audio);
  FUZZ_CHECK(toc.AudioEnd() <= toc.leadout);
  if (audio) FUZZ_CHECK(toc.AudioEnd() > toc.tracks.front().start);
  return 0;
}
