// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <initializer_list>
#include <span>

#include "toolkit/Color.h"
#include "toolkit/Types.h"

namespace tk {

class TBitmap;

enum class TBrushStyle { bsSolid, bsClear };

// The pen is always one pixel wide and solid.
struct TPen {
  TColor Color = clBlack;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

// Draws on a bitmap. Coordinates are the canvas's own: a control's canvas has
// its origin at the control's top-left corner and its clip at the control's
// visible part, so a control draws from (0, 0) and can never touch a
// neighbour.
//
// The pixel rules, which the front panel's pictures depend on:
// - a line lights its first point and every pixel up to, not including, its
//   last point;
// - rectangle and ellipse boxes take in their left and top edges, not their
//   right and bottom ones;
// - an arc is part of the outline of the ellipse in its box, running
//   counterclockwise as seen on screen from the start ray to the end ray;
// - a polygon is filled with the brush and then outlined with the pen, so
//   every vertex and edge is lit.
class TCanvas : public TObject {
 public:
  explicit TCanvas(TBitmap* target = nullptr);

  // Retargets the canvas: `origin` is where canvas (0, 0) lies on the target,
  // `clip` the part of the target it may draw on (in target coordinates).
  void SetTarget(TBitmap* target, TPoint origin, const TRect& clip);
  // The whole target, origin at its corner.
  void ResetClip();
  TBitmap* Target() const { return target_; }
  TPoint Origin() const { return origin_; }
  // The clip in canvas coordinates.
  TRect ClipRect() const { return clip_.Offset(-origin_.X, -origin_.Y); }
  // Narrows the clip (canvas coordinates); returns the previous one (target
  // coordinates) for RestoreClip.
  TRect IntersectClip(const TRect& r);
  void RestoreClip(const TRect& targetClip) { clip_ = targetClip; }

  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  const TPen& Pen() const { return pen_; }
  const TBrush& Brush() const { return brush_; }

  // The colour at a point, or kInvalidColor outside the clip.
  static constexpr TColor kInvalidColor = 0xFFFFFFFFu;
  TColor Pixels(int x, int y) const;
  void SetPixels(int x, int y, TColor color);

  void MoveTo(int x, int y) { pen_pos_ = {x, y}; }
  void LineTo(int x, int y);
  TPoint PenPos() const { return pen_pos_; }
  void Polyline(std::span<const TPoint> points);
  void Polyline(std::initializer_list<TPoint> points) {
    Polyline(std::span(points.begin(), points.size()));
  }
  void Polygon(std::span<const TPoint> points);
  void Polygon(std::initializer_list<TPoint> points) {
    Polygon(std::span(points.begin(), points.size()));
  }
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void FillRect(const TRect& r);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  // Opaque copy of the whole bitmap with its top-left corner at (x, y).
  void Draw(int x, int y, const TBitmap& source);
  // Copies `source` of the other canvas's target (in that canvas's
  // coordinates) to `dest`, stretched by nearest neighbour when the sizes
  // differ.
  void CopyRect(const TRect& dest, const TCanvas& from, const TRect& source);
  // As CopyRect from a bitmap, with every pixel of colour `color` replaced by
  // the brush colour.
  void BrushCopy(const TRect& dest, const TBitmap& source, const TRect& sourceRect, TColor color);

  // Called after each drawing call with the target rectangle it touched.
  std::function<void(const TRect&)> OnChange;

 private:
  void Plot(int x, int y, TPixel p);
  // Fills a rectangle given in canvas coordinates, clipped.
  void Fill(const TRect& r, TPixel p);
  void Line(TPoint from, TPoint to, TPixel p);
  void Copy(const TRect& dest, const TBitmap& source, TPoint sourceOrigin, const TRect& sourceRect,
            const TPixel* replace, TPixel with);
  void BeginChange() { damage_ = {}; }
  void EndChange();

  TBitmap* target_ = nullptr;
  TPoint origin_{};
  TRect clip_{};
  TPen pen_{};
  TBrush brush_{};
  TPoint pen_pos_{};
  TRect damage_{};
};

}  // namespace tk
