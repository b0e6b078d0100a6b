// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cdaudio/Drive.h"
#include "platform/sound/Tap.h"

// Disc images and doubles the CD audio tests build for themselves.
namespace cdaudio::testing {

// A fresh directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The images' sound marks every frame with its place on the disc: frame f
// carries f + 1 split over its two samples, so silence (0, 0) is told apart.
std::uint64_t MarkOf(std::int16_t left, std::int16_t right);  // 0 for silence

struct TrackLayout {
  std::int32_t sectors;
  bool audio = true;
};

// `name`.bin with marked sound and `name`.cue beside it; returns the .cue.
// `sparse` leaves the .bin a hole of zeros (for big tables of contents).
std::string WriteCueBin(const TempDir& dir, const std::string& name,
                        const std::vector<TrackLayout>& tracks, bool sparse = false);
// `name`.bin (big-endian, as cdrdao's raw files are) and a cdrdao
// `name`.toc naming it; returns the .toc.
std::string WriteToc(const TempDir& dir, const std::string& name,
                     const std::vector<std::int32_t>& track_sectors);
// How often `part` occurs in `text` (lines on stderr, mostly).
int Occurrences(const std::string& text, const std::string& part);
// Frames [first, first + frames) of a marked disc as an audio file that
// libsndfile writes: `format` is libsndfile's (SF_FORMAT_WAV |
// SF_FORMAT_PCM_16, ...). Other rates and channel counts make the files a
// disc image refuses. Returns its path.
std::string WriteMarkedAudio(const TempDir& dir, const std::string& name, std::int64_t first,
                             std::int64_t frames, int format, int rate = 44100, int channels = 2);
// The same as raw samples, little- or big-endian.
std::string WriteMarkedRaw(const TempDir& dir, const std::string& name, std::int64_t first,
                           std::int64_t frames, bool big_endian = false);
// A music-like signal for the lossy kinds, as raw 16-bit stereo: two tones
// and a sweep on each channel, different on the left and the right.
// Returns its path.
std::string WriteTones(const TempDir& dir, const std::string& name, std::int64_t frames);
// Runs the ffmpeg tool quietly with `arguments` (paths quoted by the
// caller); true when it succeeded.
bool RunFfmpeg(const std::string& arguments);
// Raw 16-bit stereo `raw` written as `name` in `dir` by the ffmpeg tool with
// the encoder options `codec` ("-c:a wavpack"), or, for Monkey's Audio,
// which the tool cannot write, by jmac (`codec` "jmac c2"). Returns its
// path, or "" when the tool failed.
std::string EncodeWithTool(const TempDir& dir, const std::string& raw, const std::string& name,
                           const std::string& codec);
// `path` in single quotes, for a shell command line.
std::string ShellQuoted(const std::string& path);
// Whether the file at `path` is mapped into this process (a module loaded).
bool IsMapped(const std::string& path);
// Writes `bytes` as a file; returns its path.
std::string WriteFile(const TempDir& dir, const std::string& name, const std::string& bytes);

// Hears what the sink plays as runs of consecutive marks and of silence.
class Listener final : public sound::Tap {
 public:
  struct Run {
    std::uint64_t first;  // disc frame of the run's first frame; unused for silence
    std::uint64_t frames;
    bool silent;
    friend bool operator==(const Run&, const Run&) = default;
  };
  void Heard(const std::int16_t* interleaved, std::size_t frames) override;
  std::vector<Run> runs;
  std::uint64_t Total() const;
};

// Wraps a drive, its reads failing as `fault` says for each sector.
class FaultyDrive final : public Drive {
 public:
  using Fault = std::function<ReadResult(std::int32_t sector)>;
  FaultyDrive(std::unique_ptr<Drive> inner, Fault fault)
      : inner_(std::move(inner)), fault_(std::move(fault)) {}

  DriveStatus Check() override;
  std::unique_ptr<Claim> Acquire(MciError* error) override;
  void Lost() override {
    lost_ = true;
    inner_->Lost();
  }
  std::string Name() const override { return inner_->Name(); }

 private:
  std::unique_ptr<Drive> inner_;
  Fault fault_;
  bool lost_ = false;  // once the disc went away it stays away
};

}  // namespace cdaudio::testing
