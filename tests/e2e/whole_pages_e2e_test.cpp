// Only whole pages are published: the unit is started many times, some of them beside a full
// processor load, and every picture the headless writer puts in screen.png during the splash
// and the first seconds of the sonar must be a page the program handed over to the display
// (its hash is in the page log the framebuffer keeps under UNIT_PAGE_LOG), never a page caught
// while it was being drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "e2e_helpers.h"
#include "platform/plat_fb.h"
#include "platform/plat_png.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

struct Published {
  std::vector<uint64_t> hashes;  // each picture seen in screen.png, in order
  std::string fault;             // empty when the unit ran as expected
};

// Starts one unit and reads every picture its headless writer publishes until the sonar has
// run for `sonar` after the system start. The writer publishes at most one picture a second
// after the first; the file is read each few milliseconds.
void Watch(UnitProcess& unit, std::chrono::seconds sonar, Published& out) {
  SettingsFiles::SetUpUnit().write(unit.dataDir());
  unit.setEnv("UNIT_PAGE_LOG", unit.unitRoot() + "/pages.log");
  unit.start({"fake_transducer", "nodisclaimer"});
  const std::string png = unit.unitRoot() + "/screen.png";
  struct stat last{};
  auto end = std::chrono::steady_clock::now() + 120s;  // the start under load
  bool bStarted = false;
  while (std::chrono::steady_clock::now() < end) {
    if (!bStarted && unit.stdoutText().find("STARTUP: system start") != std::string::npos) {
      bStarted = true;
      end = std::chrono::steady_clock::now() + sonar;
    }
    struct stat st{};
    if (stat(png.c_str(), &st) == 0 && (st.st_ino != last.st_ino || st.st_mtim.tv_nsec != last.st_mtim.tv_nsec ||
                                        st.st_mtim.tv_sec != last.st_mtim.tv_sec)) {
      std::vector<uint16_t> px;
      int w = 0, h = 0;
      // The file is renamed into place whole; a reader holding the old one reads it whole.
      if (PLAT_PNG_bReadRgb565(png, px, w, h)) {
        last = st;
        out.hashes.push_back(PLAT_FB_u64PageHash(px.data(), px.size()));
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  if (!bStarted) out.fault = "no system start within two minutes";
}

// Burns every processor until destroyed.
class Load {
 public:
  Load() {
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
      m_threads.emplace_back([this] {
        volatile unsigned long n = 0;
        while (!m_stop.load(std::memory_order_relaxed)) n = n + 1;
      });
    }
  }
  ~Load() {
    m_stop = true;
    for (std::thread& t : m_threads) t.join();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

TEST(WholePagesE2e, EveryPicturePublishedIsAPageHandedOverAtEveryStart) {
  constexpr int kRounds = 4, kUnitsAtOnce = 5;  // 20 starts, the last two rounds under load
  int nPictures = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::unique_ptr<Load> load;
    if (round >= kRounds / 2) load = std::make_unique<Load>();
    std::vector<std::unique_ptr<UnitProcess>> units;
    std::vector<Published> published(kUnitsAtOnce);
    std::vector<std::thread> watchers;
    for (int i = 0; i < kUnitsAtOnce; ++i) {
      units.push_back(std::make_unique<UnitProcess>());
      watchers.emplace_back(Watch, std::ref(*units.back()), 3s, std::ref(published[static_cast<size_t>(i)]));
    }
    for (std::thread& t : watchers) t.join();
    load.reset();
    for (int i = 0; i < kUnitsAtOnce; ++i) {
      const UnitProcess& unit = *units[static_cast<size_t>(i)];
      const Published& seen = published[static_cast<size_t>(i)];
      const std::string which = "round " + std::to_string(round) + " unit " + std::to_string(i);
      EXPECT_TRUE(seen.fault.empty()) << which << ": " << seen.fault << "\n" << unit.stdoutText();
      std::set<uint64_t> handedOver;
      std::ifstream log(unit.unitRoot() + "/pages.log");
      for (std::string line; std::getline(log, line);) handedOver.insert(std::stoull(line, nullptr, 16));
      // The splash and at least a moving sonar page.
      EXPECT_GE(seen.hashes.size(), 2u) << which;
      for (size_t n = 0; n < seen.hashes.size(); ++n) {
        EXPECT_EQ(handedOver.count(seen.hashes[n]), 1u)
            << which << ": picture " << n << " of " << seen.hashes.size() << " is no page handed over ("
            << handedOver.size() << " were)";
      }
      nPictures += static_cast<int>(seen.hashes.size());
    }
  }
  std::printf("%d pictures checked\n", nPictures);
}

}  // namespace
