// Icon generator: draws the program's pictograms procedurally and writes them as C++ data
// in the icon encodings (RGBA image streams, and 4-bit nibble run-length streams over the
// icon palette of the colour table). Every run-length stream is checked by decoding it
// back before it is written. Usage: icongen OUTPUT.cpp
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "graphics/g_color.h"
#include "util/u_rle.h"

namespace {

struct Rgba {
  float r, g, b, a;
};

Rgba rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

typedef std::function<bool(double, double)> Shape;  // inside test, y grows downward

// A straight-alpha RGBA picture, row 0 at the top, drawn by compositing shapes over it.
struct Canvas {
  int w, h;
  std::vector<Rgba> px;
  Canvas(int width, int height) : w(width), h(height), px(size_t(width) * height, Rgba{0, 0, 0, 0}) {}
  Rgba& at(int x, int y) { return px[size_t(y) * w + x]; }

  // Composites colour over the pixels the shape covers, 4 x 4 samples per pixel.
  void fill(const Shape& inside, Rgba c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = w - 1;
    if (y1 < 0) y1 = h - 1;
    for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) {
        int n = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) n += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
        if (n) over(at(x, y), c, c.a * n / 16.0f);
      }
  }
  static void over(Rgba& d, Rgba s, float a) {
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    d.r = (s.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (s.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (s.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
  }
};

// A 4-bit picture: palette indices, row 0 at the top, shapes tested at pixel centres.
struct IndexCanvas {
  int w, h;
  std::vector<unsigned char> px;
  IndexCanvas(int width, int height, int background)
      : w(width), h(height), px(size_t(width) * height, (unsigned char)background) {}
  void fill(const Shape& inside, int index) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside(x + 0.5, y + 0.5)) px[size_t(y) * w + x] = (unsigned char)index;
  }
};

// ---- Shapes ---------------------------------------------------------------------------

Shape circle(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
Shape ring(double cx, double cy, double r0, double r1) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d >= r0 * r0 && d <= r1 * r1;
  };
}
Shape rect(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
Shape ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1;
  };
}
Shape polygon(std::vector<std::pair<double, double>> p) {
  return [p](double x, double y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
      if ((p[i].second > y) != (p[j].second > y) &&
          x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
        in = !in;
    }
    return in;
  };
}
Shape thickLine(double xa, double ya, double xb, double yb, double halfWidth) {
  return [=](double x, double y) {
    const double dx = xb - xa, dy = yb - ya, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((x - xa) * dx + (y - ya) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = xa + t * dx - x, ey = ya + t * dy - y;
    return ex * ex + ey * ey <= halfWidth * halfWidth;
  };
}
Shape roundedRect(double x0, double y0, double x1, double y1, double r) {
  return [=](double x, double y) {
    const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}
Shape unite(Shape a, Shape b) { return [=](double x, double y) { return a(x, y) || b(x, y); }; }
Shape minus(Shape a, Shape b) { return [=](double x, double y) { return a(x, y) && !b(x, y); }; }

// ---- Output ---------------------------------------------------------------------------

struct Writer {
  std::string out;
  std::vector<std::string> errors;

  void bytes(const std::string& name, const std::vector<unsigned char>& v) {
    out += "static const unsigned char " + name + "[] =\n";
    for (size_t i = 0; i < v.size(); i += 40) {
      out += "    \"";
      char buf[8];
      for (size_t k = i; k < std::min(v.size(), i + 40); ++k) {
        std::snprintf(buf, sizeof buf, "\\x%02x", v[k]);
        out += buf;
      }
      out += "\"\n";
    }
    if (v.empty()) out += "    \"\"\n";
    out += "    ;\n";
  }
  void record(const std::string& name, const std::string& data, const std::string& mask, int w,
              int h, const char* enc) {
    out += "const ICON " + name + " = {" + data + ", " + mask + ", " + std::to_string(w) + ", " +
           std::to_string(h) + ", " + enc + "};\n\n";
  }
};

// RGBA stream, bottom row first; transparent pixels as four zero bytes; runs of repeated
// pixels only when bRuns (pictures that are never turned).
std::vector<unsigned char> encodeRgba(Canvas& c, bool bRuns) {
  std::vector<unsigned char> v;
  unsigned char prev[4] = {0, 0, 0, 255};
  for (int row = c.h - 1; row >= 0; --row) {
    for (int x = 0; x < c.w;) {
      const Rgba p = c.at(x, row);
      unsigned char e[4] = {(unsigned char)std::lround(p.r * 255), (unsigned char)std::lround(p.g * 255),
                            (unsigned char)std::lround(p.b * 255), (unsigned char)std::lround(p.a * 255)};
      if (e[3] == 0) e[0] = e[1] = e[2] = 0;
      if (bRuns && std::equal(e, e + 4, prev)) {
        int n = 0;
        while (x + n < c.w && n < 65535) {
          const Rgba q = c.at(x + n, row);
          unsigned char f[4] = {(unsigned char)std::lround(q.r * 255), (unsigned char)std::lround(q.g * 255),
                                (unsigned char)std::lround(q.b * 255), (unsigned char)std::lround(q.a * 255)};
          if (f[3] == 0) f[0] = f[1] = f[2] = 0;
          if (!std::equal(f, f + 4, prev)) break;
          ++n;
        }
        if (n >= 2) {
          v.insert(v.end(), {0x5A, (unsigned char)(n & 0xFF), (unsigned char)(n >> 8), 0});
          x += n;
          continue;
        }
      }
      v.insert(v.end(), e, e + 4);
      std::copy(e, e + 4, prev);
      ++x;
    }
  }
  return v;
}

void emitRgba(Writer& wr, const std::string& name, Canvas& c, bool bRuns) {
  wr.bytes("s_" + name + "_data", encodeRgba(c, bRuns));
  wr.record(name, "s_" + name + "_data", "nullptr", c.w, c.h, "ICON_PNG_IMAGE32");
}

// Nibble run-length stream of the indices, top row first; verified by decoding it back.
void emitIndexed(Writer& wr, const std::string& name, const IndexCanvas& c, int transparent) {
  std::vector<unsigned char> packed((c.px.size() + 1) / 2, 0);
  for (size_t i = 0; i < c.px.size(); ++i)
    packed[i / 2] |= (unsigned char)(i % 2 == 0 ? c.px[i] << 4 : c.px[i]);
  if (c.px.size() % 2) packed.back() |= c.px.back();  // pad with the last index
  std::vector<unsigned char> rle(packed.size());
  const int n = U_RLE_NIBBLE_nCompress(packed.data(), rle.data(), int(packed.size()));
  if (n < 0) {
    wr.errors.push_back(name + ": the run-length code is not shorter than the plain data");
    return;
  }
  rle.resize(size_t(n));
  if (!U_RLE_NIBBLE_bVerify(packed.data(), rle.data(), int(packed.size()))) {
    wr.errors.push_back(name + ": the run-length stream does not decode back");
    return;
  }
  wr.bytes("s_" + name + "_data", rle);
  if (transparent < 0) {
    wr.record(name, "s_" + name + "_data", "nullptr", c.w, c.h, "ICON_RLE_BUFFERS");
  } else {
    wr.out += "static const unsigned char s_" + name + "_transparent = " +
              std::to_string(transparent) + ";\n";
    wr.record(name, "s_" + name + "_data", "&s_" + name + "_transparent", c.w, c.h,
              "ICON_RLE_TRANSPARENT_COLOR");
  }
}

// ---- The pictures ---------------------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;

Canvas drawSplash() {
  Canvas c(800, 480);
  const int horizon = 200;
  for (int y = 0; y < 480; ++y) {  // sky and sea: one colour per row
    Rgba col;
    if (y < horizon) {
      const float t = y / float(horizon);
      col = rgb(int(12 + 60 * t), int(32 + 100 * t), int(84 + 110 * t));
    } else {
      const float t = (y - horizon) / float(480 - horizon);
      col = rgb(int(22 - 16 * t), int(96 - 70 * t), int(144 - 92 * t));
    }
    for (int x = 0; x < 800; ++x) c.at(x, y) = col;
  }
  c.fill(circle(640, 110, 42), rgb(255, 214, 96), 590, 60, 690, 160);
  c.fill(ring(640, 110, 50, 54), rgb(255, 214, 96, 0.35f), 580, 50, 700, 170);
  // Sonar cone below the boat with range rings.
  const double bx = 300, by = 206;
  auto inCone = [=](double x, double y) {
    const double a = std::atan2(y - by, x - bx);
    return y > by && std::fabs(a - kPi / 2) < 0.38;
  };
  c.fill(inCone, rgb(120, 220, 255, 0.18f), 150, horizon, 450, 479);
  for (int r = 50; r < 300; r += 50)
    c.fill([=](double x, double y) { return inCone(x, y) && ring(bx, by, r - 1, r + 1)(x, y); },
           rgb(160, 235, 255, 0.5f), 150, horizon, 450, 479);
  // Bottom contour.
  c.fill([](double x, double y) { return y > 405 + 22 * std::sin(x / 70.0) + 8 * std::sin(x / 23.0); },
         rgb(150, 118, 70), 0, 370, 799, 479);
  // Fish echoes.
  for (auto [fx, fy] : {std::pair{292.0, 300.0}, std::pair{318.0, 332.0}, std::pair{285.0, 362.0}})
    c.fill(ellipse(fx, fy, 7, 3), rgb(255, 150, 40), int(fx) - 9, int(fy) - 5, int(fx) + 9, int(fy) + 5);
  // Boat.
  c.fill(polygon({{245, 186}, {358, 186}, {340, 207}, {262, 207}}), rgb(240, 240, 236), 240, 180, 362, 210);
  c.fill(rect(282, 166, 322, 187), rgb(210, 214, 220), 280, 164, 324, 188);
  c.fill(rect(288, 171, 300, 179), rgb(60, 90, 120), 286, 169, 302, 181);
  c.fill(thickLine(0, horizon, 800, horizon, 0.6), rgb(200, 220, 235, 0.6f), 0, horizon - 2, 799, horizon + 2);
  return c;
}

Canvas drawBadge() {
  Canvas c(160, 40);
  c.fill(roundedRect(0, 0, 160, 40, 8), rgb(16, 36, 72));
  c.fill(roundedRect(2, 2, 158, 38, 6), rgb(26, 60, 112));
  for (int k = 0; k < 3; ++k)
    c.fill([k](double x, double y) {
      return x > 14 && x < 146 && std::fabs(y - (14 + 6 * k + 3 * std::sin(x / 9.0 + k))) < 1.2;
    }, rgb(230, 240, 255));
  c.fill(circle(140, 12, 5), rgb(255, 200, 60));
  return c;
}

Canvas drawCursorKey() {
  Canvas c(36, 36);
  c.fill(circle(18, 18, 17), rgb(60, 64, 70));
  c.fill(circle(18, 18, 15), rgb(200, 204, 210));
  c.fill(polygon({{13, 9}, {27, 18}, {13, 27}}), rgb(30, 30, 34));
  return c;
}

Canvas drawActivePane() {
  Canvas c(20, 34);
  c.fill(roundedRect(0, 0, 20, 34, 5), rgb(255, 196, 36));
  c.fill(roundedRect(2, 2, 18, 32, 4), rgb(255, 226, 120));
  c.fill(polygon({{6, 9}, {15, 17}, {6, 25}}), rgb(120, 60, 0));
  return c;
}

Canvas drawCursor(bool bWhite) {
  Canvas c(21, 21);
  const Rgba edge = bWhite ? rgb(40, 40, 40) : rgb(255, 255, 255);
  const Rgba body = bWhite ? rgb(255, 255, 255) : rgb(0, 0, 0);
  for (int pass = 0; pass < 2; ++pass) {
    const double hw = pass == 0 ? 2.2 : 1.0;
    const Rgba col = pass == 0 ? edge : body;
    c.fill(thickLine(10.5, 1, 10.5, 7, hw), col);
    c.fill(thickLine(10.5, 14, 10.5, 20, hw), col);
    c.fill(thickLine(1, 10.5, 7, 10.5, hw), col);
    c.fill(thickLine(14, 10.5, 20, 10.5, hw), col);
    c.fill(ring(10.5, 10.5, 4.5 - (pass == 0 ? 1.2 : 0), 5.5 + (pass == 0 ? 1.2 : 0)), col);
  }
  return c;
}

Canvas drawNeedle() {
  Canvas c(14, 20);
  c.fill(polygon({{0, 0}, {14, 0}, {7, 20}}), rgb(40, 20, 0));
  c.fill(polygon({{2.5, 1.5}, {11.5, 1.5}, {7, 15.5}}), rgb(255, 210, 0));
  return c;
}

// Trip log: a log line with a flag at its end.
Canvas drawTripLog() {
  Canvas c(26, 26);
  c.fill(rect(2, 20, 24, 23), rgb(230, 230, 230));
  c.fill(rect(18, 3, 20, 20), rgb(230, 230, 230));
  c.fill(polygon({{20, 3}, {26, 6}, {20, 10}}), rgb(230, 60, 40));
  c.fill(circle(5, 16, 3), rgb(230, 230, 230));
  return c;
}

Canvas drawBoat(Rgba hull, Rgba edge) {
  Canvas c(28, 56);
  auto boat = [](double inset) {
    return polygon({{14, 1 + inset * 1.6}, {26 - inset, 20}, {26 - inset, 54 - inset},
                    {2 + inset, 54 - inset}, {2 + inset, 20}});
  };
  c.fill(boat(0), edge);
  c.fill(boat(2), hull);
  c.fill(rect(10, 30, 18, 40), edge);
  return c;
}

// 4-bit pictures. Icon palette: 0 black, 1..3 greys, 4 white, 5 red, 6..8 oranges and
// yellow, 9..10 greens, 11..15 blues.
IndexCanvas drawViewTab() {
  IndexCanvas c(32, 32, 0);
  c.fill(rect(3, 5, 29, 27), 4);
  c.fill(rect(5, 7, 27, 15), 13);
  c.fill(rect(5, 17, 27, 25), 9);
  return c;
}
IndexCanvas drawAlarm() {
  IndexCanvas c(32, 32, 0);
  c.fill(unite(circle(16, 12, 7), polygon({{9, 12}, {23, 12}, {27, 24}, {5, 24}})), 8);
  c.fill(circle(16, 27, 3), 8);
  c.fill(rect(15, 3, 17, 6), 8);
  return c;
}
IndexCanvas drawSetup() {
  IndexCanvas c(32, 32, 0);
  Shape teeth = [](double x, double y) {
    const double a = std::atan2(y - 16, x - 16), d = std::hypot(x - 16, y - 16);
    return d < 13 && std::fmod(a + 2 * kPi + kPi / 8, kPi / 4) < kPi / 8;
  };
  c.fill(minus(unite(circle(16, 16, 10), teeth), circle(16, 16, 4)), 3);
  return c;
}
// Confirmation mark of the remote's boxes: a white tick on a green disc.
Canvas drawConfirm() {
  Canvas c(28, 28);
  c.fill(circle(14, 14, 13), rgb(40, 150, 60));
  c.fill(thickLine(7.5, 14.5, 12, 19.5, 1.8), rgb(255, 255, 255));
  c.fill(thickLine(12, 19.5, 21, 8.5, 1.8), rgb(255, 255, 255));
  return c;
}

// Battery pictogram over the remote's gauge: an outlined cell with its terminal on top.
Canvas drawRemoteBattery() {
  Canvas c(34, 56);
  c.fill(rect(12, 0, 22, 5), rgb(40, 40, 40));
  c.fill(minus(rect(2, 5, 32, 55), rect(5, 8, 29, 52)), rgb(40, 40, 40));
  return c;
}

// The remote in the pairing instructions: its body, the two arrow keys and the plus key.
Canvas drawRemoteSync() {
  Canvas c(120, 220);
  c.fill(roundedRect(20, 4, 100, 216, 26), rgb(50, 54, 60));
  c.fill(roundedRect(24, 8, 96, 212, 23), rgb(90, 96, 106));
  c.fill(circle(60, 58, 24), rgb(40, 42, 48));
  c.fill(polygon({{38, 58}, {48, 50}, {48, 66}}), rgb(250, 200, 40));
  c.fill(polygon({{82, 58}, {72, 50}, {72, 66}}), rgb(250, 200, 40));
  c.fill(circle(60, 112, 13), rgb(40, 42, 48));
  c.fill(rect(53, 110, 67, 114), rgb(240, 240, 240));
  c.fill(rect(58, 105, 62, 119), rgb(240, 240, 240));
  c.fill(circle(60, 150, 11), rgb(40, 42, 48));
  c.fill(rect(54, 148, 66, 152), rgb(240, 240, 240));
  c.fill(roundedRect(42, 176, 78, 196, 6), rgb(40, 42, 48));
  return c;
}

IndexCanvas drawAccessory() {
  IndexCanvas c(32, 32, 0);
  c.fill(rect(9, 10, 23, 22), 3);
  c.fill(rect(11, 4, 14, 10), 4);
  c.fill(rect(18, 4, 21, 10), 4);
  c.fill(rect(15, 22, 17, 29), 2);
  return c;
}
// A transducer's cone over a fish arch.
IndexCanvas drawSonarTab() {
  IndexCanvas c(32, 32, 0);
  c.fill(polygon({{16, 3}, {27, 24}, {5, 24}}), 3);
  c.fill(polygon({{16, 8}, {23, 22}, {9, 22}}), 0);
  c.fill(rect(12, 26, 20, 28), 8);
  return c;
}
IndexCanvas drawSelectSide() {
  IndexCanvas c(24, 24, 1);
  c.fill(minus(rect(3, 3, 21, 21), rect(4, 4, 20, 20)), 4);
  c.fill(rect(4, 11, 20, 12), 4);
  c.fill(rect(5, 5, 19, 10), 10);
  return c;
}
IndexCanvas drawAdjustSize() {
  IndexCanvas c(24, 24, 1);
  c.fill(minus(rect(3, 2, 21, 22), rect(4, 3, 20, 21)), 4);
  c.fill(rect(4, 11, 20, 13), 8);
  c.fill(polygon({{12, 4}, {16, 9}, {8, 9}}), 8);
  c.fill(polygon({{12, 20}, {16, 15}, {8, 15}}), 8);
  return c;
}
// Navigation tab: a compass rose, north red.
IndexCanvas drawNavTab() {
  IndexCanvas c(32, 32, 0);
  c.fill(ring(16, 16, 11, 13), 4);
  c.fill(polygon({{16, 4}, {20, 16}, {12, 16}}), 5);
  c.fill(polygon({{16, 28}, {20, 16}, {12, 16}}), 3);
  c.fill(circle(16, 16, 2), 4);
  return c;
}

// Hot-menu pictures of the navigation actions, 24 x 24 over transparent index 1.
// "Go To": an arrow heading for a flag.
IndexCanvas drawGoTo() {
  IndexCanvas c(24, 24, 1);
  c.fill(thickLine(3, 20, 13, 10, 1.6), 8);
  c.fill(polygon({{16, 7}, {15, 15}, {8, 8}}), 8);
  c.fill(rect(17, 3, 19, 21), 4);
  c.fill(polygon({{19, 3}, {23, 6}, {19, 9}}), 5);
  return c;
}
// "Mark": a waypoint pin.
IndexCanvas drawMark() {
  IndexCanvas c(24, 24, 1);
  c.fill(unite(circle(12, 9, 7), polygon({{6, 12}, {18, 12}, {12, 22}})), 5);
  c.fill(circle(12, 9, 3), 4);
  return c;
}
// "Save": a storage card with its label.
IndexCanvas drawSave() {
  IndexCanvas c(24, 24, 1);
  c.fill(polygon({{3, 3}, {18, 3}, {21, 6}, {21, 21}, {3, 21}}), 13);
  c.fill(rect(7, 3, 16, 9), 4);
  c.fill(rect(13, 4, 15, 8), 13);
  c.fill(rect(6, 13, 18, 21), 4);
  return c;
}
// "Clear": a red cross.
IndexCanvas drawClear() {
  IndexCanvas c(24, 24, 1);
  c.fill(unite(thickLine(4, 4, 20, 20, 2.2), thickLine(20, 4, 4, 20, 2.2)), 5);
  return c;
}
// A route: three waypoints joined by legs.
IndexCanvas drawRoute() {
  IndexCanvas c(24, 24, 1);
  c.fill(unite(thickLine(4, 19, 11, 7, 1.0), thickLine(11, 7, 20, 15, 1.0)), 4);
  c.fill(unite(circle(4, 19, 3), unite(circle(11, 7, 3), circle(20, 15, 3))), 8);
  return c;
}
// "Cursor To Waypoint": the cursor cross over a waypoint dot.
IndexCanvas drawCursorTo() {
  IndexCanvas c(24, 24, 1);
  c.fill(minus(circle(12, 12, 9), circle(12, 12, 7)), 4);
  c.fill(unite(rect(11, 1, 13, 23), rect(1, 11, 23, 13)), 4);
  c.fill(circle(12, 12, 3), 5);
  return c;
}
// "Remove Target": target rings struck through.
IndexCanvas drawRemoveTarget() {
  IndexCanvas c(24, 24, 1);
  c.fill(unite(ring(12, 12, 8.5, 10), ring(12, 12, 4.5, 6)), 4);
  c.fill(circle(12, 12, 1.5), 4);
  c.fill(thickLine(3, 21, 21, 3, 1.6), 5);
  return c;
}
// "Remove Grid": a trolling grid struck through.
IndexCanvas drawRemoveGrid() {
  IndexCanvas c(24, 24, 1);
  for (double v : {3.0, 9.0, 15.0, 21.0}) {
    c.fill(rect(v - 0.5, 3, v + 0.5, 21), 4);
    c.fill(rect(3, v - 0.5, 21, v + 0.5), 4);
  }
  c.fill(thickLine(3, 21, 21, 3, 1.6), 5);
  return c;
}
IndexCanvas drawMoon(int phase) {
  IndexCanvas c(24, 24, 1);
  const double r = 10, cx = 12, cy = 12, phi = (phase - 1) * kPi / 4;
  c.fill(circle(cx, cy, r + 1), 3);
  c.fill(circle(cx, cy, r), 2);
  c.fill([=](double x, double y) {
    const double dx = x - cx, dy = y - cy;
    if (dx * dx + dy * dy > r * r) return false;
    const double s = std::sqrt(r * r - dy * dy);
    return phi <= kPi ? dx > s * std::cos(phi) : dx < -s * std::cos(phi);
  }, 8);
  return c;
}
IndexCanvas drawSunriseSunset(bool bWhite) {
  IndexCanvas c(32, 20, 2);
  const int sun = bWhite ? 4 : 7, ray = bWhite ? 4 : 8, line = bWhite ? 4 : 0;
  c.fill(minus(circle(16, 15, 7), rect(0, 15, 32, 20)), sun);
  for (int k = 0; k < 5; ++k) {
    const double a = kPi + kPi * (k + 1) / 6;
    c.fill(thickLine(16 + 9.5 * std::cos(a), 15 + 9.5 * std::sin(a), 16 + 13 * std::cos(a),
                     15 + 13 * std::sin(a), 0.9), ray);
  }
  c.fill(rect(1, 15, 31, 17), line);
  return c;
}

// Fish symbol of the sonar views: body, tail and eye on a transparent ground (index 1).
// bFacingLeft turns the head to the left; the sizes are small, medium and large.
IndexCanvas drawFish(int w, int h, bool bFacingLeft, int body) {
  IndexCanvas c(w, h, 1);
  auto mx = [&](double x) { return bFacingLeft ? x : w - x; };
  const double cy = h / 2.0;
  c.fill(polygon({{mx(w * 0.62), cy}, {mx(w - 0.5), 0.5}, {mx(w - 0.5), h - 0.5}}), body);
  c.fill(ellipse(mx(w * 0.38), cy, w * 0.36, h * 0.36), body);
  c.fill(circle(mx(w * 0.2), cy - h * 0.08, std::max(0.8, h * 0.08)), 0);
  return c;
}
// Fish seen head-up for the vertical views.
IndexCanvas drawVertFish(int w, int h) {
  IndexCanvas c(w, h, 1);
  const double cx = w / 2.0;
  c.fill(polygon({{cx, h * 0.62}, {0.5, h - 0.5}, {w - 0.5, h - 0.5}}), 8);
  c.fill(ellipse(cx, h * 0.38, w * 0.36, h * 0.36), 8);
  c.fill(circle(cx, h * 0.2, std::max(0.8, w * 0.08)), 0);
  return c;
}

// Mark of a depth range set by hand: a white "M" on a dark square.
IndexCanvas drawManualMark() {
  IndexCanvas c(12, 12, 0);
  c.fill(thickLine(2.5, 2, 2.5, 10, 0.8), 4);
  c.fill(thickLine(9.5, 2, 9.5, 10, 0.8), 4);
  c.fill(thickLine(2.5, 2, 6, 6.5, 0.8), 4);
  c.fill(thickLine(9.5, 2, 6, 6.5, 0.8), 4);
  return c;
}


// ---- Ice flasher ------------------------------------------------------------------------
// The flasher's pictures are 4-bit run-length coded with transparent index 15.
constexpr int kFlasherClear = 15;

// Dial background: dark ground, the inner scale circles, and a clear annulus (radius 181 to
// 240) where the ring and the cursor are drawn; the dial centre is at (cx, 240) from the top.
IndexCanvas drawFlasherBackground(int w, int cx) {
  IndexCanvas c(w, 480, 0);
  c.fill(circle(cx, 240, 181), 12);
  c.fill(ring(cx, 240, 115, 119), 2);
  c.fill(ring(cx, 240, 177, 181), 2);
  c.fill(ring(cx, 240, 181, 240), kFlasherClear);
  c.fill(ring(cx, 240, 240, 243), 2);
  return c;
}

// Frame behind the zoom readout of the dial's top.
IndexCanvas drawFlasherZoomBackground() {
  IndexCanvas c(84, 40, kFlasherClear);
  c.fill(roundedRect(0.5, 0.5, 83.5, 39.5, 6), 3);
  c.fill(roundedRect(2.5, 2.5, 81.5, 37.5, 5), 12);
  c.fill(ring(30, 18, 8, 10.5), 7);
  c.fill(thickLine(37, 25, 46, 34, 1.6), 7);
  return c;
}

// The zoom band just outside the ring: half a turn clockwise from 18 x k degrees past 12
// o'clock, on a 490 x 490 square centred on the dial.
IndexCanvas drawFlasherZoomRing(int k) {
  IndexCanvas c(490, 490, kFlasherClear);
  const double a0 = 18.0 * k;
  c.fill([=](double x, double y) {
    const double dx = x - 245, dy = y - 245, d = std::sqrt(dx * dx + dy * dy);
    if (d < 241 || d > 245) return false;
    double a = std::atan2(dx, -dy) * 180 / kPi;  // clockwise from 12 o'clock
    if (a < 0) a += 360;
    return a >= a0 && a <= a0 + 180;
  }, 7);
  return c;
}

// Gain: twenty segments, the first n lit.
IndexCanvas drawFlasherGain(int n) {
  IndexCanvas c(84, 14, kFlasherClear);
  for (int i = 0; i < 20; ++i) c.fill(rect(2 + 4 * i, 2, 5 + 4 * i, 12), i < n ? 10 : 1);
  return c;
}

// Palette: sixteen swatches of the icon colours in an order of its own for each palette. It
// sits just under the flasher's depth digits, so it is kept 10 rows high to stay clear of them.
IndexCanvas drawFlasherPalette(int k) {
  IndexCanvas c(180, 10, 3);
  for (int i = 0; i < 16; ++i) c.fill(rect(2 + 11 * i, 2, 13 + 11 * i, 8), (i * (k % 2 ? 3 : 5) + k) % 15);
  return c;
}

// Range mode: a letter "A" (automatic) or "M" (set by hand) on a dark square.
IndexCanvas drawFlasherRangeMode(bool bAuto) {
  IndexCanvas c(22, 22, 1);
  if (bAuto) {
    c.fill(thickLine(5, 18, 11, 4, 1.2), 4);
    c.fill(thickLine(17, 18, 11, 4, 1.2), 4);
    c.fill(thickLine(8, 13, 14, 13, 1.0), 4);
  } else {
    c.fill(thickLine(5, 18, 5, 4, 1.2), 4);
    c.fill(thickLine(17, 18, 17, 4, 1.2), 4);
    c.fill(thickLine(5, 4, 11, 12, 1.2), 4);
    c.fill(thickLine(17, 4, 11, 12, 1.2), 4);
  }
  return c;
}

// Battery: an outline filled to its level, red at 20 % and below.
IndexCanvas drawFlasherBattery(int percent) {
  IndexCanvas c(44, 22, kFlasherClear);
  c.fill(rect(0, 2, 40, 20), 4);
  c.fill(rect(2, 4, 38, 18), 0);
  c.fill(rect(40, 7, 44, 15), 4);
  if (percent > 0) c.fill(rect(3, 5, 3 + 34.0 * percent / 100, 17), percent <= 20 ? 5 : 10);
  return c;
}

// Interference rejection: "n" bars of six lit, or a cross when off.
IndexCanvas drawFlasherChirp(int w, int h, int n) {
  IndexCanvas c(w, h, kFlasherClear);
  c.fill(roundedRect(0.5, 0.5, w - 0.5, h - 0.5, 3), 1);
  if (n == 0) {
    c.fill(thickLine(w * 0.3, h * 0.2, w * 0.7, h * 0.8, 1.5), 5);
    c.fill(thickLine(w * 0.7, h * 0.2, w * 0.3, h * 0.8, 1.5), 5);
    return c;
  }
  const double bw = (w - 8.0) / 6;
  for (int i = 0; i < 6; ++i) {
    const double top = h - 3 - (h - 6.0) * (i + 1) / 6;
    c.fill(rect(4 + bw * i + 1, top, 4 + bw * (i + 1) - 1, h - 3), i < n ? 7 : 2);
  }
  return c;
}

// Interference rejection on: a chirp sweep in a frame.
IndexCanvas drawFlasherChirpBadge(int w, int h) {
  IndexCanvas c(w, h, kFlasherClear);
  c.fill(roundedRect(0.5, 0.5, w - 0.5, h - 0.5, 4), 3);
  c.fill(roundedRect(2.5, 2.5, w - 2.5, h - 2.5, 3), 12);
  c.fill([=](double x, double y) {
    if (x < 5 || x > w - 5) return false;
    const double t = (x - 5) / (w - 10.0);
    return std::fabs(y - (h / 2.0 + (h / 2.0 - 5) * std::sin(t * t * 9 * kPi))) < 1.3;
  }, 7);
  return c;
}

// Cone: a beam from the transducer at the top, wide, narrow or both.
IndexCanvas drawFlasherCone(int w, int h, int kind) {
  IndexCanvas c(w, h, kFlasherClear);
  const double cx = w / 2.0, spread = kind == 1 ? 0.18 : 0.45;
  if (kind == 2) c.fill(polygon({{cx, 3}, {w * 0.05, h - 1.0}, {w * 0.95, h - 1.0}}), 13);
  c.fill(polygon({{cx, 3}, {cx - w * spread, h - 1.0}, {cx + w * spread, h - 1.0}}), kind == 2 ? 10 : 13);
  c.fill(rect(cx - w * 0.12, 0, cx + w * 0.12, 4), 4);
  return c;
}

// ---- Navigation pictures -----------------------------------------------------------------

// Waypoint icons: a badge of the icon's category colour with a pictogram on it. The table
// is indexed by waypoint icon number (0..82).
enum class Badge { Disc, Square, Diamond, Shield };
struct WptIconSpec {
  const char* name;
  int glyph;
  Badge badge;
  Rgba ground;
};

const Rgba kNavBlue = rgb(30, 90, 170), kFishGreen = rgb(30, 130, 80), kEnvBrown = rgb(120, 86, 50);
const Rgba kRecOrange = rgb(220, 120, 30), kSupplyPurple = rgb(110, 60, 150), kAlertRed = rgb(200, 40, 40);
const Rgba kGeoGrey = rgb(70, 76, 86), kIceCyan = rgb(40, 150, 190);

// Pictogram shapes in a 44 x 44 box (y grows downward), centre (22, 22).
Shape fishShape(double cx, double cy, double len, double h) {
  return unite(ellipse(cx - len * 0.1, cy, len * 0.38, h / 2),
               polygon({{cx + len * 0.2, cy}, {cx + len * 0.5, cy - h / 2}, {cx + len * 0.5, cy + h / 2}}));
}
Shape birdShape(double cx, double cy) {
  return unite(unite(ellipse(cx + 2, cy + 3, 9, 5.5), circle(cx - 6, cy - 4, 4)),
               polygon({{cx - 10, cy - 5}, {cx - 15, cy - 3}, {cx - 10, cy - 2}}));
}
Shape houseShape(double cx, double cy, double s) {
  return unite(polygon({{cx - s, cy}, {cx, cy - s}, {cx + s, cy}}), rect(cx - s * 0.7, cy, cx + s * 0.7, cy + s * 0.9));
}
Shape crossShape(double hw, double reach) {
  return unite(thickLine(22 - reach, 22, 22 + reach, 22, hw), thickLine(22, 22 - reach, 22, 22 + reach, hw));
}
Shape waves(double y, double amp) {
  return [=](double x, double yy) {
    return x > 9 && x < 35 && std::fabs(yy - (y + amp * std::sin((x - 9) / 26.0 * 4 * kPi))) < 1.4;
  };
}

// The pictogram of each glyph number, in white unless a colour is given.
void drawGlyph(Canvas& c, int glyph, Rgba ground) {
  const Rgba w = rgb(255, 255, 255), dark = rgb(20, 20, 24);
  switch (glyph) {
    case 0: c.fill(circle(22, 22, 6), w); c.fill(circle(22, 22, 2.5), ground); break;  // waypoint
    case 1: c.fill(houseShape(22, 22, 11), w); c.fill(rect(19, 26, 25, 32), ground); break;  // home
    case 2: c.fill(crossShape(2.4, 11), w); break;  // cross
    case 3: c.fill(fishShape(22, 22, 26, 12), w); c.fill(circle(14, 20, 1.4), ground); break;  // fish
    case 4: c.fill(birdShape(22, 22), w); break;  // duck
    case 5: c.fill(ellipse(22, 21, 6, 10), w); c.fill(rect(14, 30, 30, 33), w); c.fill(rect(16, 19, 28, 22), ground); break;  // buoy
    case 6:  // anchor
      c.fill(ring(22, 12, 2.5, 4.5), w); c.fill(thickLine(22, 16, 22, 33, 1.6), w);
      c.fill(thickLine(15, 20, 29, 20, 1.4), w);
      c.fill(minus(ring(22, 24, 8.5, 11), rect(0, 0, 44, 26)), w);
      break;
    case 7:  // airport
      c.fill(thickLine(22, 9, 22, 35, 2.2), w); c.fill(polygon({{8, 25}, {22, 17}, {36, 25}, {36, 28}, {22, 23}, {8, 28}}), w);
      c.fill(polygon({{16, 35}, {22, 31}, {28, 35}}), w);
      break;
    case 8: c.fill(polygon({{22, 9}, {35, 33}, {9, 33}}), w); c.fill(polygon({{22, 20}, {27, 33}, {17, 33}}), ground); break;  // camp
    case 9: c.fill(roundedRect(19.5, 9, 24.5, 27, 2), w); c.fill(circle(22, 32, 3), w); break;  // danger
    case 10: c.fill(rect(13, 12, 26, 34), w); c.fill(rect(16, 15, 23, 21), ground); c.fill(thickLine(26, 16, 31, 20, 1.3), w); c.fill(thickLine(31, 20, 31, 30, 1.3), w); break;  // gas
    case 11: c.fill(polygon({{8, 33}, {17, 15}, {24, 33}}), w); c.fill(polygon({{20, 33}, {28, 20}, {36, 33}}), w); break;  // rocks
    case 12: for (int k = 0; k < 3; ++k) c.fill([k](double x, double y) { return y > 10 && y < 34 && std::fabs(x - (14 + 8 * k + 2.5 * std::sin(y / 4.0))) < 1.5; }, w); break;  // weeds
    case 13: c.fill(polygon({{8, 20}, {36, 28}, {33, 34}, {11, 27}}), w); c.fill(thickLine(22, 24, 25, 10, 1.4), w); break;  // wreck
    case 14: c.fill(thickLine(13, 15, 31, 29, 3), w); c.fill(circle(13, 15, 5), w); c.fill(circle(31, 29, 5), w); break;  // phone
    case 15: c.fill(thickLine(16, 10, 16, 34, 1.5), w); for (int k = -1; k <= 1; ++k) c.fill(thickLine(16 + 3 * k, 10, 16 + 3 * k, 18, 0.9), w); c.fill(ellipse(28, 16, 3, 7), w); c.fill(thickLine(28, 16, 28, 34, 1.5), w); break;  // restaurant
    case 16: c.fill(rect(13, 13, 27, 32), w); c.fill(ring(29, 21, 3, 5.5), w); break;  // beverage
    case 17: c.fill(rect(20, 10, 24, 34), w); c.fill(ring(30, 22, 3, 5), w); break;  // moor
    case 18: c.fill(rect(8, 17, 36, 21), w); for (int k = 0; k < 4; ++k) c.fill(rect(10 + 8 * k, 21, 12.5 + 8 * k, 34), w); break;  // pier
    case 19: c.fill(polygon({{8, 34}, {36, 16}, {36, 20}, {14, 34}}), w); c.fill(waves(34, 1.5), w); break;  // slip
    case 20: c.fill(polygon({{8, 34}, {36, 22}, {36, 34}}), w); c.fill(polygon({{20, 20}, {32, 14}, {30, 19}}), w); break;  // boat ramp
    case 21: c.fill(ring(22, 22, 8, 11), w); break;  // circle
    case 22: c.fill(minus(polygon({{22, 9}, {35, 22}, {22, 35}, {9, 22}}), polygon({{22, 14}, {30, 22}, {22, 30}, {14, 22}})), w); break;  // diamond
    case 23: c.fill(rect(13, 9, 16, 35), w); c.fill(polygon({{16, 9}, {34, 15}, {16, 22}}), w); break;  // flag
    case 24: c.fill(minus(rect(9, 9, 35, 35), rect(12, 12, 32, 32)), w); c.fill(minus(rect(16, 16, 28, 28), rect(19, 19, 25, 25)), w); break;  // pattern
    case 25: c.fill(polygon({{12, 12}, {26, 12}, {30, 18}, {8, 18}}), w); for (int k = 0; k < 4; ++k) c.fill(ellipse(11 + 6 * k, 26 + (k % 2) * 4, 1.5, 3), w); break;  // shower
    case 26: c.fill(waves(16, 2.5), w); c.fill(waves(23, 2.5), w); c.fill(waves(30, 2.5), w); break;  // water
    case 27: c.fill(roundedRect(8, 13, 36, 20, 3.5), w); c.fill(roundedRect(8, 24, 36, 31, 3.5), w); break;  // timber
    case 28: c.fill(ring(22, 22, 9, 11.5), w); c.fill(circle(22, 22, 6), rgb(230, 30, 30)); break;  // recording
    case 29: c.fill(roundedRect(8, 15, 36, 33, 3), w); c.fill(rect(16, 11, 26, 15), w); c.fill(ring(22, 24, 4, 6.5), ground); break;  // snapshot
    case 30:  // man overboard: a figure in a life ring
      c.fill(ring(21, 21, 13, 19), rgb(255, 255, 255)); c.fill(circle(21, 13, 3.5), dark);
      c.fill(thickLine(21, 16, 21, 26, 2), dark); c.fill(thickLine(13, 18, 29, 18, 1.5), dark);
      c.fill(thickLine(21, 26, 16, 32, 1.5), dark); c.fill(thickLine(21, 26, 26, 32, 1.5), dark);
      break;
    case 31: c.fill(ellipse(22, 24, 12, 7), dark); c.fill(thickLine(12, 12, 32, 34, 1.6), rgb(230, 40, 40)); break;  // bad ice hole
    case 32: c.fill(fishShape(22, 22, 30, 14), rgb(150, 200, 90)); c.fill(thickLine(9, 22, 30, 22, 0.8), dark); break;  // bass
    case 33: c.fill(minus(circle(22, 20, 12), rect(0, 20, 44, 44)), w); c.fill(thickLine(22, 20, 22, 35, 1.2), w); break;  // beach
    case 34: c.fill(polygon({{17, 34}, {22, 14}, {27, 34}}), w); c.fill(circle(22, 11, 3), rgb(255, 220, 60)); break;  // beacon
    case 35: c.fill(roundedRect(8, 19, 36, 29, 3), w); c.fill(polygon({{13, 19}, {17, 12}, {28, 12}, {32, 19}}), w); c.fill(circle(14, 30, 3.5), dark); c.fill(circle(30, 30, 3.5), dark); break;  // car
    case 36: c.fill(minus(polygon({{10, 10}, {34, 10}, {34, 22}, {22, 35}, {10, 22}}), crossShape(1.6, 8)), w); break;  // coast guard
    case 37: c.fill([](double x, double y) { return y > 8 && y < 36 && std::fabs(x - (22 + ((int(y) / 5) % 2 ? 4 : -4))) < 1.6; }, dark); break;  // crack in ice
    case 38: c.fill(polygon({{8, 34}, {14, 12}, {30, 12}, {36, 34}}), w); c.fill(waves(20, 1.5), ground); break;  // dam
    case 39: c.fill(polygon({{8, 14}, {22, 14}, {22, 28}, {36, 28}, {36, 33}, {17, 33}, {17, 19}, {8, 19}}), w); break;  // drop-off
    case 40: c.fill(crossShape(0.9, 13), w); c.fill(ring(22, 22, 5, 6.5), w); break;  // fine cross
    case 41: c.fill(polygon({{22, 8}, {26, 18}, {36, 18}, {28, 25}, {31, 35}, {22, 29}, {13, 35}, {16, 25}, {8, 18}, {18, 18}}), rgb(255, 220, 60)); break;  // good catch
    case 42: c.fill(ellipse(22, 24, 12, 7), dark); c.fill(ring(22, 24, 12, 14), rgb(80, 220, 90)); break;  // good ice hole
    case 43: for (int k = 0; k < 5; ++k) c.fill(thickLine(10 + 6 * k, 34, 12 + 6 * k + (k - 2), 14 + 3 * (k % 2), 1.1), w); break;  // grass
    case 44: for (int k = 0; k < 9; ++k) c.fill(circle(13 + 9 * (k % 3), 13 + 9 * (k / 3), 2.8), w); break;  // gravel
    case 45: c.fill(birdShape(22, 22), rgb(170, 120, 70)); c.fill(polygon({{30, 24}, {37, 18}, {36, 28}}), w); break;  // grouse
    case 46: c.fill(polygon({{8, 30}, {14, 16}, {30, 14}, {36, 30}}), w); c.fill(thickLine(14, 24, 30, 22, 1), ground); break;  // ice
    case 47: c.fill(circle(22, 12, 3), w); c.fill(rect(19.5, 18, 24.5, 34), w); break;  // information
    case 48: c.fill(ellipse(22, 25, 5, 10), rgb(230, 60, 40)); c.fill(circle(14, 12, 4), rgb(230, 60, 40)); c.fill(circle(30, 12, 4), rgb(230, 60, 40)); break;  // lobster
    case 49: c.fill(fishShape(22, 22, 30, 10), rgb(80, 140, 220)); for (int k = 0; k < 3; ++k) c.fill(thickLine(14 + 5 * k, 18, 16 + 5 * k, 24, 0.8), dark); break;  // mackerel
    case 50: c.fill(ellipse(22, 26, 14, 7), rgb(90, 60, 30)); c.fill(circle(16, 20, 4), rgb(90, 60, 30)); break;  // mud
    case 51:  // no anchor
    case 52:  // no horn
      if (glyph == 51) { c.fill(thickLine(22, 12, 22, 32, 1.5), w); c.fill(minus(ring(22, 24, 7.5, 10), rect(0, 0, 44, 26)), w); }
      else { c.fill(polygon({{10, 18}, {18, 18}, {32, 10}, {32, 34}, {18, 26}, {10, 26}}), w); }
      c.fill(ring(22, 22, 13, 16), rgb(255, 80, 60)); c.fill(thickLine(12, 12, 32, 32, 2), rgb(255, 80, 60));
      break;
    case 53: c.fill(ellipse(22, 22, 12, 9), rgb(240, 190, 60)); c.fill(polygon({{32, 22}, {37, 16}, {37, 28}}), rgb(240, 190, 60)); break;  // panfish
    case 54: c.fill(rect(8, 18, 36, 22), w); c.fill(thickLine(12, 22, 10, 34, 1.3), w); c.fill(thickLine(32, 22, 34, 34, 1.3), w); c.fill(rect(8, 27, 36, 29), w); break;  // picnic
    case 55: c.fill(thickLine(10, 34, 16, 10, 1.3), w); c.fill(thickLine(34, 34, 28, 10, 1.3), w); c.fill(rect(14, 9, 30, 12), w); c.fill(thickLine(22, 12, 22, 26, 0.8), w); c.fill(rect(18, 26, 26, 28), w); break;  // playground
    case 56: c.fill(fishShape(22, 22, 30, 12), rgb(210, 80, 40)); c.fill(circle(27, 20, 2), dark); break;  // redfish
    case 57: c.fill([](double x, double y) { return y > 24 + 5 * std::sin(x / 3.0) && y < 34 && x > 8 && x < 36; }, rgb(240, 120, 120)); c.fill(circle(15, 18, 3), rgb(240, 120, 120)); c.fill(circle(28, 16, 3), rgb(240, 120, 120)); break;  // reef
    case 58: c.fill(ring(22, 22, 10, 13), w); c.fill(rect(14, 20, 30, 24), w); break;  // restricted area
    case 59: c.fill(ring(22, 22, 11, 13), w); c.fill(circle(22, 22, 3), w); break;  // (unused number) target
    case 60: c.fill(fishShape(22, 25, 30, 8), rgb(60, 110, 200)); c.fill(polygon({{14, 21}, {22, 9}, {28, 21}}), rgb(60, 110, 200)); break;  // sailfish
    case 61: for (int k = 0; k < 14; ++k) c.fill(circle(10 + (k * 7) % 25, 12 + (k * 11) % 22, 1.2), rgb(240, 220, 150)); break;  // sand
    case 62: c.fill(ellipse(22, 26, 15, 5), rgb(240, 220, 150)); c.fill(waves(16, 2), w); break;  // sand bar
    case 63: c.fill(fishShape(22, 22, 32, 11), w); for (int k = 0; k < 3; ++k) c.fill(thickLine(10, 19 + 3 * k, 28, 19 + 3 * k, 0.5), dark); break;  // striper
    case 64: c.fill(rect(16, 12, 28, 30), rgb(150, 100, 60)); c.fill(polygon({{12, 34}, {16, 28}, {28, 28}, {32, 34}}), rgb(150, 100, 60)); c.fill(ellipse(22, 12, 6, 2), rgb(220, 180, 130)); break;  // stump
    case 65: c.fill(circle(17, 14, 3.5), w); c.fill(thickLine(17, 18, 28, 22, 1.6), w); c.fill(waves(29, 2), w); break;  // swim area
    case 66: c.fill(polygon({{8, 30}, {14, 20}, {30, 18}, {36, 30}}), w); c.fill(thickLine(12, 14, 32, 34, 1.3), rgb(230, 40, 40)); break;  // thin ice
    case 67: c.fill(fishShape(22, 22, 30, 11), rgb(200, 150, 170)); for (int k = 0; k < 4; ++k) c.fill(circle(12 + 5 * k, 19 + (k % 2) * 3, 1), dark); break;  // trout
    case 68: c.fill(ellipse(24, 25, 11, 8), rgb(120, 80, 50)); c.fill(circle(12, 16, 3.5), rgb(200, 60, 60)); for (int k = 0; k < 4; ++k) c.fill(thickLine(30, 24, 36, 12 + 4 * k, 1), rgb(200, 150, 80)); break;  // turkey
    case 69: c.fill(thickLine(10, 30, 34, 30, 1.2), w); c.fill(circle(25, 14, 3), w); c.fill(thickLine(25, 17, 20, 27, 1.5), w); c.fill(thickLine(20, 27, 14, 30, 1.2), w); break;  // water ski
    case 70: c.fill(minus(rect(8, 14, 36, 32), ellipse(22, 32, 10, 10)), w); break;  // bridge
    case 71: c.fill(ring(22, 22, 8, 10), w); c.fill(crossShape(1.2, 14), w); c.fill(circle(22, 22, 2.5), rgb(255, 220, 60)); break;  // position hold
    case 72: case 73: case 74: case 75: case 76: {  // ice-fishing species: a fish over a hole
      const Rgba body[5] = {rgb(200, 180, 60), rgb(90, 150, 80), rgb(230, 170, 50), rgb(200, 150, 170), rgb(180, 200, 220)};
      c.fill(ellipse(22, 32, 12, 4), dark);
      c.fill(fishShape(22, 19, 26 + (glyph - 72), 10), body[glyph - 72]);
      break;
    }
    case 77: c.fill(thickLine(14, 8, 26, 20, 1.2), w); c.fill(thickLine(26, 20, 26, 30, 0.6), w); c.fill(ellipse(22, 33, 10, 3), dark); break;  // ice fishing
    case 78: for (int k = 0; k < 3; ++k) { const double a = k * kPi / 3; c.fill(thickLine(22 - 12 * std::cos(a), 22 - 12 * std::sin(a), 22 + 12 * std::cos(a), 22 + 12 * std::sin(a), 1.4), w); } break;  // snowflake
    case 79: c.fill(houseShape(22, 20, 12), rgb(170, 110, 70)); c.fill(rect(8, 31, 36, 34), w); break;  // ice shack
    case 80: c.fill(polygon({{9, 26}, {14, 18}, {30, 18}, {35, 26}}), w); c.fill(thickLine(8, 31, 36, 31, 1.2), w); c.fill(thickLine(24, 18, 20, 12, 1.2), w); break;  // snowmobile
    case 81: c.fill(rect(12, 16, 32, 24), w); c.fill(circle(13, 29, 5), dark); c.fill(circle(31, 29, 5), dark); c.fill(ring(13, 29, 3, 5), w); c.fill(ring(31, 29, 3, 5), w); break;  // ATV
    case 82: c.fill(circle(22, 22, 6), w); c.fill(crossShape(0.9, 11), w); c.fill(circle(22, 22, 2.5), ground); break;  // ice waypoint
    default: break;
  }
}

Canvas drawWaypointIcon(int number, Badge badge, Rgba ground) {
  const int size = number == 30 ? 42 : 44;  // the man-overboard ring is a little smaller
  Canvas c(size, size);
  const double m = size / 2.0;
  const Rgba edge = rgb(255, 255, 255), shade = rgb(0, 0, 0, 0.55f);
  switch (badge) {
    case Badge::Disc: c.fill(circle(m, m, m - 0.5), shade); c.fill(circle(m, m, m - 2), edge); c.fill(circle(m, m, m - 3.5), ground); break;
    case Badge::Square: c.fill(roundedRect(0.5, 0.5, size - 0.5, size - 0.5, 7), shade); c.fill(roundedRect(2, 2, size - 2, size - 2, 6), edge); c.fill(roundedRect(3.5, 3.5, size - 3.5, size - 3.5, 5), ground); break;
    case Badge::Diamond: c.fill(polygon({{m, 0}, {size * 1.0, m}, {m, size * 1.0}, {0, m}}), shade); c.fill(polygon({{m, 2}, {size - 2.0, m}, {m, size - 2.0}, {2, m}}), edge); c.fill(polygon({{m, 4}, {size - 4.0, m}, {m, size - 4.0}, {4, m}}), ground); break;
    case Badge::Shield: c.fill(polygon({{1, 1}, {size - 1.0, 1}, {size - 1.0, m}, {m, size - 1.0}, {1, m}}), shade); c.fill(polygon({{3, 3}, {size - 3.0, 3}, {size - 3.0, m}, {m, size - 3.5}, {3, m}}), ground); break;
  }
  drawGlyph(c, number, ground);
  return c;
}

// The category look of each icon number (badge and colour); the glyph is the number.
void waypointSpec(int n, Badge* pBadge, Rgba* pGround) {
  static const int fish[] = {3, 32, 49, 53, 56, 60, 63, 67, 48};
  static const int env[] = {4, 11, 12, 13, 27, 39, 41, 43, 44, 45, 50, 57, 61, 62, 64, 68};
  static const int rec[] = {8, 15, 33, 54, 55, 65, 69};
  static const int supply[] = {10, 14, 16, 25, 26};
  static const int alert[] = {9, 30, 51, 52, 58};
  static const int geo[] = {2, 21, 22, 23, 24, 40, 59};
  auto in = [n](const int* a, size_t k) { return std::find(a, a + k, n) != a + k; };
  *pBadge = Badge::Disc;
  *pGround = kNavBlue;
  if (in(fish, std::size(fish))) *pGround = kFishGreen;
  else if (in(env, std::size(env))) *pGround = kEnvBrown, *pBadge = Badge::Square;
  else if (in(rec, std::size(rec))) *pGround = kRecOrange, *pBadge = Badge::Square;
  else if (in(supply, std::size(supply))) *pGround = kSupplyPurple, *pBadge = Badge::Square;
  else if (in(alert, std::size(alert))) *pGround = kAlertRed, *pBadge = Badge::Diamond;
  else if (in(geo, std::size(geo))) *pGround = kGeoGrey;
  else if (n == 31 || n == 37 || n == 42 || n == 46 || n == 66 || n >= 72) *pGround = kIceCyan, *pBadge = Badge::Shield;
  if (n == 30) *pBadge = Badge::Disc, *pGround = rgb(230, 90, 20);
  if (n == 36) *pBadge = Badge::Disc, *pGround = kAlertRed;
}

// Own boat seen from above, bow up, in a square of `size`; `scale` shrinks the hull for the
// medium and small pictures. The rotating blitter turns these, so they carry no runs.
Canvas drawOwnBoat(int size, double scale, Rgba hull, Rgba deck) {
  Canvas c(size, size);
  const double m = size / 2.0, L = size * 0.46 * scale, B = size * 0.2 * scale;
  auto hullShape = [=](double k) {
    return polygon({{m, m - L + k * 1.6}, {m + B - k, m - L * 0.25}, {m + B - k, m + L - k},
                    {m - B + k, m + L - k}, {m - B + k, m - L * 0.25}});
  };
  c.fill(hullShape(0), rgb(20, 20, 20));
  c.fill(hullShape(1.5), hull);
  c.fill(rect(m - B * 0.5, m - L * 0.05, m + B * 0.5, m + L * 0.45), deck);
  return c;
}
// The boat at rest: a disc with a dot (no heading to show).
Canvas drawBoatStationary(int size, Rgba ground, Rgba mark) {
  Canvas c(size, size);
  const double m = size / 2.0;
  c.fill(circle(m, m, size * 0.3), rgb(20, 20, 20));
  c.fill(circle(m, m, size * 0.3 - 2), ground);
  c.fill(circle(m, m, size * 0.1), mark);
  return c;
}
// No position fix: the boat outline with a question mark-like bar and dot over it.
Canvas drawBoatNoGps() {
  Canvas c = drawOwnBoat(50, 1.0, rgb(150, 150, 150), rgb(110, 110, 110));
  c.fill(thickLine(10, 10, 40, 40, 2), rgb(230, 40, 40));
  c.fill(thickLine(40, 10, 10, 40, 2), rgb(230, 40, 40));
  return c;
}

// AIS ship pictures seen from above, bow up, 30 x 30, by class; the colours of the normal,
// grey (stale) and red (alarm) forms. Turned by the rotating blitter: no runs.
Canvas drawAisShip(int cls, Rgba body) {
  Canvas c(30, 30);
  const Rgba edge = rgb(10, 10, 10), mark = rgb(255, 255, 255);
  const Shape hull = polygon({{15, 1}, {22, 9}, {22, 28}, {8, 28}, {8, 9}});
  c.fill(hull, edge);
  c.fill(polygon({{15, 3}, {20.5, 9.5}, {20.5, 26.5}, {9.5, 26.5}, {9.5, 9.5}}), body);
  switch (cls) {
    case 0: c.fill(thickLine(15, 10, 15, 24, 1.2), mark); c.fill(thickLine(11, 17, 19, 17, 1.2), mark); break;  // dredge
    case 1: for (int k = 0; k < 3; ++k) c.fill(rect(11, 11 + 5 * k, 19, 14 + 5 * k), mark); break;              // cargo
    case 2: for (int k = 0; k < 4; ++k) c.fill(circle(15, 11 + 4 * k, 1.3), mark); break;                         // passenger
    case 3: c.fill(circle(15, 18, 4), mark); break;                                                              // tug
    case 4: c.fill(polygon({{15, 11}, {19, 14}, {17, 22}, {13, 22}, {11, 14}}), mark); break;                   // law
    case 5: c.fill(ring(15, 18, 2.5, 4.2), mark); c.fill(thickLine(15, 22, 15, 27, 1), mark); break;             // tow
    case 6: c.fill(polygon({{15, 8}, {19, 24}, {15, 24}}), mark); break;                                          // sail
    default: c.fill(roundedRect(13.5, 11, 16.5, 19, 1.5), mark); c.fill(circle(15, 23, 1.6), mark); break;       // unknown
  }
  return c;
}
// The end of a course line: an open ring, 42 x 42.
Canvas drawAisCircle() {
  Canvas c(42, 42);
  c.fill(ring(21, 21, 5, 7), rgb(20, 20, 20));
  c.fill(ring(21, 21, 5.6, 6.4), rgb(255, 255, 255));
  return c;
}
// The closest point of approach: a red cross, 42 x 42.
Canvas drawRedCross() {
  Canvas c(42, 42);
  c.fill(thickLine(13, 13, 29, 29, 3), rgb(90, 0, 0));
  c.fill(thickLine(29, 13, 13, 29, 3), rgb(90, 0, 0));
  c.fill(thickLine(13, 13, 29, 29, 2), rgb(240, 30, 30));
  c.fill(thickLine(29, 13, 13, 29, 2), rgb(240, 30, 30));
  return c;
}
// A decluttered waypoint: a small ringed dot in the middle of the 44 x 44 icon box.
Canvas drawWaypointDeclutter() {
  Canvas c(44, 44);
  c.fill(circle(22, 22, 7), rgb(0, 0, 0, 0.55f));
  c.fill(circle(22, 22, 5.5), rgb(255, 255, 255));
  c.fill(circle(22, 22, 3.5), kNavBlue);
  return c;
}
// The first waypoint of the active route: a chequered start flag on a disc, 54 x 54.
Canvas drawWaypointStart() {
  Canvas c(54, 54);
  c.fill(circle(27, 27, 26.5), rgb(0, 0, 0, 0.55f));
  c.fill(circle(27, 27, 25), rgb(255, 255, 255));
  c.fill(circle(27, 27, 23), rgb(20, 130, 60));
  c.fill(thickLine(16, 12, 16, 44, 1.4), rgb(255, 255, 255));
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k)
      c.fill(rect(17.5 + 5 * k, 12 + 5 * r, 22.5 + 5 * k, 17 + 5 * r), (r + k) % 2 ? rgb(20, 20, 20) : rgb(255, 255, 255));
  return c;
}
// A track point in the highway view, 6 x 6: a dot whose size falls with the distance
// (number 1 nearest the boat, 11 at the horizon).
Canvas drawTrackDot(int number, Rgba body) {
  Canvas c(6, 6);
  const double r = 3.0 - (number - 1) * 0.17;
  c.fill(circle(3, 3, r), rgb(0, 0, 0, 0.6f));
  c.fill(circle(3, 3, r - 0.8), body);
  return c;
}
// The pieces of a proximity flag: the pointer (32 x 59) with its label box in the top 37
// rows, the box's far end (13 x 37) and a 5 x 37 slice of its middle.
const Rgba kFlagEdge = rgb(20, 20, 20), kFlagBody = rgb(30, 60, 110), kFlagPole = rgb(240, 240, 240);
Canvas drawFlagPointer(bool bRight) {
  Canvas c(32, 59);
  auto mx = [bRight](double x) { return bRight ? x : 32 - x; };
  c.fill(thickLine(mx(1.5), 57.5, mx(12), 36, 1.6), kFlagEdge);
  c.fill(thickLine(mx(1.5), 57.5, mx(12), 36, 0.8), kFlagPole);
  const double x0 = bRight ? 8 : 0, x1 = bRight ? 32 : 24;
  c.fill(rect(x0, 0, x1, 37), kFlagEdge);
  c.fill(rect(bRight ? x0 + 2 : x0, 2, bRight ? x1 : x1 - 2, 35), kFlagBody);
  return c;
}
Canvas drawFlagEnd(bool bRight) {
  Canvas c(13, 37);
  const double cx = bRight ? -5 : 18;
  c.fill([=](double x, double y) { return roundedRect(cx - 13, 0, cx + 13, 37, 9)(x, y); }, kFlagEdge);
  c.fill([=](double x, double y) { return roundedRect(cx - 11, 2, cx + 11, 35, 7)(x, y); }, kFlagBody);
  return c;
}
Canvas drawFlagMiddle() {
  Canvas c(5, 37);
  c.fill(rect(0, 0, 5, 37), kFlagEdge);
  c.fill(rect(0, 2, 5, 35), kFlagBody);
  return c;
}
// ---- Highway overlay and north-up indicator.

// A waypoint pin seen in perspective, 15 x 27: a head on a needle whose tip is the bottom
// centre pixel. kind 0 plain, 1 start (chequered head), 2 end (head with a ring).
Canvas drawWaypointPin(Rgba head, Rgba edge, Rgba mark, int kind) {
  Canvas c(15, 27);
  c.fill(thickLine(7.5, 12, 7.5, 26.5, 1.1), edge);
  c.fill(circle(7.5, 7.5, 7.2), edge);
  c.fill(circle(7.5, 7.5, 5.8), head);
  if (kind == 1) {
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 2; ++k)
        if ((r + k) % 2 == 0) c.fill(rect(4 + 3.5 * k, 4 + 3.5 * r, 7.5 + 3.5 * k, 7.5 + 3.5 * r), mark);
  } else if (kind == 2) {
    c.fill(ring(7.5, 7.5, 2.2, 3.6), mark);
  } else {
    c.fill(circle(7.5, 7.5, 2), mark);
  }
  return c;
}
// An AIS ship in the highway view, 30 x 18: the chart picture flattened by the view's tilt.
Canvas drawAisShipBirdsEye(int cls, Rgba body) {
  Canvas flat = drawAisShip(cls, body);
  Canvas c(30, 18);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const int sy = std::min(flat.h - 1, int((y + 0.5) * flat.h / c.h));
      c.at(x, y) = flat.at(x, sy);
    }
  return c;
}
// The boat arrow of the highway view, 75 x 75, turned clockwise by the angle in degrees.
Canvas drawBirdsEyeArrow(int degrees) {
  Canvas c(75, 75);
  const double a = degrees * kPi / 180.0, ca = std::cos(a), sa = std::sin(a);
  auto turned = [=](std::vector<std::pair<double, double>> pts) {
    for (auto& p : pts) {
      const double dx = p.first, dy = p.second;
      p = {37.5 + dx * ca - dy * sa, 37.5 + dx * sa + dy * ca};
    }
    return polygon(pts);
  };
  c.fill(turned({{0, -33}, {20, 20}, {0, 10}, {-20, 20}}), rgb(20, 20, 20));
  c.fill(turned({{0, -28}, {16, 16}, {0, 7}, {-16, 16}}), rgb(250, 150, 30));
  return c;
}
// A compass post of the highway view, 10 x 21: small (every 5 degrees) and large (15).
Canvas drawCompassPost(bool bLarge) {
  Canvas c(10, 21);
  const Rgba edge = rgb(20, 20, 20), body = bLarge ? rgb(250, 250, 250) : rgb(190, 190, 190);
  const double top = bLarge ? 0.5 : 8.5;
  c.fill(rect(3, top, 7, 20.5), edge);
  c.fill(rect(4, top + 1, 6, 19.5), body);
  if (bLarge) c.fill(circle(5, 3, 2.5), rgb(230, 60, 40));
  return c;
}
// The north-up box (75 x 30) and its arrow (46 x 46, pointing up before it is turned).
Canvas drawNupBox() {
  Canvas c(75, 30);
  c.fill(roundedRect(0.5, 0.5, 74.5, 29.5, 6), rgb(20, 20, 20, 0.8f));
  c.fill(roundedRect(2, 2, 73, 28, 5), rgb(60, 70, 90, 0.85f));
  return c;
}
Canvas drawNupArrow() {
  Canvas c(46, 46);
  c.fill(circle(23, 23, 22.5), rgb(20, 20, 20, 0.8f));
  c.fill(circle(23, 23, 21), rgb(240, 240, 240));
  c.fill(polygon({{23, 4}, {31, 23}, {15, 23}}), rgb(220, 40, 40));
  c.fill(polygon({{15, 23}, {31, 23}, {23, 42}}), rgb(60, 60, 60));
  return c;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen OUTPUT.cpp\n");
    return 2;
  }
  Writer wr;
  wr.out = "// Generated by tools/icongen: the program's icons. Do not edit.\n"
           "#include \"graphics/g_icons.h\"\n\n";
  Canvas splash = drawSplash();
  emitRgba(wr, "StartupSplash_icon", splash, true);
  Canvas badge = drawBadge(), key = drawCursorKey(), pane = drawActivePane();
  emitRgba(wr, "ModelBadge_icon", badge, false);
  emitRgba(wr, "CursorKey", key, false);
  emitRgba(wr, "active_pane_icon", pane, false);
  Canvas cursor = drawCursor(false), cursorWhite = drawCursor(true), needle = drawNeedle();
  emitRgba(wr, "Cursor_icon", cursor, false);
  emitRgba(wr, "Cursor_white_icon", cursorWhite, false);
  emitRgba(wr, "Bearing_needle_icon", needle, false);
  Canvas boat = drawBoat(rgb(60, 64, 72), rgb(240, 240, 240));
  Canvas boatInv = drawBoat(rgb(240, 240, 240), rgb(30, 30, 30));
  Canvas boatRed = drawBoat(rgb(230, 30, 30), rgb(255, 255, 255));
  emitRgba(wr, "XTE_boat_icon", boat, false);
  emitRgba(wr, "XTE_boat_inverted_icon", boatInv, false);
  emitRgba(wr, "XTE_boat_red_icon", boatRed, false);
  Canvas tripLog = drawTripLog();
  emitRgba(wr, "TripLog_icon", tripLog, false);
  Canvas confirm = drawConfirm(), remoteBattery = drawRemoteBattery(), remoteSync = drawRemoteSync();
  emitRgba(wr, "confirm_icon", confirm, false);
  emitRgba(wr, "Remote_Battery_Symbol", remoteBattery, false);
  emitRgba(wr, "Remote_Sync_Graphic", remoteSync, false);

  emitIndexed(wr, "ViewTab_icon", drawViewTab(), -1);
  emitIndexed(wr, "Alarm_icon", drawAlarm(), -1);
  emitIndexed(wr, "Setup_icon", drawSetup(), -1);
  emitIndexed(wr, "acc_icon", drawAccessory(), -1);
  emitIndexed(wr, "SonarTab_icon", drawSonarTab(), -1);
  emitIndexed(wr, "select_active_side", drawSelectSide(), 1);
  emitIndexed(wr, "adjust_screen_size", drawAdjustSize(), 1);
  emitIndexed(wr, "Navtab_icon", drawNavTab(), -1);
  emitIndexed(wr, "Goto_icon", drawGoTo(), 1);
  emitIndexed(wr, "Mark_icon", drawMark(), 1);
  emitIndexed(wr, "Save_icon", drawSave(), 1);
  emitIndexed(wr, "clear_icon", drawClear(), 1);
  emitIndexed(wr, "route_icon", drawRoute(), 1);
  emitIndexed(wr, "CursorTo_icon", drawCursorTo(), 1);
  emitIndexed(wr, "RemoveTarg_icon", drawRemoveTarget(), 1);
  emitIndexed(wr, "RemoveGrid_icon", drawRemoveGrid(), 1);
  for (int phase = 1; phase <= 8; ++phase)
    emitIndexed(wr, "MoonPhase" + std::to_string(phase) + "_icon", drawMoon(phase), 1);
  emitIndexed(wr, "SunriseSunset_icon", drawSunriseSunset(false), 2);
  emitIndexed(wr, "SunriseSunset_white_icon", drawSunriseSunset(true), 2);
  emitIndexed(wr, "manual_icon", drawManualMark(), -1);
  const int fishW[3] = {12, 16, 20}, fishH[3] = {7, 9, 11};
  const char* const fishSize[3] = {"Sm", "Med", "Lrg"};
  const char* const sideSize[3] = {"s", "m", "l"};
  const char* const vertSize[3] = {"S", "M", "L"};
  for (int k = 0; k < 3; ++k) {
    emitIndexed(wr, std::string(fishSize[k]) + "fishClr_icon", drawFish(fishW[k], fishH[k], true, 10), 1);
    emitIndexed(wr, std::string(fishSize[k]) + "fish_icon", drawFish(fishW[k], fishH[k], true, 8), 1);
    emitIndexed(wr, "fish_" + std::string(sideSize[k]) + "cl_icon", drawFish(fishW[k], fishH[k], true, 8), 1);
    emitIndexed(wr, "fish_" + std::string(sideSize[k]) + "cr_icon", drawFish(fishW[k], fishH[k], false, 8), 1);
    emitIndexed(wr, "VertFish" + std::string(vertSize[k]) + "_icon", drawVertFish(fishH[k], fishW[k]), 1);
  }

  emitIndexed(wr, "Ice_Flasher_Full_Background", drawFlasherBackground(800, 400), kFlasherClear);
  emitIndexed(wr, "Ice_Flasher_Half_Background", drawFlasherBackground(494, 247), kFlasherClear);
  emitIndexed(wr, "Ice_Flasher_Zoom_Background", drawFlasherZoomBackground(), kFlasherClear);
  for (int k = 0; k <= 10; ++k)
    emitIndexed(wr, "Ice_Flasher_Zoom_Ring_" + std::to_string(18 * k), drawFlasherZoomRing(k), kFlasherClear);
  for (int n = 1; n <= 20; ++n)
    emitIndexed(wr, "Ice_Flasher_Gain_" + std::to_string(n), drawFlasherGain(n), kFlasherClear);
  for (int k = 0; k < 22; ++k)
    emitIndexed(wr, "Ice_Flasher_Palette_" + std::to_string(k), drawFlasherPalette(k), -1);
  emitIndexed(wr, "Ice_Flasher_Range_Mode_Auto", drawFlasherRangeMode(true), -1);
  emitIndexed(wr, "Ice_Flasher_Range_Mode_Manual", drawFlasherRangeMode(false), -1);
  for (int p : {0, 5, 10, 15, 20, 30, 40, 50, 60, 70, 80, 90, 100})
    emitIndexed(wr, "Ice_Flasher_Battery_" + std::to_string(p), drawFlasherBattery(p), kFlasherClear);
  for (int n = 0; n <= 6; ++n) {
    const std::string suffix = n == 0 ? "Off" : std::to_string(n);
    emitIndexed(wr, "Ice_Flasher_CHIRP_Icon_Full_" + suffix, drawFlasherChirp(80, 30, n), kFlasherClear);
    emitIndexed(wr, "Ice_Flasher_CHIRP_Icon_Half_" + suffix, drawFlasherChirp(60, 22, n), kFlasherClear);
  }
  emitIndexed(wr, "Ice_Flasher_CHIRP_Icon_Full_Large", drawFlasherChirpBadge(90, 36), kFlasherClear);
  emitIndexed(wr, "Ice_Flasher_CHIRP_Icon_Half_Small", drawFlasherChirpBadge(50, 20), kFlasherClear);
  const char* const coneKind[3] = {"Wide", "Narrow", "Dual"};
  for (int k = 0; k < 3; ++k) {
    emitIndexed(wr, std::string("Ice_Flasher_Cone_Angle_") + coneKind[k], drawFlasherCone(56, 120, k), kFlasherClear);
    emitIndexed(wr, std::string("Ice_Flasher_Half_Cone_Angle_") + coneKind[k], drawFlasherCone(28, 50, k),
                kFlasherClear);
  }
  // Waypoint icons by icon number (the store's table is src/nav/nav_icons.cpp).
  for (int n = 0; n < 83; ++n) {
    Badge badge;
    Rgba ground;
    waypointSpec(n, &badge, &ground);
    Canvas icon = drawWaypointIcon(n, badge, ground);
    emitRgba(wr, n == 30 ? std::string("MOB_icon") : "wpt_icon_" + std::to_string(n), icon, true);
  }
  // Own boat: turned pictures by chart scale (normal, ice mode), the resting and no-fix ones.
  const Rgba hull = rgb(250, 250, 250), deck = rgb(40, 120, 220), iceHull = rgb(200, 240, 255), iceDeck = rgb(20, 90, 160);
  Canvas boat0 = drawOwnBoat(50, 1.0, hull, deck), boatM = drawOwnBoat(50, 0.75, hull, deck), boatS = drawOwnBoat(50, 0.5, hull, deck);
  Canvas ice0 = drawOwnBoat(60, 1.0, iceHull, iceDeck), iceM = drawOwnBoat(60, 0.75, iceHull, iceDeck), iceS = drawOwnBoat(60, 0.5, iceHull, iceDeck);
  Canvas rest = drawBoatStationary(50, rgb(250, 250, 250), deck), iceRest = drawBoatStationary(50, iceHull, iceDeck);
  Canvas noGps = drawBoatNoGps();
  emitRgba(wr, "boat_icon_0", boat0, false);
  emitRgba(wr, "boat_icon_0_medium", boatM, false);
  emitRgba(wr, "boat_icon_0_small", boatS, false);
  emitRgba(wr, "boat_icon_ice_0", ice0, false);
  emitRgba(wr, "boat_icon_ice_0_medium", iceM, false);
  emitRgba(wr, "boat_icon_ice_0_small", iceS, false);
  emitRgba(wr, "boat_icon_stationary", rest, false);
  emitRgba(wr, "Ice_icon_stationary", iceRest, false);
  emitRgba(wr, "boat_icon_no_gps", noGps, false);
  // AIS ships by class, each normal, grey (stale) and red (in alarm).
  const char* const shipClass[8] = {"dredge", "cargo", "passenger", "tug", "law", "tow", "sail", "unknown"};
  const Rgba shipBody[8] = {rgb(180, 140, 40), rgb(40, 150, 60), rgb(40, 90, 200), rgb(0, 160, 170),
                            rgb(30, 40, 120), rgb(150, 90, 40), rgb(200, 60, 180), rgb(120, 120, 120)};
  for (int k = 0; k < 8; ++k) {
    Canvas normal = drawAisShip(k, shipBody[k]), grey = drawAisShip(k, rgb(150, 150, 150)), red = drawAisShip(k, rgb(230, 30, 30));
    emitRgba(wr, std::string(shipClass[k]) + "_boat_0", normal, false);
    emitRgba(wr, std::string(shipClass[k]) + "_boat_grey0", grey, false);
    emitRgba(wr, std::string(shipClass[k]) + "_boat_red0", red, false);
  }
  Canvas aisCircle = drawAisCircle(), redX = drawRedCross();
  emitRgba(wr, "AIS_circle", aisCircle, false);
  emitRgba(wr, "red_x_icon", redX, false);
  // Navigation overlay: decluttered and start waypoints, highway track points, flag pieces.
  Canvas dctr = drawWaypointDeclutter(), wptStart = drawWaypointStart();
  emitRgba(wr, "Waypoint_dctr_icon", dctr, true);
  emitRgba(wr, "WaypointStart_icon", wptStart, true);
  for (int n = 1; n <= 11; ++n) {
    Canvas temp = drawTrackDot(n, rgb(240, 240, 240)), save = drawTrackDot(n, rgb(250, 200, 40));
    emitRgba(wr, "Wpt_Temp" + std::to_string(n), temp, false);
    emitRgba(wr, "Wpt_Save" + std::to_string(n), save, false);
  }
  Canvas boxR = drawFlagPointer(true), boxL = drawFlagPointer(false), endR = drawFlagEnd(true),
         endL = drawFlagEnd(false), middle = drawFlagMiddle();
  emitRgba(wr, "PBox_R", boxR, false);
  emitRgba(wr, "PBox_L", boxL, false);
  emitRgba(wr, "PBox_End_R", endR, false);
  emitRgba(wr, "PBox_End_L", endL, false);
  emitRgba(wr, "PBox_Middle", middle, false);
  // Highway overlay: waypoint pins (normal and palette-1 forms), AIS ships, boat arrows,
  // compass posts; the north-up indicator of the chart panes.
  {
    const Rgba edge = rgb(20, 20, 20), white = rgb(250, 250, 250), black = rgb(30, 30, 30);
    const Rgba start = rgb(20, 150, 60), end = rgb(210, 40, 40);
    // The overlay shows the white pair the other way round (Wpt_pin_end_wht_icon at a route's
    // first point, Wpt_pin_start_wht_icon at its last), so each carries the picture it stands for.
    Canvas pin = drawWaypointPin(white, edge, kNavBlue, 0), pinStartW = drawWaypointPin(end, edge, white, 2),
           pinEndW = drawWaypointPin(start, edge, white, 1);
    Canvas pinBlk = drawWaypointPin(black, white, white, 0), pinStart = drawWaypointPin(start, white, black, 1),
           pinEnd = drawWaypointPin(end, white, black, 2);
    emitRgba(wr, "Wpt_pin_icon", pin, false);
    emitRgba(wr, "Wpt_pin_start_wht_icon", pinStartW, false);
    emitRgba(wr, "Wpt_pin_end_wht_icon", pinEndW, false);
    emitRgba(wr, "Wpt_pin_blk_icon", pinBlk, false);
    emitRgba(wr, "Wpt_pin_start_icon", pinStart, false);
    emitRgba(wr, "Wpt_pin_end_icon", pinEnd, false);
    for (int k = 0; k < 8; ++k) {
      Canvas normal = drawAisShipBirdsEye(k, shipBody[k]), grey = drawAisShipBirdsEye(k, rgb(150, 150, 150)),
             red = drawAisShipBirdsEye(k, rgb(230, 30, 30));
      emitRgba(wr, std::string(shipClass[k]) + "_boat_birds_eye", normal, false);
      emitRgba(wr, std::string(shipClass[k]) + "_boat_birds_eye_grey", grey, false);
      emitRgba(wr, std::string(shipClass[k]) + "_boat_birds_eye_red", red, false);
    }
    for (int n = 0; n < 36; ++n) {
      Canvas arrow = drawBirdsEyeArrow(10 * n);
      emitRgba(wr, "birdseyearrow_" + std::to_string(10 * n), arrow, false);
    }
    Canvas postSm = drawCompassPost(false), postLrg = drawCompassPost(true), nupBox = drawNupBox(),
           nupArrow = drawNupArrow();
    emitRgba(wr, "PostSm_icon", postSm, false);
    emitRgba(wr, "PostLrg_icon", postLrg, false);
    emitRgba(wr, "NupBox", nupBox, false);
    emitRgba(wr, "NupArrow", nupArrow, false);
  }
  wr.out += "const ICON* const aMoonPhaseIcon[9] = {nullptr";
  for (int phase = 1; phase <= 8; ++phase) wr.out += ", &MoonPhase" + std::to_string(phase) + "_icon";
  wr.out += "};\n";

  for (const std::string& e : wr.errors) std::fprintf(stderr, "icongen: %s\n", e.c_str());
  if (!wr.errors.empty()) return 1;
  const std::string tmp = std::string(argv[1]) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr || std::fwrite(wr.out.data(), 1, wr.out.size(), f) != wr.out.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "icongen: cannot write %s\n", tmp.c_str());
    return 1;
  }
  return std::rename(tmp.c_str(), argv[1]) == 0 ? 0 : 1;
}
