// PNG output and input of RGB565 pictures, for the host's screenshots and their tests, and
// the RGB565 widening the window shares with them.
// Runs on the caller's thread; keeps no state but a count of writes for temporary names.
#include "platform/plat_png.h"

#include <atomic>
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
  if (bFast) image.flags |= PNG_IMAGE_FLAG_FAST;
  // A temporary name of its own for each write: two threads of one process (the headless
  // writer and a screenshot request) may write the same file at once.
  static std::atomic<unsigned> s_writes{0};
  std::string tmp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(s_writes++);
  if (!png_image_write_to_file(&image, tmp.c_str(), 0, rgb.data(), width * 3, nullptr)) {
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
