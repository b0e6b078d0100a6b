// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/PhysicalDrive.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cdio/mmc.h>
#include <cdio/mmc_hl_cmds.h>
#include <cdio/mmc_ll_cmds.h>
#include <cdio/paranoia/paranoia.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/cdaudio/Cdio.h"
#include "platform/cdaudio/ImageFiles.h"
#include "platform/modules/SystemLibrary.h"
#include "platform/text/NameText.h"

namespace cdaudio {

namespace {

// libcdio's audio reader and paranoia read only a drive's disc, and most
// starts play an image or nothing: they are loaded at the first drive's
// audio opened, not at every start.
struct Cdda {
  decltype(::cdio_cddap_identify_cdio)* identify = nullptr;
  decltype(::cdio_cddap_open)* open = nullptr;
  decltype(::cdio_cddap_close_no_free_cdio)* close = nullptr;
  decltype(::cdio_paranoia_init)* init = nullptr;
  decltype(::cdio_paranoia_modeset)* modeset = nullptr;
  decltype(::cdio_paranoia_seek)* seek = nullptr;
  decltype(::cdio_paranoia_read_limited)* read = nullptr;
  decltype(::cdio_paranoia_free)* free = nullptr;
};

// Null when either library or one of its functions is not there.
const Cdda* LoadedCdda() {
  static const Cdda library = [] {
    void* cdda = modules::SystemLibrary("libcdio_cdda.so.2");
    void* paranoia = cdda != nullptr ? modules::SystemLibrary("libcdio_paranoia.so.2") : nullptr;
    Cdda c;
    c.identify = QV_LIBRARY_FUNCTION(cdda, cdio_cddap_identify_cdio);
    c.open = QV_LIBRARY_FUNCTION(cdda, cdio_cddap_open);
    c.close = QV_LIBRARY_FUNCTION(cdda, cdio_cddap_close_no_free_cdio);
    c.init = QV_LIBRARY_FUNCTION(paranoia, cdio_paranoia_init);
    c.modeset = QV_LIBRARY_FUNCTION(paranoia, cdio_paranoia_modeset);
    c.seek = QV_LIBRARY_FUNCTION(paranoia, cdio_paranoia_seek);
    c.read = QV_LIBRARY_FUNCTION(paranoia, cdio_paranoia_read_limited);
    c.free = QV_LIBRARY_FUNCTION(paranoia, cdio_paranoia_free);
    return c;
  }();
  const bool whole = library.identify && library.open && library.close && library.init &&
                     library.modeset && library.seek && library.read && library.free;
  return whole ? &library : nullptr;
}

// Re-reads of a bad stretch before paranoia gives up on it.
constexpr int kRetries = 5;
constexpr long kSamplesPerSector = long(kFramesPerSector) * 2;

// Paranoia's progress callback carries no context. The worker is the only
// thread reading, so a thread-local list collects where paranoia gave up: a
// skip may be reported while reading ahead, before its sectors are asked for.
thread_local std::vector<std::int32_t>* skipped_at = nullptr;

void OnParanoia(long sample, paranoia_cb_mode_t mode) {
  // A read error alone is not a loss: paranoia reads the stretch again and
  // often gets it. Only a skip means sound is missing.
  if (mode == PARANOIA_CB_SKIP && skipped_at != nullptr)
    skipped_at->push_back(std::int32_t(sample / kSamplesPerSector));
}

// The kernel gives 8 bytes of vendor and 16 of model, padded with blanks;
// anything much longer is no such attribute.
constexpr std::size_t kMaxAttributeBytes = 256;

// One of the drive's attributes as the kernel has it from the firmware:
// outside text. Empty when it cannot be read or is too long to be one.
std::string Attribute(const std::string& path) {
  std::string bytes;
  std::string why;
  if (!ReadSmallFile(path, kMaxAttributeBytes, &bytes, &why)) return {};
  return text::CleanName(bytes);
}

std::string GroupOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  const struct group* g = ::getgrgid(st.st_gid);
  return g != nullptr ? g->gr_name : "";
}

class ParanoiaSource final : public Source {
 public:
  ParanoiaSource(const Cdda& lib, DriveHardware& hardware, CdIo_t* cdio, cdrom_drive_t* drive,
                 cdrom_paranoia_t* paranoia, const std::atomic<bool>& unplugged)
      : lib_(lib),
        hardware_(hardware),
        cdio_(cdio),
        drive_(drive),
        paranoia_(paranoia),
        unplugged_(unplugged) {}
  ~ParanoiaSource() override {
    lib_.free(paranoia_);
    lib_.close(drive_);
  }

  ReadResult Read(std::int32_t sector, int count, std::int16_t* out) override {
    if (unplugged_) return ReadResult::kGone;
    if (sector != next_) {
      lib_.seek(paranoia_, sector, SEEK_SET);
      skips_.clear();
    }
    skipped_at = &skips_;
    bool failed = false;
    for (int i = 0; i < count; ++i) {
      const std::int16_t* data = lib_.read(paranoia_, OnParanoia, kRetries);
      std::int16_t* at = out + std::size_t(i) * kFramesPerSector * 2;
      if (data == nullptr) {
        std::memset(at, 0, kSectorBytes);
        failed = true;
      } else {
        // Paranoia hands over what it skipped as zeros already.
        std::memcpy(at, data, kSectorBytes);
      }
    }
    skipped_at = nullptr;
    TakeCdioMessage();
    const std::int32_t end = sector + count;
    // A skip before the end of this read belongs to it; later ones wait.
    std::erase_if(skips_, [&](std::int32_t s) {
      if (s >= end) return false;
      failed = true;
      return true;
    });
    if (failed && (unplugged_ || !hardware_.DiscIn(cdio_))) {
      next_ = -1;
      return ReadResult::kGone;
    }
    next_ = end;
    return failed ? ReadResult::kUnreadable : ReadResult::kOk;
  }

 private:
  const Cdda& lib_;
  DriveHardware& hardware_;
  CdIo_t* const cdio_;
  cdrom_drive_t* const drive_;
  cdrom_paranoia_t* const paranoia_;
  const std::atomic<bool>& unplugged_;
  std::int32_t next_ = -1;
  std::vector<std::int32_t> skips_;
};

class PhysicalClaim final : public Claim {
 public:
  PhysicalClaim(DriveHardware& hardware, CdIo_t* cdio, const std::atomic<bool>& unplugged)
      : hardware_(hardware), cdio_(cdio), unplugged_(unplugged) {}
  ~PhysicalClaim() override { hardware_.Close(cdio_); }

  std::unique_ptr<Source> OpenSource() override {
    if (unplugged_) return nullptr;
    const Cdda* lib = LoadedCdda();
    if (lib == nullptr) return nullptr;
    cdrom_drive_t* drive = hardware_.OpenAudio(cdio_);
    if (drive == nullptr) return nullptr;
    cdrom_paranoia_t* paranoia = lib->init(drive);
    if (paranoia == nullptr) {
      lib->close(drive);
      return nullptr;
    }
    // Verify and repair, but skip what cannot be read rather than retry it
    // for ever: a scratch is a moment of silence, not a hang.
    lib->modeset(paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    TakeCdioMessage();
    return std::make_unique<ParanoiaSource>(*lib, hardware_, cdio_, drive, paranoia, unplugged_);
  }
  // Through the held handle: the kernel refuses to eject a drive that
  // another handle of ours keeps open.
  bool OpenTray() override { return !unplugged_ && hardware_.Eject(cdio_); }
  bool CloseTray() override { return !unplugged_ && hardware_.CloseTray(cdio_); }

 private:
  DriveHardware& hardware_;
  CdIo_t* const cdio_;
  const std::atomic<bool>& unplugged_;
};

class PhysicalDrive final : public Drive {
 public:
  PhysicalDrive(std::string path, char letter, std::unique_ptr<DriveHardware> hardware,
                std::string sysfs)
      : path_(std::move(path)),
        letter_(letter),
        hardware_(std::move(hardware)),
        sysfs_(std::move(sysfs)) {}

  DriveStatus Check() override {
    if (unplugged_) return {Media::kNotReady, {}};
    QuietCdio();
    int error = 0;
    CdIo_t* cdio = hardware_->Open(path_, false, &error);
    if (cdio == nullptr) {
      const std::string why = TakeCdioMessage();
      Report(error != 0 ? OpenProblem(path_, error, GroupOf(path_)) : why);
      return {Media::kNotReady, {}};
    }
    reported_.clear();
    DriveStatus status;
    if (hardware_->TrayOpen(cdio)) {
      status.media = Media::kTrayOpen;
    } else if (hardware_->DiscIn(cdio) && ReadCdioToc(cdio, &status.toc) &&
               status.toc.Problem().empty()) {
      status.media = Media::kReady;
    }
    hardware_->Close(cdio);
    TakeCdioMessage();
    return status;
  }

  std::unique_ptr<Claim> Acquire(MciError* error) override {
    int code = ENODEV;
    QuietCdio();
    CdIo_t* cdio = unplugged_ ? nullptr : hardware_->Open(path_, true, &code);
    if (cdio == nullptr) {
      const std::string why = TakeCdioMessage();
      *error = code == EBUSY ? MCIERR_MUST_USE_SHAREABLE : MCIERR_HARDWARE;
      problem_ = code != 0 ? OpenProblem(path_, code, GroupOf(path_)) : why;
      if (problem_.empty()) problem_ = path_ + " cannot be opened";
      std::fprintf(stderr, "quorvane-cdplayer: drive %c: %s\n", letter_, problem_.c_str());
      return nullptr;
    }
    *error = 0;
    problem_.clear();
    return std::make_unique<PhysicalClaim>(*hardware_, cdio, unplugged_);
  }

  std::string Name() const override { return path_; }
  // Read when first asked (the menu), not at start; a drive plugged in
  // again may be another one.
  std::string Model() const override {
    if (!model_) model_ = DriveModel(sysfs_, path_);
    return *model_;
  }
  std::string Problem() const override { return problem_; }
  void Unplugged() override { unplugged_ = true; }
  void Plugged() override {
    unplugged_ = false;
    reported_.clear();
    model_.reset();
  }

  DiscNames Names() override {
    if (unplugged_) return {};
    QuietCdio();
    int error = 0;
    CdIo_t* cdio = hardware_->Open(path_, false, &error);
    if (cdio == nullptr) return {};
    DiscNames names;
    Toc toc;
    if (hardware_->DiscIn(cdio) && ReadCdioToc(cdio, &toc)) names = ReadCdioNames(cdio, toc);
    hardware_->Close(cdio);
    TakeCdioMessage();
    return names;
  }

 private:
  void Report(const std::string& why) {
    if (why == reported_) return;
    reported_ = why;
    std::fprintf(stderr, "quorvane-cdplayer: drive %c: %s\n", letter_,
                 why.empty() ? (path_ + ": no such drive").c_str() : why.c_str());
  }

  const std::string path_;
  const char letter_;
  const std::unique_ptr<DriveHardware> hardware_;
  const std::string sysfs_;
  mutable std::optional<std::string> model_;
  std::string reported_;
  std::string problem_;
  // Read by the playback worker; set on the main thread when the watcher
  // sees the drive go.
  std::atomic<bool> unplugged_{false};
};

class MmcHardware final : public DriveHardware {
 public:
  CdIo_t* Open(const std::string& path, bool exclusive, int* error) override {
    const CdioLibrary* lib = LibCdio();
    if (lib == nullptr) {
      *error = 0;  // SystemLibrary said why
      return nullptr;
    }
    CdIo_t* cdio = exclusive ? lib->cdio_open_am(path.c_str(), DRIVER_DEVICE, "MMC_RDWR_EXCL")
                             : lib->cdio_open(path.c_str(), DRIVER_DEVICE);
    if (cdio != nullptr) return cdio;
    // libcdio only logs why; the same open of our own gets errno's code.
    const int fd =
        ::open(path.c_str(), (exclusive ? O_RDWR | O_EXCL : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      *error = errno;
    } else {
      ::close(fd);
      *error = 0;  // libcdio's own complaint says it
    }
    return nullptr;
  }
  bool TrayOpen(CdIo_t* cdio) override { return LibCdio()->mmc_get_tray_status(cdio) == 1; }
  // Every drive answers TEST UNIT READY (not every one reports its tray):
  // no disc, an open tray and a disc still spinning up are all "not ready".
  bool DiscIn(CdIo_t* cdio) override {
    return LibCdio()->mmc_test_unit_ready(cdio, 0) == DRIVER_OP_SUCCESS;
  }
  bool Eject(CdIo_t* cdio) override {
    return LibCdio()->mmc_eject_media(cdio) == DRIVER_OP_SUCCESS;
  }
  bool CloseTray(CdIo_t* cdio) override {
    return LibCdio()->mmc_close_tray(cdio) == DRIVER_OP_SUCCESS;
  }
};

}  // namespace

void DriveHardware::Close(CdIo_t* cdio) {
  LibCdio()->cdio_destroy(cdio);
}

cdrom_drive_t* DriveHardware::OpenAudio(CdIo_t* cdio) {
  return OpenCddaReader(cdio);
}

cdrom_drive_t* OpenCddaReader(CdIo_t* cdio) {
  const Cdda* lib = LoadedCdda();
  if (lib == nullptr) return nullptr;
  cdrom_drive_t* drive = lib->identify(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
  if (drive == nullptr) return nullptr;
  if (lib->open(drive) != 0) {
    lib->close(drive);
    return nullptr;
  }
  return drive;
}

std::unique_ptr<DriveHardware> MakeMmcHardware() {
  return std::make_unique<MmcHardware>();
}

std::string OpenProblem(const std::string& path, int error, const std::string& group) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "Permission denied on " + path + ": add the user to the " +
             (group.empty() || group == "root" ? std::string("cdrom") : group) + " group";
    case EBUSY:
      return path + " is in use by another program";
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return path + ": no such drive";
    default:
      return std::string(std::strerror(error)) + " on " + path;
  }
}

std::string DriveModel(const std::string& sysfs, const std::string& node) {
  char resolved[PATH_MAX];
  const std::string name =
      BaseName(::realpath(node.c_str(), resolved) != nullptr ? std::string(resolved) : node);
  if (name.empty() || name == "." || name == "..") return {};
  const std::string device = sysfs + "/class/block/" + name + "/device/";
  const std::string vendor = Attribute(device + "vendor");
  const std::string model = Attribute(device + "model");
  if (vendor.empty() || model.empty()) return vendor + model;
  return vendor + " " + model;
}

std::unique_ptr<Drive> MakePhysicalDrive(std::string path, char letter,
                                         std::unique_ptr<DriveHardware> hardware,
                                         std::string sysfs) {
  return std::make_unique<PhysicalDrive>(std::move(path), letter, std::move(hardware),
                                         std::move(sysfs));
}

std::unique_ptr<Drive> MakePhysicalDrive(std::string path, char letter) {
  return MakePhysicalDrive(std::move(path), letter, MakeMmcHardware());
}

}  // namespace cdaudio
