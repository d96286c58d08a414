// Tests of the PC link's pieces that need no running program: the command parser, item texts
// and hexadecimal text, the update image's saving, trimming, size limit and checks, the fresh
// creation of its fixed files, and the supervisor step that records a hand-over.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "instruments/t_pcc.h"
#include "instruments/t_pcc_internal.h"
#include "instruments/u_hex.h"
#include "platform/host_root.h"
#include "platform/plat_fs.h"
#include "services/t_mmc.h"
#include "system/task_layer_env.h"
#include "system/version.h"

namespace {

struct ParseCase {
  const char* pcInput;
  const char* pcEvents;  // per character: . none, N not a command, R run
  char cLetter;          // the command run last (0 none)
  const char* pcData;    // its data
};

std::string feed(PCC_RX_STATE* pState, const std::string& input, std::string* pData, char* pcLetter) {
  std::string events;
  for (char c : input) {
    const PCC_RX_EVENT e = T_PCC_eParseCharacter(pState, static_cast<U8>(c));
    events += e == PCC_RX_NONE ? '.' : e == PCC_RX_NOT_COMMAND ? 'N' : 'R';
    if (e == PCC_RX_RUN) {
      *pcLetter = static_cast<char>(pState->pCommand->u8FunctionCode);
      *pData = pState->pCommand->bHasData ? reinterpret_cast<const char*>(pState->au8Data) : "";
      T_PCC_vResetParser(pState);
    }
  }
  return events;
}

TEST(PccParser, FramesCommandsAndData) {
  const ParseCase cases[] = {
      {"#T\r", "..R", 'T', ""},
      {"#T\n", "..R", 'T', ""},
      {"#Tx\r", "....", 0, ""},        // anything but a line end drops a command without data
      {"#X\r", ".N.", 0, ""},          // not a command
      {"##T\r", ".N..", 0, ""},        // "#" is no command either
      {"xx#RSLNG\r", "........R", 'R', "SLNG"},
      {"#R\r", "..R", 'R', ""},
      {"#PHello\n", ".......R", 'P', "Hello"},
      {"#E\r", "..R", 'E', ""},
      {"#e\r", "..R", 'e', ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.pcInput);
    PCC_RX_STATE state;
    T_PCC_vResetParser(&state);
    std::string data;
    char cLetter = 0;
    EXPECT_EQ(feed(&state, c.pcInput, &data, &cLetter), c.pcEvents);
    EXPECT_EQ(cLetter, c.cLetter);
    EXPECT_EQ(data, c.pcData);
  }
}

// A data line of 600 characters: the handler sees 511 of them, the character that found the
// buffer full is dropped, and the rest is scanned for a new "#".
TEST(PccParser, LongDataLineRunsWithTheFirst511Characters) {
  PCC_RX_STATE state;
  T_PCC_vResetParser(&state);
  const std::string line = "#R" + std::string(600, 'a') + "#T\r";
  std::string data;
  char cLetter = 0;
  const std::string events = feed(&state, line, &data, &cLetter);
  EXPECT_EQ(events[2 + 511], 'R');
  EXPECT_EQ(events.back(), 'R');
  EXPECT_EQ(cLetter, 'T');
  PCC_RX_STATE again;
  T_PCC_vResetParser(&again);
  feed(&again, line.substr(0, 2 + 512), &data, &cLetter);
  EXPECT_EQ(data, std::string(511, 'a'));
}

TEST(PccParser, TableHoldsTheProtocolsLetters) {
  for (char c : std::string("ABCGIMPQRSTVWbcdgnsEe")) EXPECT_NE(T_PCC_pFetchCommand(static_cast<U8>(c)), nullptr) << c;
  for (char c : std::string("#aXZ\r")) EXPECT_EQ(T_PCC_pFetchCommand(static_cast<U8>(c)), nullptr) << c;
  for (char c : std::string("PRWgse")) EXPECT_TRUE(T_PCC_pFetchCommand(static_cast<U8>(c))->bHasData) << c;
}

TEST(PccItemText, ParsesOnlyWholeItemTexts) {
  struct Case {
    const char* pcItem;
    bool bOk;
    U32 u32Value;
  } cases[] = {
      {"SLNG0x0000000A", true, 10},
      {"SLNG0x89abcdef", true, 0x89ABCDEF},
      {"SLNG0X00000001", true, 1},
      {"SLNG0x0000000", false, 0},    // 13 characters
      {"SLNG0x0000000AB", false, 0},  // 15
      {"SLNG0x0000000G", false, 0},   // not a digit
      {"SLNG1x0000000A", false, 0},
      {"SL\nG0x0000000A", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcItem);
    FOURCHARID id = 0;
    U32 u32Value = 0;
    EXPECT_EQ(T_PCC_bParseItemText(reinterpret_cast<const U8*>(c.pcItem), std::strlen(c.pcItem), &id, &u32Value) != 0,
              c.bOk);
    if (c.bOk) {
      EXPECT_EQ(id, FOURCHARID_MAKE("SLNG"));
      EXPECT_EQ(u32Value, c.u32Value);
    }
  }
  U8 au8Text[15] = {};
  T_PCC_vFormatItemText(FOURCHARID_MAKE("SMDL"), 0x251, au8Text);
  EXPECT_STREQ(reinterpret_cast<char*>(au8Text), "SMDL0x00000251");
}

TEST(PccHex, ConvertsBothWays) {
  const U8 au8In[3] = {0x00, 0xA5, 0xFF};
  U8 au8Text[7] = {};
  U_HEX_v2ASCII(au8In, au8Text, 3);
  EXPECT_STREQ(reinterpret_cast<char*>(au8Text), "00A5FF");
  U8 au8Back[3] = {};
  U_HEX_v2Hex(reinterpret_cast<const U8*>("00a5Ff"), au8Back, 3);
  EXPECT_EQ(std::memcmp(au8Back, au8In, 3), 0);
}

// ---- Update image.

class PccUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
  }

  // A fresh image file with the given content, open for reading and writing.
  int image(const std::vector<U8>& content) {
    const int fd = T_PCC_nCreateFresh(PCC_UPDATE_IMAGE_PATH, O_RDWR);
    EXPECT_GE(fd, 0);
    if (!content.empty()) {
      EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    }
    return fd;
  }

  static std::vector<U8> contentOf(int fd) {
    const off_t size = lseek(fd, 0, SEEK_END);
    std::vector<U8> v(static_cast<size_t>(size));
    if (size > 0) {
      EXPECT_EQ(pread(fd, v.data(), v.size(), 0), size);
    }
    return v;
  }

  // An image whose last 512 bytes carry the trailer's strings.
  static std::vector<U8> withTrailer(const std::string& model, const std::string& version, size_t nBody = 3000) {
    std::vector<U8> v(nBody, 0x55);
    std::string trailer = "model=" + model + std::string(1, '\0') + "version=" + version + std::string(1, '\0');
    trailer.resize(512, '\0');
    v.insert(v.end(), trailer.begin(), trailer.end());
    return v;
  }

  static U32 running() {
    const char* pc = reinterpret_cast<const char*>(VERSION_pversion_infoGetCurrentVersion()->version);
    return static_cast<U32>(std::atof(pc) * 1000 + 0.5);
  }

  std::string root;
};

TEST_F(PccUpdate, SavesBlocksAndTrimsThePadOfTheLastOne) {
  struct Case {
    std::vector<U8> tail;  // the last block's own bytes
    U8 u8Pad;
    size_t nKept;          // bytes of the whole image left
  } cases[] = {
      {std::vector<U8>(100, 0x42), 0x1A, 1024 + 100},
      {std::vector<U8>{0x01, 0xFF, 0xFF}, 0xFF, 1024 + 1},  // its own trailing 0xFF go with the pad
      {std::vector<U8>(1024, 0x42), 0x1A, 2048},            // no pad: a last byte other than 0x1A/0xFF
  };
  for (const Case& c : cases) {
    PCC_IMAGE_FILE file{};
    file.fd = image({});
    std::vector<U8> first(1024, 0x33);
    std::vector<U8> last = c.tail;
    last.resize(1024, c.u8Pad);
    T_PCC_vSaveXmodemBlock(1024, first.data(), &file);
    T_PCC_vSaveXmodemBlock(1024, last.data(), &file);
    T_PCC_vSaveXmodemBlock(0, nullptr, &file);
    EXPECT_EQ(contentOf(file.fd).size(), c.nKept);
    close(file.fd);
  }
  // A file shorter than a block is trimmed within its own bytes.
  PCC_IMAGE_FILE small{};
  small.fd = image({1, 2, 0x1A, 0x1A});
  T_PCC_vSaveXmodemBlock(0, nullptr, &small);
  EXPECT_EQ(contentOf(small.fd), (std::vector<U8>{1, 2}));
  close(small.fd);
  PCC_IMAGE_FILE allPad{};
  allPad.fd = image({0x1A, 0x1A});
  T_PCC_vSaveXmodemBlock(0, nullptr, &allPad);
  EXPECT_TRUE(contentOf(allPad.fd).empty());
  close(allPad.fd);
}

TEST_F(PccUpdate, BlocksPastTheSizeLimitAreRefused) {
  PCC_IMAGE_FILE file{};
  file.fd = image({});
  file.u64Size = PCC_UPDATE_IMAGE_LIMIT - 1024;  // as if that much had come
  std::vector<U8> block(1024, 0x42);
  T_PCC_vSaveXmodemBlock(1024, block.data(), &file);
  EXPECT_FALSE(file.bTooLarge);
  T_PCC_vSaveXmodemBlock(1, block.data(), &file);
  EXPECT_TRUE(file.bTooLarge);
  T_PCC_vSaveXmodemBlock(1024, block.data(), &file);
  EXPECT_EQ(file.u64Size, PCC_UPDATE_IMAGE_LIMIT);
  EXPECT_EQ(contentOf(file.fd).size(), 1024u);  // nothing written past the limit
  close(file.fd);
}

TEST_F(PccUpdate, ChecksModelAndVersion) {
  H_DATABASE_bUpdateValueU32(FCID_SMDL, 593, 2);
  const std::string own = T_MMC_pcBuildName(593);
  const std::string next = std::to_string(running() + 1);
  struct Case {
    std::vector<U8> content;
    bool bOk;
  } cases[] = {
      {withTrailer("all", next), true},
      {withTrailer(own, next), true},
      {withTrailer("no-such-model", next), false},
      {withTrailer("all", std::to_string(running())), false},  // the running version again
      {withTrailer("all", "0"), false},
      {std::vector<U8>(300, 0x55), false},  // shorter than a trailer
  };
  for (const Case& c : cases) {
    const int fd = image(c.content);
    U32 u32Version = 0;
    EXPECT_EQ(T_PCC_bCheckImage(fd, &u32Version) != 0, c.bOk);
    if (c.bOk) {
      EXPECT_EQ(u32Version, running() + 1);
    }
    close(fd);
  }
}

// The fixed files are made afresh under the unit root: an entry already there (a link to
// somewhere else, say) is removed, never followed.
TEST_F(PccUpdate, FixedFilesAreCreatedAfreshUnderTheUnitRoot) {
  const std::string victim = root + "/victim";
  TEST_vWriteFile(victim, "keep");
  const std::string host = PLAT_sResolve(PCC_UPDATE_HANDOVER_PATH);
  EXPECT_EQ(host, root + "/tmp/up_fname.txt");
  EXPECT_EQ(PLAT_sResolve(PCC_UPDATE_IMAGE_PATH), root + "/tmp/tessil_update.bin");
  PLAT_vMakeParents(host);
  ASSERT_EQ(symlink(victim.c_str(), host.c_str()), 0);
  T_PCC_vWriteHandOverFile();
  EXPECT_EQ(TEST_sReadFile(victim), "keep");
  EXPECT_EQ(TEST_sReadFile(host), "/tmp/tessil_update.bin");
  struct stat st {};
  ASSERT_EQ(lstat(host.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The supervisor step records the image named by the hand-over file and touches nothing else.
TEST_F(PccUpdate, SupervisorStepRecordsTheHandOver) {
  const std::vector<U8> content = withTrailer("all", "2001", 100);
  const std::string expected(content.begin(), content.end());
  PLAT_vMakeParents(root + "/tmp/x");
  FILE* pImage = std::fopen((root + "/tmp/tessil_update.bin").c_str(), "wb");
  ASSERT_NE(pImage, nullptr);
  std::fwrite(content.data(), 1, content.size(), pImage);
  std::fclose(pImage);
  TEST_vWriteFile(root + "/tmp/up_fname.txt", "/tmp/tessil_update.bin");
  const std::string step = std::string(UNIT_SOURCE_DIR) + "/scripts/update-handover";
  ASSERT_EQ(std::system(("python3 " + step + " " + root).c_str()), 0);
  const std::string log = TEST_sReadFile(root + "/update.log");
  EXPECT_NE(log.find("image=/tmp/tessil_update.bin size=612 model=all version=2001"), std::string::npos) << log;
  EXPECT_EQ(TEST_sReadFile(root + "/tmp/tessil_update.bin"), expected);
  // Without a hand-over file: recorded as such, status 1.
  unlink((root + "/tmp/up_fname.txt").c_str());
  EXPECT_NE(std::system(("python3 " + step + " " + root).c_str()), 0);
  EXPECT_NE(TEST_sReadFile(root + "/update.log").find("no hand-over file"), std::string::npos);
  // A hand-over file naming a path outside the root is not followed.
  TEST_vWriteFile(root + "/tmp/up_fname.txt", "/../../etc/passwd");
  EXPECT_NE(std::system(("python3 " + step + " " + root).c_str()), 0);
}

}  // namespace
