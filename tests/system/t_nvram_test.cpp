// Settings task on the real task layer: first run, load at priority 2, saves (full and
// restricted), header items written at once, the format change, the language kept on reset.
#include "system/t_nvram.h"

#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/nvram_env.h"
#include "system/system_state.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr FOURCHARID SDEN = FOURCHARID_MAKE("SDEN");
constexpr FOURCHARID SENB = FOURCHARID_MAKE("SENB");

class SettingsTask : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = NvrSetUpDirectories();
    InitTaskLayerAndDatabase();
  }
  // A started settings task finishes what it is doing before the process ends: its
  // thread would otherwise still use module state that exit is tearing down.
  void TearDown() override {
    if (bStarted) Command(CMD_ID_SHUTDOWN);
  }
  void Start() {
    volatile auto pKeep = &T_NVRAM_vMain;  // links the task body into this program
    (void)pKeep;
    L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);  // as Main binds it
    ASSERT_EQ(L_TASK_Start(NVRTASK), 0);
    bStarted = true;
    ASSERT_TRUE(NvrWaitFor([] {
      U32 v = 0;
      BOOLEAN b = FALSE;
      return H_DATABASE_bFetchU32(FCID_TNVR, &v, &b, nullptr) == TRUE;
    }));
  }
  // Sends a bare command and waits for the task to handle it.
  void Command(CMD_ID cmd) {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(MSG_NVR_ID)));
    p->Cmd = cmd;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_NVRAM, p, NORMAL_PRIORITY, 200, 20000), 0);
    H_MEMORY_vFree(p);
  }
  U32 FileValue(FOURCHARID id) {
    NVR_ENTRY e{id, {}};
    return H_NVRAM_bGetItemByID(&e) ? e.data.RawData : 0xDEADDEADu;
  }
  std::string dir;
  bool bStarted = false;
};

BOOLEAN Write(FOURCHARID id, U32 value) {
  NVR_ENTRY e{id, {}};
  e.data.RawData = value;
  return H_NVRAM_bWriteFCID(&e);
}

TEST_F(SettingsTask, FirstRunCreatesTheFilesAndASaveStoresAChangedSetting) {
  Start();
  BOOLEAN bReady = FALSE, bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(FCID_CNVR, &bReady, &bValid, nullptr));
  EXPECT_TRUE(bReady);
  auto bits = NvrReadFile(dir + "/nvr_statbit.dat");
  ASSERT_EQ(bits.size(), 5836u);
  EXPECT_EQ(NvrWordAt(bits, 1458 * 4), 1u);  // NVER's bit
  auto entries = NvrReadFile(dir + "/nvr_entries.dat");
  EXPECT_EQ(entries.size(), 46658u * 4);  // written whole
  EXPECT_EQ(NvrWordAt(entries, 46656 * 4), NVRAM_VERSION);

  H_DATABASE_bUpdateEverythingU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSPL, 1234, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  EXPECT_TRUE(NvrWaitFor([&] { return FileValue(FCID_SSPL) == 1234; }));
  H_DATABASE_bUpdateValueU32(FCID_SSPL, 99, P_NORMAL);
  Command(CMD_ID_SHUTDOWN);  // saves before it acknowledges
  EXPECT_EQ(FileValue(FCID_SSPL), 99u);
  EXPECT_EQ(NvrWordAt(NvrReadFile(dir + "/nvr_entries.dat"), H_NVRAM_u32XlatID(FCID_SSPL) * 4), 99u);
}

TEST_F(SettingsTask, StoredSettingsLoadAtPriorityTwoBeforeTheMailboxIsPublished) {
  DB_DATA_TYPE ver{};
  Write(FCID_NVER, NVRAM_VERSION);
  Write(FCID_SSPL, 15);
  Write(FCID_SMDL, 12);
  H_NVRAM_vCloseAll();
  Start();
  U32 v = 0;
  BOOLEAN b = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SSPL, &v, &b, nullptr));
  EXPECT_EQ(v, 15u);
  EXPECT_TRUE(H_DATABASE_bUpdateValueU32(FCID_SSPL, 1, P_DEFAULT_SETTING));  // the owner's default does not take
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SMDL, &v, &b, nullptr));
  EXPECT_EQ(v, 12u);
  (void)ver;
}

TEST_F(SettingsTask, ShopDemoSavesOnlyTheSaveAlwaysList) {
  Start();
  H_DATABASE_bUpdateEverythingU32(FCID_CCST, STATE_POINT_OF_SALE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SSPL, 7, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(SDEN, 8, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SLNG, 3, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Command(CMD_ID_SHUTDOWN);
  EXPECT_EQ(FileValue(SDEN), 8u);
  EXPECT_EQ(FileValue(FCID_SLNG), 3u);
  EXPECT_EQ(FileValue(FCID_SSPL), 0xDEADDEADu);
  // without CCST nothing is saved at all
  H_DATABASE_vDeleteEntry(FCID_CCST);
  H_DATABASE_bUpdateValueU32(SDEN, 9, P_NORMAL);
  Command(CMD_ID_SHUTDOWN);
  EXPECT_EQ(FileValue(SDEN), 8u);
}

TEST_F(SettingsTask, HeaderItemIsWrittenAtOnceAndTheLanguageSurvivesTheFactoryReset) {
  Start();
  H_DATABASE_bUpdateEverythingU32(SENB, 42, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_TRUE(NvrWaitFor([&] { return FileValue(SENB) == 42; }));

  H_DATABASE_bUpdateEverythingU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_SLNG, 4, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Command(CMD_ID_SHUTDOWN);
  H_DATABASE_bUpdateValueU32(FCID_SLNG, 0, P_NORMAL);
  Command(CMD_ID_RESET_POS);
  U32 v = 0;
  BOOLEAN b = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SLNG, &v, &b, nullptr));
  EXPECT_EQ(v, 4u);
}

TEST_F(SettingsTask, AnotherFormatIsErasedButModelAndConfigurationSurvive) {
  Write(FCID_NVER, 1);
  Write(FCID_SMDL, 21);
  Write(FCID_SCFO, 5);
  Write(FCID_SSPL, 77);
  H_NVRAM_vCloseAll();
  Start();
  U32 v = 0;
  BOOLEAN b = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SMDL, &v, &b, nullptr));
  EXPECT_EQ(v, 21u);
  EXPECT_FALSE(H_DATABASE_bFetchU32(FCID_SSPL, &v, &b, nullptr));
  // the fresh files hold the new format mark; the model returns with the next save
  H_DATABASE_bUpdateEverythingU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  Command(CMD_ID_SHUTDOWN);
  H_NVRAM_vCloseAll();
  auto entries = NvrReadFile(dir + "/nvr_entries.dat");
  EXPECT_EQ(NvrWordAt(entries, 46656 * 4), NVRAM_VERSION);
  EXPECT_EQ(NvrWordAt(entries, 29001 * 4), 21u);
  EXPECT_EQ(NvrFileSize(dir + "/nvr_statbit.dat"), 5836);
  EXPECT_EQ(FileValue(FCID_SSPL), 0xDEADDEADu);
  EXPECT_EQ(FileValue(FCID_SCFO), 5u);
}

TEST_F(SettingsTask, BlockRequestsReplyThroughTheRecord) {
  Start();
  SONAR_DATA_BLOCK block{};
  block.data[0] = 0xBEEF;
  auto* p = static_cast<MSG_SONAR_DATA*>(H_MEMORY_pvMalloc(sizeof(MSG_SONAR_DATA)));
  p->Header.Cmd = CMD_ID_WRITE_SONAR_DATA;
  p->pSonarData = &block;
  p->bSuccess = FALSE;
  ASSERT_EQ(L_MBOX_SendWaitTicks(M_NVRAM, p, NORMAL_PRIORITY, 200, 20000), 0);
  EXPECT_TRUE(p->bSuccess);
  SONAR_DATA_BLOCK back{};
  p->Header.Cmd = CMD_ID_READ_SONAR_DATA;
  p->pSonarData = &back;
  ASSERT_EQ(L_MBOX_SendWaitTicks(M_NVRAM, p, NORMAL_PRIORITY, 200, 20000), 0);
  EXPECT_TRUE(p->bSuccess);
  EXPECT_EQ(back.data[0], 0xBEEF);
  H_MEMORY_vFree(p);
}

// A bitmap with every settings slot marked: the load takes the settings this program
// defines, drops the other ids with a log line, and the task starts (it used to wait for
// memory for ever).
TEST_F(SettingsTask, ABitmapMarkingEverySlotStillStarts) {
  std::vector<U32> bits(NVRAM_STATBIT_WORDS, 0xFFFFFFFFu);
  bits[NVRAM_STATBIT_WORDS - 1] = 1u;  // NVER
  std::vector<U32> values(NVRAM_SLOT_CREV + 1, 0);
  values[NVRAM_SLOT_NVER] = NVRAM_VERSION;
  FILE* f = fopen((dir + "/nvr_statbit.dat").c_str(), "wb");
  fwrite(bits.data(), 4, bits.size(), f);
  fclose(f);
  f = fopen((dir + "/nvr_entries.dat").c_str(), "wb");
  fwrite(values.data(), 4, values.size(), f);
  fclose(f);
  Start();
  U32 v = 1;
  BOOLEAN b = FALSE;
  // A setting whose range holds 0 loads its 0; one whose range does not keeps no value.
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SDSL, &v, &b, nullptr));
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(H_DATABASE_bFetchU32(FCID_SSPL, &v, &b, nullptr));
  EXPECT_FALSE(H_DATABASE_bFetchU32(FOURCHARID_MAKE("S000"), &v, &b, nullptr));
}

// Only settings this program defines are loaded, each with a value of its kind: an unknown
// id is dropped, a value of the wrong kind or out of range leaves the default (here: none),
// and the rest of the file loads. The file keeps what it held.
TEST_F(SettingsTask, OnlyDefinedSettingsWithValuesOfTheirKindAreLoaded) {
  const struct {
    FOURCHARID id;
    U32 value;
    bool bLoaded;
  } cases[] = {
      {FCID_SICE, 0x100, false},                  // on/off of neither 0 nor 1
      {FCID_SSBL, 1, true},                       // on/off
      {FCID_SENB, 0x100, true},                   // a number, taken as it is
      {FCID_SUDP, 99, false},                     // a unit without a text
      {FCID_SUDS, U_NAUT_MILES_FT, true},         // a unit
      {FCID_SLNG, 27, false},                     // a language past the table
      {FCID_SSLD, 0x7FC00000, false},             // a depth that is no number
      {FCID_SSUD, 0x41200000, true},              // 10.0
      {FOURCHARID_MAKE("SZZZ"), 5, false},        // no setting of this program
      {FOURCHARID_MAKE("S146"), 5, false},        // no profile row
      {FOURCHARID_MAKE("S156"), 5, true},        // sonar profile 1
  };
  Write(FCID_NVER, NVRAM_VERSION);
  for (const auto& c : cases) Write(c.id, c.value);
  H_NVRAM_vCloseAll();
  Start();
  for (const auto& c : cases) {
    U32 v = 0;
    BOOLEAN b = FALSE;
    const BOOLEAN bThere = H_DATABASE_bFetchU32(c.id, &v, &b, nullptr);
    EXPECT_EQ(bThere == TRUE, c.bLoaded) << std::hex << c.id;
    if (c.bLoaded) {
      EXPECT_EQ(v, c.value) << std::hex << c.id;
    }
    EXPECT_EQ(FileValue(c.id), c.value) << std::hex << c.id;
  }
}

}  // namespace

namespace {

// A writer that must know its settings are stored (the PC link before its acknowledgement)
// has them saved at once and waits for that save; without a settings task nothing can store
// them and it is told so at once.
TEST_F(SettingsTask, SaveNowReturnsOnceTheChangedSettingsAreInTheFiles) {
  EXPECT_FALSE(T_NVRAM_bSaveNow(20000));  // no settings task yet
  Start();
  H_DATABASE_bUpdateEverythingU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  for (U32 v : {1234u, 99u, 5u}) {
    H_DATABASE_bUpdateEverythingU32(FCID_SSPL, v, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    ASSERT_TRUE(T_NVRAM_bSaveNow(20000));
    EXPECT_EQ(NvrWordAt(NvrReadFile(dir + "/nvr_entries.dat"), H_NVRAM_u32XlatID(FCID_SSPL) * 4), v);
  }
}

}  // namespace
