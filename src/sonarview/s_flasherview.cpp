// Circular flasher view: rasterises the dial's ring of 1024 coloured sectors by one octant
// mirrored eight ways, spreads the zoom band over half the dial, moves the cursor while a
// key is held and computes the depth values of the labels and readouts. Runs on the view
// task; the cursor values are shared with the history task's key handling.
#include "sonarview/s_flasherview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <tuple>
#include <vector>

#include "graphics/g_arc.h"
#include "graphics/g_box.h"
#include "graphics/g_color.h"
#include "graphics/g_fonts.h"
#include "graphics/g_icon.h"
#include "graphics/g_icons.h"
#include "graphics/g_string.h"
#include "graphics/g_truetype.h"
#include "sonar/t_n_accumulator.h"
#include "sonarview/s_circularflasher.h"
#include "sonarview/s_depthscale.h"
#include "sonarview/s_grayscale.h"
#include "sonarview/s_historystate.h"
#include "sonarview/s_lpwcolumn.h"
#include "sonarview/s_sonarpalette.h"
#include "sonarview/s_sonarranges.h"
#include "sonarview/s_sonarviewsdraw.h"
#include "sonarview/s_sonarwindow.h"
#include "system/data_types.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/u_reset.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/t_info.h"
#include "ui/t_info_format.h"
#include "util/u_wstring.h"

// Sector index of the cursor, 0 to 1023, counted clockwise from the top of the dial.
// S_FLASHER_vMoveCursor keeps it in that range, and the cursor drawing and S_FLASHER_fCursorDepth
// both read it.
std::atomic<U16> s_u16FlasherCursorPos{0};
// Key state: 1 moves the cursor towards sector 0, 5 moves it towards sector 1023, and
// S_FLASHER_vMoveCursor ignores other values.
std::atomic<U8> s_u8FlasherCursorPressed{0};
// Counts the moves made while a key is held and decides between single steps and jumps of ten; see
// S_FLASHER_vMoveCursor.
std::atomic<U8> s_u8cursor_counter{0};

namespace {

// A sector holding exactly this colour is taken for a marker by S_FLASHER_vAScopeExtents and keeps
// the full ring width whatever its gray level. The cursor wedge is drawn in the same value.
constexpr COLOR kMarkerColor = 0xA8EF;

// cot(i * 2 pi / 1024) in 16.16 fixed point; entry 0 is the largest S32.
const std::array<S32, 128> fpTangentTable1024 = [] {
  // The values fall as the index rises, which OctantRow relies on to count matching entries from
  // the front. Index 128 would be the diagonal, where the cotangent is 1, so 128 entries cover one
  // octant.
  std::array<S32, 128> t{};
  t[0] = std::numeric_limits<S32>::max();
  for (int i = 1; i < 128; ++i)
    t[i] = static_cast<S32>(65536.0 / std::tan(i * 2.0 * M_PI / 1024.0));
  return t;
}();

// Bar length by gray level in 1/256 of the ring width.
constexpr std::array<S32, 32> s_s32ColorAScopeLength2D = [] {
  // Level 0 stays at 0 and gives no bar. Level 1 gives 16/256 of the width and level 31 gives 8 +
  // 248 = 256/256, the whole ring.
  std::array<S32, 32> a{};
  for (int i = 1; i < 32; ++i) a[i] = 8 + 8 * i;
  return a;
}();

// The sectors 0..127 along one row (fixed dy) of the first octant (0 <= dx <= dy), for dx
// rising. The sector is one less than the number of table entries v >= dy * 65536 / dx
// (rounded down), clamped; without a division or a search: v counts exactly when
// (v + 1) * dx > dy * 65536, and the count only grows with dx.
class OctantRow {
 public:
  // Scaling dy once here lets sector() compare products in the table's 16.16 format. The products
  // need 64 bits, since entry 0 plus 1 already exceeds an S32.
  explicit OctantRow(S32 dy) : m_a(static_cast<S64>(dy) * 65536) {}
  // Call with dx not falling within one row, because m_n only moves forward; a new row needs a new
  // object. Example: dy 100, dx 10 is a cotangent of 10. Entry 16 (about 10.15) still counts and
  // entry 17 (about 9.55) does not, so m_n is 17 and the sector is 16.
  S32 sector(S32 dx) {
    // On the axis the cotangent is infinite, so no table entry could match; the pixel belongs to
    // the octant's first sector.
    if (dx == 0) return 0;
    while (m_n < 128 && (static_cast<S64>(fpTangentTable1024[m_n]) + 1) * dx > m_a) ++m_n;
    return std::clamp<S32>(m_n - 1, 0, 127);
  }

 private:
  S64 m_a;
  S32 m_n = 0;
};

// floor(sqrt(n)) for n >= 0.
S64 s_s64ISqrt(S64 n) {
  // The double result may be off by one after rounding for large n, so the two loops below correct
  // it to the exact integer root.
  S64 r = static_cast<S64>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// The smallest r >= 0 with r * r >= n.
S64 s_s64ISqrtUp(S64 n) {
  // A zero or negative argument means that the row passes outside the inner circle, so the span
  // may start at the centre column.
  if (n <= 0) return 0;
  const S64 r = s_s64ISqrt(n);
  return r * r < n ? r + 1 : r;
}

// Does no clipping of its own: both ends must already lie inside the bitmap. An empty span (x1 <
// x0) is allowed and writes nothing, which the callers use for spans that are clipped away.
void s_vFillRow(BITMAP* pBitmap, S32 y, S32 x0, S32 x1, COLOR color) {
  if (x1 >= x0) std::fill_n(G_PIXEL_pAddress(pBitmap, x0, y), x1 - x0 + 1, color);
}

// The ring's raster: the offsets 0 <= dx <= dy < r1 within r0..r1 mirrored eight ways, each
// pixel with the sector its last mirror gives it. fn(sector, dx, dy) for every write, in
// the order of the writes.
template <typename Fn>
void s_vRingRaster(U32 r0, U32 r1, Fn fn) {
  // y grows upwards, so (0, dy) is the top of the dial and the sectors run clockwise. Pixels on an
  // axis or a diagonal are written twice, and the later call wins: the top axis gets 1023 rather
  // than 0, the right axis 256 rather than 255, a first diagonal pixel 128 rather than 127.
  const S32 R1 = static_cast<S32>(r1);
  const S64 r0sq = static_cast<S64>(r0) * r0;
  const S64 r1sq = static_cast<S64>(r1) * r1;
  // The loop ends before dy reaches r1, so the four axis pixels at distance r1 are not produced.
  // S_FLASHER_vClearBandAroundRing clears exactly those, so the two must change together.
  for (S32 dy = 0; dy < R1; ++dy) {
    const S64 dy2 = static_cast<S64>(dy) * dy;
    // First dx on or outside the inner circle. In low rows it exceeds dxHigh, which is capped at
    // dy, and the inner loop does not run.
    const S32 dxLow = static_cast<S32>(s_s64ISqrtUp(r0sq - dy2));
    // The cap at dy keeps the walk inside the first octant; the mirrors below supply the other
    // seven.
    const S32 dxHigh = static_cast<S32>(std::min<S64>(dy, s_s64ISqrt(r1sq - dy2)));
    OctantRow row(dy);
    for (S32 dx = dxLow; dx <= dxHigh; ++dx) {
      const S32 s = row.sector(dx);
      fn(s, dx, dy);
      fn(255 - s, dy, dx);
      fn(256 + s, dy, -dx);
      fn(511 - s, dx, -dy);
      fn(512 + s, -dx, -dy);
      fn(767 - s, -dy, -dx);
      fn(768 + s, -dy, dx);
      fn(1023 - s, -dx, dy);
    }
  }
}

// The ring without extents as runs along rows: each run a row offset, a first column offset
// and the sectors of its pixels. Built once for a pair of radii (the view task, the only
// caller, draws one ring size), so that a frame writes the ring row by row without working
// out any sector.
struct RingRun {
  // Offsets are relative to the dial centre, so the same map serves the full and the half view.
  S32 dy, dx0;
  // The run's sectors are sectors[first] to sectors[first + count - 1] in RingMap.
  U32 first, count;
};
// r0 and r1 are the key the map was built for, and bBuilt tells an empty map from one built for
// radii 0 and 0.
struct RingMap {
  U32 r0 = 0, r1 = 0;
  bool bBuilt = false;
  std::vector<RingRun> runs;
  std::vector<U16> sectors;
};

// The reference points at a function static that the next call with other radii rebuilds, so do
// not hold it across calls. There is no lock: all calls must come from one thread.
const RingMap& s_ringMap(U32 r0, U32 r1) {
  static RingMap s_map;
  if (s_map.bBuilt && s_map.r0 == r0 && s_map.r1 == r1) return s_map;
  const S32 R1 = static_cast<S32>(r1);
  const S32 side = 2 * R1 + 1;
  // A square of 2 * r1 + 1 pixels a side, with -1 marking pixels outside the ring. Sector numbers
  // up to 1023 fit in an S16.
  std::vector<S16> grid(static_cast<size_t>(side) * side, -1);
  s_vRingRaster(r0, r1, [&](S32 sector, S32 dx, S32 dy) {
    // Later writes overwrite earlier ones, so the grid ends with the same sector on axes and
    // diagonals as drawing straight from the raster would give.
    grid[static_cast<size_t>(dy + R1) * side + (dx + R1)] = static_cast<S16>(sector);
  });
  // Empties the runs and sectors of the previous radii; without it the new runs would be appended
  // to the old ones.
  s_map = RingMap{};
  for (S32 row = 0; row < side; ++row) {
    const S16* pRow = &grid[static_cast<size_t>(row) * side];
    for (S32 x = 0; x < side;) {
      // Skips the outside of the ring and its hole. A row that crosses the hole therefore yields
      // two runs, one on each side.
      if (pRow[x] < 0) {
        ++x;
        continue;
      }
      // The count is not known yet. It is filled in below from the growth of the shared sector
      // list.
      RingRun run{row - R1, x - R1, static_cast<U32>(s_map.sectors.size()), 0};
      for (; x < side && pRow[x] >= 0; ++x) s_map.sectors.push_back(static_cast<U16>(pRow[x]));
      run.count = static_cast<U32>(s_map.sectors.size()) - run.first;
      s_map.runs.push_back(run);
    }
  }
  // The key is stored only after the runs are complete, so a map with bBuilt set matches its
  // radii.
  s_map.r0 = r0;
  s_map.r1 = r1;
  s_map.bBuilt = true;
  return s_map;
}

// The rows of an annulus innerSq <= dx * dx + dy * dy < outerSq with |dy| <= R: for row
// offset dy, entry dy + R holds the widest |dx| and the narrowest (none when the narrowest
// is the wider). A frame clears the same few annuli, so their rows are kept: each row would
// otherwise cost two square roots.
struct AnnulusRows {
  // The -1 values cannot equal a real request, because the callers turn away a negative R, so an
  // unused slot does not match.
  S64 innerSq = -1, outerSq = -1;
  S32 R = -1;
  std::vector<std::pair<S32, S32>> rows;
};

// Four slots are replaced in turn. A frame that clears around the ring asks for three annuli (the
// whole band, the part inside the ring and the part outside), so with fixed radii they all stay
// cached. More than four different annuli per frame would rebuild rows each time. The reference
// holds until its slot is reused.
const AnnulusRows& s_annulusRows(S64 innerSq, S64 outerSq, S32 R) {
  thread_local std::array<AnnulusRows, 4> s_cache;
  thread_local size_t s_nNext = 0;
  for (const AnnulusRows& c : s_cache) {
    if (c.innerSq == innerSq && c.outerSq == outerSq && c.R == R) return c;
  }
  AnnulusRows& c = s_cache[s_nNext];
  s_nNext = (s_nNext + 1) % s_cache.size();
  c.innerSq = innerSq;
  c.outerSq = outerSq;
  c.R = R;
  // The pair {-1, 0} has its narrowest value above its widest, which the users read as an empty
  // row.
  c.rows.assign(static_cast<size_t>(2 * R + 1), {-1, 0});
  for (S32 dy = -R; dy <= R; ++dy) {
    const S64 outerRoom = outerSq - static_cast<S64>(dy) * dy;
    if (outerRoom <= 0) continue;
    // The outer bound is exclusive, hence the - 1. Example: outerSq 25, innerSq 16, dy 3 leaves
    // room 16, so the widest is floor(sqrt(15)) = 3 and the narrowest is the root of 7 rounded up,
    // also 3. The pixel at 3 has 9 + 9 = 18, inside the annulus; the one at 4 has 25 and stays
    // out.
    c.rows[static_cast<size_t>(dy + R)] = {static_cast<S32>(s_s64ISqrt(outerRoom - 1)),
                                           static_cast<S32>(s_s64ISqrtUp(innerSq - static_cast<S64>(dy) * dy))};
  }
  return c;
}

// Sets the pixels with innerSq <= dx * dx + dy * dy < outerSq, inside the clip, row by row.
void s_vClearAnnulus(BITMAP* pBitmap, PIXEL cx, PIXEL cy, S64 innerSq, S64 outerSq, S32 R, COLOR color) {
  // R only limits the rows visited; the two squares decide which pixels are set. An annulus whose
  // innerSq is not below outerSq sets nothing, because each row's narrowest |dx| then exceeds its
  // widest.
  if (R < 0) return;
  // Rows are clipped here and columns per span below, so s_vFillRow receives coordinates inside
  // the clip or an empty span.
  const S32 yLow = std::max(cy - R, pBitmap->s32ClipBottom), yHigh = std::min(cy + R, pBitmap->s32ClipTop);
  const S32 xLow = std::max(cx - R, pBitmap->s32ClipLeft), xHigh = std::min(cx + R, pBitmap->s32ClipRight);
  if (yLow > yHigh) return;
  // Rings of the screen's size are kept; a larger one (never drawn whole) is worked out here.
  const AnnulusRows* pRows = R <= 1024 ? &s_annulusRows(innerSq, outerSq, R) : nullptr;
  // Each row is one span, or two either side of the inner circle.
  for (S32 y = yLow; y <= yHigh; ++y) {
    const S64 dy = y - cy;
    S32 a = -1, b = 0;  // the widest and narrowest |dx|
    if (pRows != nullptr) {
      std::tie(a, b) = pRows->rows[static_cast<size_t>(dy + R)];
    } else if (outerSq - dy * dy > 0) {
      a = static_cast<S32>(s_s64ISqrt(outerSq - dy * dy - 1));
      b = static_cast<S32>(s_s64ISqrtUp(innerSq - dy * dy));
    }
    // No column of this row lies in the annulus.
    if (b > a) continue;
    // The row misses the inner circle, so one span covers it; otherwise the columns between -b and
    // b stay untouched.
    if (b == 0) {
      s_vFillRow(pBitmap, y, std::max(cx - a, xLow), std::min(cx + a, xHigh), color);
    } else {
      s_vFillRow(pBitmap, y, std::max(cx - a, xLow), std::min(cx - b, xHigh), color);
      s_vFillRow(pBitmap, y, std::max(cx + b, xLow), std::min(cx + a, xHigh), color);
    }
  }
}

// Asks for the lines of the band's rows ahead of the band clear and the ring, which write
// them a few pixels at a time: a page just out of the caches is then fetched many lines at
// once instead of one line per write.
void s_vPrefetchAnnulus(const BITMAP* pBitmap, PIXEL cx, PIXEL cy, S64 innerSq, S64 outerSq, S32 R) {
  // The upper limit matches the one in s_vClearAnnulus, beyond which no rows are cached.
  if (R < 0 || R > 1024) return;
  const AnnulusRows& rows = s_annulusRows(innerSq, outerSq, R);
  const S32 yLow = std::max(cy - R, pBitmap->s32ClipBottom), yHigh = std::min(cy + R, pBitmap->s32ClipTop);
  const S32 xLow = std::max(cx - R, pBitmap->s32ClipLeft), xHigh = std::min(cx + R, pBitmap->s32ClipRight);
  for (S32 y = yLow; y <= yHigh; ++y) {
    const auto [a, b] = rows.rows[static_cast<size_t>(y - cy + R)];
    if (b > a) continue;
    const S32 x0 = std::max(cx - a, xLow), x1 = std::min(cx + a, xHigh);
    // The inner circle's lines are not written.
    G_PIXEL_vPrefetchSpan(pBitmap, y, x0, std::min(cx - b, x1));
    G_PIXEL_vPrefetchSpan(pBitmap, y, std::max(cx + b, x0), x1);
  }
}

// The ring is written without a clip test per pixel, so this check on the whole bounding square is
// what keeps it inside the bitmap. S_FLASHER_vDrawSectors and S_FLASHER_vClearBandAroundRing must
// use the same test, or the band would be left uncleared where no ring is drawn.
bool s_bRingFits(const BITMAP* pBitmap, PIXEL cx, PIXEL cy, U32 r1) {
  const S32 R1 = static_cast<S32>(r1);
  return cx - R1 >= pBitmap->s32ClipLeft && cx + R1 <= pBitmap->s32ClipRight && cy - R1 >= pBitmap->s32ClipBottom &&
         cy + R1 <= pBitmap->s32ClipTop;
}

}  // namespace

// One call makes one move. The first ten calls of a fresh count step by 1. The eleventh jumps by
// 10 and sets the count back to 8, so two single steps follow before the next jump: 12 sectors in
// three calls from then on. Nothing here clears the count.
void S_FLASHER_vMoveCursor(void) {
  const U8 pressed = s_u8FlasherCursorPressed.load();
  if (pressed != 1 && pressed != 5) return;
  S32 counter = s_u8cursor_counter.load() + 1;
  S32 pos = s_u16FlasherCursorPos.load();
  // At 0 the position stays put, but the count below still rises.
  if (pressed == 1 && pos > 0) {
    if (counter <= 10) {
      pos -= 1;
    } else {
      // From 10 or below a jump stops at 1 instead of going under zero, which would wrap in the
      // unsigned position.
      pos = pos <= 10 ? 1 : pos - 10;
      counter -= 3;
    }
  } else if (pressed == 5 && pos <= 1021) {
    if (counter <= 10) {
      pos += 1;
    } else {
      // Above 1012 a further ten could pass the last sector, so the jump lands on 1023.
      pos = pos > 1012 ? 1023 : pos + 10;
      counter -= 3;
    }
  }
  // The position is worked out in a local and stored once, so other readers see only finished
  // values within range.
  s_u16FlasherCursorPos.store(static_cast<U16>(pos));
  // Held at 255 because a plain cast to U8 would wrap to 0 and bring back the slow steps.
  s_u8cursor_counter.store(static_cast<U8>(std::min<S32>(counter, 255)));
}

// Turns 2048 values into 1024 sectors: a window of 512 values is copied one to one onto half the
// dial, and the other 1536 are thinned to one in three for the other half. So a quarter of the
// range fills half the dial.
void S_FLASHER_vZoomSelect(const U8* pu8Values2048, U8* pu8Dial1024, U8 u8Pos) {
  // Start of the window. Position 0 gives 0, 5 gives 768 and 10 gives 1536, the last start at
  // which 512 values remain; 1 gives 153, made even as 152. Larger positions count as 10.
  const U32 z = (static_cast<U32>(std::min<U8>(u8Pos, 10)) * 768 / 5) & ~1u;
  U32 n = 0;
  // The bound on n matters in the third loop: with z = 152 the parts hold 51, 512 and 462 values,
  // one more than the dial has sectors.
  for (U32 i = 0; i < z && n < FLASHER_SECTORS; i += 3) pu8Dial1024[n++] = pu8Values2048[i];
  for (U32 i = z; i < z + 512 && n < FLASHER_SECTORS; ++i) pu8Dial1024[n++] = pu8Values2048[i];
  for (U32 i = z + 512; i < 2048 && n < FLASHER_SECTORS; i += 3)
    pu8Dial1024[n++] = pu8Values2048[i];
  while (n < FLASHER_SECTORS) pu8Dial1024[n++] = 0;
}

// Each bar is centred in the ring and grows in both directions with the gray level. Example: r0 to
// r1 is 50 wide and the level is 15, so the length is 128 * 50 / 256 = 25 and the bar runs from r0
// + 12 to r0 + 37.
void S_FLASHER_vAScopeExtents(const COLOR* pColors, const S32* pGray, U32 r0, U32 r1,
                              FLASHER_EXTENT* pExtents) {
  const S32 w = static_cast<S32>(r1) - static_cast<S32>(r0);
  for (U32 i = 0; i < FLASHER_SECTORS; ++i) {
    if (pColors[i] == kMarkerColor) {
      pExtents[i] = {static_cast<U16>(r0), static_cast<U16>(r1)};
      continue;
    }
    // Clamped because the level indexes a table of 32 entries.
    const S32 level = std::clamp<S32>(pGray[i], 0, 31);
    const S32 length = s_s32ColorAScopeLength2D[level] * w / 256;
    const S32 inner = static_cast<S32>(r0) + (w - length) / 2;
    // A level of 0 leaves inner equal to outer, which S_FLASHER_vDrawSectors treats as nothing to
    // draw.
    pExtents[i] = {static_cast<U16>(inner), static_cast<U16>(inner + length)};
  }
}

// Pixels at distance rInner are cleared and those at rOuter are not, so bands that share a radius
// neither overlap nor leave a gap.
void S_FLASHER_vClearBand(BITMAP* pBitmap, PIXEL cx, PIXEL cy, U32 rInner, U32 rOuter, COLOR color) {
  s_vClearAnnulus(pBitmap, cx, cy, static_cast<S64>(rInner) * rInner, static_cast<S64>(rOuter) * rOuter,
                  static_cast<S32>(rOuter), color);
}

// Gives the same picture as clearing the band and then drawing the ring, but leaves out the pixels
// the ring will overwrite. The caller must therefore draw the full ring afterwards, without
// extents, or old pixels stay visible.
void S_FLASHER_vClearBandAroundRing(BITMAP* pBitmap, PIXEL cx, PIXEL cy, U32 rInner, U32 rOuter, U32 r0, U32 r1,
                                    COLOR color) {
  // In these cases the ring would draw nothing or be empty, so the whole band has to be cleared.
  if (r0 > r1 || !s_bRingFits(pBitmap, cx, cy, r1)) {
    S_FLASHER_vClearBand(pBitmap, cx, cy, rInner, rOuter, color);
    return;
  }
  // The ring writes every pixel with r0 <= d <= r1 except the four on the axes at r1 (its
  // rows stop short of r1): clear inside r0, outside r1 and those four.
  const S64 innerSq = static_cast<S64>(rInner) * rInner, outerSq = static_cast<S64>(rOuter) * rOuter;
  const S64 r0sq = static_cast<S64>(r0) * r0, r1sq = static_cast<S64>(r1) * r1;
  const S32 R = static_cast<S32>(rOuter);
  s_vPrefetchAnnulus(pBitmap, cx, cy, innerSq, outerSq, R);
  // The minimum keeps the clear within the band if the ring starts beyond it. If the ring starts
  // at or before rInner, the annulus is empty.
  s_vClearAnnulus(pBitmap, cx, cy, innerSq, std::min(outerSq, r0sq), R, color);
  // Pixels at exactly r1 belong to the ring, so the outer part starts at the next integer square.
  s_vClearAnnulus(pBitmap, cx, cy, std::max(innerSq, r1sq + 1), outerSq, R, color);
  // The axis pixels lie at distance r1 and are cleared only if that distance falls within the band
  // asked for.
  if (r1sq >= innerSq && r1sq < outerSq) {
    const S32 R1 = static_cast<S32>(r1);
    for (const POINT& p : {POINT{cx, cy + R1}, POINT{cx, cy - R1}, POINT{cx + R1, cy}, POINT{cx - R1, cy}}) {
      if (G_PIXEL_bInsideClip(pBitmap, p.x, p.y)) *G_PIXEL_pAddress(pBitmap, p.x, p.y) = color;
    }
  }
}

// Draws the whole ring or, if its bounding square crosses the clip, nothing at all. pColors needs
// 1024 entries, and so does pExtents when given; a null pExtents means full-width sectors.
void S_FLASHER_vDrawSectors(BITMAP* pBitmap, PIXEL cx, PIXEL cy, U32 r0, U32 r1,
                            const COLOR* pColors, const FLASHER_EXTENT* pExtents) {
  if (!s_bRingFits(pBitmap, cx, cy, r1)) return;
  if (pExtents == nullptr) {
    // Full sectors cover the same pixels in each frame, so the prepared runs reduce the work to
    // one table lookup per pixel.
    const RingMap& map = s_ringMap(r0, r1);
    const U16* pSectors = map.sectors.data();
    for (const RingRun& run : map.runs) {
      COLOR* pPixel = G_PIXEL_pAddress(pBitmap, cx + run.dx0, cy + run.dy);
      const U16* pRun = pSectors + run.first;
      for (U32 i = 0; i < run.count; ++i) pPixel[i] = pColors[pRun[i]];
    }
    return;
  }
  // Bars change with the data, so the raster is walked again and each pixel tested. On an axis or
  // diagonal the earlier of the two sectors stays visible where the later one's bar does not
  // reach.
  s_vRingRaster(r0, r1, [&](S32 sector, S32 dx, S32 dy) {
    const FLASHER_EXTENT& e = pExtents[sector];
    // Needed because the distance test below includes both ends: an empty bar would otherwise
    // leave a thin arc at its radius.
    if (e.outer <= e.inner) return;
    const float d = std::sqrt(static_cast<float>(static_cast<S64>(dx) * dx + static_cast<S64>(dy) * dy));
    if (d < e.inner || d > e.outer) return;
    *G_PIXEL_pAddress(pBitmap, cx + dx, cy + dy) = pColors[sector];
  });
}

// Depths at 20 evenly spaced dial positions matching S_FLASHER_vZoomSelect. Ten steps outside the
// window share 75 % of the range, 0.075 each, and ten inside share 25 %, 0.025 each. Example: 0 to
// 100 at position 4 gives 22.5 at entry 3, 30 at entry 4, 55 at entry 14 and 92.5 at entry 19.
void S_FLASHER_vZoomDepthValues(float fUpper, float fLower, U8 u8Pos, float* pfValues20) {
  const float r = fLower - fUpper;
  const S32 p = std::min<U8>(u8Pos, 10);
  for (S32 j = 0; j < 20; ++j) {
    if (j < p)
      pfValues20[j] = fUpper + j * 0.075f * r;
    else if (j < p + 10)
      pfValues20[j] = fUpper + p * 0.075f * r + (j - p) * 0.025f * r;
    else
      pfValues20[j] = fUpper + 0.25f * r + (j - 10) * 0.075f * r;
  }
}

// Maps a dial sector back to a depth, undoing the zoom spread piece by piece: before the window,
// inside it, after it. Example: 0 to 100, position 4, sector 461 has b2 = 205, so the depth is 30
// + 256 * 25 / 512 = 42.5.
float S_FLASHER_fCursorDepth(float fUpper, float fLower, U16 u16Pos, BOOLEAN bZoom, U8 u8Pos) {
  const float r = fLower - fUpper;
  const float pos = u16Pos;
  // The + 1 takes the far edge of the sector, so sector 1023 reads exactly the lower range.
  if (!bZoom) return fUpper + r * (pos + 1) / 1024.0f;
  const S32 p = std::min<U8>(u8Pos, 10);
  // b1 and b2 are the same boundary rounded down and up: position 1 gives 51 and 52, position 5
  // gives 256 for both.
  const S32 b1 = p * 512 / 10;
  const S32 b2 = 512 - (10 - p) * 512 / 10;
  const float start = fUpper + p * 0.075f * r;
  // At position 0 nothing precedes the window and b2 is 0, so the division is skipped and sector 0
  // reads the upper range.
  if (u16Pos <= b1) return b2 == 0 ? fUpper : fUpper + (pos / b2) * p * 0.075f * r;
  if (u16Pos <= b1 + 511) return start + (pos - b2) * 0.25f * r / 512.0f;
  const float end = start + 0.25f * r;
  const S32 rest = 1024 - (b2 + 512);
  // At position 10 the window reaches the end of the dial and nothing follows it; this avoids
  // dividing by zero.
  if (rest <= 0) return end;
  return end + (pos - (b2 + 512)) / rest * (fLower - end);
}

void S_FLASHER_vFormatTick(char* pszOut, size_t size, float fValue, BOOLEAN bZoom) {
  // Whole values are printed without a decimal. Fractions get one only below the limit, from which
  // rounding would add another digit: in zoom 12.5 gives "12.5" and 150.7 gives "151", while
  // without zoom 150.7 keeps its tenth.
  const bool bWhole = std::floor(fValue) == fValue;
  const float limit = bZoom ? 99.95f : 999.95f;
  std::snprintf(pszOut, size, (!bWhole && fValue < limit) ? "%1.1f" : "%1.0f", fValue);
}

// Picks the cone angle in degrees and its icon from the settings. FALSE means there is no cone to
// show, and the outputs are then left unwritten. Either output pointer may be null.
BOOLEAN S_FLASHER_bCone(U32 u32Transducer, U32 u32Rejection, U32 u32ConeChoice, U32 u32Sssv,
                        S32* ps32Angle, FLASHER_CONE* peIcon) {
  S32 a = 0;
  FLASHER_CONE e = CONE_WIDE;
  if (u32Transducer == 27) {
    if (u32Rejection > 6) return FALSE;
    if (u32Rejection == 0) {
      a = u32ConeChoice == 2 ? 15 : 21;
      e = u32ConeChoice == 2 ? CONE_NARROW : CONE_WIDE;
    } else {
      // Odd values give 21 degrees with the wide icon and even ones 17 with the narrow icon; the
      // cone choice counts only at 0.
      a = (u32Rejection % 2) ? 21 : 17;
      e = (u32Rejection % 2) ? CONE_WIDE : CONE_NARROW;
    }
  } else if (u32Transducer == 1 || u32Transducer == 4) {
    if (u32Sssv == 0 || u32Sssv == 5) {
      a = u32Transducer == 1 ? 60 : 74;
      // Choice 5 shows the dual icon but reports the same angle as choice 0.
      e = u32Sssv == 5 ? CONE_DUAL : CONE_WIDE;
    } else {
      a = 20;
      e = CONE_NARROW;
    }
  } else {
    return FALSE;
  }
  if (ps32Angle) *ps32Angle = a;
  if (peIcon) *peIcon = e;
  return TRUE;
}

// Returns an index from 0 to 12 into s_pBatteryIconList for any input. Up to 20 % the icons are 5
// % apart and above that 10 % apart, rounded up: 3 gives 1, 20 gives 4, 21 gives 5 (the 30 icon),
// 90 gives 11, 91 and above give 12.
U32 S_FLASHER_u32BatteryIcon(S32 s32Percent) {
  if (s32Percent <= 0) return 0;
  if (s32Percent <= 20) return static_cast<U32>((s32Percent + 4) / 5);
  if (s32Percent >= 91) return 12;
  return static_cast<U32>(4 + (s32Percent + 9) / 10 - 2);
}

// Midnight reads 12 and noon stays 12; 13 becomes 1. Expects 0 to 23.
S32 S_FLASHER_s32Hour12(S32 s32Hour) {
  if (s32Hour == 0) return 12;
  return s32Hour > 12 ? s32Hour - 12 : s32Hour;
}

// Returns the lower-left corner of a label of size w by h placed around the tick's start point.
// Codes 0 to 2 put it below, 3 to the left, 4 to 6 above, 7 to the right and 8 centred on the
// point. An unknown code is reported and ends in a reset.
POINT S_FLASHER_ptTickAnchor(POINT start, U8 u8Justification, S32 w, S32 h) {
  const S32 x = start.x, y = start.y;
  switch (u8Justification) {
    case 0: return {x + 1, y - h - 1};
    case 1: return {x - (w - 1) / 2, y - h - 1};
    case 2: return {x - w, y - h - 1};
    case 3: return {x - w, y - h / 2};
    case 4: return {x - w, y + 1};
    case 5: return {x - (w - 1) / 2, y + 2};
    case 6: return {x + 2, y + 1};
    case 7: return {x + 2, y - h / 2};
    case 8: return {x - (w - 1) / 2, y - h / 2};
    default:
      ERROR_error(__FILE__, __LINE__, "Invalid justification");
      U_RESET_vReset(FALSE, FALSE);
  }
}

void S_FLASHER_vCoverage(float fDepthMetres, S32 s32Angle, U32 u32DistanceUnits, char* pszDigits, size_t size,
                         const char** ppszUnit) {
  const bool bFeet = u32DistanceUnits == 2 || u32DistanceUnits == 32;
  // Diameter of the cone's footprint, 2 * depth * tan(angle / 2); dividing by 360 instead of 180
  // halves the angle while converting it to radians. Example: 10 m at 20 degrees gives 3.53,
  // printed as "4", or 11.57 ft, printed as "12".
  double d = 2.0 * fDepthMetres * std::tan(s32Angle * M_PI / 360.0);
  if (bFeet) d *= 3.2808398950131235;
  std::snprintf(pszDigits, size, "%.0f", d);
  // The unit is a string literal, so the caller must not free or change it.
  if (ppszUnit != nullptr) *ppszUnit = bFeet ? "ft" : "m";
}

// ---- The draw callback ---------------------------------------------------------------------

namespace {

constexpr U32 ENTRY_WHITE = 35;
constexpr U32 ENTRY_RED = 36;
constexpr U32 ENTRY_VALUE = 241;
// This and the next constant are direct colour values, while the ENTRY_ constants above are colour
// table indexes that go through s_color.
constexpr COLOR COLOR_ZOOM_TEXT = 0xFFE0;
constexpr COLOR COLOR_BATTERY_OK = 0x56E1;
// Widths used for centring the range text in the full and the half view.
constexpr S32 FULL_X = 800;
constexpr S32 HALF_X = 496;
// The dial artwork's outer circle starts about here; the ring's band is open inside it.
constexpr U32 RING_BAND_OUTER = 242;

// Per-frame buffers (view task only).
U8 u8LpwValues[FLASHER_SECTORS];
// Zoom needs twice the dial's resolution so that the half showing the window still gets one value
// per sector.
U8 s_au8ZoomValues[2 * FLASHER_SECTORS];
COLOR ColorLPWData[FLASHER_SECTORS];
S32 s_FlasherColorLPWIndex[FLASHER_SECTORS];
FLASHER_EXTENT s_aValidPosition[FLASHER_SECTORS];

// The zoom tick values and the range and band they were computed for.
float s_fZoomDepthValues[20];
// Start values that no ordinary range or position matches, so the first zoomed frame computes the
// ticks.
U32 s_u32ZoomUpper = 0xFFFFFFFF, s_u32ZoomLower = 0xFFFFFFFF;
U8 s_u8ZoomPosition = 0xFF;

// Indexed by zoom position. One position turns the window by a twentieth of the dial, 18 degrees,
// which is the step between these icons.
const ICON* const s_pZoomArcIconList[11] = {
    &Ice_Flasher_Zoom_Ring_0,   &Ice_Flasher_Zoom_Ring_18,  &Ice_Flasher_Zoom_Ring_36,  &Ice_Flasher_Zoom_Ring_54,
    &Ice_Flasher_Zoom_Ring_72,  &Ice_Flasher_Zoom_Ring_90,  &Ice_Flasher_Zoom_Ring_108, &Ice_Flasher_Zoom_Ring_126,
    &Ice_Flasher_Zoom_Ring_144, &Ice_Flasher_Zoom_Ring_162, &Ice_Flasher_Zoom_Ring_180};
// Gains run from 1 to 20, so the index is the gain less one.
const ICON* const s_pGainIconList[20] = {
    &Ice_Flasher_Gain_1,  &Ice_Flasher_Gain_2,  &Ice_Flasher_Gain_3,  &Ice_Flasher_Gain_4,  &Ice_Flasher_Gain_5,
    &Ice_Flasher_Gain_6,  &Ice_Flasher_Gain_7,  &Ice_Flasher_Gain_8,  &Ice_Flasher_Gain_9,  &Ice_Flasher_Gain_10,
    &Ice_Flasher_Gain_11, &Ice_Flasher_Gain_12, &Ice_Flasher_Gain_13, &Ice_Flasher_Gain_14, &Ice_Flasher_Gain_15,
    &Ice_Flasher_Gain_16, &Ice_Flasher_Gain_17, &Ice_Flasher_Gain_18, &Ice_Flasher_Gain_19, &Ice_Flasher_Gain_20};
const ICON* const s_pPaletteIconList[22] = {
    &Ice_Flasher_Palette_0,  &Ice_Flasher_Palette_1,  &Ice_Flasher_Palette_2,  &Ice_Flasher_Palette_3,
    &Ice_Flasher_Palette_4,  &Ice_Flasher_Palette_5,  &Ice_Flasher_Palette_6,  &Ice_Flasher_Palette_7,
    &Ice_Flasher_Palette_8,  &Ice_Flasher_Palette_9,  &Ice_Flasher_Palette_10, &Ice_Flasher_Palette_11,
    &Ice_Flasher_Palette_12, &Ice_Flasher_Palette_13, &Ice_Flasher_Palette_14, &Ice_Flasher_Palette_15,
    &Ice_Flasher_Palette_16, &Ice_Flasher_Palette_17, &Ice_Flasher_Palette_18, &Ice_Flasher_Palette_19,
    &Ice_Flasher_Palette_20, &Ice_Flasher_Palette_21};
// The order must follow the index that S_FLASHER_u32BatteryIcon returns.
const ICON* const s_pBatteryIconList[13] = {
    &Ice_Flasher_Battery_0,  &Ice_Flasher_Battery_5,  &Ice_Flasher_Battery_10, &Ice_Flasher_Battery_15,
    &Ice_Flasher_Battery_20, &Ice_Flasher_Battery_30, &Ice_Flasher_Battery_40, &Ice_Flasher_Battery_50,
    &Ice_Flasher_Battery_60, &Ice_Flasher_Battery_70, &Ice_Flasher_Battery_80, &Ice_Flasher_Battery_90,
    &Ice_Flasher_Battery_100};
// Entry 0 is the off icon and 1 to 6 follow the rejection setting; the half list below has the
// same layout.
const ICON* const s_pChirpFullIconList[7] = {&Ice_Flasher_CHIRP_Icon_Full_Off, &Ice_Flasher_CHIRP_Icon_Full_1,
                                             &Ice_Flasher_CHIRP_Icon_Full_2,   &Ice_Flasher_CHIRP_Icon_Full_3,
                                             &Ice_Flasher_CHIRP_Icon_Full_4,   &Ice_Flasher_CHIRP_Icon_Full_5,
                                             &Ice_Flasher_CHIRP_Icon_Full_6};
const ICON* const s_pChirpHalfIconList[7] = {&Ice_Flasher_CHIRP_Icon_Half_Off, &Ice_Flasher_CHIRP_Icon_Half_1,
                                             &Ice_Flasher_CHIRP_Icon_Half_2,   &Ice_Flasher_CHIRP_Icon_Half_3,
                                             &Ice_Flasher_CHIRP_Icon_Half_4,   &Ice_Flasher_CHIRP_Icon_Half_5,
                                             &Ice_Flasher_CHIRP_Icon_Half_6};
// Indexed by FLASHER_CONE, so the order here and in the half list must follow that enumeration.
const ICON* const s_pConeFullIconList[3] = {&Ice_Flasher_Cone_Angle_Wide, &Ice_Flasher_Cone_Angle_Narrow,
                                            &Ice_Flasher_Cone_Angle_Dual};
const ICON* const s_pConeHalfIconList[3] = {&Ice_Flasher_Half_Cone_Angle_Wide, &Ice_Flasher_Half_Cone_Angle_Narrow,
                                            &Ice_Flasher_Half_Cone_Angle_Dual};

COLOR s_color(U32 u32Entry) { return gCOLOR_pcolColorTable[u32Entry]; }

bool s_bFetchU32(FOURCHARID id, U32* pu32) { return H_DATABASE_bFetchU32(id, pu32, nullptr, nullptr) != FALSE; }
bool s_bFetchS32(FOURCHARID id, S32* ps32) { return H_DATABASE_bFetchS32(id, ps32, nullptr, nullptr) != FALSE; }
// The bold or regular face of a size in the current language's form.
const FONT_DEF* s_pFont(U32 u32Size, bool bBold = true) {
  // bBold matters only for sizes 14, 16 and 17 in the one-byte languages; the other sizes have
  // just a bold face here. A size not listed falls back to 21.
  const bool bWide = U_WSTRING_bIsUnicodeLanguage() != FALSE;
  switch (u32Size) {
    case 9: return bWide ? arialuni_size9_font_def_ptr : myriad_pro_bold_size9_font_def_ptr;
    case 14:
      return bWide ? arialuni_size14_font_def_ptr : bBold ? myriad_pro_bold_size14_font_def_ptr : myriad_pro_size14_font_def_ptr;
    case 16:
      return bWide ? arialuni_size16_font_def_ptr : bBold ? myriad_pro_bold_size16_font_def_ptr : myriad_pro_size16_font_def_ptr;
    case 17:
      return bWide ? arialuni_size17_font_def_ptr : bBold ? myriad_pro_bold_size17_font_def_ptr : myriad_pro_size17_font_def_ptr;
    case 19: return bWide ? arialuni_size19_font_def_ptr : myriad_pro_bold_size19_font_def_ptr;
    case 32: return bWide ? arialuni_size32_font_def_ptr : myriad_pro_bold_size32_font_def_ptr;
    case 38: return bWide ? arialuni_size38_font_def_ptr : myriad_pro_bold_size38_font_def_ptr;
    case 62: return bWide ? arialuni_size62_font_def_ptr : myriad_pro_bold_size62_font_def_ptr;
    default: return bWide ? arialuni_size21_font_def_ptr : myriad_pro_bold_size21_font_def_ptr;
  }
}

// An ASCII text in the current language's form (widened in the UTF-16 languages).
struct Text {
  // Room for 64 two-byte characters and a two-byte terminator, so keep the ASCII texts to 64
  // characters or fewer.
  char ac[2 * 64 + 2];
  explicit Text(const char* pcAscii) {
    if (U_WSTRING_bIsUnicodeLanguage()) {
      U_WSTRING_vAscii2Unicode(ac, pcAscii, 0, TRUE);
    } else {
      std::snprintf(ac, sizeof ac, "%s", pcAscii);
    }
  }
};

S32 s_s32Width(const FONT_DEF* pFont, const char* pcText) {
  return static_cast<S32>(G_STRING_u32GetWidth(pFont, pcText));
}
S32 s_s32AsciiWidth(const FONT_DEF* pFont, const char* pcAscii) { return s_s32Width(pFont, Text(pcAscii).ac); }

// Draws a text already in the language's form with its lower-left corner at (x, y).
void s_vPut(BITMAP* pBitmap, COLOR color, S32 x, S32 y, const FONT_DEF* pFont, const char* pcText) {
  POINT a = {x, y};
  G_STRING_vPut(pBitmap, color, &a, pFont, pcText);
}
void s_vPutAscii(BITMAP* pBitmap, COLOR color, S32 x, S32 y, const FONT_DEF* pFont, const char* pcAscii) {
  // The temporary Text lives until the whole call has finished, so its buffer is valid while
  // drawing; its pointer must not be kept any longer.
  s_vPut(pBitmap, color, x, y, pFont, Text(pcAscii).ac);
}

void s_vIcon(BITMAP* pBitmap, const ICON* pIcon, S32 x, S32 y) {
  const POINT a = {x, y};
  G_ICON_vPut(pBitmap, pIcon, &a);
}

const char* s_pcDepthUnit(U32 u32Units) {
  // Any unit other than metres or feet is shown as fathoms; s_eDepthUnit makes the same choice, so
  // digits and unit text agree.
  return u32Units == U_METRES ? "m" : u32Units == U_FEET ? "ft" : "fthm";
}
UNIT_TYPE s_eDepthUnit(U32 u32Units) {
  return u32Units == U_METRES ? U_METRES : u32Units == U_FEET ? U_FEET : U_FATHOMS;
}

// What the frame reads of the shared state, once.
struct Frame {
  bool bFull;
  S32 X;  // the labels are centred in [0, X)
  PIXEL cx, cy;
  // Upper and lower range in whole display units.
  U32 U, L;
  float fR;
  U32 u32UpperSample, u32LowerSample;
  BEAM LPWBeam;
  U32 u32Units;
  U32 u32Transducer;
  // Set only when zoom is on and its position is at most 10, so code that tests it first can use
  // u8ZoomPos as an index.
  bool bZoom;
  U8 u8ZoomPos;
  U32 u32Style;
  U32 u32Rejection;
  U32 u32ConeChoice;
};

// Frame steps 2 to 4: the range and beam of window 0 under RES_S_INFO, then the dial's 1024
// values (the zoom band spread over half of them) and their colours.
void s_vReadValues(Frame& f, LAYER_ID layer) {
  // Window 0 is a live shared object and w only refers to it, so the values are copied into f
  // before the lock is released. The settings check comes first, because it may change those
  // values.
  L_MUTEX_LockWait(RES_S_INFO);
  vVerifyAndUpdateWindowSettings(layer);
  const SONAR_WINDOW& w = SonarViewInfo.Window[0];
  f.U = w.u32UpperDigits;
  f.L = w.u32LowerDigits;
  f.u32UpperSample = w.u32UpperSample;
  f.u32LowerSample = w.u32LowerSample;
  f.LPWBeam = SonarViewInfo.LPWBeam;
  L_MUTEX_Unlock(RES_S_INFO);
  // Both ends are converted before subtracting; as U32 a lower value under the upper one would
  // wrap.
  f.fR = static_cast<float>(f.L) - static_cast<float>(f.U);
  f.u32Units = H_DATABASE_u32FetchOr(FCID_SUDP, U_FEET);
  f.u32Transducer = H_DATABASE_u32FetchOr(FCID_SSTS, 0);

  // Zero instead of a wrapped count when the sample range is empty or reversed.
  const U32 u32Count = f.u32LowerSample > f.u32UpperSample ? f.u32LowerSample - f.u32UpperSample : 0;
  // Clearing first makes the dial read as zeros when the beam is outside the range accepted below,
  // instead of keeping the last frame's values.
  std::memset(u8LpwValues, 0, sizeof u8LpwValues);
  if (f.LPWBeam < BEAM_BLENDED_DOWN) {
    if (f.bZoom) {
      std::memset(s_au8ZoomValues, 0, sizeof s_au8ZoomValues);
      T_N_PROCESS_vGetLpwDataForDisplay(f.LPWBeam, s_au8ZoomValues, f.u32UpperSample, u32Count,
                                        2 * FLASHER_SECTORS);
      S_FLASHER_vZoomSelect(s_au8ZoomValues, u8LpwValues, f.u8ZoomPos);
    } else {
      T_N_PROCESS_vGetLpwDataForDisplay(f.LPWBeam, u8LpwValues, f.u32UpperSample, u32Count, FLASHER_SECTORS);
    }
  }
  // Only the beams whose values were fetched above have their links looked up; the gain counts as
  // 0 without them.
  const BEAM_INFO* pBeam = f.LPWBeam < BEAM_BLENDED_DOWN ? S_SONARWINDOW_pBeamLinks(f.LPWBeam) : nullptr;
  S_GRAYSCALE_vCategorize(u8LpwValues, ColorLPWData, s_FlasherColorLPWIndex, FLASHER_SECTORS,
                          S_SONARPALETTE_pStandardTable(), 0, pBeam != nullptr ? pBeam->s8Gain : 0);
}

// The ring, in the A-scope style only within each sector's bar.
void s_vRing(BITMAP* pBitmap, const Frame& f) {
  const CIRCULAR_FLASHER_DESCRIPTOR& d = FlasherDescriptor;
  // The ring starts just outside the line of the inner circle, so it does not paint over it.
  const U32 r0 = d.au32CircleRadii[1] + d.au8LineThickness[1];
  const U32 r1 = d.au32CircleRadii[2];
  const bool bAScope = f.u32Style == LPW_STYLE_COLOR_ASCOPE;
  // Must run after s_vReadValues, since it uses that frame's colours and gray levels. The extents
  // are not needed for the other styles.
  if (bAScope) S_FLASHER_vAScopeExtents(ColorLPWData, s_FlasherColorLPWIndex, r0, r1, s_aValidPosition);
  // The dial's artwork leaves the ring's band open up to the outer circle, and the ring stops
  // short of it: clear the band first, so an earlier frame's cursor wedge or another view's
  // labels do not stay between the ring and the circle.
  if (!bAScope)
    S_FLASHER_vClearBandAroundRing(pBitmap, f.cx, f.cy, r0 - 2, RING_BAND_OUTER, r0, r1,
                                   gCOLOR_pcolColorTable[COLOR_INDEX_ICON_PALETTE]);
  // Null extents select the prepared full ring, the only form that fits the partial clear above.
  S_FLASHER_vDrawSectors(pBitmap, f.cx, f.cy, r0, r1, ColorLPWData, bAScope ? s_aValidPosition : nullptr);
}

// The cursor: a wedge about one and a half sectors wide across the ring.
void T_N_HISTORY_vDrawFlasherCursor(BITMAP* pBitmap, const Frame& f) {
  // One position is 360 / 1024 = 0.3515625 degrees, and position 0 points straight up at 90
  // degrees with higher positions clockwise. The wedge reaches 0.52734 degrees to either side.
  // Adding about 360 keeps both arc angles positive, since a itself falls to about -269.6 at
  // position 1023.
  const float a = 90.0f - static_cast<float>(s_u16FlasherCursorPos.load()) * 0.3515625f;
  const POINT c = {f.cx, f.cy};
  for (U32 r = 181; r <= 239; ++r) G_ARC_vDraw(pBitmap, 0xA8EF, &c, r, a + 359.47266f, a + 360.52734f);
}

// The ten tick labels around the dial.
void s_vTicks(BITMAP* pBitmap, const Frame& f) {
  const FONT_DEF* pFont = s_pFont(14, false);
  const S32 h = static_cast<S32>(G_FONTS_u32GetHeight(pFont)) - static_cast<S32>(G_FONTS_u32GetDescenderHeight(pFont)) -
                static_cast<S32>(G_FONTS_u32GetAscenderHeight(pFont));
  // The tick values depend only on the range and the zoom position, so they are recomputed only
  // when one of these changes.
  if (f.bZoom && (f.U != s_u32ZoomUpper || f.L != s_u32ZoomLower || f.u8ZoomPos != s_u8ZoomPosition)) {
    S_FLASHER_vZoomDepthValues(static_cast<float>(f.U), static_cast<float>(f.L), f.u8ZoomPos, s_fZoomDepthValues);
    s_u32ZoomUpper = f.U;
    s_u32ZoomLower = f.L;
    s_u8ZoomPosition = f.u8ZoomPos;
  }
  for (S32 k = 0; k < 10; ++k) {
    const TICKMARK& t = FlasherDescriptor.TickMark[k];
    // Style 2 marks a tick without a label; higher styles are treated as a corrupt descriptor.
    if (t.Style == 2) continue;
    if (t.Style > 2) {
      ERROR_error(__FILE__, __LINE__, "Invalid tick style");
      U_RESET_vReset(FALSE, FALSE);
    }
    // The ten ticks are two of the twenty zoom steps apart, hence 2 * k. Without zoom, k * fR is
    // formed before the division, so 0 to 60 at tick 3 gives exactly 18 and prints without a
    // decimal. The lower range itself gets no label, as it would fall on tick 0.
    const float fValue = f.bZoom ? s_fZoomDepthValues[2 * k] : static_cast<float>(f.U) + k * f.fR / 10.0f;
    char acValue[32];
    S_FLASHER_vFormatTick(acValue, sizeof acValue, fValue, f.bZoom ? TRUE : FALSE);
    const Text text(acValue);
    const POINT a = S_FLASHER_ptTickAnchor(t.Start, t.Justification, s_s32Width(pFont, text.ac), h);
    s_vPut(pBitmap, s_color(ENTRY_WHITE), a.x, a.y, pFont, text.ac);
  }
}

// A caption over a value and its unit, right-aligned at x 775 (full flasher only).
void s_vReadout(BITMAP* pBitmap, const char* pcCaption, const char* pcValue, const char* pcUnit, COLOR color) {
  const FONT_DEF* pCaption = s_pFont(14);
  s_vPutAscii(pBitmap, s_color(ENTRY_WHITE), 775 - s_s32AsciiWidth(pCaption, pcCaption), 443, pCaption, pcCaption);
  const FONT_DEF* pUnit = s_pFont(17);
  const S32 uw = s_s32AsciiWidth(pUnit, pcUnit);
  s_vPutAscii(pBitmap, color, 775 - uw, 417, pUnit, pcUnit);
  const FONT_DEF* pValue = s_pFont(21);
  // The value ends where the unit begins, so both keep their right edge whatever the number of
  // digits.
  s_vPutAscii(pBitmap, color, 775 - uw - s_s32AsciiWidth(pValue, pcValue), 417, pValue, pcValue);
}

void s_vCursorOrZoomReadout(BITMAP* pBitmap, const Frame& f) {
  const char* pcUnit = s_pcDepthUnit(f.u32Units);
  char ac[48];
  const float U = static_cast<float>(f.U), L = static_cast<float>(f.L);
  // The cursor read-out takes precedence, since both would occupy the same corner.
  if (SonarHistoryState.bShowCursorData) {
    std::snprintf(ac, sizeof ac, "%.1f",
                  S_FLASHER_fCursorDepth(U, L, s_u16FlasherCursorPos.load(), f.bZoom ? TRUE : FALSE, f.u8ZoomPos));
    s_vReadout(pBitmap, "CURSOR", ac, pcUnit, s_color(ENTRY_VALUE));
  } else if (f.bZoom) {
    // The same window as in S_FLASHER_vZoomDepthValues: 0 to 100 at position 4 prints "30.0-55.0".
    const float S = U + std::min<U8>(f.u8ZoomPos, 10) * 0.075f * f.fR;
    std::snprintf(ac, sizeof ac, "%.1f-%.1f", S, S + 0.25f * f.fR);
    s_vReadout(pBitmap, "ZOOM RANGE", ac, pcUnit, COLOR_ZOOM_TEXT);
  }
}

void s_vRange(BITMAP* pBitmap, const Frame& f) {
  const FONT_DEF* pCaption = s_pFont(14);
  s_vPutAscii(pBitmap, s_color(ENTRY_WHITE), (f.X - s_s32AsciiWidth(pCaption, "RANGE")) / 2, 315, pCaption, "RANGE");
  char ac[32];
  std::snprintf(ac, sizeof ac, "%d-%d", static_cast<int>(f.U), static_cast<int>(f.L));
  const FONT_DEF* pValue = s_pFont(19);
  const FONT_DEF* pUnit = s_pFont(16);
  const char* pcUnit = s_pcDepthUnit(f.u32Units);
  const S32 vw = s_s32AsciiWidth(pValue, ac), uw = s_s32AsciiWidth(pUnit, pcUnit);
  // Value and unit are centred together as one text, although they use different fonts.
  const S32 x = (f.X - vw - uw) / 2;
  s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), x, 287, pValue, ac);
  s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), x + vw, 287, pUnit, pcUnit);
  // Starts at 0, which selects the auto icon unless the fetch supplies a value of 0.6096 or more.
  float fLower = 0.0f;
  H_DATABASE_bFetchFloat(FCID_SSLD, &fLower, nullptr, nullptr);
  s_vIcon(pBitmap, fLower < 0.6096f ? &Ice_Flasher_Range_Mode_Auto : &Ice_Flasher_Range_Mode_Manual,
          f.bFull ? 464 : 312, 285);
}

void s_vBattery(BITMAP* pBitmap, const Frame& f) {
  U32 u32Percent = 0;
  // Without a battery reading neither icon nor percentage is drawn.
  if (!s_bFetchU32(FCID_IBAT, &u32Percent)) return;
  const S32 p = static_cast<S32>(u32Percent);
  char ac[16];
  std::snprintf(ac, sizeof ac, "%d%%", p);
  if (f.bFull) {
    s_vIcon(pBitmap, s_pBatteryIconList[S_FLASHER_u32BatteryIcon(p)], 715, 164);
    const FONT_DEF* pFont = s_pFont(17);
    // Centres the text in a column 89 pixels wide starting at x 694: a text 31 wide starts at 694
    // + 29 = 723.
    s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), (89 - s_s32AsciiWidth(pFont, ac)) / 2 + 694, 136, pFont, ac);
    return;
  }
  const FONT_DEF* pCaption = s_pFont(14);
  s_vPutAscii(pBitmap, s_color(ENTRY_WHITE), 483 - s_s32AsciiWidth(pCaption, "BATTERY"), 450, pCaption, "BATTERY");
  const FONT_DEF* pFont = s_pFont(21);
  // Red up to 20 %, green above; the full view shows the level by its icon instead.
  s_vPutAscii(pBitmap, p < 21 ? s_color(ENTRY_RED) : COLOR_BATTERY_OK, 483 - s_s32AsciiWidth(pFont, ac), 427, pFont,
              ac);
}

// The rejection setting counts only for transducer 27. When it is on, s_vCone draws a chirp icon
// in place of the angle and s_vFrequency draws nothing.
bool s_bRejectionOn(const Frame& f) { return f.u32Transducer == 27 && f.u32Rejection != 0; }

void s_vCone(BITMAP* pBitmap, const Frame& f) {
  S32 s32Angle = 0;
  FLASHER_CONE eCone = CONE_WIDE;
  // A transducer or setting without a known cone leaves the whole cone area undrawn.
  if (!S_FLASHER_bCone(f.u32Transducer, f.u32Rejection, f.u32ConeChoice, H_DATABASE_u32FetchOr(FCID_SSSV, 0), &s32Angle,
                       &eCone))
    return;
  char acDigits[32], acAngle[16];
  const char* pcUnit = "m";
  S_FLASHER_vCoverage(S_SONARRANGES_fCurrentDepth(), s32Angle, H_DATABASE_u32FetchOr(FCID_SUDS, 0), acDigits,
                      sizeof acDigits, &pcUnit);
  std::snprintf(acAngle, sizeof acAngle, "%d\xBA", static_cast<int>(s32Angle));
  const bool bRejection = s_bRejectionOn(f);
  if (f.bFull) {
    if (bRejection) {
      s_vIcon(pBitmap, &Ice_Flasher_CHIRP_Icon_Full_Large, 21, 290);
    } else {
      const FONT_DEF* pCaption = s_pFont(14);
      s_vPutAscii(pBitmap, s_color(ENTRY_WHITE), (89 - s_s32AsciiWidth(pCaption, "CONE")) / 2 + 18, 331, pCaption,
                  "CONE");
      const FONT_DEF* pAngle = s_pFont(21);
      s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), (89 - s_s32AsciiWidth(pAngle, acAngle)) / 2 + 18, 299, pAngle,
                  acAngle);
    }
    s_vIcon(pBitmap, s_pConeFullIconList[eCone], 38, 160);
    const FONT_DEF* pDigits = s_pFont(21);
    const FONT_DEF* pUnit = s_pFont(17);
    const S32 dw = s_s32AsciiWidth(pDigits, acDigits), uw = s_s32AsciiWidth(pUnit, pcUnit);
    // Digits and unit are centred as one text in the 89-pixel column starting at x 18, the same
    // column as the caption and the angle.
    const S32 x = (89 - uw - dw) / 2 + 18;
    s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), x, 136, pDigits, acDigits);
    s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), x + dw, 136, pUnit, pcUnit);
    return;
  }
  if (bRejection) {
    s_vIcon(pBitmap, &Ice_Flasher_CHIRP_Icon_Half_Small, 5, 89);
  } else {
    s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), 14, 88, s_pFont(16), acAngle);
  }
  s_vIcon(pBitmap, s_pConeHalfIconList[eCone], 14, 34);
  const FONT_DEF* pDigits = s_pFont(19);
  s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), 45, 34, pDigits, acDigits);
  s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), 45 + s_s32AsciiWidth(pDigits, acDigits), 34, s_pFont(14), pcUnit);
}

void s_vFrequency(BITMAP* pBitmap, const Frame& f) {
  if (s_bRejectionOn(f)) return;
  char acFreq[64];
  // Asked for without the unit, because "kHz" is drawn separately below in another colour. An
  // empty result means that there is no frequency to show.
  T_N_HISTORY_vGet2DFreqencyString(acFreq, 0, FALSE);
  if (acFreq[0] == 0) return;
  const FONT_DEF* pFont = f.bFull ? s_pFont(14, false) : s_pFont(9);
  const S32 x = f.bFull ? 26 : 14, y = f.bFull ? 25 : 17;
  s_vPutAscii(pBitmap, s_color(ENTRY_WHITE), x, y, pFont, acFreq);
  s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), x + s_s32AsciiWidth(pFont, acFreq) + 3, y, pFont, "kHz");
}

// The depth in big digits, its tenths smaller, then the unit; a depth of 0 blinks.
void s_vDepth(BITMAP* pBitmap, const Frame& f) {
  const float fDepth = S_SONARRANGES_fCurrentDepth();
  // Written as a negated comparison so that a NaN depth blinks like zero or a negative one.
  if (!(fDepth > 0.0f) && !T_INFO_bBlinkState()) return;
  char acValue[64], acWhole[64];
  const char* pcTenths = nullptr;
  T_INFO_vFormatDepth(fDepth, s_eDepthUnit(f.u32Units), acValue, FALSE);
  // Splits the text into whole digits and tenths so that each gets its own font; pcTenths stays
  // null when there are none. Both parts are then drawn with s_vPut, not s_vPutAscii, because they
  // are already in the language's form and must not be widened again.
  T_INFO_pSplitTenths(acValue, acWhole, &pcTenths, FALSE);
  const FONT_DEF* pWhole = s_pFont(62);
  const FONT_DEF* pTenths = s_pFont(38);
  const FONT_DEF* pUnit = s_pFont(17);
  const char* pcUnit = s_pcDepthUnit(f.u32Units);
  const S32 ww = s_s32Width(pWhole, acWhole);
  const S32 tw = pcTenths != nullptr ? s_s32Width(pTenths, pcTenths) : 0;
  const S32 uw = s_s32AsciiWidth(pUnit, pcUnit);
  // 400 and 248 are the middles of the full and half widths; all three parts are centred as one
  // text.
  const S32 x = (f.bFull ? 400 : 248) - (ww + tw + uw) / 2;
  s_vPut(pBitmap, s_color(ENTRY_WHITE), x, 217, pWhole, acWhole);
  if (pcTenths != nullptr) s_vPut(pBitmap, s_color(ENTRY_WHITE), x + ww, 217, pTenths, pcTenths);
  s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), x + ww + tw, 217, pUnit, pcUnit);
}

void s_vTimeAndDate(BITMAP* pBitmap, const Frame& f) {
  S32 s32Now = 0;
  // A missing or zero clock leaves out both the time and the date.
  if (!s_bFetchS32(FCID_IDTM, &s32Now) || s32Now == 0) return;
  S32 s32Dst = 0, s32Zone = 0;
  time_t tLocal = static_cast<time_t>(s32Now);
  // The offset is applied only when both settings can be read. The zone is in minutes: -300 with
  // daylight saving on gives -18000 + 3600 = -14400 seconds.
  if (s_bFetchS32(FCID_SDST, &s32Dst) && s_bFetchS32(FCID_SLTZ, &s32Zone))
    tLocal += (s32Dst != 0 ? 3600 : 0) + 60 * static_cast<time_t>(s32Zone);
  struct tm t {};
  // tLocal already includes the offset, so it is split as UTC; localtime would add the system's
  // own zone on top.
  gmtime_r(&tLocal, &t);
  // 4 selects the 24-hour clock and 3 the 12-hour clock with AM or PM; other values give the
  // 12-hour clock without a suffix.
  const U32 u32Format = H_DATABASE_u32FetchOr(FCID_SITF, 0);
  char acTime[32];
  if (u32Format == 4)
    std::snprintf(acTime, sizeof acTime, "%02d:%02d", t.tm_hour, t.tm_min);
  else
    std::snprintf(acTime, sizeof acTime, "%d:%02d", static_cast<int>(S_FLASHER_s32Hour12(t.tm_hour)), t.tm_min);
  const FONT_DEF* pTime = s_pFont(f.bFull ? 32 : 21);
  const S32 x = f.bFull ? 25 : 16;
  s_vPutAscii(pBitmap, s_color(ENTRY_WHITE), x, f.bFull ? 432 : 445, pTime, acTime);
  if (u32Format == 3) {
    s_vPutAscii(pBitmap, s_color(ENTRY_VALUE), x + s_s32AsciiWidth(pTime, acTime) + 3, f.bFull ? 444 : 450,
                s_pFont(f.bFull ? 17 : 14, false), t.tm_hour < 12 ? "AM" : "PM");
  }
  // tm_year counts from 1900, so 124 becomes 24, and tm_mon starts at 0.
  const int yy = t.tm_year % 100, mm = t.tm_mon + 1, dd = t.tm_mday;
  char acDate[32];
  switch (H_DATABASE_u32FetchOr(FCID_SIDF, 0)) {
    case 1: std::snprintf(acDate, sizeof acDate, "%02d.%02d.%02d", dd, mm, yy); break;
    case 2: std::snprintf(acDate, sizeof acDate, "%02d.%02d.%02d", yy, mm, dd); break;
    default: std::snprintf(acDate, sizeof acDate, "%02d/%02d/%02d", mm, dd, yy); break;
  }
  s_vPutAscii(pBitmap, s_color(ENTRY_WHITE), f.bFull ? 27 : 15, f.bFull ? 410 : 427, s_pFont(f.bFull ? 16 : 14, false),
              acDate);
}

void s_vOverlays(BITMAP* pBitmap, const Frame& f) {
  // The background goes first, because the labels and icons below lie on top of it; drawn later it
  // would cover them.
  s_vIcon(pBitmap, f.bFull ? &Ice_Flasher_Full_Background : &Ice_Flasher_Half_Background, 0, 0);
  s_vTicks(pBitmap, f);
  if (f.bZoom) {
    s_vIcon(pBitmap, &Ice_Flasher_Zoom_Background, f.bFull ? 358 : 206, 379);
    const S32 w0 = static_cast<S32>(G_ICON_u32GetWidth(&Ice_Flasher_Zoom_Ring_0));
    const S32 h0 = static_cast<S32>(G_ICON_u32GetHeight(&Ice_Flasher_Zoom_Ring_0));
    // The arc is centred on the dial using the size of the first icon, so the eleven icons are
    // expected to share one size.
    s_vIcon(pBitmap, s_pZoomArcIconList[std::min<U8>(f.u8ZoomPos, 10)], f.cx - w0 / 2, f.cy - h0 / 2);
  }
  if (f.bFull) s_vCursorOrZoomReadout(pBitmap, f);
  s_vRange(pBitmap, f);
  s_vBattery(pBitmap, f);
  if (f.u32Transducer == 27) {
    const ICON* const* pList = f.bFull ? s_pChirpFullIconList : s_pChirpHalfIconList;
    // Settings above 6 show the off icon instead of reading past the seven entries.
    s_vIcon(pBitmap, pList[f.u32Rejection <= 6 ? f.u32Rejection : 0], f.bFull ? 698 : 408, f.bFull ? 12 : 14);
  }
  const U32 u32Gain = H_DATABASE_u32FetchOr(FCID_SSS2, 0);
  // A gain of 0, which also stands for a setting that cannot be read, or one above 20 draws no
  // icon.
  if (u32Gain >= 1 && u32Gain <= 20) s_vIcon(pBitmap, s_pGainIconList[u32Gain - 1], f.bFull ? 358 : 206, 156);
  // The default lies above 21, so an unreadable palette setting draws no icon.
  const U32 u32Palette = H_DATABASE_u32FetchOr(FCID_SSPL, 0xFFFFFFFF);
  if (u32Palette <= 21) s_vIcon(pBitmap, s_pPaletteIconList[u32Palette], f.bFull ? 310 : 158, 205);
  s_vCone(pBitmap, f);
  s_vFrequency(pBitmap, f);
  s_vDepth(pBitmap, f);
  s_vTimeAndDate(pBitmap, f);
}

}  // namespace

void T_N_HISTORY_vDrawCircularFlasher(BITMAP* pBitmap, WINDOW_SPECIFICATION* psWindowSpec) {
  const SONAR_HISTORY_STATE& s = SonarHistoryState;
  // With the flasher off the bitmap is left as it is.
  if (!s.bFlasherICEOn) return;
  Frame f{};
  f.bFull = psWindowSpec->currentLayer == SONAR_FLASHER_ICE_PRIORITY;
  f.X = f.bFull ? FULL_X : HALF_X;
  f.bZoom = s.bFlasherZoomOn != FALSE && s.u8FlasherZoomPos <= 10;
  f.u8ZoomPos = s.u8FlasherZoomPos;
  f.u32Style = s.u32FlasherLPW;
  f.u32Rejection = s.eInterferenceRejection;
  f.u32ConeChoice = s.eConeAngleSelection;
  // Must come before the centre and radii are used and before the ring is drawn, as it refreshes
  // the window settings and fills the per-frame buffers.
  s_vReadValues(f, psWindowSpec->currentLayer);
  // The descriptor follows the view check above, which re-does it on a change of view.
  f.cx = FlasherDescriptor.CenterX;
  f.cy = FlasherDescriptor.CenterY;

  // The bars leave much of the ring unwritten, and this style skips the band clear in s_vRing, so
  // the old picture has to be wiped here.
  if (f.u32Style == LPW_STYLE_COLOR_ASCOPE) {
    if (f.bFull) {
      G_BMP_vSet(pBitmap, S_SONARPALETTE_colorBackGround());
    } else {
      // In the half view only the columns up to the pane's right edge are filled, so the
      // neighbouring pane keeps its picture.
      const POINT a = {0, 0};
      G_BOX_vDrawFilled(pBitmap, S_SONARPALETTE_colorBackGround(), &a,
                        static_cast<U32>(psWindowSpec->drawWindow.s32ClipRight + 1), 480);
    }
  }
  // Moves once per frame while a key is held, before the cursor and its read-out are drawn, so the
  // speed depends on the frame rate.
  if (s.bFlasherCursorOn && s_u8FlasherCursorPressed.load() != 0) S_FLASHER_vMoveCursor();
  s_vRing(pBitmap, f);
  // The wedge goes over the finished ring, which would otherwise overwrite it, and before the
  // overlays.
  if (s.bFlasherCursorOn) T_N_HISTORY_vDrawFlasherCursor(pBitmap, f);
  s_vOverlays(pBitmap, f);
}
