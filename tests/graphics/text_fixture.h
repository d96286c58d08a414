// Shared set-up of the text tests: the task layer and data store, a model, the text engine,
// a language, and a small bitmap to draw into.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "graphics/g_bitmap.h"
#include "raster_fixture.h"
#include "graphics/g_truetype.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "util/u_wstring.h"

inline void TextSetLanguage(U32 u32Language) {
  H_DATABASE_bUpdateValueU32(FCID_SLNG, u32Language, P_NORMAL);
  U_WSTRING_vUpdateCurrentLanguage();
}

// Widens an ASCII or UTF-8 text to UTF-16BE with its zero unit.
inline std::string TextWide(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTaskLayerAndDatabase();
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_TRUETYPE_vSelectFontSet(0);
    TextSetLanguage(LANGUAGE_ENGLISH);
  }
  // A test that switched the language leaves English behind: the text helpers' current
  // language is the process's, read by tests that run later in the same program.
  void TearDown() override { TextSetLanguage(LANGUAGE_ENGLISH); }
};
