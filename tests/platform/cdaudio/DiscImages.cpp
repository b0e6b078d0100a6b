// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiscImages.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/cdaudio/Toc.h"

namespace cdaudio::testing {

namespace {

// Builds the images and audio files that the CD tests read back, and the doubles that fail or
// listen in their place. The writers give every frame its own number plus one, spread over its two
// samples, and Listener turns played samples back into numbers through MarkOf, so what was heard
// can be compared with what was written. FaultyDrive wraps each claim it acquires and that claim
// wraps its source, all sharing the one fault function the drive holds. The encoding helpers run
// ffmpeg or jmac on raw files through the shell.
std::string Msf(std::int32_t sectors) {
  const cdaudio::Msf m = ToMsf(sectors);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", m.minutes, m.seconds, m.frames);
  return text;
}

void WriteMarkedBin(const std::string& path, std::int32_t sectors, bool sparse,
                    bool big_endian = false) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (sparse) {
    out.close();
    // resize_file needs an existing file, hence the open and close before it. The bytes it adds
    // read as zero, which MarkOf takes for silence.
    std::filesystem::resize_file(path, std::uintmax_t(sectors) * kSectorBytes);
    return;
  }
  std::vector<unsigned char> sector(kSectorBytes);
  std::uint64_t frame = 0;
  for (std::int32_t s = 0; s < sectors; ++s) {
    for (std::size_t i = 0; i < kFramesPerSector; ++i, ++frame) {
      // The frame count runs on across sectors, so sector 1 starts with frame 588 and mark 589.
      const std::uint64_t mark = frame + 1;
      // Little-endian samples, as on the disc; cdrdao's raw files swap them.
      const int lo = big_endian ? 1 : 0;
      // Offsets are 0, 1, 2, 3 with lo 0 and 1, 0, 3, 2 with lo 1: bytes swap within a sample
      // while left stays before right. Mark 0x00012345 becomes 45 23 01 00, or 23 45 00 01 when
      // big-endian.
      sector[4 * i + 0 + std::size_t(lo)] = static_cast<unsigned char>(mark);
      sector[4 * i + 1 - std::size_t(lo)] = static_cast<unsigned char>(mark >> 8);
      sector[4 * i + 2 + std::size_t(lo)] = static_cast<unsigned char>(mark >> 16);
      sector[4 * i + 3 - std::size_t(lo)] = static_cast<unsigned char>(mark >> 24);
    }
    out.write(reinterpret_cast<const char*>(sector.data()), std::streamsize(sector.size()));
  }
}

// Holds the fault function by reference, so the FaultyDrive that owns it must outlive every source
// opened through it.
class FaultySource final : public Source {
 public:
  FaultySource(std::unique_ptr<Source> inner, FaultyDrive::Fault& fault)
      : inner_(std::move(inner)), fault_(fault) {}
  ReadResult Read(std::int32_t sector, int count, std::int16_t* out) override {
    ReadResult result = ReadResult::kOk;
    for (int i = 0; i < count; ++i) {
      std::int16_t* at = out + std::size_t(i) * kFramesPerSector * 2;
      switch (fault_(sector + i)) {
        case ReadResult::kGone:
          // Ends the whole read, even if earlier sectors were unreadable; the rest of the buffer
          // is left untouched.
          return ReadResult::kGone;
        case ReadResult::kUnreadable:
          // An unreadable sector becomes silence and the loop goes on. With sectors 100 to 109
          // bad, a read of 8 from 98 gives two real sectors, six silent ones and kUnreadable.
          std::memset(at, 0, kSectorBytes);
          result = ReadResult::kUnreadable;
          break;
        case ReadResult::kOk:
          // Read singly, so that each sector gets its own verdict. A later good sector does not
          // reset the result to kOk.
          if (inner_->Read(sector + i, 1, at) != ReadResult::kOk) result = ReadResult::kUnreadable;
          break;
      }
    }
    return result;
  }

 private:
  std::unique_ptr<Source> inner_;
  FaultyDrive::Fault& fault_;
};

// Carries the fault function from the drive to the sources; the tray calls pass straight through.
class FaultyClaim final : public Claim {
 public:
  FaultyClaim(std::unique_ptr<Claim> inner, FaultyDrive::Fault& fault)
      : inner_(std::move(inner)), fault_(fault) {}
  std::unique_ptr<Source> OpenSource() override {
    auto source = inner_->OpenSource();
    if (!source) return nullptr;
    return std::make_unique<FaultySource>(std::move(source), fault_);
  }
  bool OpenTray() override { return inner_->OpenTray(); }
  bool CloseTray() override { return inner_->CloseTray(); }

 private:
  std::unique_ptr<Claim> inner_;
  FaultyDrive::Fault& fault_;
};

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qv-cd-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and pattern
  // holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::uint64_t MarkOf(std::int16_t left, std::int16_t right) {
  // Going through uint16_t first stops a negative sample from sign-extending over the other half.
  // Frame 65535 has mark 65536, stored as left 0 and right 1.
  return std::uint64_t(std::uint16_t(left)) | std::uint64_t(std::uint16_t(right)) << 16;
}

std::string WriteCueBin(const TempDir& dir, const std::string& name,
                        const std::vector<TrackLayout>& tracks, bool sparse) {
  std::int32_t total = 0;
  // Named from the sheet's own folder.
  const std::string base = name.substr(name.find_last_of('/') + 1);
  std::string cue = "FILE \"" + base + ".bin\" BINARY\n";
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    char head[64];
    std::snprintf(head, sizeof head, "  TRACK %02zu %s\n", i + 1,
                  tracks[i].audio ? "AUDIO" : "MODE1/2352");
    cue += head;
    // The index is the sum of the tracks before this one: layouts of 225, 180 and 300 sectors
    // start at 0, 225 and 405.
    cue += "    INDEX 01 " + Msf(total) + "\n";
    total += tracks[i].sectors;
  }
  // Written last because its length is the sum of all tracks. Data tracks get the same bytes as
  // audio ones; only the sheet tells them apart.
  WriteMarkedBin(dir.File(name + ".bin"), total, sparse);
  return WriteFile(dir, name + ".cue", cue);
}

std::string WriteToc(const TempDir& dir, const std::string& name,
                     const std::vector<std::int32_t>& track_sectors) {
  std::int32_t total = 0;
  // Named relative to the table's folder, as cdrdao writes it; its raw
  // samples are big-endian.
  std::string toc = "CD_DA\n";
  for (std::int32_t sectors : track_sectors) {
    toc += "TRACK AUDIO\nFILE \"" + name + ".bin\" " + (total == 0 ? "0" : Msf(total)) + " " +
           Msf(sectors) + "\n";
    total += sectors;
  }
  WriteMarkedBin(dir.File(name + ".bin"), total, false, true);
  return WriteFile(dir, name + ".toc", toc);
}

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  // Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
  // "aaa".
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at)
    ++n;
  return n;
}

std::string WriteMarkedAudio(const TempDir& dir, const std::string& name, std::int64_t first,
                             std::int64_t frames, int format, int rate, int channels) {
  const std::string path = dir.File(name);
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  // There is no handle after a failed open, so the null argument asks libsndfile for the error of
  // the open itself.
  if (sf == nullptr) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  std::vector<std::int16_t> block;
  for (std::int64_t at = 0; at < frames;) {
    const std::int64_t n = std::min<std::int64_t>(frames - at, 4096);
    // Refilled with zeros for each block, so channels past the second stay silent. A mono file
    // carries just the low 16 bits of each mark.
    block.assign(std::size_t(n * channels), 0);
    for (std::int64_t i = 0; i < n; ++i) {
      const std::uint64_t mark = std::uint64_t(first + at + i) + 1;
      block[std::size_t(i * channels)] = std::int16_t(std::uint16_t(mark));
      if (channels > 1)
        block[std::size_t(i * channels + 1)] = std::int16_t(std::uint16_t(mark >> 16));
    }
    sf_writef_short(sf, block.data(), n);
    at += n;
  }
  sf_close(sf);
  return path;
}

std::string WriteMarkedRaw(const TempDir& dir, const std::string& name, std::int64_t first,
                           std::int64_t frames, bool big_endian) {
  std::string bytes(std::size_t(frames) * 4, '\0');
  for (std::int64_t i = 0; i < frames; ++i) {
    const std::uint64_t mark = std::uint64_t(first + i) + 1;
    const unsigned char b[4] = {
        static_cast<unsigned char>(mark), static_cast<unsigned char>(mark >> 8),
        static_cast<unsigned char>(mark >> 16), static_cast<unsigned char>(mark >> 24)};
    // Same byte order rule as in WriteMarkedBin. With first at 120 * 588 = 70560, the first mark
    // is 70561, or A1 13 01 00 in little-endian.
    const std::size_t at = std::size_t(i) * 4;
    const std::size_t lo = big_endian ? 1 : 0;
    bytes[at + lo] = char(b[0]);
    bytes[at + 1 - lo] = char(b[1]);
    bytes[at + 2 + lo] = char(b[2]);
    bytes[at + 3 - lo] = char(b[3]);
  }
  return WriteFile(dir, name, bytes);
}

std::string WriteTones(const TempDir& dir, const std::string& name, std::int64_t frames) {
  std::vector<std::int16_t> pcm(std::size_t(frames) * 2);
  for (std::int64_t i = 0; i < frames; ++i) {
    const double t = double(i) / 44100;
    // The amplitudes add up to 0.6, so samples stay within about 19660 and fit 16 bits. The
    // sweep's phase grows with t squared, so its pitch is 200 + 600t Hz here and 3000 - 400t Hz on
    // the right.
    const double l = 0.3 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 1250 * t) +
                     0.1 * std::sin(2 * M_PI * (200 + 300 * t) * t);
    const double r = 0.3 * std::sin(2 * M_PI * 660 * t) + 0.2 * std::sin(2 * M_PI * 97 * t) +
                     0.1 * std::sin(2 * M_PI * (3000 - 200 * t) * t);
    pcm[std::size_t(2 * i)] = std::int16_t(std::lrint(l * 32767));
    pcm[std::size_t(2 * i + 1)] = std::int16_t(std::lrint(r * 32767));
  }
  const std::string path = dir.File(name);
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
  return path;
}

std::string ShellQuoted(const std::string& path) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (const char c : path)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool RunFfmpeg(const std::string& arguments) {
  // -nostdin keeps ffmpeg from reading the tests' input, and -y lets it overwrite an existing
  // output without asking.
  return std::system(("ffmpeg -nostdin -hide_banner -v error -y " + arguments).c_str()) == 0;
}

std::string EncodeWithTool(const TempDir& dir, const std::string& raw, const std::string& name,
                           const std::string& codec) {
  const std::string out = dir.File(name);
  const std::string input = "-f s16le -ar 44100 -ac 2 -i " + ShellQuoted(raw) + " ";
  // jmac is fed a WAV, so ffmpeg wraps the raw samples first and jmac runs only if that worked.
  // The codec string goes to the shell unquoted, since it holds both the command and its option.
  if (codec.starts_with("jmac ")) {
    const std::string wav = dir.File(name + ".wav");
    const bool made =
        RunFfmpeg(input + "-c:a pcm_s16le " + ShellQuoted(wav)) &&
        std::system((codec + " " + ShellQuoted(wav) + " " + ShellQuoted(out) + " > /dev/null 2>&1")
                        .c_str()) == 0;
    // Removed whether or not the encoding worked; a file that was never made is no error here.
    std::filesystem::remove(wav);
    return made ? out : std::string();
  }
  return RunFfmpeg(input + codec + " " + ShellQuoted(out)) ? out : std::string();
}

bool IsMapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  // A mapping's path ends its line. The space put before it stops a match on the tail of a longer
  // path.
  for (std::string line; std::getline(maps, line);)
    if (line.ends_with(" " + path)) return true;
  return false;
}

std::string WriteFile(const TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir.File(name);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

// Runs carry over from one call to the next, so the size of the blocks does not show in the
// result. Marks 1, 2, 3, 0, 0 give {0, 3, false} and {0, 2, true}.
void Listener::Heard(const std::int16_t* interleaved, std::size_t frames) {
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint64_t mark = MarkOf(interleaved[2 * i], interleaved[2 * i + 1]);
    const bool silent = mark == 0;
    if (!runs.empty()) {
      Run& last = runs.back();
      if (silent && last.silent) {
        ++last.frames;
        continue;
      }
      // Only the very next disc frame extends a run. A repeated or skipped frame starts a new one,
      // so a single run proves that each frame came once and in order.
      if (!silent && !last.silent && mark - 1 == last.first + last.frames) {
        ++last.frames;
        continue;
      }
    }
    // Silence stores 0 as its first frame, so that runs can be compared whole with ==.
    runs.push_back({silent ? 0 : mark - 1, 1, silent});
  }
}

std::uint64_t Listener::Total() const {
  std::uint64_t total = 0;
  for (const Run& r : runs)
    total += r.frames;
  return total;
}

DriveStatus FaultyDrive::Check() {
  // Once lost, the inner drive is no longer asked, so it cannot report the disc as back.
  if (lost_) return {Media::kNotReady, {}};
  return inner_->Check();
}

std::unique_ptr<Claim> FaultyDrive::Acquire(MciError* error) {
  auto claim = inner_->Acquire(error);
  if (!claim) return nullptr;
  return std::make_unique<FaultyClaim>(std::move(claim), fault_);
}

}  // namespace cdaudio::testing
