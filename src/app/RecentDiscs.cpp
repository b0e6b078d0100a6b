// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecentDiscs.h"

#include <algorithm>
#include <cctype>

#include "catalogue/MyDiscMan.h"

namespace {

// Stores the list in numbered slots of the settings and words its entries for the menu. No list
// stays in memory: a change reads the slots through Entries, alters that copy and has Write put
// all of them back. Entries skips unusable slots, so the next write also closes the gaps.
std::string Slot(int i) {
  return "Recent Disc " + std::to_string(i + 1);
}

}  // namespace

std::vector<TRecentDiscs::Entry> TRecentDiscs::Entries() const {
  std::vector<Entry> entries;
  for (int i = 0; i < kMost; ++i) {
    try {
      // Both reads share one try, so a serial of another type drops its path from the list too.
      Entry e{ini_.ReadString("", Slot(i), ""), ini_.ReadString("", Slot(i) + " Serial", "")};
      // A path is absolute; anything else was not written by us.
      if (!e.path.empty() && e.path[0] == '/') entries.push_back(std::move(e));
    } catch (const store::EInvalidDataType&) {
      // Imported as another type: that place counts as free.
    }
  }
  return entries;
}

void TRecentDiscs::Write(const std::vector<Entry>& entries) {
  for (int i = 0; i < kMost; ++i) {
    // Slots past the end are written empty, or removed entries would come back: with three
    // entries, slots 4 to 10 are cleared.
    const Entry e = i < int(entries.size()) ? entries[std::size_t(i)] : Entry{};
    ini_.WriteString("", Slot(i), e.path);
    ini_.WriteString("", Slot(i) + " Serial", e.serial);
  }
}

void TRecentDiscs::Add(const std::string& path) {
  std::vector<Entry> entries = Entries();
  Entry added{path, {}};
  auto it =
      std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.path == path; });
  if (it != entries.end()) {
    // Copied before the erase, which invalidates the iterator; the copy carries the known serial
    // along.
    added = *it;
    entries.erase(it);
  }
  entries.insert(entries.begin(), added);
  // A new path on a full list makes eleven, and the oldest, at the back, falls off.
  if (entries.size() > std::size_t(kMost)) entries.resize(kMost);
  Write(entries);
}

void TRecentDiscs::Remove(const std::string& path) {
  std::vector<Entry> entries = Entries();
  const auto end = std::remove_if(entries.begin(), entries.end(),
                                  [&](const Entry& e) { return e.path == path; });
  if (end == entries.end()) return;
  entries.erase(end, entries.end());
  Write(entries);
}

void TRecentDiscs::SetSerial(const std::string& path, const std::string& serial) {
  std::vector<Entry> entries = Entries();
  bool changed = false;
  for (Entry& e : entries) {
    // A serial already stored causes no write.
    if (e.path != path || e.serial == serial) continue;
    e.serial = serial;
    changed = true;
  }
  if (changed) Write(entries);
}

std::string TRecentDiscs::Caption(const Entry& entry) const {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  const std::string file = entry.path.substr(entry.path.find_last_of('/') + 1);
  // A disc's key is its identifier: up to eight hexadecimal digits, never a
  // path into other keys.
  const bool serial_ok = !entry.serial.empty() && entry.serial.size() <= 8 &&
                         std::all_of(entry.serial.begin(), entry.serial.end(), [](char c) {
                           // The cast matters because isxdigit is undefined for negative char
                           // values.
                           return std::isxdigit(static_cast<unsigned char>(c));
                         });
  if (!serial_ok) return file;
  std::string artist;
  std::string title;
  try {
    artist = ini_.ReadString(entry.serial, "Artist", "");
    title = ini_.ReadString(entry.serial, "Title", "");
  } catch (const store::EInvalidDataType&) {
    return file;
  }
  const bool has_artist = !TMyDiscMan::IsPlaceholder(TMyDiscMan::TNameKind::Artist, artist);
  const bool has_title = !TMyDiscMan::IsPlaceholder(TMyDiscMan::TNameKind::Title, title);
  if (has_artist && has_title) return artist + " - " + title;
  if (has_title) return title;  // "Unknown - " says nothing
  return has_artist ? artist + " - " + file : file;
}
