// SPDX-License-Identifier: GPL-3.0-or-later
// Disc images as our code meets them: a cue sheet (read by libcue and our
// index of its lines) or a cdrdao table (read by our own reader) beside a
// data file, laid out into a table of contents that the image drive checks. The sheets are mostly generated from the input (tracks, modes,
// indexes and pregaps, the data file's size), sometimes taken verbatim.
// Whatever the image, the drive either calls it empty or hands over a usable
// table whose sectors it can read.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Check.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/cdaudio/Serial.h"
#include "platform/time/VirtualScheduler.h"

using namespace cdaudio;

namespace {

std::string dir;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::string Time(int frames) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", frames / 4500, frames / 75 % 60, frames % 75);
  return text;
}

// A cue sheet for `disc.bin` built from the input: mostly well formed, with
// the faults a damaged or hand-made sheet has.
std::string GeneratedCue(Bytes& in) {
  static const char* const kModes[] = {"AUDIO",      "AUDIO",      "AUDIO", "MODE1/2352",
                                       "MODE2/2352", "MODE1/2048", "CDG",   "BOGUS"};
  std::string cue = "FILE \"disc.bin\" BINARY\r\n";
  const int count = in.Next() % 104;
  int at = 0;
  for (int i = 1; i <= count; ++i) {
    const std::uint8_t shape = in.Next();
    const int number = (shape & 0xE0) == 0xE0 ? in.Next() % 120 : i;
    char line[64];
    std::snprintf(line, sizeof line, "  TRACK %02d %s\r\n", number, kModes[shape & 7]);
    cue += line;
    if (shape & 0x08) cue += "    PREGAP " + Time(in.Next()) + "\r\n";
    if (shape & 0x10) {
      cue += "    INDEX 00 " + Time(at) + "\r\n";
      at += in.Next();
    }
    // Now and then an index out of order or a frame past 74.
    const int start = (shape & 0xC0) == 0xC0 ? in.Next() * 37 : at;
    cue += "    INDEX 01 " + Time(start) + ((shape & 0xF0) == 0xB0 ? "99" : "") + "\r\n";
    at = start + 1 + in.Next() * 4;
  }
  return cue;
}

// The data file, as a hole of the given size: what libcdio reads of it is
// silence, and making it costs nothing.
void WriteBin(const std::string& path, off_t sectors, std::size_t extra) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::ftruncate(fd, sectors * off_t(kSectorBytes) + off_t(extra)) == 0);
  ::close(fd);
}

void WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::KeepReportFd();
  const char* shm = "/dev/shm";
  std::string pattern =
      std::string(::access(shm, W_OK) == 0 ? shm : "/tmp") + "/qv-fuzz-cue-XXXXXX";
  FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
  dir = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const std::uint8_t kind = in.Next();
  const off_t sectors = off_t(in.Next()) << 8 | in.Next();
  WriteBin(dir + "/disc.bin", sectors, in.Next() % 4 == 0 ? in.Next() : 0);
  std::string image;
  switch (kind % 4) {
    case 0:  // a cue sheet as given
      image = dir + "/disc.cue";
      WriteText(image, in.Rest());
      break;
    case 1:  // a cdrdao table as given
      image = dir + "/disc.toc";
      WriteText(image, in.Rest());
      break;
    default:
      image = dir + "/disc.cue";
      WriteText(image, GeneratedCue(in));
      break;
  }

  timing::VirtualScheduler clock;
  ImageDrive drive(image, 'D', clock);
  const DriveStatus status = drive.Check();
  if (status.media != Media::kReady) return 0;

  // A table handed over is usable, and the drive can read to its end.
  const Toc& toc = status.toc;
  FUZZ_CHECK(toc.Problem().empty());
  (void)VolumeSerial(toc);
  MciError error = 1;
  const auto claim = drive.Acquire(&error);
  FUZZ_CHECK(claim != nullptr && error == 0);
  const auto source = claim->OpenSource();
  FUZZ_CHECK(source != nullptr);
  std::vector<std::int16_t> pcm(kFramesPerSector * 2);
  for (const Track& t : toc.tracks) {
    if (!t.audio) continue;
    FUZZ_CHECK(source->Read(t.start, 1, pcm.data()) != ReadResult::kGone);
  }
  FUZZ_CHECK(source->Read(toc.AudioEnd() - 1, 1, pcm.data()) != ReadResult::kGone);
  return 0;
}
