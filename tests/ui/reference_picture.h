// Comparison of a drawn test bitmap with a reference picture under tests/data/FOLDER/ (ui
// unless given), pixel for pixel. With UNIT_REGENERATE_GOLDEN set the picture is rewritten from the drawing first.
// A mismatch writes the drawing to NAME-actual.png in the working directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/raster_fixture.h"
#include "platform/plat_png.h"

inline void CompareWithReference(const TestBitmap& t, const std::string& name, const std::string& folder = "ui") {
  const std::string path = std::string(UNIT_TEST_DATA) + "/" + folder + "/" + name + ".png";
  const BITMAP* p = t.p;
  std::vector<uint16_t> actual;
  for (S32 row = 0; row < p->pixels_high; ++row)
    for (S32 x = 0; x < p->pixels_wide; ++x) actual.push_back(t.at(x, p->pixels_high - 1 - row));
  if (std::getenv("UNIT_REGENERATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(PLAT_PNG_bWriteRgb565(path, actual.data(), p->pixels_wide, p->pixels_high,
                                      p->pixels_wide));
  }
  std::vector<uint16_t> expected;
  int w = 0, h = 0;
  ASSERT_TRUE(PLAT_PNG_bReadRgb565(path, expected, w, h)) << path;
  ASSERT_EQ(w, p->pixels_wide);
  ASSERT_EQ(h, p->pixels_high);
  size_t nDiff = 0;
  for (size_t i = 0; i < actual.size(); ++i) nDiff += actual[i] != expected[i];
  if (nDiff != 0) PLAT_PNG_bWriteRgb565(name + "-actual.png", actual.data(), w, h, w);
  EXPECT_EQ(nDiff, 0u) << name << ": drawn picture written to " << name << "-actual.png";
}
