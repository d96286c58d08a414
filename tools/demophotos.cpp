// Host tool: draws the store demo's seventeen 800 x 480 photos procedurally and writes them
// as PNG files (truecolour RGB, rows filtered with None or Sub, the subset the picture loader
// reads) into a folder, normally UNIT_ROOT/usr/tessil/posphoto/480_800.
//   demophotos FOLDER        writes the photos that are missing
//   demophotos -f FOLDER     writes them all again
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Turns each photo number into a picture and a PNG file. For each number main makes a new Picture,
// draw picks one of three scenes and adds the frame and number blocks, and writePng filters,
// compresses and packs the rows. Positions and patterns come from the number alone, with no random
// source, so a photo is drawn the same on each run. The first file that cannot be written ends the
// run.
constexpr int W = 800, H = 480;
// The photos the built-in tutorial script names.
constexpr std::array<int, 17> kPhotos = {2, 3, 4, 6, 7, 8, 10, 12, 14, 16, 17, 19, 21, 23, 25, 27, 28};

struct Rgb {
  uint8_t r, g, b;
};

// at() does no range check and is for loops that stay inside the picture; put() drops points
// outside it, so shapes may run over an edge.
struct Picture {
  std::vector<Rgb> px = std::vector<Rgb>(W * H);
  Rgb& at(int x, int y) { return px[static_cast<size_t>(y) * W + x]; }  // y = 0 is the top row
  void put(int x, int y, Rgb c) {
    if (x >= 0 && x < W && y >= 0 && y < H) at(x, y) = c;
  }
};

// Clamping t keeps the result between a and b, so callers may pass a t beyond 1. The fraction is
// cut off: mix(0, 255, 0.5) gives 127.
uint8_t mix(int a, int b, double t) { return static_cast<uint8_t>(a + (b - a) * std::clamp(t, 0.0, 1.0)); }
Rgb blend(Rgb a, Rgb b, double t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }

// Sky over water with a horizon, a boat and its wake: the "on the water" photos.
void drawLake(Picture& p, int n) {
  // Lies between 150 and 239, so neither gradient divides by zero; n = 3 gives 150 + 111 % 90 =
  // 171.
  const int horizon = 150 + (n * 37) % 90;
  const Rgb skyTop = {40, 90, 170}, skyLow = {190, 215, 240}, waterTop = {30, 110, 140}, waterLow = {5, 30, 60};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      Rgb c = y < horizon ? blend(skyTop, skyLow, double(y) / horizon)
                          : blend(waterTop, waterLow, double(y - horizon) / (H - horizon));
      if (y > horizon) {  // ripples
        const double r = std::sin(x * 0.05 + y * 0.3 + n) * std::sin(y * 0.11);
        if (r > 0.8) c = blend(c, {220, 235, 245}, 0.5);
      }
      p.at(x, y) = c;
    }
  const int bx = 150 + (n * 71) % 450, by = horizon + 40 + (n * 13) % 60;
  for (int y = 0; y < 30; ++y)  // hull
    for (int x = -90 + y; x < 90 - y / 2; ++x) p.put(bx + x, by + y, {235, 235, 230});
  for (int y = -35; y < 0; ++y)  // console
    for (int x = -20; x < 25; ++x) p.put(bx + x, by + y, {60, 60, 70});
  for (int i = 0; i < 200; ++i) {  // wake
    const int x = bx - 90 - i, spread = i / 6;
    // Draws the two edges and the middle of a widening wake. The step is at least 1 because spread
    // is 0 for the first six columns, where a zero step would loop for ever.
    for (int d = -spread; d <= spread; d += std::max(1, spread)) p.put(x, by + 20 + d, {230, 240, 250});
  }
}

// A sonar picture: water column, fish arches and a bottom line: the "screen" photos.
void drawSonar(Picture& p, int n) {
  const Rgb water = {0, 20, 80};
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) p.at(x, y) = water;
  for (int x = 0; x < W; ++x) {
    // The two waves add at most 80 either way, so the bottom stays between rows 250 and 410.
    const int bottom = 330 + static_cast<int>(60 * std::sin((x + n * 40) * 0.008) + 20 * std::sin(x * 0.05));
    for (int y = bottom; y < H; ++y) {
      // The first 40 rows fade from yellow to red and the next 160 from brown to near black;
      // deeper rows keep the last colour through the clamp in mix.
      const double t = double(y - bottom) / 40.0;
      p.at(x, y) = t < 1 ? blend({255, 230, 60}, {200, 60, 20}, t) : blend({120, 40, 20}, {40, 10, 5}, (t - 1) / 4);
    }
    if ((x + n) % 9 == 0)
      for (int y = 0; y < bottom; ++y)
        if ((y * 7 + x * 3 + n) % 97 == 0) p.at(x, y) = {40, 120, 200};  // speckle
  }
  for (int f = 0; f < 6 + n % 5; ++f) {  // arches
    const int cx = 80 + (f * 131 + n * 57) % 640, cy = 80 + (f * 89 + n * 23) % 200;
    for (int dx = -30; dx <= 30; ++dx) {
      // A parabola: the arch's ends, 30 columns from its centre, hang 30 rows below its top.
      const int y = cy + dx * dx / 30;
      for (int t = 0; t < 5; ++t) p.put(cx + dx, y + t, blend({255, 220, 0}, {255, 40, 0}, t / 4.0));
    }
  }
}

// A chart with a route between waypoints: the navigation photos.
void drawChart(Picture& p, int n) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double land = std::sin(x * 0.01 + n) + std::cos(y * 0.013 + n * 0.5);
      p.at(x, y) = land > 1.2 ? Rgb{215, 200, 150} : land > 1.0 ? Rgb{140, 190, 220} : Rgb{170, 210, 235};
      if (x % 80 == 0 || y % 80 == 0) p.at(x, y) = {120, 150, 170};  // grid
    }
  int px = 60, py = 400;
  for (int w = 0; w < 5; ++w) {
    const int qx = 60 + (w + 1) * 140, qy = 80 + ((w * 97 + n * 31) % 320);
    // Taking the longer axis leaves no gaps in the line. It is never zero, since each waypoint
    // lies 140 columns right of the last.
    const int steps = std::max(std::abs(qx - px), std::abs(qy - py));
    for (int s = 0; s <= steps; ++s)
      for (int t = -1; t <= 1; ++t) p.put(px + (qx - px) * s / steps, py + (qy - py) * s / steps + t, {200, 30, 30});
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -6; dx <= 6; ++dx)
        if (dx * dx + dy * dy <= 36) p.put(qx + dx, qy + dy, {20, 20, 20});
    px = qx;
    py = qy;
  }
}

void draw(Picture& p, int n) {
  // Tested before parity, so 28 is a chart although even; below 19, even numbers give sonar and
  // odd ones a lake.
  if (n >= 19) drawChart(p, n);
  else if (n % 2 == 0) drawSonar(p, n);
  else drawLake(p, n);
  for (int x = 0; x < W; ++x)  // frame
    for (int t = 0; t < 4; ++t) p.at(x, t) = p.at(x, H - 1 - t) = {250, 250, 250};
  for (int y = 0; y < H; ++y)
    for (int t = 0; t < 4; ++t) p.at(t, y) = p.at(W - 1 - t, y) = {250, 250, 250};
  // Five bits, highest first, hold numbers up to 31: 19 is 10011, shown as white, dark, dark,
  // white, white.
  for (int bit = 0; bit < 5; ++bit)  // the photo's number in blocks, bottom right
    for (int y = H - 30; y < H - 12; ++y)
      for (int x = 0; x < 14; ++x)
        p.at(W - 120 + bit * 20 + x, y) = (n >> (4 - bit)) & 1 ? Rgb{255, 255, 255} : Rgb{40, 40, 40};
}

void putBE(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts the data alone while the CRC covers type and data, so start is taken after the
// length is written.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  putBE(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBE(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

bool writePng(const std::string& path, Picture& p) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(H) * (1 + 3 * W));
  for (int y = 0; y < H; ++y) {
    const uint8_t filter = y % 2;  // None and Sub rows alternate
    raw.push_back(filter);
    const size_t start = raw.size();
    for (int x = 0; x < W; ++x) raw.insert(raw.end(), {p.at(x, y).r, p.at(x, y).g, p.at(x, y).b});
    // Runs from right to left so that each byte is reduced by its left neighbour's unfiltered
    // value: reds 10, 12, 15 become 10, 2, 3. The first pixel has no neighbour and stays as it is;
    // differences wrap modulo 256.
    if (filter == 1)
      for (size_t i = raw.size() - 1; i >= start + 3; --i) raw[i] = static_cast<uint8_t>(raw[i] - raw[i - 3]);
  }
  // n goes in as the worst-case size and comes back as the real one, to which z is then cut.
  uLongf n = compressBound(raw.size());
  std::vector<uint8_t> z(n);
  if (compress2(z.data(), &n, raw.data(), raw.size(), 9) != Z_OK) return false;
  z.resize(n);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  putBE(ihdr, W);
  putBE(ihdr, H);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  // Readers join the pieces into one stream, so the cuts may fall anywhere: 150000 bytes give
  // 65536, 65536 and 18928.
  for (size_t i = 0; i < z.size(); i += 65536)  // several IDAT chunks, as encoders write them
    chunk(out, "IDAT", std::vector<uint8_t>(z.begin() + i, z.begin() + std::min(z.size(), i + 65536)));
  chunk(out, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first so that the file is closed even after a short write, and a failed final
  // flush also counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool force = argc > 1 && std::strcmp(argv[1], "-f") == 0;
  // With -f alone the count is 2 where 3 is needed, so the usage text appears and "-f" is not
  // taken as a folder.
  if (argc != 2 + (force ? 1 : 0)) {
    std::fprintf(stderr, "usage: demophotos [-f] FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[argc - 1];
  std::error_code ec;
  // The error code is not examined here; a folder that could not be made shows up as a failed
  // write below.
  std::filesystem::create_directories(folder, ec);
  int written = 0;
  for (int n : kPhotos) {
    const std::string path = (folder / ("PHOTO" + std::to_string(n) + ".PNG")).string();
    if (!force && std::filesystem::exists(path)) continue;
    Picture p;
    draw(p, n);
    if (!writePng(path, p)) {
      std::fprintf(stderr, "demophotos: cannot write %s\n", path.c_str());
      return 1;
    }
    ++written;
  }
  if (written > 0) std::printf("demophotos: %d photos in %s\n", written, folder.c_str());
  return 0;
}
