// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cdaudio/DemoDisc.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/sound/Pcm.h"

namespace cdaudio {

namespace {

// Plays a made-up twelve-track disc by computing its samples on request. One phrase table gives
// both the track layout and the voices, so track n plays voice n - 1. A source works out each
// voice's note length, pitch steps and channel gains once. A read then looks up the track of each
// sector and renders it from its distance to the track's start. Nothing carries over between
// reads, so sectors may be asked for in any order.
struct Phrase {
  int seconds;               // track length, whole seconds...
  int frames;                // ...and sectors beyond them
  double level;              // peak, of full scale
  double pan;                // 0 left .. 1 right
  int note_ms;               // length of one note
  std::array<int, 8> notes;  // MIDI note numbers; 0 is a rest
};

// Each track its own tune, tempo, loudness and place in the stereo field.
constexpr std::array<Phrase, 12> kPhrases{{
    {34, 12, 0.70, 0.50, 250, {60, 64, 67, 72, 67, 64, 60, 0}},
    {47, 40, 0.18, 0.30, 300, {62, 65, 69, 65, 62, 57, 62, 0}},
    {21, 5, 0.45, 0.70, 180, {67, 69, 71, 74, 71, 69, 67, 0}},
    {58, 63, 0.09, 0.50, 400, {55, 59, 62, 67, 0, 62, 59, 55}},
    {29, 27, 0.88, 0.40, 220, {72, 71, 69, 67, 65, 64, 62, 60}},
    {40, 0, 0.30, 0.60, 350, {57, 60, 64, 69, 64, 60, 57, 0}},
    {25, 51, 0.60, 0.20, 160, {64, 0, 64, 67, 0, 67, 71, 72}},
    {52, 18, 0.13, 0.80, 450, {48, 55, 60, 64, 60, 55, 48, 0}},
    {37, 70, 0.38, 0.50, 270, {69, 72, 76, 74, 72, 69, 67, 69}},
    {60, 0, 0.80, 0.45, 200, {60, 62, 64, 65, 67, 69, 71, 72}},
    {23, 33, 0.24, 0.55, 330, {74, 0, 71, 0, 67, 0, 62, 0}},
    {44, 9, 0.52, 0.35, 240, {65, 69, 72, 77, 72, 69, 65, 60}},
}};

// The top 12 bits of a 32-bit phase pick one of the 4096 table entries.
constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;

// One period of a soft organ tone: the fundamental and two quiet overtones.
const std::vector<float>& Wave() {
  // Built at the first call and shared by reference, so it must not change afterwards.
  static const std::vector<float> table = [] {
    std::vector<float> t(kTableSize);
    for (int i = 0; i < kTableSize; ++i) {
      const double x = 2 * std::numbers::pi * i / kTableSize;
      t[std::size_t(i)] =
          float((std::sin(x) + 0.3 * std::sin(2 * x) + 0.15 * std::sin(3 * x)) / 1.3);
    }
    return t;
  }();
  return table;
}

class DemoSource final : public Source {
 public:
  DemoSource() : toc_(DemoToc()), wave_(Wave()) {
    for (const Phrase& p : kPhrases) {
      Voice v;
      // Multiplied before dividing to keep whole frames: 250 ms at 44100 Hz is 11025.
      v.note_frames = std::int64_t(p.note_ms) * sound::kSampleRate / 1000;
      for (std::size_t i = 0; i < p.notes.size(); ++i) {
        const double hz = p.notes[i] == 0 ? 0 : 440.0 * std::pow(2.0, (p.notes[i] - 69) / 12.0);
        // A full turn of the wave is 2^32, so 440 Hz at 44100 Hz steps by 42852281 a frame. A rest
        // gets step 0, which Render takes as silence.
        v.step[i] = std::uint32_t(hz * 4294967296.0 / sound::kSampleRate);
      }
      // Square roots keep the power of both channels together the same wherever the phrase is
      // panned: at 0.50 each gets about 0.71 of the level. The largest gain here, 0.88 *
      // sqrt(0.6), leaves room for the 16-bit casts in Render; check that when changing a level or
      // pan.
      v.left = float(p.level * 32767 * std::sqrt(1 - p.pan));
      v.right = float(p.level * 32767 * std::sqrt(p.pan));
      voices_.push_back(v);
    }
  }

  // Made in memory, faster than any file.
  ReadAhead Ahead() const override { return kFileReadAhead; }

  ReadResult Read(std::int32_t sector, int count, std::int16_t* out) override {
    for (int s = 0; s < count; ++s, ++sector) {
      const Track* t = toc_.At(sector);
      // Sectors outside the disc read as silence and still count as read.
      if (t == nullptr || sector >= toc_.leadout) {
        std::fill(out, out + kFramesPerSector * 2, std::int16_t(0));
      } else {
        Render(voices_[std::size_t(t->number - 1)],
               std::int64_t(sector - t->start) * std::int64_t(kFramesPerSector), out);
      }
      out += kFramesPerSector * 2;
    }
    return ReadResult::kOk;
  }

 private:
  struct Voice {
    std::int64_t note_frames = 0;
    std::array<std::uint32_t, 8> step{};
    float left = 0;
    float right = 0;
  };

  // One sector from frame `at` of the track on. Every note starts at phase
  // zero and rises and falls smoothly, so any sector can be made on its own
  // and no note clicks.
  void Render(const Voice& v, std::int64_t at, std::int16_t* out) const {
    constexpr std::int64_t attack = sound::kSampleRate / 100;
    constexpr std::int64_t release = sound::kSampleRate / 25;
    constexpr float per_attack = 1.0f / attack;
    constexpr float per_release = 1.0f / release;
    // A note fades in a straight line to 0.4 of its level, before the release takes it to nearly
    // zero.
    const float decay = 0.6f / float(v.note_frames);
    const auto notes = std::int64_t(v.step.size());
    // The eight notes repeat until the track ends. In track 1, frame 58800 is 5 notes of 11025 and
    // 3675 frames on.
    std::int64_t note = at / v.note_frames % notes;
    std::int64_t in = at % v.note_frames;
    for (std::size_t i = 0; i < kFramesPerSector; ++i) {
      const std::uint32_t step = v.step[std::size_t(note)];
      float sample = 0;
      if (step != 0) {
        // The product is meant to wrap: whole turns drop out and the place within the wave
        // remains.
        const std::uint32_t phase = std::uint32_t(in) * step;
        float env = 1.0f - decay * float(in);
        if (in < attack) env *= float(in) * per_attack;
        if (v.note_frames - in < release) env *= float(v.note_frames - in) * per_release;
        sample = env * wave_[phase >> (32 - kTableBits)];
      }
      out[2 * i] = std::int16_t(sample * v.left);
      out[2 * i + 1] = std::int16_t(sample * v.right);
      if (++in == v.note_frames) {
        in = 0;
        note = (note + 1) % notes;
      }
    }
  }

  const Toc toc_;
  const std::vector<float>& wave_;
  std::vector<Voice> voices_;
};

}  // namespace

Toc DemoToc() {
  Toc toc;
  std::int32_t at = 0;
  for (std::size_t i = 0; i < kPhrases.size(); ++i) {
    // Tracks follow without gaps: track 1 lasts 34 * 75 + 12 = 2562 sectors, so track 2 starts at
    // 2562.
    toc.tracks.push_back({int(i) + 1, at, true});
    at += kPhrases[i].seconds * kSectorsPerSecond + kPhrases[i].frames;
  }
  toc.leadout = at;
  return toc;
}

std::unique_ptr<Source> MakeDemoSource() {
  return std::make_unique<DemoSource>();
}

// Needs no file, so the name is ignored and the returned string is always empty.
std::string ReadDemoDisc(const std::string&, Disc* disc) {
  disc->toc = DemoToc();
  disc->names = {};
  disc->note.clear();
  disc->open_source = MakeDemoSource;
  return {};
}

}  // namespace cdaudio
