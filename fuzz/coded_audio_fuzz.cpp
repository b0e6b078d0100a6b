// SPDX-License-Identifier: GPL-3.0-or-later
// The audio files the FFmpeg module decodes, as a hostile rip has them: the
// input, behind the first bytes of one of the kinds it takes, is probed,
// opened, read and sought in as the playback worker does. Whatever the file,
// the decoder refuses it or keeps its promise: no more frames than it said,
// every seek within them lands where a read goes on from.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "platform/cdaudio/Decoder.h"

using namespace cdaudio;

namespace {

std::string path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::KeepReportFd();
  const char* shm = "/dev/shm";
  path = std::string(::access(shm, W_OK) == 0 ? shm : "/tmp") + "/qv-fuzz-coded-" +
         std::to_string(::getpid());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the kind the file claims to be, unless the input
  // is a whole file of its own (a seed).
  static const char* const kHeads[] = {"",
                                       "MAC ",
                                       "wvpk",
                                       "tBaK",
                                       "\0\0\0\x20"
                                       "ftypM4A ",
                                       "OggS"};
  const std::string head = data[0] % 6 == 4 ? std::string(kHeads[4], 12) : kHeads[data[0] % 6];
  const std::uint8_t seeks = data[1];
  const std::string bytes = head + std::string(reinterpret_cast<const char*>(data) + 2, size - 2);
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(out >= 0);
  FUZZ_CHECK(::write(out, bytes.data(), bytes.size()) == ssize_t(bytes.size()));
  ::close(out);

  const Decoder* decoder = quorvane_ffmpeg_decoder();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  std::int64_t frames = -1;
  if (decoder->Probe(fd, &frames).empty()) {
    FUZZ_CHECK(frames >= 0);
    if (auto stream = decoder->Open(fd)) {
      std::vector<std::int16_t> pcm(4096 * 2);
      std::int64_t at = 0;
      for (int i = 0; i < 64; ++i) {
        const std::int64_t got = stream->Read(pcm.data(), 4096);
        FUZZ_CHECK(got >= 0 && got <= 4096);
        at += got;
        FUZZ_CHECK(at <= frames);
        if (got < 4096) break;
      }
      // Seeks where the input says, each within the promised frames.
      for (int i = 0; i < (seeks & 7) && frames > 0; ++i) {
        const std::int64_t to = std::int64_t(seeks) * 7919 * (i + 1) % (frames + 1);
        if (!stream->Seek(to)) continue;
        const std::int64_t got = stream->Read(pcm.data(), 4096);
        FUZZ_CHECK(got >= 0 && to + got <= frames);
      }
    }
  }
  ::close(fd);
  return 0;
}
