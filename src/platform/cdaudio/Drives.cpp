// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/Drives.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/cdaudio/Cdio.h"
#include "platform/cdaudio/DemoDisc.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/cdaudio/ImageFiles.h"
#include "platform/cdaudio/PhysicalDrive.h"
#include "platform/cdaudio/Serial.h"

namespace cdaudio {

namespace {

// Turns a list of device paths, image paths and the word "demo" into slots, where a slot's index
// gives its letter: slot 0 is D and slot 22 is Z. Build drops repeats, sorts each item by what
// stat says of it and makes the matching Drive. Slots are appended and never removed, so a letter
// stays with its drive for the life of the object. Plug events find their slot through IndexOf, by
// device path or number, while the other lookups go by letter and ask the drive itself.
constexpr std::size_t kMaxDrives = Drives::kLastLetter - Drives::kFirstLetter + 1;
constexpr char kListVariable[] = "QUORVANE_CDROM";

enum class Kind { kDemo, kCdDrive, kImage, kNoDrive };

// What a listed item is, by what is at its path (never by opening it: a FIFO
// would wait for a writer). A device path that is not there yet may be a
// drive still to be plugged in.
Kind KindOf(const std::string& item, std::string* what) {
  if (item == "demo") return Kind::kDemo;
  // A sheet is an image whatever is at its path: the image drive refuses a
  // FIFO or a device with its own reason, as it does when one is dropped.
  if (const std::string ext = ExtensionOf(item); ext == "cue" || ext == "toc") return Kind::kImage;
  struct stat st {};
  if (::stat(item.c_str(), &st) != 0) {
    // Nothing can be examined here, so the spelling decides: a missing /dev/sr1 becomes a CD
    // drive, a missing /music/a.iso an image.
    return item.rfind("/dev/", 0) == 0 ? Kind::kCdDrive : Kind::kImage;
  }
  if (S_ISBLK(st.st_mode)) return Kind::kCdDrive;
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return Kind::kImage;
  *what = S_ISCHR(st.st_mode)    ? "a character device"
          : S_ISFIFO(st.st_mode) ? "a FIFO"
          : S_ISSOCK(st.st_mode) ? "a socket"
                                 : "not a file";
  return Kind::kNoDrive;
}

// One key for every name of the same file or device.
std::string Identity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    // stat follows symlinks and st_rdev names the device itself, so a link to /dev/sr0 and
    // /dev/sr0 get the same key.
    if (S_ISBLK(st.st_mode)) return "dev:" + std::to_string(st.st_rdev);
    return "file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  // With no file to compare, two spellings of one missing path count as two items.
  return "path:" + path;
}

std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  // A path that does not resolve, such as a node already removed, comes back as given.
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

dev_t DeviceNumber(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode) ? st.st_rdev : 0;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::size_t from = 0;
  // Empty pieces are dropped: "a::b" gives "a" and "b", and "" gives nothing. At the last piece
  // `to` is the list's size, so `from` ends one past it and the loop stops.
  while (from <= list.size()) {
    const std::size_t to = std::min(list.find(':', from), list.size());
    if (to > from) items.push_back(list.substr(from, to - from));
    from = to + 1;
  }
  return items;
}

// A listed path that is no drive at all: empty for good, said once.
class NoDrive final : public Drive {
 public:
  explicit NoDrive(std::string path) : path_(std::move(path)) {}

  DriveStatus Check() override { return {Media::kNotReady, {}}; }
  // Succeeds with a claim that can neither read nor move a tray, so this letter can be acquired
  // like an empty drive instead of returning an error.
  std::unique_ptr<Claim> Acquire(MciError* error) override {
    *error = 0;
    return std::make_unique<Empty>();
  }
  std::string Name() const override { return path_; }

 private:
  struct Empty final : Claim {
    std::unique_ptr<Source> OpenSource() override { return nullptr; }
    bool OpenTray() override { return false; }
    bool CloseTray() override { return false; }
  };
  const std::string path_;
};

}  // namespace

Drives::Drives(std::vector<std::unique_ptr<Drive>> drives) {
  for (auto& d : drives) {
    // Drives beyond the last letter are destroyed with the argument. Slots made here have no node,
    // so IndexOf never matches them.
    if (slots_.size() == kMaxDrives) break;
    slots_.push_back({std::move(d), {}, 0});
  }
}

std::unique_ptr<Drives> Drives::Build(const std::vector<std::string>& items,
                                      timing::Scheduler& scheduler, MakeCdDrive make) {
  std::unique_ptr<Drives> drives(new Drives());
  // Must be set before the loop, since MakeCd reads it for each listed CD drive.
  drives->make_cd_drive_ = std::move(make);
  std::set<std::string> seen;
  bool takes_images = false;
  for (const std::string& item : items) {
    const std::string key = item == "demo" ? "demo" : Identity(item);
    // Checked before a letter is worked out, so a repeat uses none up and causes no message when
    // the letters have run out.
    if (!seen.insert(key).second) continue;
    if (drives->slots_.size() == kMaxDrives) {
      std::fprintf(stderr, "quorvane-cdplayer: no drive letter left for %s\n", item.c_str());
      break;
    }
    const char letter = char(kFirstLetter + drives->slots_.size());
    std::string what;
    Slot slot;
    switch (KindOf(item, &what)) {
      case Kind::kDemo:
        slot.drive = std::make_unique<ImageDrive>("demo", ReadDemoDisc, letter, scheduler);
        break;
      case Kind::kCdDrive:
        slot.drive = drives->MakeCd(item, letter);
        slot.node = Canonical(item);
        // This is 0 while the node does not exist yet; Plugged fills it in when the drive arrives
        // with a known number.
        slot.number = DeviceNumber(item);
        break;
      case Kind::kImage:
        slot.drive = std::make_unique<ImageDrive>(item, letter, scheduler);
        break;
      case Kind::kNoDrive:
        std::fprintf(stderr,
                     "quorvane-cdplayer: drive %c: %s is not a CD drive (%s); the drive is "
                     "empty\n",
                     letter, item.c_str(), what.c_str());
        slot.drive = std::make_unique<NoDrive>(item);
        break;
    }
    takes_images = takes_images || slot.drive->TakesImages();
    drives->slots_.push_back(std::move(slot));
  }
  // A dropped disc image needs a drive to go into, on every machine.
  if (!takes_images && drives->slots_.size() < kMaxDrives) {
    const char letter = char(kFirstLetter + drives->slots_.size());
    drives->slots_.push_back({std::make_unique<ImageDrive>("", letter, scheduler), {}, 0});
  }
  return drives;
}

std::unique_ptr<Drives> Drives::FromList(const std::string& list, timing::Scheduler& scheduler,
                                         MakeCdDrive make) {
  return Build(Split(list), scheduler, std::move(make));
}

std::unique_ptr<Drive> Drives::MakeCd(const std::string& node, char letter) const {
  // An empty function tests false, which is how FromSystem's `{}` leads to the physical drive.
  return make_cd_drive_ ? make_cd_drive_(node, letter) : MakePhysicalDrive(node, letter);
}

bool Drives::Listed() {
  const char* listed = std::getenv(kListVariable);
  // Unset, empty and ":" all count as no list, so FromSystem then looks for the machine's drives.
  return listed != nullptr && !Split(listed).empty();
}

std::unique_ptr<Drives> Drives::FromSystem(timing::Scheduler& scheduler) {
  if (Listed()) return FromList(std::getenv(kListVariable), scheduler);

  std::vector<std::string> found;
  // NULL, not an empty list, when there is no drive.
  const CdioLibrary* cdio = LibCdio();
  if (char** devices = cdio != nullptr ? cdio->cdio_get_devices(DRIVER_DEVICE) : nullptr) {
    for (char** d = devices; *d != nullptr; ++d)
      found.emplace_back(*d);
    // The strings were copied into `found` above, so the list can go back to libcdio here.
    cdio->cdio_free_device_list(devices);
  }
  TakeCdioMessage();
  if (found.empty()) found.emplace_back("demo");
  return Build(found, scheduler, {});
}

Drive* Drives::Find(char letter) const {
  const int i = letter - kFirstLetter;
  // Rejects 'C' (-1) as well as lowercase letters: 'd' gives 32, past the 23 slots there can be.
  if (i < 0 || i >= int(slots_.size())) return nullptr;
  return slots_[std::size_t(i)].drive.get();
}

std::vector<char> Drives::Letters() const {
  std::vector<char> letters;
  for (std::size_t i = 0; i < slots_.size(); ++i)
    letters.push_back(char(kFirstLetter + i));
  return letters;
}

char Drives::ImageLetter() const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].drive->TakesImages()) return char(kFirstLetter + i);
  return 0;
}

bool Drives::HoldsAudioDisc(char letter) const {
  Drive* d = Find(letter);
  if (d == nullptr) return false;
  // One Check serves both tests, so the state and the table of contents belong to the same look at
  // the drive.
  const DriveStatus s = d->Check();
  return s.media == Media::kReady && s.toc.HasAudio();
}

std::optional<std::uint32_t> Drives::Serial(char letter) const {
  Drive* d = Find(letter);
  if (d == nullptr) return std::nullopt;
  const DriveStatus s = d->Check();
  if (s.media != Media::kReady) return std::nullopt;
  return VolumeSerial(s.toc);
}

DiscNames Drives::Names(char letter) const {
  Drive* d = Find(letter);
  return d != nullptr ? d->Names() : DiscNames{};
}

int Drives::IndexOf(const std::string& node, dev_t number) const {
  const std::string canonical = Canonical(node);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    // Image, demo and empty drives have no node and can never be the target of a plug event.
    if (s.node.empty()) continue;
    // The raw spelling is compared too, and the number can match when the path no longer resolves.
    // A number of 0 means unknown and must not match, or two drives with unknown numbers would be
    // taken for one.
    if (s.node == canonical || s.node == node || (number != 0 && s.number == number)) return int(i);
  }
  return -1;
}

char Drives::LetterOf(const std::string& node, dev_t number) const {
  const int i = IndexOf(node, number);
  return i < 0 ? 0 : char(kFirstLetter + i);
}

char Drives::Plugged(const std::string& node, dev_t number, Arrival* how) {
  if (const int i = IndexOf(node, number); i >= 0) {
    Slot& s = slots_[std::size_t(i)];
    // A returning drive may have a new device number; an unknown one does not erase the number
    // already stored.
    if (number != 0) s.number = number;
    // Has to read `gone` before it is cleared below. A drive that never left is reported as kHere
    // and is not told Plugged again.
    if (how != nullptr) *how = s.gone ? Arrival::kBack : Arrival::kHere;
    if (s.gone) s.drive->Plugged();
    s.gone = false;
    return char(kFirstLetter + i);
  }
  // Letters of unplugged drives still count as taken, because their slots wait for them to return.
  // `how` is left untouched on this path.
  if (slots_.size() == kMaxDrives) {
    std::fprintf(stderr, "quorvane-cdplayer: no drive letter left for %s\n", node.c_str());
    return 0;
  }
  const char letter = char(kFirstLetter + slots_.size());
  Slot slot;
  slot.drive = MakeCd(node, letter);
  slot.node = Canonical(node);
  // Falls back to asking the node itself when the caller does not know the number.
  slot.number = number != 0 ? number : DeviceNumber(node);
  slots_.push_back(std::move(slot));
  if (how != nullptr) *how = Arrival::kNew;
  return letter;
}

char Drives::Unplugged(const std::string& node, dev_t number) {
  const int i = IndexOf(node, number);
  if (i < 0) return 0;
  slots_[std::size_t(i)].drive->Unplugged();
  // The slot keeps its node and number, which is what lets Plugged recognise the drive and give it
  // the same letter.
  slots_[std::size_t(i)].gone = true;
  return char(kFirstLetter + i);
}

}  // namespace cdaudio
