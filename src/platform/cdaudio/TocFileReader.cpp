// SPDX-License-Identifier: GPL-3.0-or-later
// A table of contents read: its track and file statements, and the disc they
// make. Its tokens are in TocLexer.cpp, its CD-Text blocks in TocCdText.cpp.
#include "platform/cdaudio/TocFileReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/cdaudio/ImageFiles.h"
#include "platform/cdaudio/ImageLayout.h"
#include "platform/cdaudio/ImageTime.h"
#include "platform/cdaudio/TocParser.h"

namespace cdaudio {

namespace {

constexpr std::size_t kMaxTocBytes = 1 << 20;

}  // namespace

namespace toc {

// Statements for the whole disc come before the first TRACK. Track() reads on to the next TRACK or
// the end, so a CD_TEXT after that point belongs to a track, not to the album.
std::string TocParser::Parse(Disc* disc) {
  if (!Advance()) return error_;
  while (tok_.kind != Token::kEnd) {
    if (tok_.kind != Token::kWord) return Bad();
    const std::string w = tok_.text;
    // The disc type is accepted and dropped; each TRACK names its own mode.
    if (w == "CD_DA" || w == "CD_ROM" || w == "CD_ROM_XA" || w == "CD_I") {
      if (!Advance()) return error_;
    } else if (w == "FIRST_TRACK_NO") {
      // The disc's tracks are numbered from here (a disc of a set).
      if (!tracks_.empty()) return Bad();
      if (!Advance()) return error_;
      // Finish() numbers the tracks from this value: with 5, three tracks become 5, 6 and 7.
      if (tok_.kind != Token::kNumber || tok_.value < 1 || tok_.value > kMaxTracks) return Bad();
      first_track_ = int(tok_.value);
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

// A time in frames: M:S:F, or a count of samples.
bool TocParser::Time(std::int64_t* frames) {
  if (!IsTime()) {
    Bad();
    return false;
  }
  // Only an M:S:F token can be negative here: the lexer gives it -1 when it is not a valid time.
  if (tok_.value < 0) return Fail(Where(tok_.line) + ": " + NotATime(tok_.text));
  // A plain number already counts frames, while M:S:F counts sectors and is multiplied by 588
  // below: 00:00:10 and 5880 are the same length.
  if (tok_.kind == Token::kNumber && tok_.value > kMaxImageFrames)
    return Fail(Where(tok_.line) + ": " + tok_.text + " samples, longer than any disc");
  *frames = tok_.kind == Token::kMsf ? tok_.value * kFrames : tok_.value;
  return Advance();
}

// The bytes of one sector of a data track or a ZERO of `mode`.
std::int64_t TocParser::SectorBytes(const std::string& mode) {
  if (mode == "MODE1" || mode == "MODE2_FORM1") return 2048;
  if (mode == "MODE2" || mode == "MODE2_FORM_MIX") return 2336;
  if (mode == "MODE2_FORM2") return 2324;
  return 2352;  // AUDIO, MODE0 and the raw modes
}

// A start or length in a data track, in sectors: M:S:F is always
// sectors; a plain number counts bytes of `sector_bytes` each.
bool TocParser::DataLength(std::int64_t sector_bytes, std::int64_t* sectors) {
  if (!IsTime()) return Bad(), false;
  if (tok_.value < 0) return Fail(Where(tok_.line) + ": " + NotATime(tok_.text));
  if (tok_.kind == Token::kMsf) {
    *sectors = tok_.value;
  } else if (tok_.value / sector_bytes > kMaxImageSectors) {
    return Fail(Where(tok_.line) + ": " + tok_.text + " bytes, longer than any disc");
  } else {
    *sectors = tok_.value / sector_bytes;
  }
  return Advance();
}

// A data track plays as silence; only its length matters. DATAFILE gives
// an optional length, a data FILE a start and an optional length; without
// a length the track goes to the end of the file.
bool TocParser::DataFilePart(const std::string& w, const std::string& name, int line,
                             std::int64_t offset, std::int64_t sector_bytes, TrackInfo* t) {
  // -1 stands for no length given, which a length read from the table cannot be, since
  // DataLength() refuses negative values.
  std::int64_t start = 0, sectors = -1;
  // After DATAFILE the first time is already the length; after the other words it is the start and
  // must be there.
  if (w != "DATAFILE" && !DataLength(sector_bytes, &start)) return false;
  if (IsTime() && !DataLength(sector_bytes, &sectors)) return false;
  // The file is looked for only when its size is needed, so a data track with a stated length is
  // accepted even if its file is missing.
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
    // The offset is in bytes and comes off first, then the start in sectors. With 22000 bytes, no
    // offset, 2048-byte sectors and a start of 2, that is 10 - 2 = 8 sectors.
    sectors = (std::int64_t(st.st_size) - offset) / sector_bytes - start;
    if (sectors <= 0)
      return Fail(Where(line) + ": " + w + " gives no length, and " + BaseName(found) +
                  " holds no data after " + TimeText(start * kFrames) +
                  " for the track: give its length");
    if (sectors > kMaxImageSectors)
      return Fail(BaseName(found) + ": longer than any disc (named by " + Where(line) + ")");
  }
  // The part is silence of the right length, so the tracks after it keep their places.
  t->parts.push_back({sectors * kFrames, -1, 0, line});
  return true;
}

// The file a table names, probed once however often it is named.
bool TocParser::File(const std::string& name, int line, Samples samples, std::int64_t offset,
                     int* index) {
  std::string expected;
  const std::string found = FindNamedFile(folder_, name, &expected);
  const std::string named = " (named by " + Where(line) + ")";
  if (found.empty()) return Fail(BaseName(expected) + ": no such file" + named);
  // Byte order and offset are part of the key because they change how the file is probed: the same
  // file with and without SWAP gets two entries.
  const auto key = std::make_pair(found, std::make_pair(int(samples), offset));
  if (const auto it = files_.find(key); it != files_.end()) {
    *index = it->second;
    return true;
  }
  AudioFile audio;
  if (std::string p = ProbeAudioFile(found, samples, offset, &audio); !p.empty())
    return Fail(BaseName(found) + ": " + p + named);
  // The position in this list is what Part::file holds, so entries must keep their order once
  // added.
  layout_->files.push_back(audio);
  *index = int(layout_->files.size()) - 1;
  files_[key] = *index;
  return true;
}

// Entered with TRACK as the current token and left at the next TRACK or the end. The track joins
// tracks_ only when all its statements have been read.
bool TocParser::Track() {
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
  const std::int64_t sector_bytes = SectorBytes(mode);
  while (tok_.kind != Token::kEnd && !IsWord("TRACK")) {
    if (tok_.kind != Token::kWord) return Bad(), false;
    const std::string w = tok_.text;
    const int line = tok_.line;
    // The keyword is consumed before the branches, so each one finds its argument current. Its
    // text and line were copied first because Advance() overwrites tok_.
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
      // The pregap sets the start to its own length, which is right only if nothing comes before
      // it in the track.
      if (!t.parts.empty()) return Fail(Where(line) + ": PREGAP must come first in its track");
      t.parts.push_back({n, -1, 0, line});
      // PREGAP 00:02:00 adds 150 * 588 = 88200 silent frames and puts the track's start just after
      // them.
      t.start = n;
    } else if (w == "SILENCE" || w == "ZERO") {
      // ZERO's data mode (its sectors' size where it differs from the
      // track's) and sub-channel mode.
      std::int64_t bytes = sector_bytes;
      // The last word other than RW or RW_RAW sets the sector size, which counts only for a data
      // track's length in bytes: ZERO MODE2_FORM2 23240 is 23240 / 2324 = 10 sectors.
      while (tok_.kind == Token::kWord) {
        if (!IsWord("RW") && !IsWord("RW_RAW")) bytes = SectorBytes(tok_.text);
        if (!Advance()) return false;
      }
      std::int64_t n = 0;
      if (t.audio) {
        if (!Time(&n)) return false;
      } else {
        if (!DataLength(bytes, &n)) return false;
        // Parts are kept in frames for every kind of track, so that Frames() can add them up.
        n *= kFrames;
      }
      t.parts.push_back({n, -1, 0, line});
    } else if (w == "FILE" || w == "AUDIOFILE" || w == "DATAFILE" || w == "FIFO") {
      if (!FilePart(w, line, t.audio, sector_bytes, &t)) return false;
    } else if (w == "START") {
      // Without a time, START marks the place reached so far: after SILENCE 00:02:00 it is 88200,
      // and the parts already read become the pregap. A time after it replaces that value.
      t.start = t.Frames();
      if (IsTime() && !Time(&t.start)) return false;
    } else if (w == "INDEX") {
      std::int64_t n = 0;
      if (!Time(&n)) return false;
      // The track being read is not in tracks_ yet, so the current size is the index it will get.
      indexes_.push_back({tracks_.size(), n, line});
    } else {
      // Bad() would name the current token, which is already the one after the unknown word, so
      // the message is built from the saved word and line.
      error_ = Where(line) + ": unexpected \"" + w + "\"";
      return false;
    }
  }
  tracks_.push_back(std::move(t));
  return true;
}

bool TocParser::FilePart(const std::string& w, int line, bool audio, std::int64_t sector_bytes,
                         TrackInfo* t) {
  if (w == "FIFO") return Fail(Where(line) + ": a FIFO as a source is not supported");
  if (tok_.kind != Token::kString) return Bad(), false;
  const std::string name = tok_.text;
  if (!Advance()) return false;
  bool swap = false;
  std::int64_t offset = 0;
  // SWAP and an offset may come in either order; of several offsets the last one counts.
  while (IsWord("SWAP") || tok_.kind == Token::kOffset) {
    if (IsWord("SWAP")) swap = true;
    if (tok_.kind == Token::kOffset) offset = tok_.value;
    if (!Advance()) return false;
  }
  // DATAFILE in any track, and any file in a data track, only contributes a length; the file is
  // not probed as audio.
  if (w == "DATAFILE" || !audio) return DataFilePart(w, name, line, offset, sector_bytes, t);
  int index = -1;
  if (!File(name, line, swap ? Samples::kLittleEndian : Samples::kBigEndian, offset, &index))
    return false;
  std::int64_t start = 0;
  if (!Time(&start)) return false;
  Part p{0, index, start, line, true};
  if (IsTime()) {
    if (!Time(&p.frames)) return false;
    p.open_ended = false;
  }
  // The reference holds only while nothing is added to the file list, so File() has to be called
  // before it is taken.
  const AudioFile& f = layout_->files[std::size_t(index)];
  // A start exactly at the file's end passes and gives a part of no frames if no length follows.
  // Finish() refuses the track if all its parts are like that.
  if (start > f.frames)
    return Fail(Where(line) + ": " + BaseName(f.path) + " has no audio at " + TimeText(start) +
                ", it ends at " + TimeText(f.frames));
  // The open end is settled at once, because a later START in the same track counts the frames of
  // the parts before it.
  if (p.open_ended) p.frames = f.frames - start;
  t->parts.push_back(p);
  return true;
}

std::string TocParser::Finish(Disc* disc) {
  if (tracks_.empty()) return name_ + ": no tracks in it";
  // Audio that ends a little before the table says (tools round the last
  // frame differently) ends the disc there; anywhere else it would move
  // every track after it.
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    // The cutting is done before the lengths are added up below, so the lead-out and the layout
    // are built from the shortened part.
    for (std::size_t k = 0; k < tracks_[i].parts.size(); ++k) {
      Part& p = tracks_[i].parts[k];
      if (p.file < 0) continue;
      const AudioFile& f = layout_->files[std::size_t(p.file)];
      // A part from 0 that asks for 44688 frames of a file with 44100 is short by 588. A part
      // without a stated length gives 0 here and is left alone.
      const std::int64_t short_by = p.from + p.frames - f.frames;
      if (short_by <= 0) continue;
      const bool last = i + 1 == tracks_.size() && k + 1 == tracks_[i].parts.size();
      if (!last)
        return BaseName(f.path) + ": ends at " + TimeText(f.frames) + ", before the part " +
               Where(p.line) + " names does";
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
    if (length == 0)
      return Where(t.line) + ": track " + std::to_string(first_track_ + int(i)) +
             " has no length: none of its parts gives one";
    if (at + length > kMaxImageFrames)
      return Where(t.line) + ": track " + std::to_string(first_track_ + int(i)) + " ends at " +
             TimeText(at + length) + ", longer than any disc";
    // An audio track needs at least one frame after its start; a data track may start right at its
    // end.
    if (t.start > length || (t.start == length && t.audio))
      return Where(t.line) + ": track " + std::to_string(first_track_ + int(i)) + " starts at " +
             TimeText(t.start) + ", beyond its audio (" + TimeText(length) + ")";
    for (const Part& p : t.parts)
      layout_->Add({p.frames, p.file, p.from});
    // The start counts from the beginning of the first track and skips the track's own pregap, so
    // the pregap lies before the sector listed here.
    toc.tracks.push_back({first_track_ + int(i), std::int32_t((at + t.start) / kFrames), t.audio});
    texts.push_back({t.text.title, t.text.performer});
    at += length;
  }
  // INDEX marks are only checked, not passed on to the disc. Their offsets count from the track's
  // start, so the check waits until START and all parts are known.
  for (const auto& [track, offset, line] : indexes_) {
    const TrackInfo& t = tracks_[track];
    if (t.start + offset >= t.Frames())
      return Where(line) + ": INDEX " + TimeText(offset) + " lies beyond its track";
  }
  // Starts round down to a sector and the lead-out rounds up, so the last partial sector is still
  // inside the disc: 1000 frames give (1000 + 587) / 588 = 2 sectors.
  toc.leadout = std::int32_t((at + kFrames - 1) / kFrames);
  if (std::string p = toc.Problem(); !p.empty()) return name_ + ": damaged (" + p + ")";
  if (!toc.HasAudio()) return name_ + ": no audio tracks in it";
  disc->toc = std::move(toc);
  disc->names = NamesFromCdText(album_.performer, album_.title, texts);
  // The function outlives the parser, so it captures its own shared pointer to the layout rather
  // than the parser; each source it opens is made from that one layout.
  auto layout = layout_;
  disc->open_source = [layout] { return MakeImageSource(layout); };
  return {};
}

}  // namespace toc

std::string ReadTocFile(const std::string& path, Disc* disc) {
  std::string bytes, why;
  if (!ReadSmallFile(path, kMaxTocBytes, &bytes, &why)) return BaseName(path) + ": " + why;
  if (bytes.find('\0') != std::string::npos)
    return BaseName(path) + ": not a table of contents (binary data)";
  // Line ends as Windows writes them read as any other.
  for (char& c : bytes)
    if (c == '\r') c = ' ';
  // Parsing fills a disc of its own, so on an error the caller's disc stays as it was.
  Disc read;
  toc::TocParser parser(path, bytes);
  if (std::string p = parser.Parse(&read); !p.empty()) return p;
  *disc = std::move(read);
  return {};
}

}  // namespace cdaudio
