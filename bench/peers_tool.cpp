// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers for run-peers.sh, which has no other way to read the
// monotonic clock, stamp a start, spin a core for a bounded time, or write
// the same sound as a disc image and as a WAV file.
//
//   peers_tool now                      CLOCK_MONOTONIC in seconds
//   peers_tool exec PROGRAM [ARGS...]   prints "start <seconds>" on stderr, then
//                                       becomes PROGRAM
//   peers_tool spin SECONDS             keeps one core busy, then ends
//   peers_tool disc DIR SECONDS TRACKS  writes DIR/peers.cue, DIR/peers.bin and
//                                       DIR/peers.wav, the same samples in both
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kFramesPerSector = 588;
constexpr int kSectorsPerSecond = 75;

double Monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int Usage() {
  std::fprintf(stderr,
               "usage: peers_tool now | exec PROGRAM [ARGS...] | spin SECONDS |"
               " disc DIR SECONDS TRACKS\n");
  return 2;
}

int Spin(double seconds) {
  if (!(seconds > 0) || seconds > 600) return Usage();
  const double until = Monotonic() + seconds;
  volatile std::uint64_t work = 0;
  while (Monotonic() < until) {
    for (int i = 0; i < 100000; ++i)
      work = work + std::uint64_t(i);
  }
  return 0;
}

void PutLe(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    s.push_back(char((v >> (8 * i)) & 0xFF));
}

std::string Msf(int sectors) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", sectors / (60 * kSectorsPerSecond),
                sectors / kSectorsPerSecond % 60, sectors % kSectorsPerSecond);
  return text;
}

// One frame of the sound: a slow chord whose loudness swells and falls
// twice a second, different in each channel, so that the level meter moves
// as it would on music.
void Frame(std::uint64_t n, std::int16_t* out) {
  const double t = double(n) / kRate;
  const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * 2.0 * t);
  const double chord = std::sin(2 * M_PI * 220.0 * t) + 0.6 * std::sin(2 * M_PI * 277.2 * t) +
                       0.4 * std::sin(2 * M_PI * 329.6 * t);
  const double left = 0.45 * swell * chord;
  const double right = 0.45 * (1.0 - 0.5 * swell) * chord;
  out[0] = std::int16_t(std::lround(left * 16000));
  out[1] = std::int16_t(std::lround(right * 16000));
}

int Disc(const std::string& dir, int seconds, int tracks) {
  if (seconds < 4 || seconds > 3600 || tracks < 1 || tracks > 99 || tracks > seconds / 4) {
    return Usage();
  }
  const int sectors = seconds * kSectorsPerSecond;
  const std::uint64_t frames = std::uint64_t(sectors) * kFramesPerSector;
  const std::uint32_t data_bytes = std::uint32_t(frames * 4);

  std::string header = "RIFF";
  PutLe(header, 36 + data_bytes, 4);
  header += "WAVEfmt ";
  PutLe(header, 16, 4);
  PutLe(header, 1, 2);  // linear PCM
  PutLe(header, 2, 2);
  PutLe(header, kRate, 4);
  PutLe(header, kRate * 4, 4);
  PutLe(header, 4, 2);
  PutLe(header, 16, 2);
  header += "data";
  PutLe(header, data_bytes, 4);

  std::ofstream bin(dir + "/peers.bin", std::ios::binary | std::ios::trunc);
  std::ofstream wav(dir + "/peers.wav", std::ios::binary | std::ios::trunc);
  wav.write(header.data(), std::streamsize(header.size()));
  std::vector<char> sector(kFramesPerSector * 4);
  std::uint64_t n = 0;
  for (int s = 0; s < sectors; ++s) {
    for (int i = 0; i < kFramesPerSector; ++i, ++n) {
      std::int16_t lr[2];
      Frame(n, lr);
      // Both files hold little-endian samples, as on the disc.
      for (int c = 0; c < 2; ++c) {
        const auto v = std::uint16_t(lr[c]);
        sector[std::size_t(4 * i + 2 * c)] = char(v & 0xFF);
        sector[std::size_t(4 * i + 2 * c + 1)] = char(v >> 8);
      }
    }
    bin.write(sector.data(), std::streamsize(sector.size()));
    wav.write(sector.data(), std::streamsize(sector.size()));
  }

  std::string cue = "FILE \"peers.bin\" BINARY\n";
  for (int t = 0; t < tracks; ++t) {
    char head[64];
    std::snprintf(head, sizeof head, "  TRACK %02d AUDIO\n", t + 1);
    cue += head;
    cue += "    INDEX 01 " + Msf(sectors / tracks * t) + "\n";
  }
  std::ofstream(dir + "/peers.cue", std::ios::trunc) << cue;
  bin.close();
  wav.close();
  if (!bin || !wav) {
    std::fprintf(stderr, "peers_tool: cannot write the disc in %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string verb = argv[1];
  if (verb == "now" && argc == 2) {
    std::printf("%.6f\n", Monotonic());
    return 0;
  }
  if (verb == "exec" && argc >= 3) {
    std::fprintf(stderr, "start %.6f\n", Monotonic());
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "peers_tool: cannot run %s: %s\n", argv[2], std::strerror(errno));
    return 127;
  }
  if (verb == "spin" && argc == 3) return Spin(std::atof(argv[2]));
  if (verb == "disc" && argc == 5) return Disc(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  return Usage();
}
