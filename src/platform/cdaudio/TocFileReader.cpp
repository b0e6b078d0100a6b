// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/TocFileReader.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cdaudio/ImageFiles.h"
#include "platform/cdaudio/ImageLayout.h"
#include "platform/text/Utf8.h"

namespace cdaudio {

namespace {

// Reads a text table of contents that describes a disc image. ReadTocFile loads the text, and
// TocParser pulls tokens from Lexer one at a time, keeping the next unread one in tok_. Each TRACK
// becomes a list of parts, stretches of a file or of silence, and audio files are probed as they
// are named. Finish then lays the parts end to end, turns frame positions into sectors and fills
// in the Disc. Problems travel as text, with an empty string for success.
constexpr std::size_t kMaxTocBytes = 1 << 20;
// A signed copy, so that arithmetic with signed 64-bit lengths stays signed.
constexpr std::int64_t kFrames = std::int64_t(kFramesPerSector);

// An M:S:F with seconds above 59 or frames above 74 keeps its text but has the value -1, which
// lets the parser quote it when refusing it.
struct Token {
  enum Kind { kEnd, kWord, kString, kNumber, kMsf, kOffset, kSymbol } kind = kEnd;
  std::string text;        // the word, the string's bytes, the digits, the symbol
  std::int64_t value = 0;  // numbers and offsets; sectors for M:S:F
  int line = 0;
};

// Keeps a reference to the text and not a copy, so the text must outlive the lexer.
class Lexer {
 public:
  explicit Lexer(const std::string& text) : text_(text) {}

  // False with `why` on a string without its end.
  bool Next(Token* t, std::string* why) {
    // Skipping comes before the line is noted, so a token carries the line it begins on and not
    // that of the token before.
    SkipSpaceAndComments();
    t->line = line_;
    t->text.clear();
    t->value = 0;
    if (at_ >= text_.size()) {
      t->kind = Token::kEnd;
      return true;
    }
    const char c = text_[at_];
    if (c == '"') return String(t, why);
    if (std::isdigit(static_cast<unsigned char>(c))) {
      Number(t);
      return true;
    }
    // The digits after the sign form the value: "#100" gives 100, and a sign with no digits gives
    // 0.
    if (c == '#') {
      ++at_;
      t->kind = Token::kOffset;
      t->value = Digits();
      return true;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t->kind = Token::kWord;
      while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                    text_[at_] == '_' || text_[at_] == '/'))
        t->text += text_[at_++];
      return true;
    }
    t->kind = Token::kSymbol;
    t->text = std::string(1, c);
    ++at_;
    return true;
  }

 private:
  void SkipSpaceAndComments() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') {
        ++line_;
        ++at_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
      } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
        while (at_ < text_.size() && text_[at_] != '\n')
          ++at_;
      } else {
        break;
      }
    }
  }

  std::int64_t Digits() {
    std::int64_t v = 0;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      // Once v reaches 2^50 further digits are consumed but not added, which keeps v itself from
      // overflowing on an endless row of digits.
      if (v < (std::int64_t(1) << 50)) v = v * 10 + (text_[at_] - '0');
      ++at_;
    }
    return v;
  }

  // Reads as far as a full M:S:F would go and falls back to the first number when a colon or its
  // digits are missing. "5:30" therefore yields the number 5, with the colon and 30 left for later
  // calls.
  void Number(Token* t) {
    const std::size_t begin = at_;
    const std::int64_t first = Digits();
    // M:S:F needs two colons, each followed by digits; "0 : EN" in a
    // language map is a number and a symbol.
    std::size_t probe = at_;
    std::int64_t parts[2] = {0, 0};
    bool msf = true;
    for (std::int64_t& part : parts) {
      if (probe + 1 < text_.size() && text_[probe] == ':' &&
          std::isdigit(static_cast<unsigned char>(text_[probe + 1]))) {
        at_ = probe + 1;
        part = Digits();
        probe = at_;
      } else {
        msf = false;
        break;
      }
    }
    if (msf) {
      t->kind = Token::kMsf;
      // The value is in sectors: 1:02:03 gives 4500 + 150 + 3 = 4653.
      t->value = first * 4500 + parts[0] * 75 + parts[1];
      if (parts[0] > 59 || parts[1] > 74) t->value = -1;
    } else {
      // One colon group may have been consumed already, so the position returns to the start and
      // moves over the first number alone.
      at_ = begin;
      Digits();
      t->kind = Token::kNumber;
      t->value = first;
    }
    t->text = text_.substr(begin, at_ - begin);
  }

  bool String(Token* t, std::string* why) {
    t->kind = Token::kString;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c == '\n') ++line_;
      // The character after a backslash is consumed here, before the loop tests for a closing
      // quote, so an escaped quote stays in the string.
      if (c == '\\' && at_ < text_.size()) {
        const char e = text_[at_];
        // Up to three octal digits give one byte: \351 is 3 * 64 + 5 * 8 + 1 = 233. The bytes are
        // kept raw, and their encoding is settled later by TocStringToUtf8.
        if (e >= '0' && e <= '7') {
          int v = 0;
          for (int k = 0; k < 3 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7';
               ++k)
            v = v * 8 + (text_[at_++] - '0');
          c = char(v);
        } else {
          ++at_;
          c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
      }
      t->text += c;
    }
    if (at_ >= text_.size()) {
      *why = "a string without its closing quote";
      return false;
    }
    ++at_;
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

// One language block of CD-Text: the first one a table gives.
struct Texts {
  std::string title, performer;
};

// A recursive descent parser for a single use. The methods that read a construct leave tok_ on the
// first token after it, and when one returns false the reason is in error_. The text given to the
// constructor must outlive the parser, because the lexer refers to it.
class TocParser {
 public:
  TocParser(const std::string& path, const std::string& text)
      : name_(BaseName(path)), folder_(FolderOf(path)), lexer_(text) {}

  std::string Parse(Disc* disc) {
    if (!Advance()) return error_;
    while (tok_.kind != Token::kEnd) {
      if (tok_.kind != Token::kWord) return Bad();
      const std::string w = tok_.text;
      // The disc type is accepted and dropped; whether there is audio is decided track by track.
      if (w == "CD_DA" || w == "CD_ROM" || w == "CD_ROM_XA" || w == "CD_I") {
        if (!Advance()) return error_;
      } else if (w == "CATALOG") {
        if (!Advance() || !Expect(Token::kString)) return error_;
      } else if (w == "CD_TEXT") {
        if (!Advance() || !CdText(&album_)) return error_;
      } else if (w == "TRACK") {
        if (!Track()) return error_;
      } else {
        return Bad();
      }
    }
    return Finish(disc);
  }

 private:
  // A run of frames laid into the disc; `from` is the frame in the file where it begins, and
  // `file` indexes the layout's files.
  struct Part {
    std::int64_t frames = 0;
    int file = -1;  // -1: silence
    std::int64_t from = 0;
    int line = 0;
    bool open_ended = false;  // no length given: to the end of the file
  };
  struct TrackInfo {
    bool audio = true;
    std::int64_t start = 0;  // frames from the track's beginning to its INDEX 01
    int line = 0;
    Texts text;
    std::vector<Part> parts;
    // The track's whole length, including what lies before its INDEX 01.
    std::int64_t Frames() const {
      std::int64_t n = 0;
      for (const Part& p : parts)
        n += p.frames;
      return n;
    }
  };

  std::string Where(int line) const { return name_ + " line " + std::to_string(line); }
  std::string Bad() {
    const std::string what = tok_.kind == Token::kEnd ? "the end" : "\"" + tok_.text + "\"";
    error_ = Where(tok_.line) + ": unexpected " + what;
    return error_;
  }
  // Keeps an earlier message if there is one, and returns false so that callers can fail and
  // return in one statement.
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }
  bool Advance() {
    std::string why;
    if (!lexer_.Next(&tok_, &why)) return Fail(Where(tok_.line) + ": " + why);
    return true;
  }
  // Consumes the token when it matches, so a caller that needs its text has to copy it beforehand.
  bool Expect(Token::Kind kind) {
    if (tok_.kind != kind) {
      Bad();
      return false;
    }
    return Advance();
  }
  bool IsWord(const char* w) const { return tok_.kind == Token::kWord && tok_.text == w; }
  bool IsSymbol(char c) const { return tok_.kind == Token::kSymbol && tok_.text[0] == c; }
  bool IsTime() const { return tok_.kind == Token::kMsf || tok_.kind == Token::kNumber; }

  // A time in frames: M:S:F, or a count of samples.
  bool Time(std::int64_t* frames) {
    if (!IsTime()) {
      Bad();
      return false;
    }
    // The lexer makes no negative numbers, so a negative value can be nothing but its mark for a
    // bad M:S:F. Of good ones, 00:02:00 is 150 sectors and becomes 88200 frames, while a bare
    // 88200 is taken as frames already.
    if (tok_.value < 0) return Fail(Where(tok_.line) + ": " + tok_.text + " is not a time");
    *frames = tok_.kind == Token::kMsf ? tok_.value * kFrames : tok_.value;
    return Advance();
  }

  // { ... } with nested braces, keeping the first language block's texts.
  bool CdText(Texts* into) {
    if (!IsSymbol('{')) return Bad(), false;
    if (!Advance()) return false;
    bool taken = false;
    while (!IsSymbol('}')) {
      if (tok_.kind == Token::kEnd) return Bad(), false;
      if (IsWord("LANGUAGE_MAP")) {
        if (!Advance() || !SkipBlock()) return false;
      } else if (IsWord("LANGUAGE")) {
        if (!Advance() || !Expect(Token::kNumber)) return false;
        // Later languages are parsed in full for their syntax, but with nowhere to store the
        // texts; otherwise the last block would replace the first.
        if (!Language(taken ? nullptr : into)) return false;
        taken = true;
      } else {
        return Bad(), false;
      }
    }
    return Advance();
  }

  // Reads pairs of a key and either a string or a block in braces. Only TITLE and PERFORMER
  // strings are kept, and a null `into` drops those as well.
  bool Language(Texts* into) {
    if (!IsSymbol('{')) return Bad(), false;
    if (!Advance()) return false;
    while (!IsSymbol('}')) {
      if (tok_.kind != Token::kWord) return Bad(), false;
      const std::string key = tok_.text;
      if (!Advance()) return false;
      if (tok_.kind == Token::kString) {
        if (into != nullptr && key == "TITLE") into->title = TocStringToUtf8(tok_.text);
        if (into != nullptr && key == "PERFORMER") into->performer = TocStringToUtf8(tok_.text);
        if (!Advance()) return false;
      } else if (!SkipBlock()) {
        return false;
      }
    }
    return Advance();
  }

  // Counts braces until the first one is matched, then stops on the token after it. Braces inside
  // quotes do not count, since the lexer delivers them as part of a string.
  bool SkipBlock() {
    if (!IsSymbol('{')) return Bad(), false;
    int depth = 0;
    do {
      // Without this test an unclosed block would loop for ever, as the lexer keeps returning the
      // end.
      if (tok_.kind == Token::kEnd) return Bad(), false;
      if (IsSymbol('{')) ++depth;
      if (IsSymbol('}')) --depth;
      if (!Advance()) return false;
    } while (depth > 0);
    return true;
  }

  // The file a table names, probed once however often it is named.
  bool File(const std::string& name, int line, Samples samples, std::int64_t offset, int* index) {
    std::string expected;
    const std::string found = FindNamedFile(folder_, name, &expected);
    const std::string named = " (named by " + Where(line) + ")";
    if (found.empty()) return Fail(BaseName(expected) + ": no such file" + named);
    // Byte order and offset belong to the key because the same file read with other values is a
    // different piece of audio, and needs its own probe and entry.
    const auto key = std::make_pair(found, std::make_pair(int(samples), offset));
    if (const auto it = files_.find(key); it != files_.end()) {
      *index = it->second;
      return true;
    }
    AudioFile audio;
    if (std::string p = ProbeAudioFile(found, samples, offset, &audio); !p.empty())
      return Fail(BaseName(found) + ": " + p + named);
    // Entries are only appended, so an index handed out earlier, in files_ or in a part, stays
    // valid.
    layout_->files.push_back(audio);
    *index = int(layout_->files.size()) - 1;
    files_[key] = *index;
    return true;
  }

  // Starts on the word TRACK, reads the mode, then takes statements until the next TRACK or the
  // end. The track joins tracks_ after its last statement, so a failure part way adds nothing.
  bool Track() {
    TrackInfo t;
    t.line = tok_.line;
    if (!Advance()) return false;
    if (tok_.kind != Token::kWord) return Bad(), false;
    const std::string mode = tok_.text;
    t.audio = mode == "AUDIO";
    if (!Advance()) return false;
    if (IsWord("RW") || IsWord("RW_RAW")) {
      if (!Advance()) return false;
    }
    // Bytes per sector as stored in the file, for turning byte counts of data into sectors: in
    // MODE1, 204800 bytes are 100 sectors. Audio and the modes not named here use 2352.
    const std::int64_t sector_bytes = mode == "MODE1" || mode == "MODE2_FORM1" ? 2048
                                      : mode == "MODE2"                        ? 2336
                                      : mode == "MODE2_FORM2"                  ? 2324
                                                                               : 2352;
    while (tok_.kind != Token::kEnd && !IsWord("TRACK")) {
      if (tok_.kind != Token::kWord) return Bad(), false;
      // Advance overwrites tok_, so the statement's word and line are copied before it.
      const std::string w = tok_.text;
      const int line = tok_.line;
      if (!Advance()) return false;
      if (w == "NO") {
        if (!IsWord("COPY") && !IsWord("PRE_EMPHASIS")) return Bad(), false;
        if (!Advance()) return false;
      } else if (w == "COPY" || w == "PRE_EMPHASIS" || w == "TWO_CHANNEL_AUDIO" ||
                 w == "FOUR_CHANNEL_AUDIO") {
      } else if (w == "ISRC") {
        if (!Expect(Token::kString)) return false;
      } else if (w == "CD_TEXT") {
        if (!CdText(&t.text)) return false;
      } else if (w == "PREGAP") {
        std::int64_t n = 0;
        if (!Time(&n)) return false;
        if (!t.parts.empty()) return Fail(Where(line) + ": PREGAP must come first in its track");
        // The gap is a silent part of the track itself, and the start moves behind it: with PREGAP
        // 00:02:00, INDEX 01 lies 88200 frames in.
        t.parts.push_back({n, -1, 0, line});
        t.start = n;
      } else if (w == "SILENCE" || w == "ZERO") {
        while (tok_.kind == Token::kWord)  // ZERO's data mode and sub-channel mode
          if (!Advance()) return false;
        std::int64_t n = 0;
        if (!Time(&n)) return false;
        if (!t.audio && tok_.kind != Token::kMsf) n = n / sector_bytes * kFrames;
        t.parts.push_back({n, -1, 0, line});
      } else if (w == "FILE" || w == "AUDIOFILE" || w == "DATAFILE" || w == "FIFO") {
        if (!FilePart(w, line, t.audio, sector_bytes, &t)) return false;
      } else if (w == "START") {
        // START without a time puts INDEX 01 after the parts listed so far; a time, when given,
        // replaces that and counts from the track's beginning.
        t.start = t.Frames();
        if (IsTime() && !Time(&t.start)) return false;
      } else if (w == "INDEX") {
        std::int64_t n = 0;
        if (!Time(&n)) return false;
        // The current track is not in tracks_ yet, so the size is the index it will get. The check
        // waits for Finish, because parts that lengthen the track may still follow.
        indexes_.push_back({tracks_.size(), n, line});
      } else {
        error_ = Where(line) + ": unexpected \"" + w + "\"";
        return false;
      }
    }
    tracks_.push_back(std::move(t));
    return true;
  }

  bool FilePart(const std::string& w, int line, bool audio, std::int64_t sector_bytes,
                TrackInfo* t) {
    if (w == "FIFO") return Fail(Where(line) + ": a FIFO as a source is not supported");
    if (tok_.kind != Token::kString) return Bad(), false;
    const std::string name = tok_.text;
    if (!Advance()) return false;
    bool swap = false;
    std::int64_t offset = 0;
    // SWAP and the offset may come in either order; of several offsets the last one counts.
    while (IsWord("SWAP") || tok_.kind == Token::kOffset) {
      if (IsWord("SWAP")) swap = true;
      if (tok_.kind == Token::kOffset) offset = tok_.value;
      if (!Advance()) return false;
    }
    if (w == "DATAFILE" || !audio) {
      // A data track plays as silence; only its length matters.
      std::int64_t sectors = -1;
      if (IsTime()) {
        sectors = tok_.kind == Token::kMsf ? tok_.value : tok_.value / sector_bytes;
        if (!Advance()) return false;
        if (w != "DATAFILE" && IsTime()) {  // a data FILE's start, then its length
          sectors = tok_.kind == Token::kMsf ? tok_.value : tok_.value / sector_bytes;
          if (!Advance()) return false;
        }
      }
      if (sectors < 0) {
        std::string expected, why;
        const std::string found = FindNamedFile(folder_, name, &expected);
        const int fd = found.empty() ? -1 : OpenRegularFile(found, &why);
        if (fd < 0)
          return Fail(BaseName(expected) + ": " + (found.empty() ? "no such file" : why) +
                      " (named by " + Where(line) + ")");
        struct stat st {};
        ::fstat(fd, &st);
        ::close(fd);
        // With no length given, what follows the offset counts, less an incomplete last sector:
        // 2049000 bytes of MODE1 without an offset give 1000 sectors.
        sectors = (std::int64_t(st.st_size) - offset) / sector_bytes;
      }
      t->parts.push_back({sectors * kFrames, -1, 0, line});
      return true;
    }
    int index = -1;
    if (!File(name, line, swap ? Samples::kLittleEndian : Samples::kBigEndian, offset, &index))
      return false;
    std::int64_t start = 0;
    // The start is required and the length after it is optional.
    if (!Time(&start)) return false;
    Part p{0, index, start, line, true};
    if (IsTime()) {
      if (!Time(&p.frames)) return false;
      p.open_ended = false;
    }
    const AudioFile& f = layout_->files[std::size_t(index)];
    // A start exactly at the file's end passes and can give an empty part. A stated length that
    // runs past the end is not refused here; Finish decides on it, once it is known whether the
    // part is the disc's last.
    if (start > f.frames)
      return Fail(Where(line) + ": " + BaseName(f.path) + " has no audio at " + TimeText(start) +
                  ", it ends at " + TimeText(f.frames));
    if (p.open_ended) p.frames = f.frames - start;
    t->parts.push_back(p);
    return true;
  }

  // Used for messages, so a part of a sector is simply dropped: 1000 frames read as 00:00:01.
  static std::string TimeText(std::int64_t frames) {
    const Msf m = ToMsf(std::int32_t(frames / kFrames));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", m.minutes, m.seconds, m.frames);
    return text;
  }

  // Checks what needs the whole table, then builds the result. Shortened audio has to be dealt
  // with first, since the track lengths and the lead-out below are summed from the parts.
  std::string Finish(Disc* disc) {
    if (tracks_.empty()) return name_ + ": no tracks in it";
    // Audio that ends a little before the table says (tools round the last
    // frame differently) ends the disc there; anywhere else it would move
    // every track after it.
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
      for (std::size_t k = 0; k < tracks_[i].parts.size(); ++k) {
        Part& p = tracks_[i].parts[k];
        if (p.file < 0) continue;
        const AudioFile& f = layout_->files[std::size_t(p.file)];
        // A part from frame 0 with 10000 frames in a file of 9800 is short by 200.
        const std::int64_t short_by = p.from + p.frames - f.frames;
        if (short_by <= 0) continue;
        const bool last = i + 1 == tracks_.size() && k + 1 == tracks_[i].parts.size();
        if (!last)
          return BaseName(f.path) + ": ends at " + TimeText(f.frames) + ", before the part " +
                 Where(p.line) + " names does";
        // FilePart made sure that `from` is within the file, so the remaining length cannot fall
        // below zero.
        p.frames -= short_by;
        char note[64];
        std::snprintf(note, sizeof note, "%lld frames", static_cast<long long>(short_by));
        disc->note = BaseName(f.path) + ": the audio ends " + note +
                     " before the last track does; playing what is there";
      }
    }
    Toc toc;
    std::vector<TrackText> texts;
    std::int64_t at = 0;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
      const TrackInfo& t = tracks_[i];
      const std::int64_t length = t.Frames();
      // An audio track needs at least one frame after its start, while a data track may pass here
      // with none.
      if (t.start > length || (t.start == length && t.audio))
        return Where(t.line) + ": track " + std::to_string(i + 1) + " starts at " +
               TimeText(t.start) + ", beyond its audio (" + TimeText(length) + ")";
      for (const Part& p : t.parts)
        layout_->Add({p.frames, p.file, p.from});
      // `at` runs on in frames and each start is rounded down by itself, so the rounding does not
      // add up from track to track. Frame 1000 falls in sector 1.
      toc.tracks.push_back({int(i) + 1, std::int32_t((at + t.start) / kFrames), t.audio});
      texts.push_back({t.text.title, t.text.performer});
      at += length;
    }
    for (const auto& [track, offset, line] : indexes_) {
      const TrackInfo& t = tracks_[track];
      // INDEX times count from the track's START, so the start is added before comparing with the
      // whole length.
      if (t.start + offset >= t.Frames())
        return Where(line) + ": INDEX " + TimeText(offset) + " lies beyond its track";
    }
    // Rounded up, so that a last sector filled in part still belongs to the disc: 1000 frames need
    // 2 sectors.
    toc.leadout = std::int32_t((at + kFrames - 1) / kFrames);
    if (std::string p = toc.Problem(); !p.empty()) return name_ + ": damaged (" + p + ")";
    if (!toc.HasAudio()) return name_ + ": no audio tracks in it";
    disc->toc = std::move(toc);
    disc->names = NamesFromCdText(album_.performer, album_.title, texts);
    // The lambda captures this local pointer and not the parser, which is gone when ReadTocFile
    // returns. The shared ownership keeps the layout alive for as long as a source may be opened.
    auto layout = layout_;
    disc->open_source = [layout] { return MakeImageSource(layout); };
    return {};
  }

  // `track` counts from zero into tracks_, and `offset` is in frames.
  struct IndexMark {
    std::size_t track;
    std::int64_t offset;
    int line;
  };

  const std::string name_;
  const std::string folder_;
  Lexer lexer_;
  Token tok_;
  std::string error_;
  Texts album_;
  std::vector<TrackInfo> tracks_;
  std::vector<IndexMark> indexes_;
  std::map<std::pair<std::string, std::pair<int, std::int64_t>>, int> files_;
  std::shared_ptr<ImageLayout> layout_ = std::make_shared<ImageLayout>();
};

}  // namespace

// The choice is made for the string as a whole: one invalid sequence makes all of it Latin-1,
// where the byte 233 stands for é.
std::string TocStringToUtf8(const std::string& bytes) {
  return text::IsUtf8(bytes) ? bytes : text::Latin1ToUtf8(bytes);
}

std::string ReadTocFile(const std::string& path, Disc* disc) {
  std::string bytes, why;
  if (!ReadSmallFile(path, kMaxTocBytes, &bytes, &why)) return BaseName(path) + ": " + why;
  // A zero byte marks the file as something other than text, for instance an image named by
  // mistake.
  if (bytes.find('\0') != std::string::npos)
    return BaseName(path) + ": not a table of contents (binary data)";
  // Line ends as Windows writes them read as any other.
  for (char& c : bytes)
    if (c == '\r') c = ' ';
  // Parsing fills a separate Disc, so the caller's stays as it was when the table is refused.
  Disc read;
  TocParser parser(path, bytes);
  if (std::string p = parser.Parse(&read); !p.empty()) return p;
  *disc = std::move(read);
  return {};
}

}  // namespace cdaudio
