// Path and file-name helpers.
#include <gtest/gtest.h>
#include <string>

#include "tasklayer/h_memory.h"
#include "util/u_file.h"
#include "util_fixture.h"

namespace {
// Takes over a block returned by the helpers: the text is copied first, because the block is gone
// after the free. Each result may be passed only once.
std::string take(char* pc) {
  std::string s = pc;
  H_MEMORY_vFree(pc);
  return s;
}
}  // namespace

TEST(UFile, DeviceNames) {
  // Needed before the helpers whose results are freed through H_MEMORY; the tests below that work
  // in their own buffers do without it.
  util_initTaskLayer();
  struct Case {
    const char* device;
    int unit;
    const char* path;
  } cases[] = {{"mmc", 1, "/mnt/mmc1/"},     {"mmc", 0, "/mnt/mmc0/"},
               {"mvn", 0, "/usr/tessil/"},   {"mvn", 2, "/usr/tessil/data2/"},
               {"mm", 0, "/usr/tessil/mm0/"}, {"mmcx", 3, "/usr/tessil/mmcx3/"}};
  // The rows for mm and mmcx show that the device name must match mmc as a whole, not by prefix;
  // both land under /usr/tessil/ with their unit number. For mvn, unit 0 adds no folder.
  for (const Case& c : cases) {
    EXPECT_EQ(take(U_FILE_psCreateDeviceName(c.device, c.unit)), c.path) << c.device << c.unit;
  }
}

TEST(UFile, ComposeKeepsTheBlockBound) {
  util_initTaskLayer();
  EXPECT_EQ(take(U_FILE_psComposeFileName("/mnt/mmc0/", "POSDemo.txt")), "/mnt/mmc0/POSDemo.txt");
  // 12 characters of folder and 200 of name make 212; the result keeps the first 126, so 114 of
  // the n's remain and the cut is silent.
  std::string longName(200, 'n');
  std::string joined = take(U_FILE_psComposeFileName("/usr/tessil/", longName.c_str()));
  EXPECT_EQ(joined.size(), 126u);
  EXPECT_EQ(joined, ("/usr/tessil/" + longName).substr(0, 126));
}

TEST(UFile, Extensions) {
  // The extension is appended in place, so the buffer needs room for the dot, the extension and
  // the terminator: 10 bytes here.
  char acName[32] = "PHOTO";
  U_FILE_vAddExtension(acName, "png");
  EXPECT_STREQ(acName, "PHOTO.png");
  struct Case {
    const char* name;
    const char* ext;
    BOOLEAN result;
  } cases[] = {{"PHOTO.png", "PNG", TRUE}, {"photo.PnG", "png", TRUE}, {"png", "png", FALSE},
               {".png", "png", TRUE},      {"PHOTOpng", "png", FALSE}, {"PHOTO.png", "", FALSE},
               {"a.bmp", "png", FALSE},    {"", "png", FALSE}};
  for (const Case& c : cases) {
    EXPECT_EQ(U_FILE_bCheckExtension(c.name, c.ext), c.result) << c.name << " " << c.ext;
  }
}

TEST(UFile, IsolateAndMarkDevice) {
  char acShort[64];
  U_FILE_vIsolateFileName("/mnt/mmc1/POSDemo.txt", acShort);
  EXPECT_STREQ(acShort, "POSDemo.txt");
  U_FILE_vIsolateFileName("plain", acShort);
  EXPECT_STREQ(acShort, "plain");
  U_FILE_vIsolateFileName("/dir/", acShort);
  EXPECT_STREQ(acShort, "");

  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"/mnt/mmc1/POSDemo.txt", "/mnt/mmc1"},
               {"/usr/tessil/wpts/1", "/"},
               {"relative/mmc1", "relative/mmc1"},
               {"/mnt/usb/file", "/mnt/usb/file"},
               {"/mnt/mmc0", "/mnt/mmc0"}};
  for (const Case& c : cases) {
    // The name is shortened in place, so each case works on a writable copy of its literal.
    char ac[64];
    std::snprintf(ac, sizeof ac, "%s", c.in);
    U_FILE_vMarkDeviceName(ac);
    EXPECT_STREQ(ac, c.out) << c.in;
  }
}
