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
