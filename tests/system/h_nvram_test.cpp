// Settings files: slot numbering, file layout, bad files, erase.
#include "system/h_nvram.h"

#include <fcntl.h>
#include <unistd.h>

#include "system/fourcharid.h"
#include "system/nvram_env.h"

namespace {

class Nvram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = NvrSetUpDirectories();
    InitTaskLayerAndDatabase();
  }
  std::string dir;
  std::string entries() const { return dir + "/nvr_entries.dat"; }
  std::string statbit() const { return dir + "/nvr_statbit.dat"; }
};

BOOLEAN Write(FOURCHARID id, U32 value) {
  NVR_ENTRY e{id, {}};
  e.data.RawData = value;
  return H_NVRAM_bWriteFCID(&e);
}

TEST(NvramSlots, IdsAndSlotsBothWays) {
  struct {
    const char* id;
    U32 slot;
  } cases[] = {{"SMDL", 29001}, {"SZZZ", 46655}, {"S000", 0}, {"S0!0", 0}, {"Sa9Z", 9 * 36 + 35},
               {"NVER", 46656}, {"CREV", 46657}, {"CCST", NVRAM_NO_SLOT}};
  for (const auto& c : cases) {
    FOURCHARID id = c.id[0] | c.id[1] << 8 | c.id[2] << 16 | static_cast<U32>(c.id[3]) << 24;
    EXPECT_EQ(H_NVRAM_u32XlatID(id), c.slot) << c.id;
  }
  EXPECT_EQ(H_NVRAM_fcidXlatNumber(29001), FOURCHARID_MAKE("SMDL"));
  EXPECT_EQ(H_NVRAM_fcidXlatNumber(46655), FOURCHARID_MAKE("SZZZ"));
  EXPECT_EQ(H_NVRAM_fcidXlatNumber(46657), FOURCHARID_MAKE("CREV"));
  EXPECT_EQ(H_NVRAM_fcidXlatNumber(46658), 0xFFFFFFFFu);
}

TEST_F(Nvram, WriteReadAndTheFileLayout) {
  EXPECT_EQ(H_NVRAM_eInit(), STATE_VIRGIN);
  ASSERT_TRUE(Write(FCID_SMDL, 0xCAFEF00D));
  ASSERT_TRUE(Write(FCID_CREV, 7));
  EXPECT_FALSE(Write(FCID_CCST, 1));  // no slot: nothing written (slot 0 stays free)
  H_NVRAM_vFlashWriteBack();
  EXPECT_EQ(H_NVRAM_eInit(), STATE_ACTIVE);

  NVR_ENTRY e{FCID_SMDL, {}};
  ASSERT_TRUE(H_NVRAM_bGetItemByID(&e));
  EXPECT_EQ(e.data.RawData, 0xCAFEF00Du);
  e = {FCID_CREV, {}};
  ASSERT_TRUE(H_NVRAM_bReadUnitHeaderEntry(1, &e));
  EXPECT_EQ(e.data.RawData, 7u);
  e = {FCID_CCST, {}};
  EXPECT_FALSE(H_NVRAM_bGetItemByID(&e));
  EXPECT_EQ(e.id, FCID_CCST);  // not an accepted id: left unchanged
  e = {FOURCHARID_MAKE("SAAA"), {}};
  EXPECT_FALSE(H_NVRAM_bGetItemByID(&e));
  EXPECT_EQ(e.id, 0xFFFFFFFFu);
  EXPECT_FALSE(H_NVRAM_bReadUnitHeaderEntry(14, &e));  // empty row
  EXPECT_FALSE(H_NVRAM_bReadUnitHeaderEntry(20, &e));

  auto bytes = NvrReadFile(entries());
  EXPECT_EQ(bytes.size(), 46658u * 4);
  EXPECT_EQ(NvrWordAt(bytes, 29001 * 4), 0xCAFEF00Du);
  auto bits = NvrReadFile(statbit());
  ASSERT_EQ(bits.size(), 5836u);
  EXPECT_EQ(NvrWordAt(bits, 29001 / 32 * 4), 1u << (29001 % 32));
  EXPECT_EQ(NvrWordAt(bits, 1458 * 4), 1u << 1);
  EXPECT_EQ(NvrWordAt(bits, 0), 0u);

  NVR_ENTRY walk{};
  ASSERT_TRUE(H_NVRAM_bReadSEntry(0, &walk));
  EXPECT_EQ(walk.id, FCID_SMDL);
  EXPECT_FALSE(H_NVRAM_bReadSEntry(1, &walk));
  ASSERT_TRUE(H_NVRAM_bReadFEntry(0, &walk));
  EXPECT_EQ(walk.id, FCID_CREV);
  EXPECT_FALSE(H_NVRAM_bReadFEntry(1, &walk));
}

TEST_F(Nvram, WalkGivesSlotOrderAndSkipsValuesPastTheEndOfTheFile) {
  ASSERT_TRUE(Write(FOURCHARID_MAKE("S001"), 1));
  ASSERT_TRUE(Write(FOURCHARID_MAKE("S020"), 2));
  ASSERT_TRUE(Write(FOURCHARID_MAKE("S100"), 3));
  ASSERT_TRUE(Write(FOURCHARID_MAKE("SZZZ"), 4));
  H_NVRAM_vCloseAll();
  ASSERT_EQ(truncate(entries().c_str(), 1296 * 4), 0);  // S100 and SZZZ lost their values
  std::vector<FOURCHARID> seen;
  NVR_ENTRY e{};
  for (U32 n = 0; H_NVRAM_bReadSEntry(n, &e); ++n) seen.push_back(e.id);
  EXPECT_EQ(seen, (std::vector<FOURCHARID>{FOURCHARID_MAKE("S001"), FOURCHARID_MAKE("S020")}));
  e = {FOURCHARID_MAKE("SZZZ"), {}};
  EXPECT_FALSE(H_NVRAM_bGetItemByID(&e));
}

TEST_F(Nvram, ShortOversizedAndUnreadableBitmapFiles) {
  {  // oversized: only the first 5,836 bytes count
    std::vector<unsigned char> big(9000, 0xFF);
    for (size_t n = 0; n < 5836; ++n) big[n] = 0;
    big[0] = 0x02;  // slot 1
    FILE* f = fopen(statbit().c_str(), "wb");
    fwrite(big.data(), 1, big.size(), f);
    fclose(f);
    U32 v = 0x11223344;
    f = fopen(entries().c_str(), "wb");
    fwrite(&v, 4, 1, f);
    fwrite(&v, 4, 1, f);
    fclose(f);
  }
  NVR_ENTRY e{};
  ASSERT_TRUE(H_NVRAM_bReadSEntry(0, &e));
  EXPECT_EQ(e.id, FOURCHARID_MAKE("S001"));
  EXPECT_EQ(e.data.RawData, 0x11223344u);
  EXPECT_FALSE(H_NVRAM_bReadSEntry(1, &e));
  EXPECT_FALSE(H_NVRAM_bReadFEntry(0, &e));  // the 0xFF bytes past the bitmap are ignored

  H_NVRAM_vCloseAll();
  {  // short, with a torn last word
    FILE* f = fopen(statbit().c_str(), "wb");
    unsigned char three[3] = {0x02, 0, 0};
    fwrite(three, 1, 3, f);
    fclose(f);
  }
  EXPECT_FALSE(H_NVRAM_bReadSEntry(0, &e));
  EXPECT_EQ(NvrFileSize(statbit()), 5836);

  H_NVRAM_vCloseAll();
  ASSERT_EQ(unlink(statbit().c_str()), 0);
  ASSERT_EQ(mkdir(statbit().c_str(), 0777), 0);  // cannot be opened as a file
  EXPECT_FALSE(Write(FOURCHARID_MAKE("S001"), 5));
  e = {FOURCHARID_MAKE("S001"), {}};
  EXPECT_FALSE(H_NVRAM_bGetItemByID(&e));
}

TEST_F(Nvram, BlocksAndTheErase) {
  SONAR_DATA_BLOCK sonar{};
  for (int n = 0; n < 254; ++n) sonar.data[n] = static_cast<U16>(n * 3);
  EXPECT_FALSE(H_NVRAM_bReadSonarData(&sonar));  // empty file: short read
  ASSERT_TRUE(H_NVRAM_bWriteSonarData(&sonar));
  SONAR_DATA_BLOCK back{};
  ASSERT_TRUE(H_NVRAM_bReadSonarData(&back));
  EXPECT_EQ(memcmp(&back, &sonar, sizeof sonar), 0);
  PERSONALIZATION_DATA_BLOCK person{};
  ASSERT_TRUE(H_NVRAM_bWritePersonalizationData(&person));
  EXPECT_EQ(NvrFileSize(dir + "/sonar.dat"), 508);
  EXPECT_EQ(NvrFileSize(dir + "/personal.dat"), 252);
  ASSERT_TRUE(Write(FCID_SMDL, 1));

  EXPECT_FALSE(H_NVRAM_bScratchNVR(1, 2));
  EXPECT_EQ(H_NVRAM_eInit(), STATE_ACTIVE);
  EXPECT_TRUE(H_NVRAM_bScratchNVR(NVRAM_SCRATCH_CODE1, NVRAM_SCRATCH_CODE2));
  for (const char* name : {"/sonar.dat", "/personal.dat", "/nvr_statbit.dat", "/nvr_entries.dat"})
    EXPECT_EQ(NvrFileSize(dir + name), -1) << name;
  EXPECT_EQ(H_NVRAM_eInit(), STATE_VIRGIN);
  struct stat st{};
  EXPECT_EQ(stat(PLAT_sResolve("/tmp/tessil").c_str(), &st), 0);
}

TEST(NvramInit, DataDirectoryThatIsAFileIsAHardwareFailure) {
  NvrSetUpDirectories();
  std::string file = NvrMakeTempDir() + "/plain";
  FILE* f = fopen(file.c_str(), "w");
  fclose(f);
  setenv("TESSIL_CWD", file.c_str(), 1);  // read once per process: this process has not read it yet
  EXPECT_EQ(H_NVRAM_eInit(), STATE_HARDWARE_FAILURE);
}

}  // namespace
