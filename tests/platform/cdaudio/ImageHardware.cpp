// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageHardware.h"

#include <cerrno>
#include <cstring>

#include "platform/cdaudio/PhysicalDrive.h"

namespace cdaudio::testing {

namespace {

// libcdio-cdda's read hook carries no context: each reader we wrap is
// looked up here, with the read it had. A reader freed and another made at
// the same address replaces the entry.
struct Wrapped {
  // Not owned: whoever reads through the wrapped reader must see to it that the state is still
  // alive. Closing a reader leaves its entry here.
  ImageDriveState* state;
  long (*read)(cdrom_drive_t*, void*, lsn_t, long);
};
std::mutex wrapped_mutex;
std::map<cdrom_drive_t*, Wrapped> wrapped;

// The lookup's lock is released before the state's Read runs, because Read takes wrapped_mutex
// again and a std::mutex cannot be locked twice by one thread.
long WrappedRead(cdrom_drive_t* d, void* p, lsn_t begin, long sectors) {
  ImageDriveState* state;
  {
    const std::lock_guard lock(wrapped_mutex);
    state = wrapped.at(d).state;
  }
  return state->Read(d, p, begin, sectors);
}

}  // namespace

class ImageHardware final : public DriveHardware {
 public:
  explicit ImageHardware(std::shared_ptr<ImageDriveState> state) : state_(std::move(state)) {}

  // `path` names the drive; the image behind it is the state's.
  CdIo_t* Open(const std::string&, bool exclusive, int* error) override {
    {
      const std::lock_guard lock(state_->mutex_);
      if (state_->refuse_ != 0) {
        *error = state_->refuse_;
        return nullptr;
      }
      if (exclusive && (state_->held_ || state_->held_elsewhere_)) {
        *error = EBUSY;
        return nullptr;
      }
      if (exclusive) {
        // The hold is claimed before cdio_open, which runs outside the lock, so a second exclusive
        // open meanwhile gets EBUSY. The count goes up here too, and so includes an open whose
        // image then fails to open.
        state_->held_ = true;
        ++state_->exclusive_opens_;
      }
    }
    CdIo_t* cdio = cdio_open(state_->image_.c_str(), DRIVER_UNKNOWN);
    if (cdio == nullptr) {
      *error = EIO;
      const std::lock_guard lock(state_->mutex_);
      // Gives back the hold claimed above; without this a failed open would leave the drive busy
      // for good.
      if (exclusive) state_->held_ = false;
    } else if (exclusive) {
      exclusive_ = cdio;
    }
    return cdio;
  }
  bool TrayOpen(CdIo_t*) override {
    const std::lock_guard lock(state_->mutex_);
    return state_->tray_open_;
  }
  bool DiscIn(CdIo_t*) override {
    const std::lock_guard lock(state_->mutex_);
    return !state_->tray_open_ && !state_->disc_gone_;
  }
  bool Eject(CdIo_t*) override {
    const std::lock_guard lock(state_->mutex_);
    ++state_->ejects_;
    state_->tray_open_ = true;
    return true;
  }
  bool CloseTray(CdIo_t*) override {
    const std::lock_guard lock(state_->mutex_);
    ++state_->closes_;
    state_->tray_open_ = false;
    return true;
  }
  cdrom_drive_t* OpenAudio(CdIo_t* cdio) override {
    cdrom_drive_t* d = OpenCddaReader(cdio);
    if (d == nullptr) return nullptr;
    const std::lock_guard lock(wrapped_mutex);
    // The reader's own read function must be saved before WrappedRead replaces it; in the other
    // order Read would call back into WrappedRead without end.
    wrapped[d] = {state_.get(), d->read_audio};
    d->read_audio = WrappedRead;
    return d;
  }

  // The exclusive hold ends with its handle.
  void Close(CdIo_t* cdio) override {
    if (cdio == exclusive_) {
      const std::lock_guard lock(state_->mutex_);
      state_->held_ = false;
      exclusive_ = nullptr;
    }
    cdio_destroy(cdio);
  }

 private:
  std::shared_ptr<ImageDriveState> state_;
  CdIo_t* exclusive_ = nullptr;
};

long ImageDriveState::Read(cdrom_drive_t* d, void* p, lsn_t begin, long sectors) {
  long (*read)(cdrom_drive_t*, void*, lsn_t, long);
  {
    const std::lock_guard lock(wrapped_mutex);
    read = wrapped.at(d).read;
  }
  {
    const std::lock_guard lock(mutex_);
    bool fail = false;
    // The end of the read is exclusive: with the disc gone from 100, sectors 95-99 still read (95
    // + 5 is not above 100), but 8 sectors from 95 reach 103, and the whole read fails.
    if (gone_from_ >= 0 && begin + sectors > gone_from_) {
      disc_gone_ = true;
      fail = true;
    }
    for (long s = begin; s < begin + sectors; ++s) {
      auto it = failing_.find(std::int32_t(s));
      // A count of 0 is used up and a negative one is not counted down, so it fails for good. The
      // loop does not stop at the first failing sector: one read uses up a failure of each sector
      // it covers.
      if (it == failing_.end() || it->second == 0) continue;
      if (it->second > 0) --it->second;
      fail = true;
    }
    if (fail) {
      ++failed_reads_;
      return -1;
    }
  }
  // The real read runs with neither mutex held, so a slow one does not block the state's other
  // users.
  return read(d, p, begin, sectors);
}

void ImageDriveState::FailReads(std::int32_t sector, int times) {
  const std::lock_guard lock(mutex_);
  // Sets the sector's count anew instead of adding to what is left of an earlier one.
  failing_[sector] = times;
}
void ImageDriveState::GoneFrom(std::int32_t sector) {
  const std::lock_guard lock(mutex_);
  gone_from_ = sector;
}
void ImageDriveState::SetDiscIn(bool in) {
  const std::lock_guard lock(mutex_);
  // Leaves gone_from_ alone: after SetDiscIn(true) a read past that sector fails again and marks
  // the disc gone once more.
  disc_gone_ = !in;
}
void ImageDriveState::RefuseOpens(int error) {
  const std::lock_guard lock(mutex_);
  refuse_ = error;
}
void ImageDriveState::HeldElsewhere(bool held) {
  const std::lock_guard lock(mutex_);
  held_elsewhere_ = held;
}
int ImageDriveState::FailedReads() const {
  const std::lock_guard lock(mutex_);
  return failed_reads_;
}
int ImageDriveState::ExclusiveOpens() const {
  const std::lock_guard lock(mutex_);
  return exclusive_opens_;
}
int ImageDriveState::Ejects() const {
  const std::lock_guard lock(mutex_);
  return ejects_;
}
int ImageDriveState::Closes() const {
  const std::lock_guard lock(mutex_);
  return closes_;
}
bool ImageDriveState::TrayIsOpen() const {
  const std::lock_guard lock(mutex_);
  return tray_open_;
}

}  // namespace cdaudio::testing

namespace cdaudio::testing {

// The state must already be owned by a shared_ptr, or shared_from_this throws. Each double shares
// that ownership, so the state lives as long as the last of them.
std::unique_ptr<DriveHardware> ImageDriveState::Hardware() {
  return std::make_unique<ImageHardware>(shared_from_this());
}

std::unique_ptr<Drive> MakeImagePhysicalDrive(std::shared_ptr<ImageDriveState> state, char letter,
                                              const std::string& node, const std::string& sysfs) {
  return MakePhysicalDrive(node, letter, state->Hardware(), sysfs);
}

}  // namespace cdaudio::testing
