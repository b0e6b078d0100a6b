// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/ImageLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/cdaudio/Decoder.h"
#include "platform/cdaudio/ImageFiles.h"
#include "platform/cdaudio/Toc.h"

namespace cdaudio {

namespace {

// Lays a disc out as a run of pieces, each a stretch of an audio file or of silence, and plays
// sectors from it. ProbeAudioFile settles how a file is to be read and how many frames it holds;
// ImageLayout::Add joins pieces in disc order; MakeImageSource wraps the finished layout in a
// source. A read turns its sector into a frame, finds the piece there and asks that file's reader
// for samples, either raw bytes or a decoder's output. Positions and lengths are counted in frames
// of four bytes, one 16-bit sample for each of two channels.
constexpr std::int64_t kFrameBytes = 4;

// The container a file's first bytes announce; raw audio announces none.
bool LooksLikeContainer(int fd) {
  char head[12] = {};
  // A file shorter than a magic number cannot be a container; between 4 and 11 bytes, the rest of
  // the buffer stays zero.
  if (::pread(fd, head, sizeof head, 0) < 4) return false;
  const std::string_view h(head, sizeof head);
  for (const char* magic : {"RIFF", "RIFX", "RF64", "fLaC", "FORM", "OggS", "caff", "riff"})
    if (h.substr(0, 4) == magic) return true;
  return false;
}

bool RawByExtension(const std::string& path) {
  const std::string ext = ExtensionOf(path);
  return ext == "bin" || ext == "raw" || ext == "img" || ext == "pcm" || ext == "cdda";
}

// The decoder of a file's kind: the FFmpeg module only for what it alone
// reads, so most images never load it.
const Decoder* DecoderFor(Samples samples, std::string* why) {
  return samples == Samples::kCodec ? FfmpegDecoder(why) : SoundFileDecoder(why);
}

std::string ProbeDecoded(int fd, AudioFile* file) {
  std::string why;
  const Decoder* decoder = DecoderFor(file->samples, &why);
  if (decoder == nullptr) return "cannot be decoded (" + why + ")";
  return decoder->Probe(fd, &file->frames);
}

// One file's reader, opened on first use by the playback worker.
class FileReader {
 public:
  explicit FileReader(const AudioFile& file) : file_(file) {}
  ~FileReader() {
    // The stream was opened on this descriptor, so it goes before the descriptor is closed.
    stream_.reset();
    if (fd_ >= 0) ::close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Frames read into `out` (host order), fewer where the file ends early.
  std::int64_t Read(std::int64_t frame, std::int64_t frames, std::int16_t* out) {
    if (!Open()) return 0;
    if (Decoded()) return ReadDecoded(frame, frames, out);
    std::int64_t got = 0;
    auto* bytes = reinterpret_cast<char*>(out);
    const std::int64_t want = frames * kFrameBytes;
    // pread may return less than asked, so the loop goes on until the range is full, the file ends
    // or an error stops it. With an offset of 44, frame 100 starts at byte 444.
    while (got < want) {
      const ssize_t n = ::pread(fd_, bytes + got, std::size_t(want - got),
                                off_t(file_.offset + frame * kFrameBytes + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    // A frame cut off by the end of the file is not counted: 10 bytes read make 2 frames.
    const std::int64_t whole = got / kFrameBytes;
    // Bytes are swapped only where the file's order differs from the host's; raw samples not
    // marked kLittleEndian count as big-endian.
    const bool swap =
        (file_.samples == Samples::kLittleEndian) != (std::endian::native == std::endian::little);
    if (swap) {
      for (std::int64_t i = 0; i < whole * 2; ++i) {
        const auto u = std::uint16_t(out[i]);
        out[i] = std::int16_t(std::uint16_t(u << 8 | u >> 8));
      }
    }
    return whole;
  }

 private:
  bool Open() {
    if (fd_ >= 0) return true;
    // A failed open is remembered, so later reads give up at once instead of trying the file
    // again.
    if (failed_) return false;
    std::string why;
    fd_ = OpenRegularFile(file_.path, &why);
    if (fd_ >= 0 && Decoded()) {
      const Decoder* decoder = DecoderFor(file_.samples, nullptr);
      if (decoder != nullptr) stream_ = decoder->Open(fd_);
      if (stream_ == nullptr) {
        ::close(fd_);
        fd_ = -1;
      }
    }
    failed_ = fd_ < 0;
    return !failed_;
  }

  bool Decoded() const {
    return file_.samples == Samples::kDecoded || file_.samples == Samples::kCodec;
  }

  std::int64_t ReadDecoded(std::int64_t frame, std::int64_t frames, std::int16_t* out) {
    // Seeking a FLAC costs a search; playing reads on from where it was.
    if (frame != position_) {
      if (!stream_->Seek(frame)) {
        position_ = -1;
        return 0;
      }
      position_ = frame;
    }
    const std::int64_t got = stream_->Read(out, frames);
    // After a short read the stream's place is not relied on: -1 matches no frame asked for, so
    // the next read seeks first.
    position_ = got == frames ? frame + frames : -1;
    return got;
  }

  const AudioFile file_;
  int fd_ = -1;
  std::unique_ptr<DecodedStream> stream_;
  bool failed_ = false;
  std::int64_t position_ = 0;
};

class ImageSource final : public Source {
 public:
  explicit ImageSource(std::shared_ptr<const ImageLayout> layout) : layout_(std::move(layout)) {
    std::int64_t at = 0;
    for (const Piece& p : layout_->pieces) {
      // Pieces of 1000 and 500 frames start at 0 and 1000; Read searches these starts, which must
      // stay parallel to the layout's pieces.
      starts_.push_back(at);
      at += p.frames;
    }
    for (const AudioFile& f : layout_->files)
      readers_.push_back(std::make_unique<FileReader>(f));
  }

  ReadAhead Ahead() const override { return kFileReadAhead; }

  ReadResult Read(std::int32_t sector, int count, std::int16_t* out) override {
    std::int64_t frame = std::int64_t(sector) * std::int64_t(kFramesPerSector);
    std::int64_t left = std::int64_t(count) * std::int64_t(kFramesPerSector);
    // Silence first: pieces without a file, and whatever lies past the last piece, are then left
    // as they are.
    std::fill(out, out + left * 2, std::int16_t(0));
    if (frame < 0) return ReadResult::kUnreadable;
    // The first start beyond the frame is found, then one step back gives its piece: with starts 0
    // and 1000, frame 999 falls in piece 0 and frame 1000 in piece 1.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), frame);
    std::size_t i = it == starts_.begin() ? 0 : std::size_t(it - starts_.begin()) - 1;
    for (; left > 0 && i < layout_->pieces.size(); ++i) {
      const Piece& p = layout_->pieces[i];
      const std::int64_t into = frame - starts_[i];
      if (into >= p.frames) continue;
      const std::int64_t n = std::min(left, p.frames - into);
      if (p.file >= 0) {
        const std::int64_t got = readers_[std::size_t(p.file)]->Read(p.from + into, n, out);
        // Frames already copied stay in the buffer, and the rest of it is silent.
        if (got < n) {
          Truncated(std::size_t(p.file));
          return ReadResult::kGone;
        }
      }
      out += n * 2;
      frame += n;
      left -= n;
    }
    return ReadResult::kOk;
  }

 private:
  void Truncated(std::size_t file) {
    if (told_) return;
    told_ = true;
    std::fprintf(stderr,
                 "quorvane-cdplayer: disc image %s: the audio ends before the image says "
                 "(truncated or gone); the disc ends there\n",
                 BaseName(layout_->files[file].path).c_str());
  }

  const std::shared_ptr<const ImageLayout> layout_;
  std::vector<std::int64_t> starts_;
  std::vector<std::unique_ptr<FileReader>> readers_;
  bool told_ = false;
};

}  // namespace

std::string ProbeAudioFile(const std::string& path, Samples declared, std::int64_t offset,
                           AudioFile* file) {
  std::string why;
  const int fd = OpenRegularFile(path, &why);
  if (fd < 0) return why;
  file->path = path;
  file->offset = offset;
  file->samples = declared;
  // The content is tested before the declared kind, so a container named as raw audio is still
  // decoded. Its offset is then dropped, as frames are counted in the decoded audio.
  if (NeedsFfmpeg(fd)) {
    file->samples = Samples::kCodec;
    file->offset = 0;
    why = ProbeDecoded(fd, file);
  } else if (LooksLikeContainer(fd) || (declared == Samples::kDecoded && !RawByExtension(path))) {
    file->samples = Samples::kDecoded;
    file->offset = 0;
    why = ProbeDecoded(fd, file);
  } else {
    // Reached only with a raw extension and no known magic number: no byte order was declared, so
    // little-endian is taken.
    if (declared == Samples::kDecoded) file->samples = Samples::kLittleEndian;
    struct stat st {};
    ::fstat(fd, &st);
    if (offset > st.st_size) {
      why = "shorter than the offset the table gives";
    } else {
      // The division drops spare bytes at the end: 4003 bytes from offset 0 give 1000 frames.
      file->frames = (std::int64_t(st.st_size) - offset) / kFrameBytes;
    }
  }
  ::close(fd);
  return why;
}

std::int64_t ImageLayout::Frames() const {
  std::int64_t total = 0;
  for (const Piece& p : pieces)
    total += p.frames;
  return total;
}

void ImageLayout::Add(const Piece& piece) {
  if (piece.frames <= 0) return;
  if (!pieces.empty()) {
    Piece& last = pieces.back();
    // Silence always merges with silence, but stretches of a file only where the second goes on
    // exactly where the first ends: 1000 frames from 0, then a piece from 1000.
    if (last.file == piece.file && (piece.file < 0 || last.from + last.frames == piece.from)) {
      last.frames += piece.frames;
      return;
    }
  }
  pieces.push_back(piece);
}

std::unique_ptr<Source> MakeImageSource(std::shared_ptr<const ImageLayout> layout) {
  return std::make_unique<ImageSource>(std::move(layout));
}

}  // namespace cdaudio
