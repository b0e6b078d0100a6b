#include "platform/cdaudio/ImageDrive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/cdaudio/Cdio.h"
#include "platform/cdaudio/DemoDisc.h"

namespace cdaudio {

namespace {

// Images store samples little-endian, as the disc does.
void ToHostOrder(std::int16_t* samples, std::size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto u = std::uint16_t(samples[i]);
      samples[i] = std::int16_t(std::uint16_t(u << 8 | u >> 8));
    }
  }
}

class ImageSource final : public Source {
 public:
  ImageSource(std::string path, CdIo_t* cdio) : path_(std::move(path)), cdio_(cdio) {}
  ~ImageSource() override { cdio_destroy(cdio_); }

  ReadResult Read(std::int32_t sector, int count, std::int16_t* out) override {
    if (cdio_read_audio_sectors(cdio_, out, sector, std::uint32_t(count)) == DRIVER_OP_SUCCESS) {
      ToHostOrder(out, std::size_t(count) * kFramesPerSector * 2);
      return ReadResult::kOk;
    }
    // Sector by sector, so that only what cannot be read is silent.
    bool any_failed = false;
    for (int i = 0; i < count; ++i) {
      std::int16_t* at = out + std::size_t(i) * kFramesPerSector * 2;
      if (cdio_read_audio_sectors(cdio_, at, sector + i, 1) == DRIVER_OP_SUCCESS) {
        ToHostOrder(at, kFramesPerSector * 2);
      } else {
        std::memset(at, 0, kSectorBytes);
        any_failed = true;
      }
    }
    TakeCdioMessage();
    if (any_failed && ::access(path_.c_str(), R_OK) != 0) return ReadResult::kGone;
    return any_failed ? ReadResult::kUnreadable : ReadResult::kOk;
  }

 private:
  const std::string path_;
  CdIo_t* const cdio_;
};

// Locks the image file against other programs: the descriptor, -1 where the
// file cannot be opened (the drive is then empty anyway), or -2 while another
// program holds it.
int LockImage(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? -2 : -1;
  }
  return fd;
}

bool IsFileOf(int fd, const std::string& path) {
  struct stat a {
  }, b{};
  return fd >= 0 && ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

std::string ReadDiscImage(const std::string& path, Toc* toc) {
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  if (std::filesystem::is_directory(path)) return "a folder, not a disc image";
  QuietCdio();
  TakeCdioMessage();
  CdIo_t* cdio = cdio_open(path.c_str(), DRIVER_UNKNOWN);
  if (cdio == nullptr) {
    const std::string why = TakeCdioMessage();
    return why.empty() ? "not a disc image that can be read (cue/bin, cdrdao .toc, ...)" : why;
  }
  std::string problem;
  if (!ReadCdioToc(cdio, toc)) {
    problem = "no table of contents";
  } else if (std::string p = toc->Problem(); !p.empty()) {
    problem = "damaged or truncated (" + p + ")";
  } else {
    // The data must reach the end of the last track.
    std::vector<std::int16_t> sector(kFramesPerSector * 2);
    if (cdio_read_audio_sectors(cdio, sector.data(), toc->leadout - 1, 1) != DRIVER_OP_SUCCESS) {
      problem = "truncated: the data ends before the last track does";
    }
  }
  cdio_destroy(cdio);
  TakeCdioMessage();
  return problem;
}

class ImageDrive::ImageClaim final : public Claim {
 public:
  explicit ImageClaim(ImageDrive& drive) : drive_(drive) { drive_.claimed_ = true; }
  ~ImageClaim() override {
    if (drive_.lock_fd_ >= 0) ::close(drive_.lock_fd_);
    drive_.lock_fd_ = -1;
    drive_.claimed_ = false;
  }

  std::unique_ptr<Source> OpenSource() override {
    if (drive_.demo_) return MakeDemoSource();
    QuietCdio();
    CdIo_t* cdio = cdio_open(drive_.path_.c_str(), DRIVER_UNKNOWN);
    TakeCdioMessage();
    if (cdio == nullptr) return nullptr;
    return std::make_unique<ImageSource>(drive_.path_, cdio);
  }
  // Never libcdio's eject here: on an image handle it frees the handle.
  bool OpenTray() override {
    drive_.tray_.Open();
    drive_.toc_.reset();
    return true;
  }
  bool CloseTray() override {
    drive_.tray_.Close();
    return true;
  }

 private:
  ImageDrive& drive_;
};

ImageDrive::ImageDrive(std::string path, char letter, timing::Scheduler& scheduler)
    : path_(std::move(path)), letter_(letter), tray_(scheduler) {}

ImageDrive::ImageDrive(Demo, char letter, timing::Scheduler& scheduler)
    : demo_(true), letter_(letter), tray_(scheduler) {}

std::unique_ptr<ImageDrive> ImageDrive::WithDemoDisc(char letter, timing::Scheduler& scheduler) {
  return std::unique_ptr<ImageDrive>(new ImageDrive(Demo{}, letter, scheduler));
}

ImageDrive::~ImageDrive() = default;

DriveStatus ImageDrive::Check() {
  if (tray_.IsOpen()) return {Media::kTrayOpen, {}};
  if (!tray_.IsReady()) return {Media::kNotReady, {}};
  if (demo_) return {Media::kReady, DemoToc()};
  if (path_.empty()) return {Media::kNotReady, {}};  // nothing put in yet
  if (!toc_) Load();
  if (!toc_) return {Media::kNotReady, {}};
  return {Media::kReady, *toc_};
}

void ImageDrive::Load() {
  Toc toc;
  if (const std::string problem = ReadDiscImage(path_, &toc); !problem.empty()) {
    Report(problem);
    return;
  }
  reported_.clear();
  toc_ = std::move(toc);
}

void ImageDrive::Report(const std::string& reason) {
  if (reason == reported_) return;
  reported_ = reason;
  std::fprintf(stderr, "quorvane-cdplayer: drive %c: disc image %s: %s; the drive is empty\n",
               letter_, path_.c_str(), reason.c_str());
}

bool ImageDrive::ChangeImage(const std::string& path, std::string* why) {
  Toc toc;
  std::string problem = ReadDiscImage(path, &toc);
  if (problem.empty() && !toc.HasAudio()) problem = "no audio tracks on it";
  // Our own lock on the same file stays as it is; a second one would fail.
  int lock = lock_fd_;
  if (problem.empty() && claimed_ && !IsFileOf(lock_fd_, path)) {
    lock = LockImage(path);
    if (lock == -2) problem = "in use by another program";
  }
  if (!problem.empty()) {
    if (why != nullptr) *why = problem;
    return false;
  }
  if (lock != lock_fd_) {
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = lock;
  }
  path_ = path;
  demo_ = false;
  toc_.reset();  // read again once the tray has closed on it
  reported_.clear();
  return true;
}

std::unique_ptr<Claim> ImageDrive::Acquire(MciError* error) {
  // Within this program the flag guards the drive; between programs, a lock
  // on the image file does.
  if (claimed_) {
    *error = MCIERR_MUST_USE_SHAREABLE;
    return nullptr;
  }
  const int lock = demo_ ? -1 : LockImage(path_);
  if (lock == -2) {
    *error = MCIERR_MUST_USE_SHAREABLE;
    return nullptr;
  }
  *error = 0;
  lock_fd_ = lock;
  return std::make_unique<ImageClaim>(*this);
}

}  // namespace cdaudio
