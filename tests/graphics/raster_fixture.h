// Small helpers shared by the raster tests: an owned bitmap and pixel-set extraction.
#pragma once

#include <set>
#include <utility>

#include "graphics/g_bitmap.h"

struct TestBitmap {
  BITMAP* p;
  TestBitmap(U32 w, U32 h, COLOR fill = 0) : p(G_BUFFERS_pCreateBitmap(w, h, nullptr, nullptr)) {
    G_BMP_vSet(p, fill);
  }
  ~TestBitmap() { G_BUFFERS_vFreeBitmap(p); }
  TestBitmap(const TestBitmap&) = delete;
  TestBitmap& operator=(const TestBitmap&) = delete;
  COLOR at(PIXEL x, PIXEL y) const { return *G_PIXEL_pAddress(p, x, y); }
  // The logical positions inside the drawing area whose colour differs from `background`.
  std::set<std::pair<int, int>> changed(COLOR background = 0) const {
    std::set<std::pair<int, int>> s;
    for (PIXEL y = 0; y < p->pixels_high; ++y)
      for (PIXEL x = 0; x < p->pixels_wide; ++x)
        if (at(x, y) != background) s.insert({x, y});
    return s;
  }
  // Columns set on logical row y, as a sorted list.
  std::set<int> row(PIXEL y, COLOR background = 0) const {
    std::set<int> s;
    for (PIXEL x = 0; x < p->pixels_wide; ++x)
      if (at(x, y) != background) s.insert(x);
    return s;
  }
};

typedef std::set<std::pair<int, int>> PixelSet;
