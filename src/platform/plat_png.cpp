// PNG output and input of RGB565 pictures, for the host's screenshots and their tests, and
// the RGB565 widening the window shares with them.
// Runs on the caller's thread; keeps a count of writes for temporary names and, under its own
// mutex, the kept writer's last picture and deflated bands.
#include "platform/plat_png.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <vector>

#ifdef UNIT_HAVE_PNG
#include <png.h>
#include <zlib.h>
#endif

void PLAT_PNG_vRgb565ToRgb888(const uint16_t* pPixels, size_t count, uint8_t* pRgb) {
  for (size_t i = 0; i < count; ++i) {
    const unsigned c = pPixels[i];
    const unsigned r = (c >> 11) & 0x1f, g = (c >> 5) & 0x3f, b = c & 0x1f;
    pRgb[3 * i] = static_cast<uint8_t>((r << 3) | (r >> 2));
    pRgb[3 * i + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    pRgb[3 * i + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
  }
}

#ifdef UNIT_HAVE_PNG
namespace {

// The rows through libpng's own calls at deflate level 1 with no row filter: on a screen page
// about a quarter quicker than the simplified writer's fast setting (6.1 -> 4.5 ms). libpng
// reports an error by a long jump back here; nothing is set up after it.
bool s_bWriteRowsFast(png_structp png, png_infop info, FILE* pFile, png_bytepp ppRows, int width, int height) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, pFile);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_write_image(png, ppRows);
  png_write_end(png, nullptr);
  return true;
}

bool s_bWriteFast(const std::string& file, std::vector<uint8_t>& rgb, int width, int height) {
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = &rgb[static_cast<size_t>(y) * width * 3];
  FILE* pFile = std::fopen(file.c_str(), "wb");
  if (pFile == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool bWritten = info != nullptr && s_bWriteRowsFast(png, info, pFile, rows.data(), width, height);
  png_destroy_write_struct(&png, &info);
  return std::fclose(pFile) == 0 && bWritten;
}

// A temporary name of its own for each write: two threads of one process (the headless writer
// and a screenshot request) may write the same file at once.
std::atomic<unsigned> s_writes{0};

std::string s_tempName(const std::string& path) {
  return path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(s_writes++);
}

// The kept writer's state (under its mutex): the picture last written, and for each band of
// kRows rows its deflated rows and their Adler-32. Each band is its own run of deflate blocks,
// ended on a byte boundary and sharing no history with the others, so a band whose pixels did
// not change is copied into the stream as it was.
struct KeptBand {
  std::vector<uint8_t> deflated;
  uLong adler = 0;
  size_t raw = 0;  // bytes before deflating: a filter byte and three per pixel, per row
};
struct KeptState {
  static constexpr int kRows = 8;
  std::mutex mutex;
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;
  std::vector<KeptBand> bands;
  z_stream stream{};
  bool bStream = false;
};

// Made at the first write and never destroyed: the headless writer may still be writing while
// the process exits and its static objects go.
KeptState& s_kept() {
  static KeptState* const s_pKept = new KeptState;
  return *s_pKept;
}

void s_vPut32(std::vector<uint8_t>& out, uint32_t u32) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(u32 >> shift));
}

void s_vChunk(std::vector<uint8_t>& out, const char* pcType, const uint8_t* pData, size_t n) {
  s_vPut32(out, static_cast<uint32_t>(n));
  const size_t at = out.size();
  out.insert(out.end(), pcType, pcType + 4);
  out.insert(out.end(), pData, pData + n);
  s_vPut32(out, static_cast<uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(n + 4))));
}

// One band's rows (a filter byte of none, then RGB) deflated at level 1 and flushed to a byte
// boundary without ending the stream.
bool s_bDeflateBand(const uint16_t* pRows, int width, int rows, int stride, KeptBand& band) {
  const size_t rowBytes = 1 + static_cast<size_t>(width) * 3;
  std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(rows));
  for (int y = 0; y < rows; ++y) {
    raw[y * rowBytes] = 0;
    PLAT_PNG_vRgb565ToRgb888(pRows + static_cast<size_t>(y) * stride, static_cast<size_t>(width), &raw[y * rowBytes + 1]);
  }
  KeptState& k = s_kept();
  if (!k.bStream) {
    if (deflateInit2(&k.stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    k.bStream = true;
  } else if (deflateReset(&k.stream) != Z_OK) {
    return false;
  }
  band.deflated.resize(deflateBound(&k.stream, static_cast<uLong>(raw.size())) + 16);
  k.stream.next_in = raw.data();
  k.stream.avail_in = static_cast<uInt>(raw.size());
  k.stream.next_out = band.deflated.data();
  k.stream.avail_out = static_cast<uInt>(band.deflated.size());
  if (deflate(&k.stream, Z_SYNC_FLUSH) != Z_OK || k.stream.avail_in != 0 || k.stream.avail_out == 0) return false;
  band.deflated.resize(band.deflated.size() - k.stream.avail_out);
  band.adler = adler32(1, raw.data(), static_cast<uInt>(raw.size()));
  band.raw = raw.size();
  return true;
}

// The PNG of the picture from the kept bands, deflating again only the bands that changed.
bool s_bEncodeKept(const uint16_t* pPixels, int width, int height, int stride, std::vector<uint8_t>& out) {
  KeptState& k = s_kept();
  const int bands = (height + KeptState::kRows - 1) / KeptState::kRows;
  if (width != k.width || height != k.height) {
    k.width = width;
    k.height = height;
    k.pixels.assign(static_cast<size_t>(width) * height, 0);
    k.bands.assign(static_cast<size_t>(bands), KeptBand{});
  }
  uLong adler = adler32(0, nullptr, 0);
  std::vector<uint8_t> idat = {0x78, 0x01};  // deflate, 32 KB window, fastest
  for (int b = 0; b < bands; ++b) {
    const int y0 = b * KeptState::kRows, rows = std::min(KeptState::kRows, height - y0);
    KeptBand& band = k.bands[static_cast<size_t>(b)];
    uint16_t* pKept = &k.pixels[static_cast<size_t>(y0) * width];
    bool bSame = band.raw != 0;
    for (int y = 0; y < rows && bSame; ++y) {
      bSame = std::memcmp(pKept + static_cast<size_t>(y) * width, pPixels + static_cast<size_t>(y0 + y) * stride,
                          static_cast<size_t>(width) * sizeof(uint16_t)) == 0;
    }
    if (!bSame) {
      band.raw = 0;  // not valid until deflated whole
      if (!s_bDeflateBand(pPixels + static_cast<size_t>(y0) * stride, width, rows, stride, band)) return false;
      for (int y = 0; y < rows; ++y) {
        std::memcpy(pKept + static_cast<size_t>(y) * width, pPixels + static_cast<size_t>(y0 + y) * stride,
                    static_cast<size_t>(width) * sizeof(uint16_t));
      }
    }
    idat.insert(idat.end(), band.deflated.begin(), band.deflated.end());
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.raw));
  }
  // An empty last block with fixed codes ends the stream, then its Adler-32.
  idat.push_back(0x03);
  idat.push_back(0x00);
  s_vPut32(idat, static_cast<uint32_t>(adler));

  static const uint8_t s_aSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.assign(s_aSignature, s_aSignature + 8);
  std::vector<uint8_t> header;
  s_vPut32(header, static_cast<uint32_t>(width));
  s_vPut32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  s_vChunk(out, "IHDR", header.data(), header.size());
  s_vChunk(out, "IDAT", idat.data(), idat.size());
  s_vChunk(out, "IEND", nullptr, 0);
  return true;
}

// The bytes under a temporary name, then renamed, so a reader never sees half a file.
bool s_bWriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string tmp = s_tempName(path);
  FILE* pFile = std::fopen(tmp.c_str(), "wb");
  bool bWritten = pFile != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
  if (pFile != nullptr) bWritten = std::fclose(pFile) == 0 && bWritten;
  if (!bWritten || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace
#endif

bool PLAT_PNG_bWriteRgb565Kept(const std::string& path, const uint16_t* pPixels, int width, int height, int stride) {
#ifdef UNIT_HAVE_PNG
  if (pPixels == nullptr || width <= 0 || height <= 0 || stride < width) return false;
  std::vector<uint8_t> bytes;
  {
    KeptState& k = s_kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (!s_bEncodeKept(pPixels, width, height, stride, bytes)) {
      k.width = k.height = 0;  // the bands start again at the next write
      return false;
    }
  }
  return s_bWriteFile(path, bytes);
#else
  (void)path, (void)pPixels, (void)width, (void)height, (void)stride;
  return false;
#endif
}

bool PLAT_PNG_bWriteRgb565(const std::string& path, const uint16_t* pPixels, int width,
                           int height, int stride, bool bFast) {
#ifdef UNIT_HAVE_PNG
  if (pPixels == nullptr || width <= 0 || height <= 0 || stride < width) return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    PLAT_PNG_vRgb565ToRgb888(pPixels + static_cast<size_t>(y) * stride, static_cast<size_t>(width),
                             &rgb[static_cast<size_t>(y) * width * 3]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const std::string tmp = s_tempName(path);
  const bool bWritten = bFast ? s_bWriteFast(tmp, rgb, width, height)
                              : png_image_write_to_file(&image, tmp.c_str(), 0, rgb.data(), width * 3, nullptr) != 0;
  if (!bWritten) {
    std::remove(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
#else
  (void)path, (void)pPixels, (void)width, (void)height, (void)stride, (void)bFast;
  return false;
#endif
}

bool PLAT_PNG_bReadRgb565(const std::string& path, std::vector<uint16_t>& pixels, int& width,
                          int& height) {
#ifdef UNIT_HAVE_PNG
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint16_t>(((rgb[3 * i] >> 3) << 11) | ((rgb[3 * i + 1] >> 2) << 5) |
                                      (rgb[3 * i + 2] >> 3));
  }
  return true;
#else
  (void)path, (void)pixels, (void)width, (void)height;
  return false;
#endif
}
