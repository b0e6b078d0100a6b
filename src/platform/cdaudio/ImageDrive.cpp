// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/ImageDrive.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/cdaudio/CueSheetReader.h"
#include "platform/cdaudio/ImageFiles.h"
#include "platform/cdaudio/TocFileReader.h"

namespace cdaudio {

namespace {

// Locks the image file against other programs: the descriptor, -1 where the
// file cannot be opened (the drive is then empty anyway), or -2 while another
// program holds it. Only a regular file is opened: a FIFO would block here.
int LockImage(const std::string& path) {
  std::string why;
  const int fd = OpenRegularFile(path, &why);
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

std::string ReadDiscImage(const std::string& path, Disc* disc) {
  return ExtensionOf(path) == "toc" ? ReadTocFile(path, disc) : ReadCueSheet(path, disc);
}

std::string ReadDiscImage(const std::string& path, Toc* toc) {
  Disc disc;
  std::string problem = ReadDiscImage(path, &disc);
  if (problem.empty()) *toc = disc.toc;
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
    if (!drive_.disc_) drive_.Load();
    if (!drive_.disc_ || !drive_.disc_->open_source) return nullptr;
    return drive_.disc_->open_source();
  }
  bool OpenTray() override {
    drive_.tray_.Open();
    drive_.disc_.reset();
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
    : path_(std::move(path)),
      reader_([](const std::string& p, Disc* d) { return ReadDiscImage(p, d); }),
      letter_(letter),
      tray_(scheduler) {}

ImageDrive::ImageDrive(std::string name, DiscReader reader, char letter,
                       timing::Scheduler& scheduler)
    : path_(std::move(name)),
      reader_(std::move(reader)),
      file_(false),
      letter_(letter),
      tray_(scheduler) {}

ImageDrive::~ImageDrive() = default;

DriveStatus ImageDrive::Check() {
  if (tray_.IsOpen()) return {Media::kTrayOpen, {}};
  if (!tray_.IsReady()) return {Media::kNotReady, {}};
  if (path_.empty()) return {Media::kNotReady, {}};  // nothing put in yet
  if (!disc_) Load();
  if (!disc_) return {Media::kNotReady, {}};
  return {Media::kReady, disc_->toc};
}

DiscNames ImageDrive::Names() {
  return Check().media == Media::kReady ? disc_->names : DiscNames{};
}

void ImageDrive::Load() {
  Disc disc;
  if (const std::string problem = reader_(path_, &disc); !problem.empty()) {
    Report(problem, true);
    return;
  }
  if (!disc.note.empty()) {
    Report(disc.note, false);
  } else {
    reported_.clear();
  }
  disc_ = std::move(disc);
}

void ImageDrive::Report(const std::string& reason, bool empty) {
  if (reason == reported_) return;
  reported_ = reason;
  std::fprintf(stderr, "quorvane-cdplayer: drive %c: disc image %s: %s%s\n", letter_, path_.c_str(),
               reason.c_str(), empty ? "; the drive is empty" : "");
}

bool ImageDrive::ChangeImage(const std::string& path, std::string* why) {
  Disc disc;
  std::string problem = ReadDiscImage(path, &disc);
  if (problem.empty() && !disc.toc.HasAudio()) problem = BaseName(path) + ": no audio tracks in it";
  // Our own lock on the same file stays as it is; a second one would fail.
  int lock = lock_fd_;
  if (problem.empty() && claimed_ && !IsFileOf(lock_fd_, path)) {
    lock = LockImage(path);
    if (lock == -2) problem = BaseName(path) + ": in use by another program";
  }
  if (!problem.empty()) {
    // Said where the user looks and where a log keeps it.
    std::fprintf(stderr, "quorvane-cdplayer: drive %c: disc image %s refused: %s\n", letter_,
                 path.c_str(), problem.c_str());
    if (why != nullptr) *why = problem;
    return false;
  }
  if (lock != lock_fd_) {
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = lock;
  }
  path_ = path;
  reader_ = [](const std::string& p, Disc* d) { return ReadDiscImage(p, d); };
  file_ = true;
  disc_.reset();  // read again once the tray has closed on it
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
  const int lock = file_ ? LockImage(path_) : -1;
  if (lock == -2) {
    *error = MCIERR_MUST_USE_SHAREABLE;
    return nullptr;
  }
  *error = 0;
  lock_fd_ = lock;
  return std::make_unique<ImageClaim>(*this);
}

}  // namespace cdaudio
