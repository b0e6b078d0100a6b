// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "toolkit/Bitmap.h"

namespace tk {

namespace {

TPixel Resolve(TColor c) {
  return PixelFromColor(ColorToRGB(c));
}

// Which pixels of a box belong to the ellipse inscribed in it: a pixel is in
// when its centre lies inside the ellipse that touches the box's outer edges.
// Exact in integers: with w and h the box size and (i, j) the pixel within it,
// ((2i - w + 1) / w)^2 + ((2j - h + 1) / h)^2 <= 1. Each row of the region is
// one span, so it is kept as spans.
class EllipseRegion {
 public:
  EllipseRegion(int w, int h) : h_(h), lo_(std::size_t(h)), hi_(std::size_t(h)) {
    const std::int64_t w2 = std::int64_t(w) * w;
    const std::int64_t h2 = std::int64_t(h) * h;
    for (int j = 0; j < h; ++j) {
      const std::int64_t dy = 2 * j - h + 1;
      int lo = w;
      int hi = -1;
      for (int i = 0; i <= (w - 1) / 2; ++i) {
        const std::int64_t dx = 2 * i - w + 1;
        if (dx * dx * h2 + dy * dy * w2 <= w2 * h2) {
          lo = i;
          hi = w - 1 - i;
          break;
        }
      }
      lo_[std::size_t(j)] = lo;
      hi_[std::size_t(j)] = hi;
    }
  }
  bool Contains(int i, int j) const {
    if (j < 0 || j >= h_) return false;
    return i >= lo_[std::size_t(j)] && i <= hi_[std::size_t(j)];
  }
  int RowStart(int j) const { return lo_[std::size_t(j)]; }
  int RowEnd(int j) const { return hi_[std::size_t(j)]; }
  // In the region with a 4-neighbour outside it.
  bool OnOutline(int i, int j) const {
    return Contains(i, j) && (i == lo_[std::size_t(j)] || i == hi_[std::size_t(j)] ||
                              !Contains(i, j - 1) || !Contains(i, j + 1));
  }

 private:
  int h_;
  std::vector<int> lo_;
  std::vector<int> hi_;
};

struct NormalBox {
  int left, top, right, bottom;
};
NormalBox Normalise(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The angle of a vector as seen on screen (y grows downwards), counterclockwise
// from the positive x axis, in [0, 2 pi).
double ScreenAngle(double dx, double dy) {
  double a = std::atan2(-dy, dx);
  if (a < 0) a += 2 * std::numbers::pi;
  return a;
}

}  // namespace

TCanvas::TCanvas(TBitmap* target) : target_(target) {
  ResetClip();
}

void TCanvas::SetTarget(TBitmap* target, TPoint origin, const TRect& clip) {
  target_ = target;
  origin_ = origin;
  clip_ = target ? clip.Intersect(target->BoundsRect()) : TRect{};
}

void TCanvas::ResetClip() {
  origin_ = {};
  clip_ = target_ ? target_->BoundsRect() : TRect{};
}

TRect TCanvas::IntersectClip(const TRect& r) {
  const TRect previous = clip_;
  clip_ = clip_.Intersect(r.Offset(origin_.X, origin_.Y));
  return previous;
}

void TCanvas::Plot(int x, int y, TPixel p) {
  const int tx = x + origin_.X;
  const int ty = y + origin_.Y;
  if (!clip_.Contains({tx, ty})) return;
  target_->SetPixelAt(tx, ty, p);
  if (damage_.IsEmpty()) {
    damage_ = {tx, ty, tx + 1, ty + 1};
  } else {
    damage_.Left = std::min(damage_.Left, tx);
    damage_.Top = std::min(damage_.Top, ty);
    damage_.Right = std::max(damage_.Right, tx + 1);
    damage_.Bottom = std::max(damage_.Bottom, ty + 1);
  }
}

void TCanvas::Fill(const TRect& r, TPixel p) {
  const TRect t = r.Offset(origin_.X, origin_.Y).Intersect(clip_);
  if (t.IsEmpty()) return;
  const int n = t.Width();
  for (int y = t.Top; y < t.Bottom; ++y) {
    TPixel* row = target_->Scanline(y) + t.Left;
    // Eight pixels at a time, which the compiler makes a few vector stores
    // (a panel's background is filled under every frame of the meter).
    int x = 0;
    for (; x + 8 <= n; x += 8)
      for (int j = 0; j < 8; ++j)
        row[x + j] = p;
    for (; x < n; ++x)
      row[x] = p;
  }
  damage_ = damage_.Union(t);
}

void TCanvas::EndChange() {
  if (!damage_.IsEmpty() && OnChange) OnChange(damage_);
  damage_ = {};
}

TColor TCanvas::Pixels(int x, int y) const {
  const int tx = x + origin_.X;
  const int ty = y + origin_.Y;
  if (!target_ || !clip_.Contains({tx, ty})) return kInvalidColor;
  return ColorFromPixel(target_->PixelAt(tx, ty));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  if (!target_) return;
  BeginChange();
  Plot(x, y, Resolve(color));
  EndChange();
}

// Bresenham's line, stopping before the end point.
void TCanvas::Line(TPoint from, TPoint to, TPixel p) {
  // Most lines of a big panel miss the small area being repainted.
  const TRect box{std::min(from.X, to.X), std::min(from.Y, to.Y), std::max(from.X, to.X) + 1,
                  std::max(from.Y, to.Y) + 1};
  if (box.Offset(origin_.X, origin_.Y).Intersect(clip_).IsEmpty()) return;
  // A level or upright line is a rectangle one pixel across, end point
  // left out (the meter's columns are drawn so, line by line).
  if (from.Y == to.Y) {
    Fill(from.X < to.X ? TRect{from.X, from.Y, to.X, from.Y + 1}
                       : TRect{to.X + 1, from.Y, from.X + 1, from.Y + 1},
         p);
    return;
  }
  if (from.X == to.X) {
    Fill(from.Y < to.Y ? TRect{from.X, from.Y, from.X + 1, to.Y}
                       : TRect{from.X, to.Y + 1, from.X + 1, from.Y + 1},
         p);
    return;
  }
  int x = from.X;
  int y = from.Y;
  const int dx = std::abs(to.X - x);
  const int dy = -std::abs(to.Y - y);
  const int sx = x < to.X ? 1 : -1;
  const int sy = y < to.Y ? 1 : -1;
  int err = dx + dy;
  while (x != to.X || y != to.Y) {
    Plot(x, y, p);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void TCanvas::LineTo(int x, int y) {
  if (target_) {
    BeginChange();
    Line(pen_pos_, {x, y}, Resolve(pen_.Color));
    EndChange();
  }
  pen_pos_ = {x, y};
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  if (points.empty()) return;
  MoveTo(points[0].X, points[0].Y);
  if (!target_) return;
  BeginChange();
  const TPixel p = Resolve(pen_.Color);
  for (std::size_t i = 1; i < points.size(); ++i)
    Line(points[i - 1], points[i], p);
  EndChange();
  pen_pos_ = points.back();
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  if (!target_ || points.empty()) return;
  BeginChange();
  if (brush_.Style == TBrushStyle::bsSolid && points.size() >= 3) {
    // Even-odd scanline fill through the pixel positions; each edge owns the
    // half-open span [top, bottom) of rows so shared vertices count once.
    const TPixel fill = Resolve(brush_.Color);
    int top = points[0].Y;
    int bottom = points[0].Y;
    for (const TPoint& pt : points) {
      top = std::min(top, pt.Y);
      bottom = std::max(bottom, pt.Y);
    }
    std::vector<double> xs;
    for (int y = top; y <= bottom; ++y) {
      xs.clear();
      for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint a = points[i];
        const TPoint b = points[(i + 1) % points.size()];
        if (a.Y == b.Y) continue;
        const int ylo = std::min(a.Y, b.Y);
        const int yhi = std::max(a.Y, b.Y);
        if (y < ylo || y >= yhi) continue;
        xs.push_back(a.X + double(y - a.Y) * (b.X - a.X) / double(b.Y - a.Y));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        for (int x = int(std::ceil(xs[i])); x <= int(std::floor(xs[i + 1])); ++x)
          Plot(x, y, fill);
      }
    }
  }
  const TPixel outline = Resolve(pen_.Color);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TPoint a = points[i];
    const TPoint b = points[(i + 1) % points.size()];
    if (a == b) {
      Plot(a.X, a.Y, outline);  // a one-point polygon still lights its vertex
    } else {
      Line(a, b, outline);
    }
  }
  EndChange();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (!target_) return;
  const NormalBox b = Normalise(x1, y1, x2, y2);
  if (b.right <= b.left || b.bottom <= b.top) return;
  BeginChange();
  if (brush_.Style == TBrushStyle::bsSolid) {
    Fill({b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, Resolve(brush_.Color));
  }
  const TPixel p = Resolve(pen_.Color);
  for (int x = b.left; x < b.right; ++x) {
    Plot(x, b.top, p);
    Plot(x, b.bottom - 1, p);
  }
  for (int y = b.top; y < b.bottom; ++y) {
    Plot(b.left, y, p);
    Plot(b.right - 1, y, p);
  }
  EndChange();
}

void TCanvas::FillRect(const TRect& r) {
  if (!target_ || brush_.Style == TBrushStyle::bsClear) return;
  const NormalBox b = Normalise(r.Left, r.Top, r.Right, r.Bottom);
  BeginChange();
  Fill({b.left, b.top, b.right, b.bottom}, Resolve(brush_.Color));
  EndChange();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (!target_) return;
  const NormalBox b = Normalise(x1, y1, x2, y2);
  const int w = b.right - b.left;
  const int h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return;
  const EllipseRegion region(w, h);
  const bool filled = brush_.Style == TBrushStyle::bsSolid;
  const TPixel fill = Resolve(brush_.Color);
  const TPixel outline = Resolve(pen_.Color);
  BeginChange();
  for (int j = 0; j < h; ++j) {
    for (int i = region.RowStart(j); i <= region.RowEnd(j); ++i) {
      if (region.OnOutline(i, j)) {
        Plot(b.left + i, b.top + j, outline);
      } else if (filled) {
        Plot(b.left + i, b.top + j, fill);
      }
    }
  }
  EndChange();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (!target_) return;
  const NormalBox b = Normalise(x1, y1, x2, y2);
  const int w = b.right - b.left;
  const int h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return;
  // Doubled coordinates keep the box centre and the pixel centres whole.
  const int cx2 = b.left + b.right;
  const int cy2 = b.top + b.bottom;
  const double start = ScreenAngle(2 * x3 - cx2, 2 * y3 - cy2);
  const double end = ScreenAngle(2 * x4 - cx2, 2 * y4 - cy2);
  double sweep = end - start;
  if (sweep <= 0) sweep += 2 * std::numbers::pi;  // equal rays: the whole outline
  constexpr double kSlack = 1e-9;
  const EllipseRegion region(w, h);
  const TPixel p = Resolve(pen_.Color);
  BeginChange();
  for (int j = 0; j < h; ++j) {
    for (int i = region.RowStart(j); i <= region.RowEnd(j); ++i) {
      if (!region.OnOutline(i, j)) continue;
      const int x = b.left + i;
      const int y = b.top + j;
      double a = ScreenAngle(2 * x + 1 - cx2, 2 * y + 1 - cy2) - start;
      if (a < 0) a += 2 * std::numbers::pi;
      if (a <= sweep + kSlack) Plot(x, y, p);
    }
  }
  EndChange();
}

void TCanvas::Copy(const TRect& dest, const TBitmap& source, TPoint sourceOrigin,
                   const TRect& sourceRect, const TPixel* replace, TPixel with) {
  if (!target_) return;
  const TRect s = sourceRect.Offset(sourceOrigin.X, sourceOrigin.Y);
  const int dw = dest.Width();
  const int dh = dest.Height();
  const int sw = s.Width();
  const int sh = s.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (dw == sw && dh == sh && &source != target_) {
    // Unscaled from another bitmap (a scrolling title is drawn whole, most
    // of it outside the clip): only the part that shows is copied, a row
    // at a time. The same pixels as plotting each one.
    const int ox = s.Left - dest.Left - origin_.X;  // source x of target x 0
    const int oy = s.Top - dest.Top - origin_.Y;
    const TRect r = dest.Offset(origin_.X, origin_.Y)
                        .Intersect(clip_)
                        .Intersect({-ox, -oy, source.Width() - ox, source.Height() - oy});
    BeginChange();
    if (!r.IsEmpty()) {
      for (int y = r.Top; y < r.Bottom; ++y) {
        const TPixel* from = source.Scanline(y + oy) + (r.Left + ox);
        TPixel* to = target_->Scanline(y) + r.Left;
        if (replace != nullptr) {
          for (int x = 0; x < r.Width(); ++x)
            to[x] = from[x] == *replace ? with : from[x];
        } else {
          std::copy_n(from, r.Width(), to);
        }
      }
      damage_ = r;
    }
    EndChange();
    return;
  }
  // Read everything first: source and target may be the same bitmap.
  std::vector<TPixel> block(std::size_t(dw) * dh);
  std::vector<bool> present(block.size());
  for (int y = 0; y < dh; ++y) {
    const int sy = s.Top + (dw == sw && dh == sh ? y : y * sh / dh);
    for (int x = 0; x < dw; ++x) {
      const int sx = s.Left + (dw == sw && dh == sh ? x : x * sw / dw);
      if (sx < 0 || sy < 0 || sx >= source.Width() || sy >= source.Height()) continue;
      TPixel p = source.PixelAt(sx, sy);
      if (replace && p == *replace) p = with;
      block[std::size_t(y) * dw + x] = p;
      present[std::size_t(y) * dw + x] = true;
    }
  }
  BeginChange();
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
      if (present[std::size_t(y) * dw + x])
        Plot(dest.Left + x, dest.Top + y, block[std::size_t(y) * dw + x]);
  EndChange();
}

void TCanvas::Draw(int x, int y, const TBitmap& source) {
  Copy(Bounds(x, y, source.Width(), source.Height()), source, {}, source.BoundsRect(), nullptr, 0);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& from, const TRect& source) {
  if (!from.target_) return;
  Copy(dest, *from.target_, from.origin_, source, nullptr, 0);
}

void TCanvas::BrushCopy(const TRect& dest, const TBitmap& source, const TRect& sourceRect,
                        TColor color) {
  const TPixel match = Resolve(color);
  Copy(dest, source, {}, sourceRect, &match, Resolve(brush_.Color));
}

}  // namespace tk
