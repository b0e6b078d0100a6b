// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of a table of contents, shared by its parts: the track and file
// statements (TocFileReader.cpp) and the CD-Text blocks (TocCdText.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cdaudio/Disc.h"
#include "platform/cdaudio/ImageFiles.h"
#include "platform/cdaudio/ImageLayout.h"
#include "platform/cdaudio/ImageTime.h"
#include "platform/cdaudio/TocFileReader.h"
#include "platform/cdaudio/TocLexer.h"

namespace cdaudio::toc {

// Frames in the parser are stereo samples, 588 to a sector; the F of M:S:F is a whole sector.
constexpr std::int64_t kFrames = std::int64_t(kFramesPerSector);

// One language block of CD-Text: the first one a table gives.
struct Texts {
  std::string title, performer;
};

// Reads with one token of lookahead: tok_ is the next token not yet consumed. Methods that return
// bool leave the reason in error_ when they fail, except Encoding(), whose caller reports it.
// Parse() collects tracks_, indexes_ and album_, and Finish() turns them into the disc.
class TocParser {
 public:
  // The lexer keeps a reference to the text, so the string must outlive the parser.
  TocParser(const std::string& path, const std::string& text)
      : name_(BaseName(path)), folder_(FolderOf(path)), lexer_(text) {}

  std::string Parse(Disc* disc);

 private:
  // A run of frames from one source. `from` counts frames into the file and is unused for silence.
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
    // While the track is still being read this is its length so far, which START relies on.
    std::int64_t Frames() const {
      std::int64_t n = 0;
      for (const Part& p : parts)
        n += p.frames;
      return n;
    }
  };

  std::string Where(int line) const { return name_ + " line " + std::to_string(line); }
  // Replaces any earlier error and names the current token, so call it before advancing.
  std::string Bad() {
    const std::string what = tok_.kind == Token::kEnd ? "the end" : "\"" + tok_.text + "\"";
    error_ = Where(tok_.line) + ": unexpected " + what;
    return error_;
  }
  // Keeps the first error, so a more general one from a caller cannot hide it. Returns false to
  // let callers fail in one statement.
  bool Fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }
  bool Advance() {
    std::string why;
    // The token's line is set before its text is read, so an unclosed string is reported where it
    // opens.
    if (!lexer_.Next(&tok_, &why)) return Fail(Where(tok_.line) + ": " + why);
    return true;
  }
  bool Expect(Token::Kind kind) {
    if (tok_.kind != kind) {
      Bad();
      return false;
    }
    return Advance();
  }
  bool IsWord(const char* w) const { return tok_.kind == Token::kWord && tok_.text == w; }
  bool IsSymbol(char c) const { return tok_.kind == Token::kSymbol && tok_.text[0] == c; }
  // Also tells whether an optional start or length follows, since no statement begins with a
  // number.
  bool IsTime() const { return tok_.kind == Token::kMsf || tok_.kind == Token::kNumber; }

  // The track and file statements (TocFileReader.cpp).
  bool Time(std::int64_t* frames);
  static std::int64_t SectorBytes(const std::string& mode);
  bool DataLength(std::int64_t sector_bytes, std::int64_t* sectors);
  bool DataFilePart(const std::string& w, const std::string& name, int line, std::int64_t offset,
                    std::int64_t sector_bytes, TrackInfo* t);
  bool File(const std::string& name, int line, Samples samples, std::int64_t offset, int* index);
  bool Track();
  bool FilePart(const std::string& w, int line, bool audio, std::int64_t sector_bytes,
                TrackInfo* t);
  static std::string TimeText(std::int64_t frames) { return FramesText(frames); }
  std::string Finish(Disc* disc);

  // The CD-Text blocks (TocCdText.cpp).
  bool CdText(Texts* into);
  bool Language(Texts* into);
  static bool Encoding(const std::string& word, TocEncoding* encoding);
  bool SkipBlock();

  // An INDEX statement: `track` is a position in tracks_, not a track number, and `offset` is in
  // frames from the track's start.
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
  int first_track_ = 1;
  std::vector<TrackInfo> tracks_;
  std::vector<IndexMark> indexes_;
  // From path, byte order and offset to the index in the layout's file list.
  std::map<std::pair<std::string, std::pair<int, std::int64_t>>, int> files_;
  std::shared_ptr<ImageLayout> layout_ = std::make_shared<ImageLayout>();
};

}  // namespace cdaudio::toc
