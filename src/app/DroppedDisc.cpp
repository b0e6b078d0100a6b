// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DroppedDisc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/instance/Request.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ExtensionOf(const fs::path& p) {
  return Lower(p.extension().string());
}

bool IsSheetName(const fs::path& p) {
  const std::string ext = ExtensionOf(p);
  return ext == ".cue" || ext == ".toc";
}

// The files a sheet names for a disc's sound.
bool IsDiscDataName(const fs::path& p) {
  const std::string ext = ExtensionOf(p);
  return ext == ".bin" || ext == ".img" || ext == ".raw" || ext == ".wav" || ext == ".flac" ||
         ext == ".aif" || ext == ".aiff";
}

bool StartsWith(const std::string& s, const char* start) {
  return s.rfind(start, 0) == 0;
}

// The device node a cdda:// URI names: cdda://sr0 (GVfs's form, with or
// without a track after it) or cdda:///dev/sr0; empty for anything else.
std::string CddaNode(const std::string& uri) {
  const std::optional<std::string> decoded = instance::PercentDecoded(uri.substr(7));
  if (!decoded) return {};
  const std::string& rest = *decoded;
  if (StartsWith(rest, "/dev/")) return rest;
  const std::string host = rest.substr(0, rest.find('/'));
  const bool plain = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
  return plain ? "/dev/" + host : std::string();
}

std::string FileNameOf(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  if (name.empty()) name = fs::path(path).parent_path().filename().string();  // "dir/"
  return name.empty() ? path : name;
}

// stat, not lstat: a link to a sheet is a sheet. Never opened here: a FIFO
// would wait for a writer.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The sheets directly in `folder`, by name order so that a message is the
// same every time.
std::vector<std::string> SheetsIn(const fs::path& folder) {
  std::vector<std::string> sheets;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsSheetName(it->path()) && IsRegularFile(it->path().string()))
      sheets.push_back(it->path().string());
  }
  std::sort(sheets.begin(), sheets.end());
  return sheets;
}

// The sheet beside `data` under its name, a .cue before a .toc.
std::string SheetBeside(const fs::path& data) {
  const std::string stem = data.stem().string();
  std::string toc;
  for (const std::string& sheet : SheetsIn(data.parent_path().empty() ? "." : data.parent_path())) {
    const fs::path p(sheet);
    if (p.stem().string() != stem) continue;
    if (ExtensionOf(p) == ".cue") return sheet;
    if (toc.empty()) toc = sheet;
  }
  return toc;
}

// The sheet `path` stands for, or empty with the reason; a CD drive's node
// in `drive` instead.
std::string SheetFor(const std::string& path, std::string* drive, std::string* why) {
  const std::string name = FileNameOf(path);
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISBLK(st.st_mode)) {
    *drive = path;  // whether it is a CD drive of ours, the drives know
    return {};
  }
  if (exists && S_ISDIR(st.st_mode)) {
    const std::vector<std::string> sheets = SheetsIn(path);
    if (sheets.size() == 1) return sheets.front();
    *why = sheets.empty() ? "The folder " + name + " holds no disc image (.cue or .toc)."
                          : "The folder " + name + " holds " + std::to_string(sheets.size()) +
                                " disc images.\rDrop the one to play.";
    return {};
  }
  if (exists && !S_ISREG(st.st_mode)) {
    *why = name + " is not a file.";
    return {};
  }
  // A sheet that is not there is still taken: the image drive says why it
  // cannot be read.
  if (IsSheetName(path)) return path;
  if (exists && IsDiscDataName(path)) {
    if (std::string sheet = SheetBeside(path); !sheet.empty()) return sheet;
    *why = name + " has no cue sheet (.cue or .toc) of the same name beside it.";
    return {};
  }
  *why = name + " is not a disc image (.cue or .toc).";
  return {};
}

// The local path a file:// URI names (percent escapes decoded), or the item
// itself when it is no file:// URI; empty, with `why`, for a file URI of
// another computer or one that decodes to a NUL.
std::string LocalPathOf(const std::string& item, std::string* why) {
  if (!StartsWith(item, "file://")) return item;
  // file:///path or file://localhost/path; another host is another computer.
  const std::size_t slash = item.find('/', 7);
  const std::string host = item.substr(7, slash == std::string::npos ? slash : slash - 7);
  const std::optional<std::string> path =
      slash == std::string::npos ? std::string() : instance::PercentDecoded(item.substr(slash));
  if (!path) {
    *why = item + " is not a well-formed file:// URI.";
    return {};
  }
  if ((!host.empty() && host != "localhost") || path->empty()) {
    *why = item + " is not a file on this computer.";
    return {};
  }
  if (path->find('\0') != std::string::npos) {
    *why = "A path with a NUL in it names no file.";
    return {};
  }
  return *path;
}

}  // namespace

TDroppedDisc FindDroppedDisc(const std::vector<std::string>& items) {
  TDroppedDisc found;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string why;
    std::string sheet;
    std::string drive;
    if (instance::IsUri(items[i]) && !StartsWith(items[i], "cdda://") &&
        !StartsWith(items[i], "file://")) {
      why = items[i] + " is neither a file nor a CD drive.";
    } else if (StartsWith(items[i], "cdda://")) {
      drive = CddaNode(items[i]);
      if (drive.empty()) why = items[i] + " names no CD drive.";
    } else if (std::string path = LocalPathOf(items[i], &why); !path.empty()) {
      sheet = SheetFor(path, &drive, &why);
    }
    if (found.Found()) {
      if (!sheet.empty()) found.others.push_back(sheet);
      continue;
    }
    found.sheet = sheet;
    found.drive = drive;
    if (found.Found()) {
      found.why.clear();
    } else if (i == 0) {
      found.why = why;
    }
  }
  return found;
}
