// The window a newcomer with a desktop sees first, under a virtual X server (Xvfb): its content
// read back from the X server equals the page shown, scaled by UNIT_SCALE; keys typed into it
// (xdotool) reach the unit as the README's key table says; closing it ends the program as a
// termination signal does. Without Xvfb and xdotool the test is skipped (scripts/test installs
// them), except under CI, where it fails.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "e2e_helpers.h"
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
  VirtualX() {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1700x1000x24", "-nolisten", "tcp",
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
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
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

// The window's pixels as RGB565 (the colour's top bits), read from the X server.
bool Capture(Display* pDisplay, Window w, int width, int height, std::vector<uint16_t>& px) {
  XImage* pImage = XGetImage(pDisplay, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                             ZPixmap);
  if (pImage == nullptr) return false;
  px.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(pImage, x, y);
      const unsigned r = (p & pImage->red_mask) >> 16, g = (p & pImage->green_mask) >> 8, b = p & pImage->blue_mask;
      px[static_cast<size_t>(y) * width + x] = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    }
  }
  XDestroyImage(pImage);
  return true;
}

// Pixels of the window that differ from the page scaled by `scale` (nearest neighbour).
// The window's pixels that differ from the page where the page stood still from before to
// after (*pnStill counts those page pixels); each page pixel is scale x scale window pixels.
size_t Mismatches(const std::vector<uint16_t>& window, const Shot& before, const Shot& after, int scale,
                  size_t* pnStill) {
  size_t n = 0;
  *pnStill = 0;
  if (before.px.size() != after.px.size()) return SIZE_MAX;
  for (int y = 0; y < before.h; ++y) {
    for (int x = 0; x < before.w; ++x) {
      const uint16_t page = before.top(x, y);
      if (page != after.top(x, y)) continue;
      ++*pnStill;
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          n += window[static_cast<size_t>(y * scale + dy) * before.w * scale + x * scale + dx] != page;
        }
      }
    }
  }
  return n;
}


#endif

TEST(WindowE2e, UnderAVirtualXServerShowsThePageTakesKeysAndCloses) {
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
  VirtualX x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  constexpr int kScale = 2;
  UnitProcess unit;
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  unit.setEnv("DISPLAY", x.name());
  unit.setEnv("UNIT_DISPLAY", "window");
  unit.setEnv("UNIT_SCALE", std::to_string(kScale));
  unit.start({"nodisclaimer"});
  // The window: found by its title once it is mapped.
  std::string id;
  for (int i = 0; i < 60 && id.empty(); ++i) {
    id = RunOn(x, "xdotool search --onlyvisible --name '^sonarplot$'");
    if (id.empty()) std::this_thread::sleep_for(500ms);
  }
  ASSERT_FALSE(id.empty()) << "no window on " << x.name() << "\n" << unit.stderrText();
  id = id.substr(0, id.find('\n'));  // the first window of that title
  const Window w = std::stoul(id);
  ASSERT_TRUE(unit.waitForLine("T_KEYBOARD_vMain: LWP ID"));
  std::this_thread::sleep_for(1s);

  // M is MENU: during the splash it opens the start-up menu (black where the splash has sky);
  // after the splash (a loaded machine may take that long) the main menu, as the menu task
  // reports.
  ASSERT_TRUE(Type(x, id, "m"));
  const auto startupMenu = [](const Shot& shot) { return shot.top(10, 10) == 0 && shot.top(790, 10) == 0; };
  Shot s = Screenshot(unit, "window-page.png");
  MenuHighlight h = ReadMenuHighlight(unit);
  for (auto deadline = std::chrono::steady_clock::now() + 60s;
       !startupMenu(s) && h.nMenu <= 0 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(200ms);
    s = Screenshot(unit, "window-page.png");
    h = ReadMenuHighlight(unit);
  }
  ASSERT_TRUE(startupMenu(s) || h.nMenu > 0) << "MENU typed into the window did not reach the unit";
  // Down moves the highlight and keeps the menu open: the main menu's highlighted row
  // changes, the start-up menu's page changes.
  ASSERT_TRUE(Type(x, id, "Down"));
  if (h.nMenu > 0) {
    MenuHighlight moved = ReadMenuHighlight(unit);
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         moved.tab == h.tab && moved.row == h.row && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(200ms);
      moved = ReadMenuHighlight(unit);
    }
    EXPECT_FALSE(moved.tab == h.tab && moved.row == h.row) << "Down typed into the window did not reach the unit";
  } else {
    const Shot moved = ChangedScreenshot(unit, "window-page.png", s);
    EXPECT_NE(moved.px, s.px) << "Down typed into the window did not reach the unit";
  }

  // The window shows the page shown, scaled. The sonar may move parts of the page between two
  // screenshots on a loaded machine: the window is compared where the page stood still from
  // before the capture to after it, and most of the page must have stood still.
  Display* pDisplay = x.display();
  ASSERT_NE(pDisplay, nullptr);
  size_t bestStill = 0, mismatches = SIZE_MAX;
  const size_t nPixels = 800u * 480u;
  const auto stillDeadline = std::chrono::steady_clock::now() + 90s;
  while ((bestStill < nPixels || mismatches != 0) && std::chrono::steady_clock::now() < stillDeadline) {
    const Shot before = Screenshot(unit, "window-before.png");
    std::this_thread::sleep_for(100ms);  // the window shows a page at its next refresh
    std::vector<uint16_t> window;
    ASSERT_TRUE(Capture(pDisplay, w, 800 * kScale, 480 * kScale, window));
    const Shot after = Screenshot(unit, "window-after.png");
    size_t nStill = 0;
    const size_t nWrong = Mismatches(window, before, after, kScale, &nStill);
    if (nStill > bestStill || (nStill == bestStill && nWrong < mismatches)) {
      bestStill = nStill;
      mismatches = nWrong;
    }
  }
  EXPECT_GE(bestStill, nPixels / 2) << "the page never stood still long enough to compare";
  EXPECT_EQ(mismatches, 0u) << "pixels of the window that differ from the page shown";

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
