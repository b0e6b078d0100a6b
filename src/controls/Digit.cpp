// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/Digit.h"

#include <array>

using namespace tk;

namespace {

// The seven segments as two-point lines; a line stops before its end point,
// so each bar lights three pixels and the cell's corners stay dark.
struct Segment {
  TPoint from;
  TPoint to;
};
constexpr Segment kA{{1, 0}, {4, 0}};
constexpr Segment kB{{4, 1}, {4, 4}};
constexpr Segment kC{{4, 5}, {4, 8}};
constexpr Segment kD{{1, 8}, {4, 8}};
constexpr Segment kE{{0, 5}, {0, 8}};
constexpr Segment kF{{0, 1}, {0, 4}};
constexpr Segment kG{{1, 4}, {4, 4}};

enum : unsigned { a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64 };

// The panel's own shapes: the 6 has no top bar, the 9 keeps its bottom bar
// and the 7 has no upper-left bar.
constexpr std::array<unsigned, 10> kDigitSegments = {
    a | b | c | d | e | f,      // 0
    b | c,                      // 1
    a | b | d | e | g,          // 2
    a | b | c | d | g,          // 3
    b | c | f | g,              // 4
    a | c | d | f | g,          // 5
    c | d | e | f | g,          // 6
    a | b | c,                  // 7
    a | b | c | d | e | f | g,  // 8
    a | b | c | d | f | g,      // 9
};

constexpr std::array<Segment, 7> kSegments = {kA, kB, kC, kD, kE, kF, kG};

}  // namespace

void DrawSegmentDigit(TCanvas& canvas, std::uint8_t value, int x, int y) {
  if (value >= kDigitSegments.size()) return;
  const unsigned lit = kDigitSegments[value];
  for (std::size_t i = 0; i < kSegments.size(); ++i) {
    if (!(lit & (1u << i))) continue;
    const Segment& s = kSegments[i];
    canvas.Polyline({{s.from.X + x, s.from.Y + y}, {s.to.X + x, s.to.Y + y}});
  }
}

TDigit::TDigit(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 4, 10);
  SetControlStyle(csFixedWidth | csFixedHeight | csNoStdEvents);
}

void TDigit::SetValue(std::uint8_t value) {
  if (value == FValue) return;
  FValue = value;
  AccessibleChanged(TAccessibleChange::acText);  // a digit is part of a read-out
  Invalidate();
}

void TDigit::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  AccessibleChanged(TAccessibleChange::acText);
  Invalidate();
}

void TDigit::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Pen().Color = FColor;
  DrawSegmentDigit(canvas, FValue, 0, 0);
}
