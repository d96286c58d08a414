// Settings files: slot numbering, file layout, bad files, erase.
#include "system/h_nvram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/fourcharid.h"
#include "system/l_utils.h"
#include "system/nvram_env.h"
#include "util/u_safefile.h"

namespace {

class Nvram : public ::testing::Test {
 protected:
  // The data directory is read once per process: a test after the first one works in the
  // first one's folder, emptied, with the module's memory of it forgotten.
  void SetUp() override {
    NvrSetUpDirectories();
    InitTaskLayerAndDatabase();
    dir = PLAT_sResolve(L_UTILS_cpGetPathnamePtr());
    H_NVRAM_vCloseAll();
    ASSERT_EQ(system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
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

TEST_F(Nvram, WalkGivesSlotOrder) {
  ASSERT_TRUE(Write(FOURCHARID_MAKE("S001"), 1));
  ASSERT_TRUE(Write(FOURCHARID_MAKE("S020"), 2));
  ASSERT_TRUE(Write(FOURCHARID_MAKE("SZZZ"), 4));
  ASSERT_TRUE(Write(FOURCHARID_MAKE("S100"), 3));
  H_NVRAM_vCloseAll();  // writes the pending changes out
  std::vector<FOURCHARID> seen;
  NVR_ENTRY e{};
  for (U32 n = 0; H_NVRAM_bReadSEntry(n, &e); ++n) seen.push_back(e.id);
  EXPECT_EQ(seen, (std::vector<FOURCHARID>{FOURCHARID_MAKE("S001"), FOURCHARID_MAKE("S020"), FOURCHARID_MAKE("S100"),
                                           FOURCHARID_MAKE("SZZZ")}));
}

// Damaged slot files: the damaged file is kept aside as "*.bad", what it still holds whole
// is used (never a missing value read as zero), and the next save writes whole files.
TEST_F(Nvram, DamagedSlotFilesAreKeptAsideAndOnlyWholeRecordsRead) {
  auto make = [&](size_t bitBytes, size_t valueBytes) {
    std::vector<unsigned char> bits(bitBytes, 0), values(valueBytes, 0x5A);
    if (bitBytes > 0) bits[0] = 0x02;                              // slot 1
    if (bitBytes >= 5836) bits[1458 * 4] = 0x01;                   // NVER
    FILE* f = fopen(statbit().c_str(), "wb");
    if (!bits.empty()) fwrite(bits.data(), 1, bits.size(), f);
    fclose(f);
    f = fopen(entries().c_str(), "wb");
    if (!values.empty()) fwrite(values.data(), 1, values.size(), f);
    fclose(f);
  };
  struct Case {
    const char* what;
    size_t bitBytes, valueBytes;
    bool bBitsAside, bValuesAside, bSlot1, bNver;
  } cases[] = {
      {"bitmap 4 bytes short", 5832, 46658 * 4, true, false, true, false},
      {"bitmap too long", 9000, 46658 * 4, true, false, true, true},
      {"bitmap torn", 3, 46658 * 4, true, false, false, false},
      {"values empty", 5836, 0, false, true, false, false},
      {"values cut in half", 5836, 46658 * 2, false, true, true, false},
      {"values torn word", 5836, 46658 * 4 - 1, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    H_NVRAM_vCloseAll();
    for (const std::string& p : {statbit(), entries()}) unlink((p + ".bad").c_str());
    make(c.bitBytes, c.valueBytes);
    EXPECT_EQ(H_NVRAM_eInit(), c.bSlot1 || c.bNver ? STATE_ACTIVE : STATE_VIRGIN);
    EXPECT_EQ(H_NVRAM_nFault(), EIO);
    NVR_ENTRY e{FOURCHARID_MAKE("S001"), {}};
    EXPECT_EQ(H_NVRAM_bGetItemByID(&e) == TRUE, c.bSlot1);
    if (c.bSlot1) {
      EXPECT_EQ(e.data.RawData, 0x5A5A5A5Au);
    }
    e = {FCID_NVER, {}};
    EXPECT_EQ(H_NVRAM_bGetItemByID(&e) == TRUE, c.bNver);
    EXPECT_EQ(NvrFileSize(statbit() + ".bad"), c.bBitsAside ? static_cast<long>(c.bitBytes) : -1);
    EXPECT_EQ(NvrFileSize(entries() + ".bad"), c.bValuesAside ? static_cast<long>(c.valueBytes) : -1);
    ASSERT_TRUE(H_NVRAM_bFlashWriteBack());  // whole files again, without a change
    EXPECT_EQ(NvrFileSize(statbit()), 5836);
    EXPECT_EQ(NvrFileSize(entries()), 46658 * 4);
    EXPECT_EQ(H_NVRAM_nFault(), 0);
  }
}

TEST_F(Nvram, AFolderOrFifoInAFilesPlaceIsMovedAside) {
  for (bool bFifo : {false, true}) {
    for (const std::string& path : {statbit(), entries()}) {
      SCOPED_TRACE(path + (bFifo ? " fifo" : " folder"));
      H_NVRAM_vCloseAll();
      for (const std::string& p : {statbit(), entries()}) {
        unlink(p.c_str());
        rmdir(p.c_str());
        unlink((p + ".bad").c_str());
        rmdir((p + ".bad").c_str());
      }
      ASSERT_EQ(bFifo ? mkfifo(path.c_str(), 0666) : mkdir(path.c_str(), 0777), 0);
      (void)H_NVRAM_eInit();  // returns: a FIFO is never opened for a blocking read
      EXPECT_EQ(H_NVRAM_nFault(), EIO);
      struct stat st{};
      EXPECT_EQ(lstat((path + ".bad").c_str(), &st), 0);
      ASSERT_TRUE(Write(FOURCHARID_MAKE("S001"), 5));
      EXPECT_TRUE(H_NVRAM_bFlashWriteBack());
      H_NVRAM_vCloseAll();
      NVR_ENTRY e{FOURCHARID_MAKE("S001"), {}};
      ASSERT_TRUE(H_NVRAM_bGetItemByID(&e));
      EXPECT_EQ(e.data.RawData, 5u);
    }
  }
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
  setenv("TESSIL_CWD", file.c_str(), 1);
  L_UTILS_vReloadDataDirectory();
  ASSERT_EQ(std::string(L_UTILS_cpGetPathnamePtr()), file);
  EXPECT_EQ(H_NVRAM_eInit(), STATE_HARDWARE_FAILURE);
}

}  // namespace

namespace {

ssize_t FullDisk(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

// A full flash: the save fails visibly, the files keep their old content, nothing is left
// half written, and the change is saved once there is room again.
TEST_F(Nvram, FullFlashFailsTheSaveAndKeepsTheOldFiles) {
  ASSERT_TRUE(Write(FCID_SMDL, 1));
  ASSERT_TRUE(H_NVRAM_bFlashWriteBack());
  const auto before = NvrReadFile(entries());
  ASSERT_TRUE(Write(FCID_SMDL, 2));
  U_SAFEFILE_vSetWriteStandIn(FullDisk);
  EXPECT_FALSE(H_NVRAM_bFlashWriteBack());
  EXPECT_EQ(H_NVRAM_nFault(), ENOSPC);
  SONAR_DATA_BLOCK sonar{};
  EXPECT_FALSE(H_NVRAM_bWriteSonarData(&sonar));
  U_SAFEFILE_vSetWriteStandIn(nullptr);
  EXPECT_EQ(NvrReadFile(entries()), before);
  EXPECT_EQ(NvrFileSize(entries() + ".tmp"), -1);
  EXPECT_EQ(NvrFileSize(dir + "/sonar.dat.tmp"), -1);
  EXPECT_TRUE(H_NVRAM_bFlashWriteBack());
  EXPECT_EQ(H_NVRAM_nFault(), 0);
  EXPECT_EQ(NvrWordAt(NvrReadFile(entries()), 29001 * 4), 2u);
}

}  // namespace

namespace {

void RemoveAll(const std::string& path) { ASSERT_EQ(system(("rm -rf '" + path + "'").c_str()), 0); }

U32 Stored(FOURCHARID id) {
  NVR_ENTRY e{id, {}};
  return H_NVRAM_bGetItemByID(&e) ? e.data.RawData : 0xDEADDEADu;
}

// The identity (model, serial number) outlives every damage that takes its slots: it is put
// back from its own file, the damage is still reported (the owner's notice), and the next
// write-back stores it in the settings files again. A unit that never had a serial number
// stays without one.
TEST_F(Nvram, TheIdentitySurvivesDamagedOrLostSettingsFiles) {
  struct Case {
    const char* what;
    void (*damage)(const std::string& entries, const std::string& statbit);
    int nFault;
  } cases[] = {
      {"values cut to 1,001 bytes", [](const std::string& e, const std::string&) { ASSERT_EQ(truncate(e.c_str(), 1001), 0); },
       EIO},
      {"values empty", [](const std::string& e, const std::string&) { ASSERT_EQ(truncate(e.c_str(), 0), 0); }, EIO},
      {"bitmap is a folder",
       [](const std::string&, const std::string& b) {
         ASSERT_EQ(unlink(b.c_str()), 0);
         ASSERT_EQ(mkdir(b.c_str(), 0777), 0);
       },
       EIO},
      {"both files gone",
       [](const std::string& e, const std::string& b) {
         ASSERT_EQ(unlink(e.c_str()), 0);
         ASSERT_EQ(unlink(b.c_str()), 0);
       },
       0},
  };
  const std::string identity = dir + "/" + NVRAM_IDENTITY_FILE;
  auto reset = [&] {
    H_NVRAM_vCloseAll();
    for (const std::string& p : {statbit(), entries(), identity})
      for (const std::string& q : {p, p + ".bad", p + ".tmp"}) RemoveAll(q);
  };
  for (bool bSerial : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (bSerial ? ", serial number" : ", no serial number"));
      reset();
      ASSERT_TRUE(Write(FCID_NVER, NVRAM_VERSION));
      ASSERT_TRUE(Write(FCID_SMDL, 593));
      ASSERT_TRUE(Write(FCID_SEDU, 19123));
      ASSERT_TRUE(Write(FCID_SENU, bSerial ? 1234 : 0xFFFFFFFFu));
      ASSERT_TRUE(Write(FOURCHARID_MAKE("SZZZ"), 9));
      ASSERT_TRUE(H_NVRAM_bFlashWriteBack());
      if (bSerial) {  // a serial number written later by the factory reaches the identity too
        ASSERT_TRUE(Write(FCID_SENU, 4321));
        ASSERT_TRUE(H_NVRAM_bFlashWriteBack());
      }
      H_NVRAM_vCloseAll();
      c.damage(entries(), statbit());
      (void)H_NVRAM_eInit();
      EXPECT_EQ(H_NVRAM_nFault(), c.nFault);
      EXPECT_EQ(Stored(FCID_SENU), bSerial ? 4321u : 0xFFFFFFFFu);
      EXPECT_EQ(Stored(FCID_SMDL), 593u);
      EXPECT_EQ(Stored(FCID_SEDU), 19123u);
      EXPECT_EQ(Stored(FOURCHARID_MAKE("SZZZ")), 0xDEADDEADu);  // an ordinary setting is lost with its slot
      ASSERT_TRUE(H_NVRAM_bFlashWriteBack());
      H_NVRAM_vCloseAll();
      RemoveAll(identity);  // the settings files hold it again by themselves
      EXPECT_EQ(Stored(FCID_SENU), bSerial ? 4321u : 0xFFFFFFFFu);
    }
  }
  // A unit whose settings never held the identity has none to restore.
  reset();
  ASSERT_TRUE(Write(FCID_NVER, NVRAM_VERSION));
  ASSERT_TRUE(H_NVRAM_bFlashWriteBack());
  H_NVRAM_vCloseAll();
  ASSERT_EQ(truncate(entries().c_str(), 0), 0);
  EXPECT_EQ(H_NVRAM_eInit(), STATE_VIRGIN);
  EXPECT_EQ(Stored(FCID_SENU), 0xDEADDEADu);
  reset();
}

// A damaged identity file is moved aside and written again from the settings files, which
// are the authority while they hold the items.
TEST_F(Nvram, ADamagedIdentityFileIsRewrittenFromTheSettings) {
  const std::string identity = dir + "/" + NVRAM_IDENTITY_FILE;
  H_NVRAM_vCloseAll();
  for (const std::string& p : {statbit(), entries(), identity, identity + ".bad"}) RemoveAll(p);
  ASSERT_TRUE(Write(FCID_NVER, NVRAM_VERSION));
  ASSERT_TRUE(Write(FCID_SENU, 77));
  ASSERT_TRUE(H_NVRAM_bFlashWriteBack());
  H_NVRAM_vCloseAll();
  auto bytes = NvrReadFile(identity);
  ASSERT_GE(bytes.size(), 12u);
  bytes[bytes.size() - 6] ^= 0x40;  // one flipped bit: the checksum no longer matches
  FILE* f = fopen(identity.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  EXPECT_EQ(H_NVRAM_eInit(), STATE_ACTIVE);
  EXPECT_EQ(Stored(FCID_SENU), 77u);
  EXPECT_EQ(NvrFileSize(identity + ".bad"), static_cast<long>(bytes.size()));
  ASSERT_TRUE(H_NVRAM_bFlashWriteBack());
  H_NVRAM_vCloseAll();
  ASSERT_EQ(truncate(entries().c_str(), 0), 0);
  (void)H_NVRAM_eInit();
  EXPECT_EQ(Stored(FCID_SENU), 77u);
  H_NVRAM_vCloseAll();
  for (const std::string& p : {statbit(), entries(), identity, identity + ".bad", entries() + ".bad"}) RemoveAll(p);
}

}  // namespace

namespace {

// A save cut short leaves a temporary file beside each file it was replacing; the next start
// removes them (a folder of that name is no leftover and stays) and loads the whole files.
TEST_F(Nvram, TemporaryFilesOfACutSaveAreRemovedAtTheNextStart) {
  H_NVRAM_vCloseAll();
  ASSERT_TRUE(Write(FCID_NVER, NVRAM_VERSION));
  ASSERT_TRUE(Write(FOURCHARID_MAKE("S001"), 5));
  ASSERT_TRUE(H_NVRAM_bFlashWriteBack());
  H_NVRAM_vCloseAll();
  const std::vector<std::string> leftovers = {entries() + ".tmp", statbit() + ".tmp", dir + "/sonar.dat.tmp",
                                              dir + "/" + NVRAM_IDENTITY_FILE + ".tmp"};
  for (const std::string& p : leftovers) {
    FILE* f = fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr) << p;
    fputs("half a save", f);
    fclose(f);
  }
  ASSERT_EQ(mkdir((dir + "/personal.dat.tmp").c_str(), 0777), 0);
  EXPECT_EQ(H_NVRAM_eInit(), STATE_ACTIVE);
  for (const std::string& p : leftovers) EXPECT_EQ(NvrFileSize(p), -1) << p;
  struct stat st{};
  EXPECT_EQ(stat((dir + "/personal.dat.tmp").c_str(), &st), 0);
  rmdir((dir + "/personal.dat.tmp").c_str());
  NVR_ENTRY e{FOURCHARID_MAKE("S001"), {}};
  ASSERT_TRUE(H_NVRAM_bGetItemByID(&e));
  EXPECT_EQ(e.data.RawData, 5u);
}

}  // namespace
