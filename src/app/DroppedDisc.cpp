// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DroppedDisc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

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

// The sheet `path` stands for, or empty with the reason.
std::string SheetFor(const std::string& path, std::string* why) {
  const std::string name = FileNameOf(path);
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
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

}  // namespace

TDroppedDisc FindDroppedDisc(const std::vector<std::string>& paths) {
  TDroppedDisc found;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::string why;
    found.sheet = SheetFor(paths[i], &why);
    if (!found.sheet.empty()) {
      found.why.clear();
      return found;
    }
    if (i == 0) found.why = why;
  }
  return found;
}
