// Shared set-up of the sonar drawing tests: the task layer and data store, the text engine in
// English, a full-screen frame, and history rings whose pixels tell which column and row of
// the ring they came from.
#pragma once

#include <gtest/gtest.h>

#include "graphics/g_bitmap.h"
#include "graphics/g_color.h"
#include "graphics/g_truetype.h"
#include "graphics/text_fixture.h"
#include "sonarview/s_sonarwindow.h"
#include "system/data_types.h"
#include "system/h_database.h"
#include "sonarview/sonar_test_fixture.h"
#include "tasklayer/l_tables.h"

// The frame's colour before a draw.
constexpr COLOR FRAME = 0x1111;
// The ring column a window-coded or ring-coded pixel came from (its low 10 bits).
inline int Column(COLOR c) { return c & 0x3FF; }
// The code of a window-coded pixel: window k is painted with code k + 1, so that no drawn
// black reads as a ring pixel.
inline int WindowOf(COLOR c) { return (c >> 10) & 0x3F; }
inline COLOR WindowPixel(int c, int k) { return static_cast<COLOR>((c & 0x3FF) | ((k + 1) << 10)); }

// A history ring of 820 x 480 whose pixel at ring column c and physical row r is
// RingPixel(c, r) (the column in the low 10 bits, the row's low 6 bits above).
inline COLOR RingPixel(int c, int r) { return static_cast<COLOR>((c & 0x3FF) | ((r & 0x3F) << 10)); }

struct TestRing {
  BITMAP* pBmp = G_BUFFERS_pCreateBitmap(820, 480, nullptr, nullptr);
  SONAR_HISTORY history{pBmp, 0, RES_HISTORY};
  TestRing() {
    COLOR* p = reinterpret_cast<COLOR*>(pBmp->pBuffer);
    for (int r = 0; r < 480; ++r)
      for (int c = 0; c < 820; ++c) p[r * static_cast<int>(pBmp->__u32PixelWidthOfBuffer) + c] = RingPixel(c, r);
  }
  ~TestRing() { G_BUFFERS_vFreeBitmap(pBmp); }
  TestRing(const TestRing&) = delete;
  TestRing& operator=(const TestRing&) = delete;
};

class SonarDraw : public TextTest {
 protected:
  TestBitmap frame{800, 480, FRAME};

  void SetUp() override {
    TextTest::SetUp();
    SonarViewLoadState();
  }

  // The ring column of window k at frame (x, y) (by default a row free of labels), or -1.
  int At(int x, int k, int y = 200) const {
    const COLOR c = frame.at(x, y);
    return WindowOf(c) == k + 1 ? Column(c) : -1;
  }
};

// A draw test whose sonar windows each have a history ring of their own (820 x 480, freed
// after the test), on the full window; Put* write settings as a menu does.
class SonarWindowsDraw : public SonarDraw {
 protected:
  BITMAP* bmps[SONAR_WINDOWS] = {};

  void SetUp() override {
    SonarDraw::SetUp();
    for (int i = 0; i < SONAR_WINDOWS; ++i) {
      bmps[i] = G_BUFFERS_pCreateBitmap(820, 480, nullptr, nullptr);
      SonarViewInfo.Window[i].ScreenHistory = {bmps[i], 0, RES_HISTORY};
    }
    H_DATABASE_bUpdateEverythingS32(FCID_CVAS, SPLIT_FULL_WINDOW, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  void TearDown() override {
    for (int i = 0; i < SONAR_WINDOWS; ++i) {
      SonarViewInfo.Window[i].ScreenHistory.pBmp = nullptr;
      G_BUFFERS_vFreeBitmap(bmps[i]);
    }
  }
  static void Put(FOURCHARID id, U32 u32) {
    H_DATABASE_bUpdateEverythingU32(id, u32, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void PutFloat(FOURCHARID id, float f) {
    H_DATABASE_bUpdateEverythingFloat(id, f, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
  static void PutBool(FOURCHARID id, bool b) {
    H_DATABASE_bUpdateEverythingBoolean(id, b ? TRUE : FALSE, 2, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  }
};
