#include "platform/cdaudio/PhysicalDrive.h"

#include <cdio/mmc.h>
#include <cdio/mmc_hl_cmds.h>
#include <cdio/mmc_ll_cmds.h>
#include <cdio/paranoia/paranoia.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cdaudio/Cdio.h"

namespace cdaudio {

namespace {

// Re-reads of a bad sector before paranoia gives up on it.
constexpr int kRetries = 5;

// Paranoia's progress callback carries no context; the worker is the only
// thread reading, so a thread-local flag says whether a read gave up.
thread_local bool sector_skipped = false;

void OnParanoia(long, paranoia_cb_mode_t mode) {
  if (mode == PARANOIA_CB_SKIP || mode == PARANOIA_CB_READERR) sector_skipped = true;
}

bool MediumPresent(CdIo_t* cdio) {
  return mmc_get_tray_status(cdio) == 0 && mmc_test_unit_ready(cdio, 0) == DRIVER_OP_SUCCESS;
}

class ParanoiaSource final : public Source {
 public:
  ParanoiaSource(CdIo_t* cdio, cdrom_drive_t* drive, cdrom_paranoia_t* paranoia)
      : cdio_(cdio), drive_(drive), paranoia_(paranoia) {}
  ~ParanoiaSource() override {
    cdio_paranoia_free(paranoia_);
    cdio_cddap_close_no_free_cdio(drive_);
  }

  ReadResult Read(std::int32_t sector, int count, std::int16_t* out) override {
    if (sector != next_) cdio_paranoia_seek(paranoia_, sector, SEEK_SET);
    bool skipped = false;
    for (int i = 0; i < count; ++i) {
      sector_skipped = false;
      std::int16_t* data = cdio_paranoia_read_limited(paranoia_, OnParanoia, kRetries);
      std::int16_t* at = out + std::size_t(i) * kFramesPerSector * 2;
      if (data == nullptr || sector_skipped) {
        if (!MediumPresent(cdio_)) {
          next_ = -1;
          return ReadResult::kGone;
        }
        std::memset(at, 0, kSectorBytes);
        skipped = true;
      } else {
        std::memcpy(at, data, kSectorBytes);
      }
    }
    TakeCdioMessage();
    next_ = sector + count;
    return skipped ? ReadResult::kUnreadable : ReadResult::kOk;
  }

 private:
  CdIo_t* const cdio_;
  cdrom_drive_t* const drive_;
  cdrom_paranoia_t* const paranoia_;
  std::int32_t next_ = -1;
};

class PhysicalClaim final : public Claim {
 public:
  explicit PhysicalClaim(CdIo_t* cdio) : cdio_(cdio) {}
  ~PhysicalClaim() override { cdio_destroy(cdio_); }

  std::unique_ptr<Source> OpenSource() override {
    cdrom_drive_t* drive = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
    if (drive == nullptr) return nullptr;
    if (cdio_cddap_open(drive) != 0) {
      cdio_cddap_close_no_free_cdio(drive);
      return nullptr;
    }
    cdrom_paranoia_t* paranoia = cdio_paranoia_init(drive);
    if (paranoia == nullptr) {
      cdio_cddap_close_no_free_cdio(drive);
      return nullptr;
    }
    // Verify and repair, but skip what cannot be read rather than retry it
    // for ever: a scratch is a moment of silence, not a hang.
    cdio_paranoia_modeset(paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    TakeCdioMessage();
    return std::make_unique<ParanoiaSource>(cdio_, drive, paranoia);
  }
  // Through the held handle: the kernel refuses to eject a drive that
  // another handle of ours keeps open.
  bool OpenTray() override { return mmc_eject_media(cdio_) == DRIVER_OP_SUCCESS; }
  bool CloseTray() override { return mmc_close_tray(cdio_) == DRIVER_OP_SUCCESS; }

 private:
  CdIo_t* const cdio_;
};

class PhysicalDrive final : public Drive {
 public:
  PhysicalDrive(std::string path, char letter) : path_(std::move(path)), letter_(letter) {}

  DriveStatus Check() override {
    QuietCdio();
    CdIo_t* cdio = cdio_open(path_.c_str(), DRIVER_DEVICE);
    if (cdio == nullptr) {
      Report(TakeCdioMessage());
      return {Media::kNotReady, {}};
    }
    reported_.clear();
    DriveStatus status;
    if (mmc_get_tray_status(cdio) == 1) {
      status.media = Media::kTrayOpen;
    } else if (ReadCdioToc(cdio, &status.toc) && status.toc.Problem().empty()) {
      status.media = Media::kReady;
    }
    cdio_destroy(cdio);
    TakeCdioMessage();
    return status;
  }

  std::unique_ptr<Claim> Acquire(MciError* error) override {
    QuietCdio();
    CdIo_t* cdio = cdio_open_am(path_.c_str(), DRIVER_DEVICE, "MMC_RDWR_EXCL");
    if (cdio == nullptr) {
      const std::string why = TakeCdioMessage();
      *error = why.find(std::strerror(EBUSY)) != std::string::npos ? MCIERR_MUST_USE_SHAREABLE
                                                                   : MCIERR_HARDWARE;
      std::fprintf(stderr, "quorvane-cdplayer: drive %c: cannot take %s: %s\n", letter_,
                   path_.c_str(), why.empty() ? "it cannot be opened" : why.c_str());
      return nullptr;
    }
    *error = 0;
    return std::make_unique<PhysicalClaim>(cdio);
  }

  std::string Name() const override { return path_; }

 private:
  void Report(const std::string& why) {
    if (why == reported_) return;
    reported_ = why;
    std::fprintf(stderr, "quorvane-cdplayer: drive %c: %s cannot be opened: %s\n", letter_,
                 path_.c_str(), why.empty() ? "no such drive" : why.c_str());
  }

  const std::string path_;
  const char letter_;
  std::string reported_;
};

}  // namespace

std::unique_ptr<Drive> MakePhysicalDrive(std::string path, char letter) {
  return std::make_unique<PhysicalDrive>(std::move(path), letter);
}

}  // namespace cdaudio
