// The log of a whole run, start to power-off, through menus and views: every line keeps the one
// format (two clocks, the task number and name, the message, "\r\n") and names source files
// without their folders.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "e2e_helpers.h"
#include "unit_process.h"

namespace {

using namespace std::chrono_literals;

// Every "\r\n"-ended record of the text that breaks the format; empty when all keep it.
std::string BadLines(const std::string& text) {
  static const std::regex s_line(R"(^ *[0-9]+\.[0-9]{3} +[0-9]+\.[0-9]{3} +[0-9]+ [A-Za-z0-9_]+ [^\r\n]*$)");
  static const std::regex s_folder(R"([A-Za-z0-9_.]+/[A-Za-z0-9_]+\.(cpp|h|c)\b)");
  std::string bad;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find("\r\n", begin);
    const std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (end == std::string::npos || !std::regex_match(line, s_line) || std::regex_search(line, s_folder))
      bad += "[" + line + "]\n";
    if (end == std::string::npos) break;
    begin = end + 2;
  }
  return bad;
}

TEST(LogFormatE2e, EveryLineOfAWholeRunKeepsTheFormat) {
  // The checker itself: the faults seen before (a message ending in a line feed, a build path).
  EXPECT_EQ(BadLines("    0.001 11518.421  7 ADCTASK [176]T_ADC_vMain: LWP ID 1\r\n"), "");
  EXPECT_NE(BadLines("    0.001 11518.421  7 ADCTASK [176]T_ADC_vMain: LWP ID 1\n\r\n"), "");
  EXPECT_NE(BadLines("    0.016 11518.438 14 NVRTASK ../src/drivers/h_backlight.cpp 54: system id 0x0\r\n"), "");

  UnitProcess unit;
  ASSERT_EQ(Unitctl(unit, "first-run"), 0);
  unit.start({});
  ASSERT_TRUE(unit.waitForLine("STARTUP: system start, run state 3"));
  for (const char* pcKey : {"EXIT", "MENU", "RIGHT", "DOWN", "EXIT", "EXIT", "VIEW", "VIEW", "VIEW"}) {
    Key(unit, pcKey);
    std::this_thread::sleep_for(300ms);
  }
  ASSERT_TRUE(unit.pressKey("POWER", 4000ms));
  ASSERT_EQ(unit.waitExit(), 10) << unit.stdoutText();
  const std::string text = unit.stdoutText();
  EXPECT_NE(text.find("T_ADC_vMain: LWP ID"), std::string::npos);
  EXPECT_NE(text.find(" h_backlight.cpp "), std::string::npos);
  EXPECT_EQ(BadLines(text), "");
}

}  // namespace
