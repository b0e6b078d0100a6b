// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/ImageFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <uchardet/uchardet.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/files/SafeFile.h"
#include "platform/modules/SystemLibrary.h"
#include "platform/text/Charset.h"
#include "platform/text/Utf8.h"

namespace cdaudio {

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ErrnoText(int error) {
  if (error == ENOENT || error == ENOTDIR) return "no such file";
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string StemOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The extensions a ripping tool leaves its audio under, most likely first.
constexpr std::array<const char*, 17> kAudioExtensions = {
    "flac", "wav", "aiff", "aif", "aifc", "ape", "wv",  "tak", "m4a",
    "ogg",  "oga", "opus", "w64", "caf",  "mp4", "bin", "raw"};

int ExtensionRank(const std::string& name) {
  const std::string ext = ExtensionOf(name);
  for (std::size_t i = 0; i < kAudioExtensions.size(); ++i)
    if (ext == kAudioExtensions[i]) return int(i);
  return -1;
}

// A file in `folder` that `wanted` must mean: the same name in other letter
// case, else the same stem with another audio extension.
std::string StandIn(const std::string& folder, const std::string& wanted) {
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return {};
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d))
    names.emplace_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());

  const std::string lower = Lower(wanted);
  for (const std::string& n : names)
    if (Lower(n) == lower) return n;

  const std::string stem = StemOf(wanted);
  std::string best;
  int best_score = -1;
  for (const std::string& n : names) {
    const int rank = ExtensionRank(n);
    if (rank < 0 || n == wanted) continue;
    const std::string s = StemOf(n);
    int score = -1;
    if (s == stem) {
      score = 200 - rank;
    } else if (Lower(s) == Lower(stem)) {
      score = 100 - rank;
    }
    if (score > best_score) {
      best_score = score;
      best = n;
    }
  }
  return best;
}

constexpr long kFewestBytesToGuessFrom = 16;

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& path) {
  const std::string name = BaseName(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : Lower(name.substr(dot + 1));
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int OpenRegularFile(const std::string& path, std::string* why) {
  // The user names the image, so a link to it is fine; a FIFO or a device
  // is refused without blocking.
  const files::Opened opened = files::OpenForReading(path, {.follow_links = true});
  if (opened.fd < 0) *why = opened.why;
  return opened.fd;
}

bool ReadSmallFile(const std::string& path, std::size_t limit, std::string* bytes,
                   std::string* why) {
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) return false;
  bytes->clear();
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *why = ErrnoText(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes->append(buffer, std::size_t(got));
    if (bytes->size() > limit) {
      *why = "too big for a cue sheet or table of contents";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

std::string FindNamedFile(const std::string& folder, const std::string& name,
                          std::string* expected) {
  std::string n = name;
  std::replace(n.begin(), n.end(), '\\', '/');
  const bool drive_letter =
      n.size() >= 2 && n[1] == ':' && std::isalpha(static_cast<unsigned char>(n[0]));
  const bool windows_absolute = drive_letter || (!name.empty() && name[0] == '\\');
  std::string path;
  if (windows_absolute) {
    path = Join(folder, BaseName(n));
  } else if (!n.empty() && n[0] == '/') {
    path = n;
    // A sheet moved from where it was made: its absolute names now lie
    // beside it.
    if (!Exists(path)) path = Join(folder, BaseName(n));
  } else {
    path = Join(folder, n);
  }
  *expected = path;
  if (Exists(path)) return path;
  const std::string in = FolderOf(path);
  const std::string other = StandIn(in, BaseName(path));
  return other.empty() ? std::string() : Join(in, other);
}

namespace {

// uchardet is called only for a sheet in neither UTF-8 nor UTF-16 with
// enough bytes outside ASCII to guess from: it is loaded then, not at
// every start.
struct Uchardet {
  decltype(::uchardet_new)* make = nullptr;
  decltype(::uchardet_handle_data)* handle = nullptr;
  decltype(::uchardet_data_end)* end = nullptr;
  decltype(::uchardet_get_charset)* charset = nullptr;
  decltype(::uchardet_delete)* free = nullptr;
};

// Null when uchardet or one of its functions is not there.
const Uchardet* LoadedUchardet() {
  static const Uchardet library = [] {
    void* lib = modules::SystemLibrary("libuchardet.so.0");
    Uchardet u;
    u.make = QV_LIBRARY_FUNCTION(lib, uchardet_new);
    u.handle = QV_LIBRARY_FUNCTION(lib, uchardet_handle_data);
    u.end = QV_LIBRARY_FUNCTION(lib, uchardet_data_end);
    u.charset = QV_LIBRARY_FUNCTION(lib, uchardet_get_charset);
    u.free = QV_LIBRARY_FUNCTION(lib, uchardet_delete);
    return u;
  }();
  const bool whole =
      library.make && library.handle && library.end && library.charset && library.free;
  return whole ? &library : nullptr;
}

}  // namespace

std::string SheetCodePage(const std::string& bytes) {
  // uchardet gives no confidence, and from a name or two it guesses at
  // random (a short Cyrillic sheet "is" Arabic): too few bytes outside
  // ASCII to go by is unsure.
  const auto high = std::count_if(bytes.begin(), bytes.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (high < kFewestBytesToGuessFrom) return {};
  const Uchardet* lib = LoadedUchardet();
  if (lib == nullptr) return {};
  const uchardet_t detector = lib->make();
  if (detector == nullptr) return {};
  std::string guess;
  if (lib->handle(detector, bytes.data(), bytes.size()) == 0) {
    lib->end(detector);
    const char* charset = lib->charset(detector);
    guess = charset != nullptr ? charset : "";
  }
  lib->free(detector);
  // Western guesses are all read as Windows-1252, which every ripping tool
  // on Windows wrote and which holds ISO-8859-1's letters.
  if (guess == "ISO-8859-1" || guess == "ISO-8859-15" || guess == "WINDOWS-1252" ||
      guess == "ASCII" || guess == "UTF-8")
    return {};
  return guess;
}

std::string SheetText(std::string bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
    bytes.erase(0, 3);
  } else if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) {
    const bool big_endian = bytes[0] == '\xFE';
    bytes = text::Utf16ToUtf8(std::string_view(bytes).substr(2), big_endian);
  } else if (!text::IsUtf8(bytes)) {
    const std::string code_page = SheetCodePage(bytes);
    std::optional<std::string> decoded;
    if (!code_page.empty()) decoded = text::CharsetToUtf8(bytes, code_page);
    // Only shown, never written back: a byte the code page leaves out is
    // better seen as U+FFFD than as an invisible control.
    bytes = decoded ? *decoded : text::Cp1252ToUtf8(bytes, text::Cp1252Gaps::kReplacement);
  }
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      // CRLF and a lone CR alike end a line.
      out += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

}  // namespace cdaudio
