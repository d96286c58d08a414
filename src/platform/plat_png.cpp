// PNG output and input of RGB565 pictures, for the host's screenshots and their tests, and
// the RGB565 widening the window shares with them.
// Runs on the caller's thread; keeps no state but a count of writes for temporary names.
#include "platform/plat_png.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <unistd.h>
#include <vector>

#ifdef UNIT_HAVE_PNG
#include <png.h>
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

}  // namespace
#endif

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
  // A temporary name of its own for each write: two threads of one process (the headless
  // writer and a screenshot request) may write the same file at once.
  static std::atomic<unsigned> s_writes{0};
  std::string tmp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(s_writes++);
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
