// Power cuts during settings saves: the power goes at every file operation of a run of
// saves (settings rounds that change values, add a setting and change the serial number,
// and the factory-test and owner-text blocks); after each cut the next start finds every
// setting and block old or new, never older than the last save reported done, and no
// temporary file left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_fs.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "system/l_utils.h"
#include "system/nvram_env.h"
#include "util/power_cut.h"

namespace {

constexpr int kRounds = 3;
constexpr int kItems = 40;

FOURCHARID Item(int n) {  // S1A0, S1A1, ...: settings slots of their own
  const char ac[5] = {'S', '1', static_cast<char>('A' + n / 10), static_cast<char>('0' + n % 10), '\0'};
  return FOURCHARID_MAKE(ac);
}
FOURCHARID Added(int round) {  // a setting that round r stores for the first time
  const char ac[5] = {'S', '2', 'A', static_cast<char>('0' + round), '\0'};
  return FOURCHARID_MAKE(ac);
}

BOOLEAN Write(FOURCHARID id, U32 value) {
  NVR_ENTRY e{id, {}};
  e.data.RawData = value;
  return H_NVRAM_bWriteFCID(&e);
}

bool Read(FOURCHARID id, U32* pValue) {
  NVR_ENTRY e{id, {}};
  if (!H_NVRAM_bGetItemByID(&e)) return false;
  *pValue = e.data.RawData;
  return true;
}

SONAR_DATA_BLOCK Sonar(int v) {
  SONAR_DATA_BLOCK b{};
  for (U16& w : b.data) w = static_cast<U16>(v * 1000 + (&w - b.data));
  return b;
}

class SettingsPowerCut : public ::testing::Test {
 protected:
  void SetUp() override {
    NvrSetUpDirectories();
    InitTaskLayerAndDatabase();
    folder = PLAT_sResolve(L_UTILS_cpGetPathnamePtr());
  }

  // The unit before the saves: every item at 0, the serial number 100, block version 0.
  void Reset() {
    H_NVRAM_vCloseAll();
    ASSERT_EQ(system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()), 0);
    (void)H_NVRAM_eInit();
    ASSERT_TRUE(Write(FCID_NVER, NVRAM_VERSION));
    for (int n = 0; n < kItems; ++n) ASSERT_TRUE(Write(Item(n), 0));
    ASSERT_TRUE(Write(FCID_SENU, 100));
    ASSERT_TRUE(H_NVRAM_bFlashWriteBack());
    SONAR_DATA_BLOCK b = Sonar(0);
    ASSERT_TRUE(H_NVRAM_bWriteSonarData(&b));
  }

  // The saves, with the power going after nCut operations; the number of steps reported done
  // (a settings round or a block write each).
  int Save(unsigned long long nCut) {
    PowerCut::Get().Arm({folder}, nCut);
    int nDone = 0;
    for (int r = 1; r <= kRounds; ++r) {
      for (int n = 0; n < kItems; ++n) Write(Item(n), static_cast<U32>(r));
      Write(Added(r), static_cast<U32>(r));
      Write(FCID_SENU, static_cast<U32>(100 + r));
      if (!H_NVRAM_bFlashWriteBack()) break;
      ++nDone;
      SONAR_DATA_BLOCK b = Sonar(r);
      if (!H_NVRAM_bWriteSonarData(&b)) break;
      ++nDone;
    }
    H_NVRAM_vCloseAll();  // what is still pending dies with the power
    PowerCut::Get().Apply();
    return nDone;
  }

  // What the next start finds, against the steps reported done.
  void Check(int nDone) {
    const int rDone = (nDone + 1) / 2;  // settings rounds done: each round saves before its block
    (void)H_NVRAM_eInit();
    for (int n = 0; n < kItems; ++n) {
      U32 v = 0;
      ASSERT_TRUE(Read(Item(n), &v)) << n;
      ASSERT_TRUE(v == static_cast<U32>(rDone) || v == static_cast<U32>(rDone + 1)) << n << ": " << v;
    }
    for (int r = 1; r <= kRounds; ++r) {
      U32 v = 0;
      const bool bHeld = Read(Added(r), &v);
      if (r <= rDone) {
        ASSERT_TRUE(bHeld) << r;
      }
      if (r > rDone + 1) {
        ASSERT_FALSE(bHeld) << r;
      }
      if (bHeld) {
        ASSERT_EQ(v, static_cast<U32>(r));
      }
    }
    U32 u32Serial = 0;
    ASSERT_TRUE(Read(FCID_SENU, &u32Serial));
    ASSERT_TRUE(u32Serial == 100u + rDone || u32Serial == 100u + rDone + 1) << u32Serial;
    SONAR_DATA_BLOCK b{};
    ASSERT_TRUE(H_NVRAM_bReadSonarData(&b));
    const int nVersion = b.data[0] / 1000;
    const SONAR_DATA_BLOCK whole = Sonar(nVersion);
    ASSERT_EQ(memcmp(&b, &whole, sizeof b), 0) << "a torn block";
    const int nKept = nDone / 2;  // block writes reported done
    ASSERT_TRUE(nVersion == nKept || nVersion == nKept + 1) << nVersion;
    for (const char* name : {"nvr_entries.dat", "nvr_statbit.dat", "sonar.dat", NVRAM_IDENTITY_FILE})
      ASSERT_EQ(NvrFileSize(folder + "/" + name + ".tmp"), -1) << name;
  }

  std::string folder;
};

TEST_F(SettingsPowerCut, EveryCutLeavesEachSettingOldOrNewAndKeepsEverySaveReportedDone) {
  Reset();
  ASSERT_EQ(Save(~0ull), 2 * kRounds);
  Check(2 * kRounds);
  Reset();
  PowerCut::Get().Arm({folder}, ~0ull);  // how many operations the saves take
  const int nAll = [&] {
    int n = 0;
    for (int r = 1; r <= kRounds; ++r) {
      for (int i = 0; i < kItems; ++i) Write(Item(i), static_cast<U32>(r));
      Write(Added(r), static_cast<U32>(r));
      Write(FCID_SENU, static_cast<U32>(100 + r));
      n += H_NVRAM_bFlashWriteBack() ? 1 : 0;
      SONAR_DATA_BLOCK b = Sonar(r);
      n += H_NVRAM_bWriteSonarData(&b) ? 1 : 0;
    }
    return n;
  }();
  const unsigned long long nOps = PowerCut::Get().Ops();
  PowerCut::Get().Disarm();
  ASSERT_EQ(nAll, 2 * kRounds);
  ASSERT_GT(nOps, 40u);
  for (unsigned long long nCut = 0; nCut <= nOps; ++nCut) {
    SCOPED_TRACE("power cut after " + std::to_string(nCut) + " of " + std::to_string(nOps) + " operations");
    Reset();
    const int nDone = Save(nCut);
    Check(nDone);
    if (HasFatalFailure()) return;
  }
  H_NVRAM_vCloseAll();
}

}  // namespace
