// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/store/Registry.h"

// The disc images opened last, newest first, at most kMost, kept in the
// player's key as plain string values "Recent Disc 1" to "Recent Disc 10"
// (an empty one is a free place), each with the disc's serial beside it
// ("Recent Disc 1 Serial") once the disc has been read, so that the menu can
// name it from the catalogue without opening the image.
class TRecentDiscs {
 public:
  static constexpr int kMost = 10;
  struct Entry {
    std::string path;
    std::string serial;  // empty until the disc was read
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // `ini` is open on the player's key and outlives this.
  explicit TRecentDiscs(store::TRegIniFile& ini) : ini_(ini) {}

  std::vector<Entry> Entries() const;
  // `path` becomes the newest; one already listed moves up, keeping its
  // serial. Raises the store's exception when it cannot be written.
  void Add(const std::string& path);
  void Remove(const std::string& path);
  // The disc read from `path` has `serial`; nothing when it is not listed.
  void SetSerial(const std::string& path, const std::string& serial);

  // What the menu shows: "Artist - Title" from the catalogue, the one of
  // them that is no stand-in ("Unknown", "No Title") with the file's name in
  // the title's place, or the file's name alone.
  std::string Caption(const Entry& entry) const;

 private:
  void Write(const std::vector<Entry>& entries);
  store::TRegIniFile& ini_;
};
