#include "DiscImages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/cdaudio/Toc.h"

namespace cdaudio::testing {

namespace {

std::string Msf(std::int32_t sectors) {
  const cdaudio::Msf m = ToMsf(sectors);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", m.minutes, m.seconds, m.frames);
  return text;
}

void WriteMarkedBin(const std::string& path, std::int32_t sectors, bool sparse) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (sparse) {
    out.close();
    std::filesystem::resize_file(path, std::uintmax_t(sectors) * kSectorBytes);
    return;
  }
  std::vector<unsigned char> sector(kSectorBytes);
  std::uint64_t frame = 0;
  for (std::int32_t s = 0; s < sectors; ++s) {
    for (std::size_t i = 0; i < kFramesPerSector; ++i, ++frame) {
      const std::uint64_t mark = frame + 1;
      // Little-endian samples, as on the disc.
      sector[4 * i + 0] = static_cast<unsigned char>(mark);
      sector[4 * i + 1] = static_cast<unsigned char>(mark >> 8);
      sector[4 * i + 2] = static_cast<unsigned char>(mark >> 16);
      sector[4 * i + 3] = static_cast<unsigned char>(mark >> 24);
    }
    out.write(reinterpret_cast<const char*>(sector.data()), std::streamsize(sector.size()));
  }
}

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
          return ReadResult::kGone;
        case ReadResult::kUnreadable:
          std::memset(at, 0, kSectorBytes);
          result = ReadResult::kUnreadable;
          break;
        case ReadResult::kOk:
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
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::uint64_t MarkOf(std::int16_t left, std::int16_t right) {
  return std::uint64_t(std::uint16_t(left)) | std::uint64_t(std::uint16_t(right)) << 16;
}

std::string WriteCueBin(const TempDir& dir, const std::string& name,
                        const std::vector<TrackLayout>& tracks, bool sparse) {
  std::int32_t total = 0;
  std::string cue = "FILE \"" + name + ".bin\" BINARY\n";
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    char head[64];
    std::snprintf(head, sizeof head, "  TRACK %02zu %s\n", i + 1,
                  tracks[i].audio ? "AUDIO" : "MODE1/2352");
    cue += head;
    cue += "    INDEX 01 " + Msf(total) + "\n";
    total += tracks[i].sectors;
  }
  WriteMarkedBin(dir.File(name + ".bin"), total, sparse);
  return WriteFile(dir, name + ".cue", cue);
}

std::string WriteToc(const TempDir& dir, const std::string& name,
                     const std::vector<std::int32_t>& track_sectors) {
  std::int32_t total = 0;
  // libcdio reads the names in a .toc from the working directory: give it
  // the whole path.
  const std::string bin = dir.File(name + ".bin");
  std::string toc = "CD_DA\n";
  for (std::int32_t sectors : track_sectors) {
    toc += "TRACK AUDIO\nFILE \"" + bin + "\" " + (total == 0 ? "0" : Msf(total)) + " " +
           Msf(sectors) + "\n";
    total += sectors;
  }
  WriteMarkedBin(bin, total, false);
  return WriteFile(dir, name + ".toc", toc);
}

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at)
    ++n;
  return n;
}

std::string WriteFile(const TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir.File(name);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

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
      if (!silent && !last.silent && mark - 1 == last.first + last.frames) {
        ++last.frames;
        continue;
      }
    }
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
  if (lost_) return {Media::kNotReady, {}};
  return inner_->Check();
}

std::unique_ptr<Claim> FaultyDrive::Acquire(MciError* error) {
  auto claim = inner_->Acquire(error);
  if (!claim) return nullptr;
  return std::make_unique<FaultyClaim>(std::move(claim), fault_);
}

}  // namespace cdaudio::testing
