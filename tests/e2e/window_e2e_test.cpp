// The window a newcomer with a desktop sees first, under a virtual X server (Xvfb): its content
// read back from the X server equals `unitctl screenshot` of the page shown pixel for pixel (8
// bits a channel), scaled by UNIT_SCALE, or by the largest whole scale the screen holds when
// that one does not fit (said in the log); keys typed into it (xdotool) reach the unit as the
// README's key table says; closing it ends the program as a termination signal does. Without Xvfb and xdotool the test is skipped (scripts/test installs
// them), except under CI, where it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e_helpers.h"
#include "platform/plat_png.h"
#include "unit_process.h"

#ifdef UNIT_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using namespace std::chrono_literals;

bool HaveProgram(const char* pcName) {
  const std::string command = std::string("command -v ") + pcName + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

#ifdef UNIT_HAVE_X11

// An Xvfb server on a free display number, ended with the test.
class VirtualX {
 public:
  explicit VirtualX(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      // The server starts with no signal blocked: the program's log, once a test of this
      // process has logged, blocks SIGTERM in the test's thread, and a server that inherited
      // that mask would never take the SIGTERM that ends it.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", (screen + "x24").c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char ac[32] = "";
    ssize_t n = 0;
    std::string number;
    while ((n = read(fds[0], ac, sizeof ac)) > 0) {
      number.append(ac, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (!number.empty()) m_display = ":" + number;
  }
  ~VirtualX() {
    if (m_pDisplay != nullptr) XCloseDisplay(m_pDisplay);
    if (m_pid > 0) {
      // A server that does not end on SIGTERM within 10 s is killed: the test must not hang.
      kill(m_pid, SIGTERM);
      const auto end = std::chrono::steady_clock::now() + 10s;
      while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
          ADD_FAILURE() << "Xvfb did not end on SIGTERM";
          kill(m_pid, SIGKILL);
          waitpid(m_pid, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(50ms);
      }
    }
  }
  const std::string& name() const { return m_display; }
  Display* display() {
    if (m_pDisplay == nullptr && !m_display.empty()) m_pDisplay = XOpenDisplay(m_display.c_str());
    return m_pDisplay;
  }

 private:
  pid_t m_pid = -1;
  std::string m_display;
  Display* m_pDisplay = nullptr;
};

// Runs a command with DISPLAY set; what it printed (empty on failure).
std::string RunOn(const VirtualX& x, const std::string& command) {
  const std::string line = "DISPLAY=" + x.name() + " " + command + " 2>/dev/null";
  FILE* pPipe = popen(line.c_str(), "r");
  if (pPipe == nullptr) return "";
  std::string out;
  char ac[256];
  while (std::fgets(ac, sizeof ac, pPipe) != nullptr) out += ac;
  return pclose(pPipe) == 0 ? out : "";
}

// Gives the window the keyboard focus and types a key into it (X's test extension, as a
// person typing); TRUE when xdotool did both. The first tries may come before the window can
// take the focus.
bool Type(const VirtualX& x, const std::string& id, const std::string& key) {
  for (int i = 0; i < 40; ++i) {
    if (!RunOn(x, "xdotool windowfocus " + id + " key " + key + " && echo sent").empty()) return true;
    std::this_thread::sleep_for(250ms);
  }
  return false;
}

// The window's pixels, 3 bytes (R, G, B) each, read from the X server.
bool Capture(Display* pDisplay, Window w, int width, int height, std::vector<uint8_t>& rgb) {
  XImage* pImage = XGetImage(pDisplay, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                             ZPixmap);
  if (pImage == nullptr) return false;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(pImage, x, y);
      uint8_t* pOut = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      pOut[0] = static_cast<uint8_t>((p & pImage->red_mask) >> 16);
      pOut[1] = static_cast<uint8_t>((p & pImage->green_mask) >> 8);
      pOut[2] = static_cast<uint8_t>(p & pImage->blue_mask);
    }
  }
  XDestroyImage(pImage);
  return true;
}

// Pixels of the window that differ from the screenshot scaled by `scale` (nearest neighbour),
// compared in 8 bits a channel: the screenshot file holds the page widened by the same
// function as the one the PNG writer uses, and reading it back to RGB565 is exact.
size_t Mismatches(const std::vector<uint8_t>& window, const Shot& page, int scale) {
  std::vector<uint8_t> rgb(page.px.size() * 3);
  PLAT_PNG_vRgb565ToRgb888(page.px.data(), page.px.size(), rgb.data());
  size_t n = 0;
  for (int y = 0; y < page.h * scale; ++y) {
    for (int x = 0; x < page.w * scale; ++x) {
      const uint8_t* pWin = &window[(static_cast<size_t>(y) * page.w * scale + x) * 3];
      const uint8_t* pPage = &rgb[(static_cast<size_t>(y / scale) * page.w + x / scale) * 3];
      if (pWin[0] != pPage[0] || pWin[1] != pPage[1] || pWin[2] != pPage[2]) ++n;
    }
  }
  return n;
}

#endif

struct WindowCase {
  int asked;           // UNIT_SCALE
  const char* screen;  // the virtual screen
  int scale;           // the window's scale
};

// Named in a test's listing by its values, not its bytes.
void PrintTo(const WindowCase& c, std::ostream* pOut) {
  *pOut << "UNIT_SCALE=" << c.asked << " on " << c.screen << ", scale " << c.scale;
}

class WindowE2e : public ::testing::TestWithParam<WindowCase> {};

INSTANTIATE_TEST_SUITE_P(Scales, WindowE2e,
                         ::testing::Values(WindowCase{1, "1700x1000", 1}, WindowCase{2, "1700x1000", 2},
                                           WindowCase{2, "1280x1024", 1}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           return "Scale" + std::to_string(info.param.asked) + "On" + info.param.screen;
                         });

TEST_P(WindowE2e, UnderAVirtualXServerShowsThePageTakesKeysAndCloses) {
  const bool bTools = HaveProgram("Xvfb") && HaveProgram("xdotool");
#ifndef UNIT_HAVE_X11
  const bool bXlib = false;
#else
  const bool bXlib = true;
#endif
  if (!bTools || !bXlib) {
    const char* pcWhy = !bXlib ? "built without Xlib (libx11-dev)" : "Xvfb or xdotool missing (scripts/test-packages)";
    if (std::getenv("CI") != nullptr) FAIL() << "the window test must run in CI: " << pcWhy;
    GTEST_SKIP() << "no virtual X server here: " << pcWhy;
  }
#ifdef UNIT_HAVE_X11
  const WindowCase param = GetParam();
  VirtualX x(param.screen);
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  const int kScale = param.scale;
  UnitProcess unit;
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  unit.setEnv("DISPLAY", x.name());
  unit.setEnv("UNIT_DISPLAY", "window");
  unit.setEnv("UNIT_SCALE", std::to_string(param.asked));
  // M is MENU: during the splash it opens the start-up menu (black where the splash has sky).
  // The splash lasts 8 s of the unit's clock from its start, and the menu closes by itself
  // (starting the system, whose sonar page keeps moving) after 5 s without a key; a loaded
  // machine may let either pass before the test is done with it: the unit is then started
  // again from the folders it first started from.
  const KeptFolders kept(unit);
  ASSERT_TRUE(kept.kept());
  std::string id;
  Display* pDisplay = x.display();
  ASSERT_NE(pDisplay, nullptr);
  size_t best = SIZE_MAX;
  bool bMenu = false;
  // Starts again for five minutes at most (a start takes up to a minute under load), well
  // inside ctest's limit for the test.
  const auto lastStart = std::chrono::steady_clock::now() + 300s;
  for (int nStart = 0; best != 0 && (nStart == 0 || std::chrono::steady_clock::now() < lastStart); ++nStart) {
    if (nStart > 0) {
      ASSERT_TRUE(kept.restore(unit));
    }
    unit.start({"nodisclaimer"});
    const auto started = [&unit] { return unit.stdoutText().find("STARTUP: system start") != std::string::npos; };
    // The window: found by its title once it is mapped.
    id.clear();
    for (int i = 0; i < 60 && id.empty(); ++i) {
      id = RunOn(x, "xdotool search --onlyvisible --name '^sonarplot$'");
      if (id.empty()) std::this_thread::sleep_for(500ms);
    }
    ASSERT_FALSE(id.empty()) << "no window on " << x.name() << "\n" << unit.stderrText();
    id = id.substr(0, id.find('\n'));  // the first window of that title
    ASSERT_TRUE(unit.waitForLine("T_KEYBOARD_vMain: LWP ID"));
    // Typed again each second until the menu shows (a MENU in the menu keeps it open), as the
    // start-up task takes keys only a moment after the key task has started.
    Shot s;
    bMenu = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!bMenu && std::chrono::steady_clock::now() < deadline && !started()) {
      ASSERT_TRUE(Type(x, id, "m"));
      const auto next = std::chrono::steady_clock::now() + 1s;
      do {
        // The menu is the current view and drawn (before the splash is drawn the screen is
        // black too).
        if (ReadItem(unit, "CVEW").integer() != STARTUP_MENU_VIEW_PRIORITY) continue;
        s = Screenshot(unit, "window-page.png");
        bMenu = s.top(10, 10) == 0 && s.top(790, 10) == 0;
      } while (!bMenu && std::chrono::steady_clock::now() < next);
    }
    if (!bMenu) continue;
    // MENU typed each 700 ms keeps the menu up from here on (in the menu it only restarts the
    // idle time; the page stays).
    const Repeating hold(700ms, [&x, &id](int) { Type(x, id, "m"); });
    // Down moves the highlight: the page changes.
    ASSERT_TRUE(Type(x, id, "Down"));
    const Shot moved = ChangedScreenshot(unit, "window-page.png", s);
    if (started()) continue;  // the menu closed: a changed page proves nothing
    EXPECT_NE(moved.px, s.px) << "Down typed into the window did not reach the unit";

    // The window shows the page shown, scaled: read both until the window equals a page shown.
    const Window w = std::stoul(id);
    // A loaded machine may move the page between the two screenshots many times running.
    const auto stillDeadline = std::chrono::steady_clock::now() + 90s;
    while (best != 0 && std::chrono::steady_clock::now() < stillDeadline && !started()) {
      const Shot before = Screenshot(unit, "window-before.png");
      std::this_thread::sleep_for(100ms);  // the window shows a page at its next refresh
      std::vector<uint8_t> window;
      ASSERT_TRUE(Capture(pDisplay, w, 800 * kScale, 480 * kScale, window));
      const Shot after = Screenshot(unit, "window-after.png");
      // A page that moved between the two shows one of them.
      best = std::min({best, Mismatches(window, before, kScale), Mismatches(window, after, kScale)});
    }
  }
  ASSERT_TRUE(bMenu) << "MENU typed into the window did not reach the unit";
  EXPECT_EQ(best, 0u) << "pixels of the window that differ from the page shown";
  const Window w = std::stoul(id);
  // The window has the scale's size and lies wholly on the screen.
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(pDisplay, w, &attributes), 0);
  EXPECT_EQ(attributes.width, 800 * kScale);
  EXPECT_EQ(attributes.height, 480 * kScale);
  int rootX = 0, rootY = 0;
  Window child = 0;
  XTranslateCoordinates(pDisplay, w, attributes.root, 0, 0, &rootX, &rootY, &child);
  EXPECT_GE(rootX, 0);
  EXPECT_GE(rootY, 0);
  if (param.scale != param.asked) {
    EXPECT_NE(unit.stderrText().find("window: scale " + std::to_string(param.asked) + " does not fit the screen"),
              std::string::npos)
        << unit.stderrText();
  }

  // Closing the window (the window manager's close) ends the program as SIGTERM does.
  const Atom protocols = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(pDisplay, "WM_DELETE_WINDOW", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(pDisplay, w, False, NoEventMask, &event);
  XFlush(pDisplay);
  EXPECT_EQ(unit.waitExit(), 2);
  EXPECT_NE(unit.stdoutText().find("exit from file"), std::string::npos);
#endif
}

}  // namespace
