// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/CueSheetReader.h"

#include <dlfcn.h>
#include <libcue.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/cdaudio/CdTextFile.h"
#include "platform/cdaudio/ImageFiles.h"
#include "platform/cdaudio/ImageLayout.h"
#include "platform/cdaudio/ImageTime.h"

namespace cdaudio {

namespace {

constexpr std::size_t kMaxSheetBytes = 1 << 20;
// Eight language blocks of 256 packs, a header and a NUL.
constexpr std::size_t kMaxCdTextBytes = 8 * 256 * 18 + 5;
constexpr std::int64_t kFrames = std::int64_t(kFramesPerSector);

std::string Upper(std::string s) {
  for (char& c : s)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The word after the first of `rest` ("01 00:02:00" gives "00:02:00").
std::string SecondWord(const std::string& rest) {
  const std::size_t gap = rest.find_first_of(" \t");
  if (gap == std::string::npos) return {};
  const std::string after = Trim(rest.substr(gap));
  return after.substr(0, after.find_first_of(" \t"));
}

// What the sheet's lines say that libcue's interface does not give: the
// type of each FILE, the file each INDEX lies in (libcue misplaces the
// files of a sheet whose INDEX 00 is in the file before), the PREGAP it
// drops when a track also has an INDEX 00, and the line of each. libcue
// reads the sheet itself; this only indexes its lines.
struct SheetFile {
  int line = 0;
  std::string name;
  Samples declared = Samples::kDecoded;
};
struct SheetIndex {
  int number = 0;
  int file = -1;
  int line = 0;
};
struct SheetTrack {
  int line = 0;
  int number = 0;
  std::int64_t pregap = 0;  // sectors
  std::vector<SheetIndex> indexes;
};
struct SheetLines {
  SheetFile cdtext;  // CDTEXTFILE, when there is one
  std::vector<SheetFile> files;
  std::vector<SheetTrack> tracks;
  std::map<int, std::string> commands;  // line -> command, for messages
  std::string text;                     // for libcue: commands in upper case, names quoted
};

const std::set<std::string>& Commands() {
  static const std::set<std::string> kCommands = {
      "CATALOG",   "CDTEXTFILE", "FILE",     "FLAGS",    "INDEX",      "ISRC",
      "PERFORMER", "POSTGAP",    "PREGAP",   "REM",      "SONGWRITER", "TITLE",
      "TRACK",     "COMPOSER",   "ARRANGER", "MESSAGE",  "DISC_ID",    "GENRE",
      "TOC_INFO1", "TOC_INFO2",  "UPC_EAN",  "SIZE_INFO"};
  return kCommands;
}

bool TakesText(const std::string& command) {
  return command == "TITLE" || command == "PERFORMER" || command == "SONGWRITER" ||
         command == "COMPOSER" || command == "ARRANGER" || command == "MESSAGE" ||
         command == "CDTEXTFILE";
}

// Empty, or the line that is not a cue sheet's.
std::string IndexLines(const std::string& sheet, const std::string& text, SheetLines* out) {
  std::size_t from = 0;
  int line = 0;
  while (from < text.size()) {
    std::size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    const std::string raw = text.substr(from, to - from);
    from = to + 1;
    ++line;
    const std::size_t start = raw.find_first_not_of(" \t");
    if (start == std::string::npos) {
      out->text += '\n';
      continue;
    }
    const std::size_t word_end = std::min(raw.find_first_of(" \t", start), raw.size());
    const std::string command = Upper(raw.substr(start, word_end - start));
    std::string rest = Trim(raw.substr(word_end));
    if (Commands().count(command) == 0)
      return sheet + " line " + std::to_string(line) + ": not a cue sheet command";
    out->commands[line] = command;
    std::string given = raw.substr(0, start) + command + (rest.empty() ? "" : " " + rest);

    if (command == "REM") {
      // A comment, whatever follows: libcue refuses an unquoted GENRE or
      // DATE of several words, and the player keeps none of them.
      out->text += '\n';
      continue;
    }
    if (command == "FILE") {
      SheetFile f;
      f.line = line;
      std::string type;
      if (!rest.empty() && rest[0] == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string::npos)
          return sheet + " line " + std::to_string(line) + ": the file name has no closing quote";
        f.name = rest.substr(1, close - 1);
        type = Upper(Trim(rest.substr(close + 1)));
      } else {
        const std::size_t last = rest.find_last_of(" \t");
        if (last == std::string::npos)
          return sheet + " line " + std::to_string(line) + ": a FILE line needs a name and a type";
        f.name = Trim(rest.substr(0, last));
        type = Upper(Trim(rest.substr(last + 1)));
      }
      if (type == "BINARY") {
        f.declared = Samples::kLittleEndian;
      } else if (type == "MOTOROLA") {
        f.declared = Samples::kBigEndian;
      } else if (type.empty()) {
        return sheet + " line " + std::to_string(line) + ": a FILE line needs a name and a type";
      }
      // Some tools write FLAC or similar: whatever it is, libsndfile reads it.
      const bool known = type == "BINARY" || type == "MOTOROLA" || type == "WAVE" ||
                         type == "AIFF" || type == "MP3";
      given = raw.substr(0, start) + "FILE \"" + f.name + "\" " + (known ? type : "WAVE");
      out->files.push_back(f);
    } else if (command == "CDTEXTFILE") {
      std::string name = rest;
      name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
      out->cdtext = {line, name};
    }
    if (command == "TRACK") {
      SheetTrack t;
      t.line = line;
      t.number = std::atoi(rest.c_str());
      out->tracks.push_back(t);
    } else if (command == "INDEX" || command == "PREGAP" || command == "POSTGAP") {
      // libcue also takes a frame count, or frames past 74, for a time:
      // the one rule of both readers refuses them here, with the line.
      const std::string time = command == "INDEX" ? SecondWord(rest) : rest;
      const std::optional<std::int64_t> sectors = ParseImageTime(time);
      if (!time.empty() && !sectors)
        return sheet + " line " + std::to_string(line) + ": " + NotATime(time);
      if (out->tracks.empty()) {
        // libcue says what is wrong with a time before any track.
      } else if (command == "INDEX") {
        out->tracks.back().indexes.push_back(
            {std::atoi(rest.c_str()), int(out->files.size()) - 1, line});
      } else if (command == "PREGAP" && sectors) {
        out->tracks.back().pregap = *sectors;
      }
    } else if (TakesText(command) && !rest.empty() && rest[0] != '"') {
      // An unquoted name of several words, as hand-made sheets have.
      std::string quoted = rest;
      quoted.erase(std::remove(quoted.begin(), quoted.end(), '"'), quoted.end());
      given = raw.substr(0, start) + command + " \"" + quoted + "\"";
    }
    out->text += given + '\n';
  }
  return {};
}

// libcue reports what it cannot parse on stderr, a line at a time, and
// goes on. Its words are kept out of the user's terminal; whether it said
// anything is the answer. (Its line numbers count on across sheets.)
Cd* ParseQuietly(const std::string& text, bool* complained) {
  static std::mutex one_at_a_time;  // libcue's parser is not reentrant
  std::lock_guard<std::mutex> lock(one_at_a_time);
  *complained = false;
  std::FILE* capture = std::tmpfile();
  const int saved = capture != nullptr ? ::dup(2) : -1;
  std::fflush(stderr);
  if (saved >= 0) ::dup2(::fileno(capture), 2);
  Cd* cd = cue_parse_string(text.c_str());
  std::fflush(stderr);
  if (saved >= 0) {
    ::dup2(saved, 2);
    ::close(saved);
  }
  if (capture != nullptr) {
    std::fseek(capture, 0, SEEK_END);
    *complained = std::ftell(capture) > 0;
    std::fclose(capture);
  }
  return cd;
}

// The first line of `text` that libcue cannot parse: the shortest run of
// whole lines it complains about, each run made a whole sheet by a track of
// its own after it.
int FirstBadLine(const SheetLines& lines) {
  const std::string& text = lines.text;
  const int first_file = lines.files.empty() ? 1 << 30 : lines.files.front().line;
  std::vector<std::size_t> ends;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    ends.push_back(at + 1);
  if (ends.empty() || ends.back() != text.size()) ends.push_back(text.size());
  std::size_t low = 0, high = ends.size() - 1;  // lines [0, high] fail
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    bool complained = false;
    const int last = int(mid) + 1;
    // A track needs an index before the next one starts.
    bool open_track = false;
    for (const SheetTrack& t : lines.tracks) {
      if (t.line > last) break;
      open_track = t.indexes.empty() || t.indexes.front().line > last;
    }
    const std::string tail = std::string(last >= first_file ? "" : "FILE \"end\" BINARY\n") +
                             (open_track ? "INDEX 01 00:00:00\n" : "") +
                             "TRACK 99 AUDIO\nINDEX 01 00:00:00\n";
    if (Cd* cd = ParseQuietly(text.substr(0, ends[mid]) + tail, &complained)) cd_delete(cd);
    if (complained) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return int(high) + 1;
}

struct CdDeleter {
  void operator()(Cd* cd) const { cd_delete(cd); }
};

// libcdio exports a cdtext_get of its own, and a plain call goes to the
// library the dynamic linker meets first. libcue's is looked up in libcue.
using CdtextGet = const char* (*)(Pti, const Cdtext*);
CdtextGet LibcueCdtextGet() {
  static const CdtextGet get = [] {
    void* lib = nullptr;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&cue_parse_string), &info) != 0 &&
        info.dli_fname != nullptr)
      lib = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    void* symbol = lib != nullptr ? ::dlsym(lib, "cdtext_get") : nullptr;
    if (symbol == nullptr) {
      lib = ::dlopen("libcue.so.2", RTLD_NOW | RTLD_NOLOAD);
      symbol = lib != nullptr ? ::dlsym(lib, "cdtext_get") : nullptr;
    }
    return reinterpret_cast<CdtextGet>(symbol);
  }();
  return get;
}

std::string Text(Cdtext* cdtext, Pti pti) {
  const CdtextGet get = LibcueCdtextGet();
  if (cdtext == nullptr || get == nullptr) return {};
  const char* s = get(pti, cdtext);
  return s == nullptr ? std::string() : Trim(s);
}

// Silence inserted into the files' sound at a point of one file.
struct Gap {
  std::int64_t at = 0;  // frame in the file
  std::int64_t frames = 0;
  std::size_t track = 0;  // whose it is, in sheet order
};

// A raw file's sectors are 2352 bytes of sound, or of a data track of that
// mode; the data modes with shorter sectors keep only their user data.
constexpr std::int64_t kRawSectorBytes = 2352;
std::int64_t SectorBytes(int mode) {
  switch (mode) {
    case MODE_MODE1:
    case MODE_MODE2_FORM1:
      return 2048;
    case MODE_MODE2:
      return 2336;
    case MODE_MODE2_FORM2:
      return 2324;
    case MODE_MODE2_FORM_MIX:
      return 2332;
    default:
      return kRawSectorBytes;
  }
}

// From the sheet's frame `at` of a file on (588 a sector), its sectors are
// `sector_bytes` long, starting at its byte `byte`.
struct Stretch {
  std::int64_t at = 0;
  std::int64_t byte = 0;
  std::int64_t sector_bytes = kRawSectorBytes;
};

// How many of the sheet's frames a file of `bytes` holds: whole sectors of
// a data track, any frame of sound.
std::int64_t SheetFrames(const std::vector<Stretch>& stretches, std::int64_t bytes) {
  std::size_t k = stretches.size() - 1;
  while (k > 0 && stretches[k].byte > bytes)
    --k;
  const Stretch& s = stretches[k];
  const std::int64_t left = bytes - s.byte;
  return s.at + (s.sector_bytes == kRawSectorBytes ? left / 4 : left / s.sector_bytes * kFrames);
}

// Adds `frames` of file `file` from the sheet's frame `from` of it: the
// sound where its sectors are whole, silence for a data track of shorter
// sectors (never played, only its length counts).
void AddFilePart(const std::vector<Stretch>& stretches, int file, std::int64_t from,
                 std::int64_t frames, ImageLayout* layout) {
  const std::int64_t end = from + frames;
  for (std::size_t k = 0; k < stretches.size() && from < end; ++k) {
    const Stretch& s = stretches[k];
    const std::int64_t until = k + 1 < stretches.size() ? std::min(end, stretches[k + 1].at) : end;
    if (until <= from) continue;
    if (s.sector_bytes == kRawSectorBytes)
      layout->Add({until - from, file, s.byte / 4 + (from - s.at)});
    else
      layout->Add({until - from, -1, 0});
    from = until;
  }
}

// A CDTEXTFILE's names below the sheet's own. The disc plays without them:
// empty, or the note that says why they are missing.
std::string ReadCdTextFile(const std::string& sheet, const std::string& folder,
                           const SheetFile& file, const Toc& toc, DiscNames* names) {
  std::string expected, bytes, why;
  const std::string found = FindNamedFile(folder, file.name, &expected);
  const std::string named = " (named by " + sheet + " line " + std::to_string(file.line) + ")";
  const std::string without = "; the disc plays without its names";
  // Another file of the same stem (the audio) stands in for no CD-Text.
  if (found.empty() || ExtensionOf(found) != ExtensionOf(expected))
    return BaseName(expected) + ": no such file" + named + without;
  if (!ReadSmallFile(found, kMaxCdTextBytes, &bytes, &why))
    return BaseName(found) + ": " + why + named + without;
  DiscNames from_file;
  if (!NamesFromCdTextFile(std::move(bytes), toc, &from_file, &why))
    return BaseName(found) + ": " + why + named + without;
  *names = NamesOver(std::move(*names), from_file);
  return {};
}

}  // namespace

std::string ReadCueSheet(const std::string& path, Disc* disc) {
  const std::string sheet = BaseName(path);
  std::string bytes, why;
  if (!ReadSmallFile(path, kMaxSheetBytes, &bytes, &why)) return sheet + ": " + why;
  // UTF-16 is text with NUL bytes: looked at once decoded.
  const std::string text = SheetText(std::move(bytes));
  if (text.find('\0') != std::string::npos) return sheet + ": not a cue sheet (binary data)";
  SheetLines lines;
  if (std::string p = IndexLines(sheet, text, &lines); !p.empty()) return p;

  if (lines.tracks.empty()) return sheet + ": no tracks in it";
  bool complained = false;
  const std::unique_ptr<Cd, CdDeleter> cd(ParseQuietly(lines.text, &complained));
  if (complained) {
    const int line = FirstBadLine(lines);
    const auto c = lines.commands.find(line);
    return sheet + " line " + std::to_string(line) + ": malformed " +
           (c != lines.commands.end() ? c->second + " line" : "line");
  }
  if (cd == nullptr || cd_get_ntrack(cd.get()) != int(lines.tracks.size()))
    return sheet + ": not a cue sheet that can be read";
  if (lines.files.empty()) return sheet + ": no FILE line";

  // The files, in the sheet's order: each is the disc's sound after the one
  // before it.
  const std::string folder = FolderOf(path);
  auto layout = std::make_shared<ImageLayout>();
  for (const SheetFile& f : lines.files) {
    std::string expected;
    const std::string found = FindNamedFile(folder, f.name, &expected);
    const std::string named = " (named by " + sheet + " line " + std::to_string(f.line) + ")";
    if (found.empty()) return BaseName(expected) + ": no such file" + named;
    AudioFile audio;
    if (std::string p = ProbeAudioFile(found, f.declared, 0, &audio); !p.empty())
      return BaseName(found) + ": " + p + named;
    layout->files.push_back(audio);
  }

  // Each track's first index and INDEX 01, as (file, frame in the file).
  struct Place {
    int file = -1;
    std::int64_t at = 0;
    int line = 0;
  };
  const std::size_t count = lines.tracks.size();
  std::vector<Place> first(count), one(count);
  std::vector<std::vector<Gap>> gaps(layout->files.size());
  for (std::size_t i = 0; i < count; ++i) {
    const SheetTrack& st = lines.tracks[i];
    const ::Track* t = cd_get_track(cd.get(), int(i) + 1);
    bool have_one = false, have_first = false;
    for (const SheetIndex& x : st.indexes) {
      const long value = x.number >= 0 && x.number <= 99 ? track_get_index(t, x.number) : -1;
      if (value < 0 || x.file < 0) continue;
      const Place p{x.file, std::int64_t(value) * kFrames, x.line};
      if (!have_first) {
        first[i] = p;
        have_first = true;
      }
      if (x.number == 1) {
        one[i] = p;
        have_one = true;
      }
    }
    if (!have_one)
      return sheet + " line " + std::to_string(st.line) + ": track " + std::to_string(st.number) +
             " has no INDEX 01";
    // The track's pregap silence, and the postgap of the track before, come
    // just before its first index.
    const long post = i > 0 ? track_get_zero_post(cd_get_track(cd.get(), int(i))) : -1;
    const std::int64_t silence = (std::max<std::int64_t>(0, post) + st.pregap) * kFrames;
    gaps[std::size_t(first[i].file)].push_back({first[i].at, silence, i});
  }
  // Where each file's sectors change size, and so how long each file is as
  // the sheet counts (a sector, of whatever size, is 588 frames there).
  std::vector<std::vector<Stretch>> stretches(layout->files.size());
  std::vector<std::int64_t> sheet_frames(layout->files.size());
  auto sector_bytes = [&cd](std::size_t track) {
    return SectorBytes(track_get_mode(cd_get_track(cd.get(), int(track) + 1)));
  };
  std::size_t going_on = 0;  // the track whose sectors begin the file
  for (std::size_t j = 0; j < layout->files.size(); ++j) {
    const AudioFile& f = layout->files[j];
    const bool raw = f.samples == Samples::kLittleEndian || f.samples == Samples::kBigEndian;
    std::vector<Stretch>& s = stretches[j];
    s.push_back({0, 0, raw ? sector_bytes(going_on) : kRawSectorBytes});
    for (std::size_t i = 0; i < count; ++i) {
      if (first[i].file != int(j)) continue;
      going_on = i;
      if (!raw) continue;
      const std::int64_t size = sector_bytes(i);
      if (first[i].at == s.back().at)
        s.back().sector_bytes = size;
      else if (size != s.back().sector_bytes)
        s.push_back({first[i].at,
                     s.back().byte + (first[i].at - s.back().at) / kFrames * s.back().sector_bytes,
                     size});
    }
    sheet_frames[j] = SheetFrames(s, f.frames * 4);
  }

  if (const long post = track_get_zero_post(cd_get_track(cd.get(), int(count))); post > 0) {
    const std::size_t last = layout->files.size() - 1;
    gaps[last].push_back({sheet_frames[last], std::int64_t(post) * kFrames, count});
  }

  // Lay the files and the gaps end to end.
  std::vector<std::int64_t> file_start(layout->files.size());
  for (std::size_t j = 0; j < layout->files.size(); ++j) {
    const std::int64_t length = sheet_frames[j];
    file_start[j] = layout->Frames();
    std::stable_sort(gaps[j].begin(), gaps[j].end(),
                     [](const Gap& a, const Gap& b) { return a.at < b.at; });
    std::int64_t cursor = 0;
    for (const Gap& g : gaps[j]) {
      AddFilePart(stretches[j], int(j), cursor, g.at - cursor, layout.get());
      layout->Add({g.frames, -1, 0});
      cursor = g.at;
    }
    AddFilePart(stretches[j], int(j), cursor, length - cursor, layout.get());
  }

  if (layout->Frames() > kMaxImageFrames)
    return sheet + ": " + FramesText(layout->Frames()) + " of audio, longer than any disc";

  Toc toc;
  std::vector<TrackText> texts;
  for (std::size_t i = 0; i < count; ++i) {
    const Place& p = one[i];
    // A track may start at the very end of a file when the next file goes
    // on with it, never past it, nor at the end of the last one.
    for (const Place* q : {static_cast<const Place*>(&first[i]), &p}) {
      const AudioFile& f = layout->files[std::size_t(q->file)];
      const std::int64_t length = sheet_frames[std::size_t(q->file)];
      const bool last_file = std::size_t(q->file) + 1 == layout->files.size();
      if (q->at > length || (q == &p && last_file && q->at >= length))
        return sheet + " line " + std::to_string(q->line) + ": track " +
               std::to_string(lines.tracks[i].number) + " starts at " + FramesText(q->at) +
               ", after the end of " + BaseName(f.path) + " (" + FramesText(length) + ")";
    }
    std::int64_t at = file_start[std::size_t(p.file)] + p.at;
    for (const Gap& g : gaps[std::size_t(p.file)])
      if (g.at < p.at || (g.at == p.at && g.track <= i)) at += g.frames;
    const ::Track* t = cd_get_track(cd.get(), int(i) + 1);
    toc.tracks.push_back(
        {lines.tracks[i].number, std::int32_t(at / kFrames), track_get_mode(t) == MODE_AUDIO});
    texts.push_back(
        {Text(track_get_cdtext(t), PTI_TITLE), Text(track_get_cdtext(t), PTI_PERFORMER)});
  }
  toc.leadout = std::int32_t((layout->Frames() + kFrames - 1) / kFrames);
  if (std::string p = toc.Problem(); !p.empty()) return sheet + ": damaged (" + p + ")";
  if (!toc.HasAudio()) return sheet + ": no audio tracks in it";

  Cdtext* album = cd_get_cdtext(cd.get());
  disc->names = NamesFromCdText(Text(album, PTI_PERFORMER), Text(album, PTI_TITLE), texts);
  disc->note.clear();
  if (!lines.cdtext.name.empty())
    disc->note = ReadCdTextFile(sheet, folder, lines.cdtext, toc, &disc->names);
  disc->toc = std::move(toc);
  disc->open_source = [layout] { return MakeImageSource(layout); };
  return {};
}

}  // namespace cdaudio
