// PNG output of RGB565 pictures (host screenshots), and the widening of RGB565 to 8 bits
// per channel that the screenshots and the window share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Widens `count` RGB565 pixels to 8-bit R, G, B bytes (3 per pixel) by repeating each
// channel's high bits in its low bits: 0 stays 0 and full scale becomes 255.
void PLAT_PNG_vRgb565ToRgb888(const uint16_t* pPixels, size_t count, uint8_t* pRgb);

// Writes width x height RGB565 pixels (stride in pixels) to path as an 8-bit RGB PNG;
// the file is written under a temporary name and renamed, so a reader never sees half a
// picture. bFast trades a larger file for a write several times quicker (the headless
// screen, written again every second). FALSE when the file cannot be written or PNG support
// is not built in.
bool PLAT_PNG_bWriteRgb565(const std::string& path, const uint16_t* pPixels, int width,
                           int height, int stride, bool bFast = false);

// As PLAT_PNG_bWriteRgb565 with bFast, for a picture written again and again (the headless
// screen): the rows are deflated in bands of eight that are kept between calls, and a band
// whose pixels equal those of the last call's is not deflated again. The file holds the same
// pixels; its bytes differ from bWriteRgb565's.
bool PLAT_PNG_bWriteRgb565Kept(const std::string& path, const uint16_t* pPixels, int width, int height, int stride);

// Reads an 8-bit RGB or RGBA PNG back as RGB565 pixels (for tests and tools).
// FALSE when the file is missing or not such a PNG.
bool PLAT_PNG_bReadRgb565(const std::string& path, std::vector<uint16_t>& pixels,
                          int& width, int& height);
