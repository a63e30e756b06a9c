// Ovals and circles: the integer ellipse stepper with the right and lower
// halves moved out so that the curve touches all four sides of its box.
#include <algorithm>
#include <utility>

#include "console/draw/gfx_pixel.h"
#include "console/draw/gfx_shapes.h"
#include "console/machine/machine_record.h"

namespace {

struct box {
  int32_t x0, y0, x1, y1;  // sorted, inclusive
};

box sorted(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// A box at most two pixels wide or high has no room for a curve, so both callers fill it as a
// rectangle; x0 = 3, x1 = 4 already counts as thin.
bool thin(const box& b) { return b.x1 - b.x0 <= 1 || b.y1 - b.y0 <= 1; }

// True when the clip rectangle lies wholly inside the curve: inside the
// box at 7/10 of the radii around the centre.
bool clip_inside_curve(const tarq_bitmap* t, const box& b) {
  const int32_t cx = (b.x0 + b.x1) >> 1, cy = (b.y0 + b.y1) >> 1;
  // Half-extents are truncated, then scaled: a box 0..100 has cx = 50 and ix = 50 * 7 / 10 = 35,
  // so the inner box is 15..85. A point at 0.7 of both radii has 0.49 + 0.49 < 1, so it lies
  // inside the ellipse.
  const int32_t ix = ((b.x1 - b.x0) >> 1) * 7 / 10, iy = ((b.y1 - b.y0) >> 1) * 7 / 10;
  return t->clip_x1 - t->clip_x0 < b.x1 - b.x0 && cx - ix < t->clip_x0 && cx + ix >= t->clip_x1 &&
         cy - iy < t->clip_y0 && cy + iy >= t->clip_y1;
}

// The stepper's state, in T arithmetic; b2 * x and a2 * y are kept as sums.
template <typename T>
struct stepper {
  T rx, ry, a2, b2, x, y, t, dxt, dyt, crit1, crit2, crit3, b2x, a2y;

  // Starts at the top of the quadrant, (0, ry). For rx = 3, ry = 2 this gives a2 = 9, b2 = 4, t =
  // -18, dyt = -36, a2y = 18, crit1 = -2 - 1 - 4 = -7, crit3 = -1 and crit2 = -10.
  stepper(int32_t rx_, int32_t ry_) : rx(rx_), ry(ry_) {
    a2 = rx * rx;
    b2 = ry * ry;
    x = 0;
    y = ry;
    t = -a2 * ry;
    dxt = 0;
    dyt = -2 * a2 * ry;
    crit1 = -(a2 / 4) - rx % 2 - b2;
    crit3 = -(b2 / 4) - ry % 2;
    crit2 = crit3 - a2;
    b2x = 0;
    a2y = a2 * ry;
  }
  // For rx = 3, ry = 2 the states run (0,2), (1,2), (2,1), (3,1), (3,0). The steps between them
  // are x alone, both, x alone, y alone, then y alone to y = -1.
  bool running() const { return x <= rx && y >= 0; }
  bool step_x_only() const { return t + b2x <= crit1 || t + a2y <= crit3; }
  bool step_y_only() const { return t - a2y > crit2; }
  void inc_x() {
    x += 1;
    b2x += b2;
    dxt += 2 * b2;
    t += dxt;
  }
  void dec_y() {
    y -= 1;
    a2y -= a2;
    dyt += 2 * a2;
    t += dyt;
  }
};

template <typename T>
int32_t fill_ellipse(tarq_bitmap* t, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t ex, int32_t ey,
                     uint32_t colour) {
  stepper<T> s(rx, ry);
  int32_t count = 0;
  auto span = [&](int32_t row) {
    const int32_t x = static_cast<int32_t>(s.x);
    count += draw_hline(t, cx - x, cx + x + ex, row, colour);
  };
  // Rows are drawn only when y is about to fall, so each row gets the widest x reached on it, and
  // an x-only step draws nothing. count adds 8 per step.
  while (s.running()) {
    count += 8;
    const int32_t y = static_cast<int32_t>(s.y);
    if (s.step_x_only()) {
      s.inc_x();
    } else if (s.step_y_only()) {
      span(cy - y);
      // With y = 0 and ey = 0 both rows are cy, so the lower one is skipped.
      if (y != 0) span(cy + y + ey);
      s.dec_y();
    } else {
      span(cy - y);
      span(cy + y + ey);
      s.inc_x();
      s.dec_y();
    }
  }
  // With ey = 1 the lower half starts one row down, so row cy + 1, skipped above, is filled at
  // full width here.
  if (ey == 1) count += draw_hline(t, cx - rx, cx + rx + ex, cy + 1, colour);
  return count;
}

}  // namespace

int32_t draw_ellipse_1(tarq_bitmap* t, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t ex, int32_t ey,
                       uint32_t colour) {
  // 64-bit terms, since products such as a2 * ry outgrow 32 bits for large radii. The pen is built
  // once from the current pattern and masks and serves every plot.
  stepper<int64_t> s(rx, ry);
  const tovo_pen pen = tovo_make_pen(t, colour, tovo_fill_pattern());
  int32_t count = 0;
  while (s.running()) {
    const int32_t x = static_cast<int32_t>(s.x), y = static_cast<int32_t>(s.y);
    tovo_pen_plot(pen, cx + x + ex, cy + y + ey);
    // The lower-right point is plotted on every step. Its mirrors are skipped where they would
    // land on it: when y and ey are both 0, or x and ex are both 0. count gets 2 per step and 1
    // per mirror plotted.
    if (y != 0 || ey == 1) {
      if (x != 0 || ex == 1) {
        tovo_pen_plot(pen, cx - x, cy - y);
        count++;
      }
      tovo_pen_plot(pen, cx + x + ex, cy - y);
      count++;
    }
    if (x != 0 || ex == 1) {
      tovo_pen_plot(pen, cx - x, cy + y + ey);
      count++;
    }
    count += 2;
    if (s.step_x_only()) {
      s.inc_x();
    } else if (s.step_y_only()) {
      s.dec_y();
    } else {
      s.inc_x();
      s.dec_y();
    }
  }
  return count;
}

int32_t fill_ellipse_1(tarq_bitmap* t, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t ex, int32_t ey,
                       uint32_t colour) {
  return fill_ellipse<int64_t>(t, cx, cy, rx, ry, ex, ey, colour);
}

int32_t fill_ellipse_1_32bit(tarq_bitmap* t, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t ex, int32_t ey,
                             uint32_t colour) {
  return fill_ellipse<int32_t>(t, cx, cy, rx, ry, ex, ey, colour);
}

int32_t draw_oval(tarq_bitmap* t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  const box b = sorted(x0, y0, x1, y1);
  if (thin(b)) return draw_rectfill(t, b.x0, b.y0, b.x1, b.y1, colour);
  if (clip_inside_curve(t, b)) return 0;
  if (b.x0 >= t->clip_x1 || b.x1 < t->clip_x0 || b.y0 >= t->clip_y1 || b.y1 < t->clip_y0) return 0;
  // ex and ey are 1 when a side has an even pixel count. Box x 0..9 gives cx = 4, rx = 4, ex = 1,
  // so the curve spans 0 to cx + rx + ex = 9. Box 0..8 gives ex = 0 and spans 0..8.
  return draw_ellipse_1(t, (b.x0 + b.x1) >> 1, (b.y0 + b.y1) >> 1, (b.x1 - b.x0) >> 1, (b.y1 - b.y0) >> 1,
                        (b.x1 - b.x0) & 1, (b.y1 - b.y0) & 1, colour);
}

int32_t draw_filloval(tarq_bitmap* t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  const box b = sorted(x0, y0, x1, y1);
  if (thin(b)) return draw_rectfill(t, b.x0, b.y0, b.x1, b.y1, colour);
  if (clip_inside_curve(t, b)) return draw_rectfill(t, t->clip_x0, t->clip_y0, t->clip_x1 - 1, t->clip_y1 - 1, colour);
  if (b.x0 >= t->clip_x1 || b.x1 < t->clip_x0 || b.y0 >= t->clip_y1 || b.y1 < t->clip_y0) return 0;
  const int32_t cx = (b.x0 + b.x1) >> 1, cy = (b.y0 + b.y1) >> 1;
  const int32_t rx = (b.x1 - b.x0) >> 1, ry = (b.y1 - b.y0) >> 1;
  const int32_t ex = (b.x1 - b.x0) & 1, ey = (b.y1 - b.y0) & 1;
  // Both sides under 128 keep the radii at 63 or less. There every stepper term, at most a small
  // multiple of rx * rx * ry (about 250,000), fits 32 bits.
  if (b.x1 - b.x0 < 128 && b.y1 - b.y0 < 128) return fill_ellipse_1_32bit(t, cx, cy, rx, ry, ex, ey, colour);
  return fill_ellipse_1(t, cx, cy, rx, ry, ex, ey, colour);
}
