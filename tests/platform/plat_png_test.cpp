// The kept PNG writer of the headless screen: every picture of a series reads back exactly,
// whichever of its bands changed since the one before, and each file is a whole PNG (chunk
// checksums right, one deflate stream that ends with the right Adler-32).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>
#include <zlib.h>

#include "host_root.h"
#include "platform/plat_png.h"

namespace {

uint32_t s_u32At(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Empty when the file is a whole PNG of width x height, 8-bit RGB, whose image data inflate
// to exactly its rows with no row filter; else what is wrong.
std::string s_sCheckFile(const std::string& path, int width, int height) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const uint8_t aSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 8 || !std::equal(aSignature, aSignature + 8, b.begin())) return "no PNG signature";
  std::vector<uint8_t> idat;
  std::string order;
  for (size_t at = 8; at < b.size();) {
    if (at + 12 > b.size()) return "a chunk runs past the end";
    const uint32_t n = s_u32At(b, at);
    if (at + 12 + n > b.size()) return "a chunk runs past the end";
    const std::string type(b.begin() + at + 4, b.begin() + at + 8);
    if (crc32(0, &b[at + 4], n + 4) != s_u32At(b, at + 8 + n)) return type + " checksum wrong";
    if (type == "IHDR") {
      if (n != 13 || s_u32At(b, at + 8) != static_cast<uint32_t>(width) ||
          s_u32At(b, at + 12) != static_cast<uint32_t>(height) || b[at + 16] != 8 || b[at + 17] != 2) {
        return "IHDR wrong";
      }
    }
    if (type == "IDAT") idat.insert(idat.end(), b.begin() + at + 8, b.begin() + at + 8 + n);
    order += type + " ";
    at += 12 + n;
  }
  if (order != "IHDR IDAT IEND ") return "chunks " + order;
  const size_t rowBytes = 1 + 3 * static_cast<size_t>(width);
  std::vector<uint8_t> raw(rowBytes * height + 1);
  uLongf rawSize = raw.size();
  // uncompress checks the stream's end and its Adler-32.
  if (uncompress(raw.data(), &rawSize, idat.data(), idat.size()) != Z_OK) return "image data do not inflate whole";
  if (rawSize != rowBytes * height) return "image data of the wrong size";
  for (int y = 0; y < height; ++y) {
    if (raw[y * rowBytes] != 0) return "a row filter other than none";
  }
  return "";
}

void s_vExpectWritten(const std::string& path, const std::vector<uint16_t>& page, int width, int height, int stride,
                      const char* pcStep) {
  SCOPED_TRACE(pcStep);
  ASSERT_TRUE(PLAT_PNG_bWriteRgb565Kept(path, page.data(), width, height, stride));
  EXPECT_EQ(s_sCheckFile(path, width, height), "");
  std::vector<uint16_t> read;
  int w = 0, h = 0;
  ASSERT_TRUE(PLAT_PNG_bReadRgb565(path, read, w, h));
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (read[static_cast<size_t>(y) * width + x] != page[static_cast<size_t>(y) * stride + x]) {
        ADD_FAILURE() << "pixel " << x << "," << y << " differs";
        return;
      }
    }
  }
}

TEST(PlatPngKept, EachPictureOfASeriesReadsBackWhicheverBandsChanged) {
  const std::string path = TEST_sUseFreshRoot() + "/screen.png";
  std::vector<uint16_t> page(800 * 480);
  uint32_t random = 99;
  for (auto& px : page) {
    random = random * 1103515245u + 12345u;
    px = static_cast<uint16_t>(random >> 16);
  }
  s_vExpectWritten(path, page, 800, 480, 800, "first picture");
  s_vExpectWritten(path, page, 800, 480, 800, "the same picture again");
  const std::vector<uint16_t> first = page;
  // The first and last rows of a band and of the picture, and a band's last column.
  for (int y : {0, 7, 8, 479}) page[static_cast<size_t>(y) * 800 + 799 - y] ^= 0x0821;
  page[15 * 800 + 799] ^= 0xFFFF;
  s_vExpectWritten(path, page, 800, 480, 800, "single pixels changed");
  // Band 1 back as it was in the first picture, the others as they are now.
  std::copy(first.begin() + 8 * 800, first.begin() + 16 * 800, page.begin() + 8 * 800);
  s_vExpectWritten(path, page, 800, 480, 800, "a band back to an earlier picture");
  // Another size, whose last band is short, from rows wider than the picture.
  std::vector<uint16_t> small(40 * 13);
  for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<uint16_t>(i * 977);
  s_vExpectWritten(path, small, 33, 13, 40, "another size, rows of a wider stride");
  small[12 * 40 + 32] ^= 0x1234;
  s_vExpectWritten(path, small, 33, 13, 40, "the short last band changed");
  s_vExpectWritten(path, page, 800, 480, 800, "the first size again");
}

TEST(PlatPngKept, RefusesBadPicturesAndAPathThatCannotBeWritten) {
  const std::string root = TEST_sUseFreshRoot();
  const std::vector<uint16_t> page(16 * 16, 0x1234);
  EXPECT_FALSE(PLAT_PNG_bWriteRgb565Kept(root + "/a.png", nullptr, 16, 16, 16));
  EXPECT_FALSE(PLAT_PNG_bWriteRgb565Kept(root + "/a.png", page.data(), 0, 16, 16));
  EXPECT_FALSE(PLAT_PNG_bWriteRgb565Kept(root + "/a.png", page.data(), 16, 16, 8));
  EXPECT_FALSE(PLAT_PNG_bWriteRgb565Kept(root + "/no such directory/a.png", page.data(), 16, 16, 16));
  // A failed write leaves the writer working.
  s_vExpectWritten(root + "/a.png", page, 16, 16, 16, "after the failures");
}

}  // namespace
