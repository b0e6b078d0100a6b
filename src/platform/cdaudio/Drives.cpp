#include "platform/cdaudio/Drives.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/cdaudio/Cdio.h"
#include "platform/cdaudio/DemoDisc.h"
#include "platform/cdaudio/ImageDrive.h"
#include "platform/cdaudio/PhysicalDrive.h"
#include "platform/cdaudio/Serial.h"

namespace cdaudio {

namespace {

constexpr std::size_t kMaxDrives = 'Z' - Drives::kFirstLetter + 1;

bool IsDevice(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode);
  return path.rfind("/dev/", 0) == 0;
}

// One key for every name of the same file or device.
std::string Identity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISBLK(st.st_mode)) return "dev:" + std::to_string(st.st_rdev);
    return "file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  return "path:" + path;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t to = std::min(list.find(':', from), list.size());
    if (to > from) items.push_back(list.substr(from, to - from));
    from = to + 1;
  }
  return items;
}

std::unique_ptr<Drives> Build(const std::vector<std::string>& items, timing::Scheduler& scheduler) {
  std::vector<std::unique_ptr<Drive>> drives;
  std::set<std::string> seen;
  for (const std::string& item : items) {
    const std::string key = item == "demo" ? "demo" : Identity(item);
    if (!seen.insert(key).second) continue;
    if (drives.size() == kMaxDrives) {
      std::fprintf(stderr, "quorvane-cdplayer: no drive letter left for %s\n", item.c_str());
      break;
    }
    const char letter = char(Drives::kFirstLetter + drives.size());
    if (item == "demo") {
      drives.push_back(MakeDemoDrive(scheduler, letter));
    } else if (IsDevice(item)) {
      drives.push_back(MakePhysicalDrive(item, letter));
    } else {
      drives.push_back(std::make_unique<ImageDrive>(item, letter, scheduler));
    }
  }
  return std::make_unique<Drives>(std::move(drives));
}

}  // namespace

Drives::Drives(std::vector<std::unique_ptr<Drive>> drives) : drives_(std::move(drives)) {
  if (drives_.size() > kMaxDrives) drives_.resize(kMaxDrives);
}

std::unique_ptr<Drives> Drives::FromList(const std::string& list, timing::Scheduler& scheduler) {
  return Build(Split(list), scheduler);
}

std::unique_ptr<Drives> Drives::FromSystem(timing::Scheduler& scheduler) {
  const char* listed = std::getenv("QUORVANE_CDROM");
  if (listed != nullptr && !Split(listed).empty()) return FromList(listed, scheduler);

  std::vector<std::string> found;
  QuietCdio();
  // NULL, not an empty list, when there is no drive.
  if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
    for (char** d = devices; *d != nullptr; ++d)
      found.emplace_back(*d);
    cdio_free_device_list(devices);
  }
  TakeCdioMessage();
  if (found.empty()) found.emplace_back("demo");
  return Build(found, scheduler);
}

Drive* Drives::Find(char letter) const {
  const int i = letter - kFirstLetter;
  if (i < 0 || i >= int(drives_.size())) return nullptr;
  return drives_[std::size_t(i)].get();
}

std::vector<char> Drives::Letters() const {
  std::vector<char> letters;
  for (std::size_t i = 0; i < drives_.size(); ++i)
    letters.push_back(char(kFirstLetter + i));
  return letters;
}

bool Drives::HoldsAudioDisc(char letter) const {
  Drive* d = Find(letter);
  if (d == nullptr) return false;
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

}  // namespace cdaudio
