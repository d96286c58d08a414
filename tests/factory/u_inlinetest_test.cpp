// Factory test screen (reference pictures, the display patterns, the keypad prompt sent to
// the station) and the test parameter block ("sonar.dat" through the real settings task, the
// conversion of the older layouts, the loader).
#include <cstring>

#include "factory/t_inlinetest_state.h"
#include "factory/u_inlinetest.h"
#include "graphics/text_fixture.h"
#include "system/fourcharid.h"
#include "system/nvram_env.h"
#include "system/t_nvram.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_queue.h"
#include "ui/reference_picture.h"

namespace {

// ---- Screen ------------------------------------------------------------------------------------

class TestScreen : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    T_INLINETEST_vResetState();  // not what an earlier test left
    INLINETEST_STATE& s = T_INLINETEST_sState();
    std::snprintf(s.strStartingTest, sizeof s.strStartingTest, "%s", "Waiting for Test Command");
    s.eTestControl = PC_DRIVEN_TEST;
    s.s32DisplayColor = -1;
  }
  static INLINETEST_STATE& State() { return T_INLINETEST_sState(); }
  static void Draw(TestBitmap& t) { T_INLINETEST_vDrawTestLayer(t.p, nullptr); }
  // What the screen sent to the station.
  static std::string Sent() {
    std::string out;
    U8 u8 = 0;
    while (L_QUEUE_Get(Q_TRANSMIT_UART2, &u8) == 0) out += static_cast<char>(u8);
    return out;
  }
};

TEST_F(TestScreen, ReferencePictureWaiting) {
  TestBitmap t(800, 480);
  Draw(t);
  CompareWithReference(t, "inlinetest_waiting", "factory");
}

TEST_F(TestScreen, ReferencePictureKeypadPrompt) {
  State().eCurrentTest = TESTING_KEYPAD;
  State().eCurrentKey = TESTING_KEY_MENU_DOWN;
  std::strcpy(State().strLastKeyAction, "View Key--Released");
  std::strcpy(State().strPrevKeyAction, "View Key--Pressed");
  TestBitmap t(800, 480);
  Draw(t);
  CompareWithReference(t, "inlinetest_keypad", "factory");
  EXPECT_EQ(Sent(), "Press MENU Key\r\n");  // the prompt without its full stop, at every redraw
  State().eCurrentKey = static_cast<TESTING_KEY>(LAST_KEY + 1);
  Draw(t);
  EXPECT_EQ(Sent(), "");
}

TEST_F(TestScreen, ReferencePictureMeasuredValues) {
  State().eCurrentTest = TESTING_SPEED;
  State().eTestResult = PENDING;
  TestBitmap speed(800, 480);
  Draw(speed);
  CompareWithReference(speed, "inlinetest_speed_missing", "factory");
  State().eCurrentTest = TESTING_TRANSDUCER_WATER_TEMPERATURE;
  State().eTestResult = FAIL;
  State().u32DisplayValue = 41;
  State().eTestControl = USER_TEST;  // the operator may bypass it
  TestBitmap water(800, 480);
  Draw(water);
  CompareWithReference(water, "inlinetest_water_fail", "factory");
}

TEST_F(TestScreen, ReferencePictureSonarTest) {
  // The beam on the first line, the judged depth, signal and noise with their verdicts.
  State().eCurrentTest = TESTING_SONAR;
  State().u8CurrentBeam = 4;
  State().testParams.aBeamData[4].s16TransmitFrequency = 455;
  State().sonarDisplay = {10, TRUE, 200, TRUE, 45, FALSE};
  TestBitmap t(800, 480);
  Draw(t);
  CompareWithReference(t, "inlinetest_sonar", "factory");
}

TEST_F(TestScreen, DisplayTestFillsTheScreen) {
  State().eCurrentTest = TESTING_DISPLAY;
  State().s32DisplayColor = 0xF800;
  TestBitmap t(800, 480, 0x1234);
  Draw(t);
  EXPECT_TRUE(t.changed(0xF800).empty());
  // The cycle from its start: green, red, black, blue.
  State().s32DisplayColor = -1;
  const COLOR cycle[] = {0x07E0, 0xF800, 0x0000, 0x001F, 0x07E0};
  for (int i = 0; i < 5; ++i) {
    State().s32DisplayNextColor = 5 + i;
    Draw(t);
    EXPECT_TRUE(t.changed(cycle[i]).empty()) << i;
  }
}

TEST_F(TestScreen, ResultScreensDiffer) {
  // Each state draws something of its own; the same state draws the same picture.
  auto picture = [](TEST_TYPE eTest, TEST_RESULT eResult) {
    State().eCurrentTest = eTest;
    State().eTestResult = eResult;
    TestBitmap t(800, 480);
    T_INLINETEST_vDrawTestLayer(t.p, nullptr);
    std::vector<COLOR> pixels;
    for (S32 y = 0; y < 480; ++y)
      for (S32 x = 0; x < 800; ++x) pixels.push_back(t.at(x, y));
    return pixels;
  };
  const auto passed = picture(TESTING_FINISHED_PASS, PASS);
  EXPECT_EQ(passed, picture(TESTING_FINISHED_PASS, PASS));
  EXPECT_NE(passed, picture(TESTING_FINISHED_FAIL, PASS));
  EXPECT_NE(picture(TESTING_NAND_MAP, PASS), picture(TESTING_NAND_MAP, FAIL));
  EXPECT_NE(picture(TESTING_BATTERY_VOLTAGE, PENDING), picture(TESTING_BATTERY_VOLTAGE, PASS));
  EXPECT_EQ(picture(WAITING_FOR_TEST, PASS), picture(TESTING_VCOM, FAIL));  // both the status text
}

// ---- Parameter block ---------------------------------------------------------------------------

void PutU32(SONAR_DATA_BLOCK& b, size_t offset, U32 v) { std::memcpy(reinterpret_cast<U8*>(b.data) + offset, &v, 4); }
void PutFloat(SONAR_DATA_BLOCK& b, size_t offset, float f) { std::memcpy(reinterpret_cast<U8*>(b.data) + offset, &f, 4); }

TEST(TestParameters, CurrentLayoutIsCopied) {
  SONAR_DATA_BLOCK stored{};
  for (size_t i = 0; i < sizeof stored.data / 2; ++i) stored.data[i] = static_cast<U16>(i * 7);
  PutU32(stored, 0, 30);
  V3_TEST_PARAMETERS params{};
  U_INLINETEST_vConvertTestParameters(&stored, &params);
  EXPECT_EQ(std::memcmp(&params, &stored, sizeof params), 0);
}

TEST(TestParameters, OlderLayoutsAreConverted) {
  // First layout: words 0 and 5, nothing stored beyond offset 300.
  SONAR_DATA_BLOCK v1{};
  v1.data[1] = 5;           // w0 = 0, w1 = 5: version 5
  PutU32(v1, 12, 200);      // beam 0 frequency
  PutU32(v1, 12 + 4, 83);   // beam 1 frequency
  PutU32(v1, 32, 2);        // beam 0 min depth
  PutU32(v1, 52, 60);       // beam 0 max depth
  PutU32(v1, 72, 100);      // beam 0 min peak
  PutU32(v1, 92, 900);      // beam 0 max peak
  PutU32(v1, 112, 40);      // beam 0 noise floor
  PutFloat(v1, 252, 1.9f);  // speed min, truncated
  PutFloat(v1, 256, 9.5f);
  PutFloat(v1, 276, 10.0f);  // supply min
  PutFloat(v1, 280, 16.7f);
  V3_TEST_PARAMETERS p{};
  U_INLINETEST_vConvertTestParameters(&v1, &p);
  EXPECT_EQ(p.u32Version_X10, 30u);
  EXPECT_EQ(p.u8NumberSonarBeams, 0);  // the beam count shares its bytes with the version words
  EXPECT_EQ(p.s16MinSpeed, 1);
  EXPECT_EQ(p.s16MaxSpeed, 9);
  EXPECT_EQ(p.s16MinVoltage, 10);
  EXPECT_EQ(p.s16MaxVoltage, 16);
  EXPECT_EQ(p.aBeamData[0].s16TransmitFrequency, 200);
  EXPECT_EQ(p.aBeamData[1].s16TransmitFrequency, 83);
  EXPECT_EQ(p.aBeamData[0].s16MinDepth, 2);
  EXPECT_EQ(p.aBeamData[0].s16MaxDepth, 60);
  EXPECT_EQ(p.aBeamData[0].s16MinSignalLevel, 100);
  EXPECT_EQ(p.aBeamData[0].s16MaxSignalLevel, 900);
  EXPECT_EQ(p.aBeamData[0].s16NoiseFloor, 40);
  EXPECT_EQ(p.s16SatelliteNo, 0);  // not in the first layout

  // Second layout: something stored beyond offset 300.
  SONAR_DATA_BLOCK v2{};     // version words 0 and 0
  PutU32(v2, 12 + 7 * 4, 455);  // beam 7 frequency
  PutU32(v2, 12 + 5 * 32, 33);  // beam 0 noise floor
  PutFloat(v2, 404, 5.0f);      // water temperature min
  PutFloat(v2, 408, 35.0f);
  v2.data[448 / 2] = 0x0A30;    // max CNO 0x30 at 448, min CNO 0x0A at 449
  v2.data[450 / 2] = 9;         // satellite number
  PutFloat(v2, 464, 2.0f);      // auxiliary water temperature min
  PutFloat(v2, 468, 30.0f);
  v2.data[472 / 2] = 25;        // bandwidth
  U_INLINETEST_vConvertTestParameters(&v2, &p);
  EXPECT_EQ(p.aBeamData[7].s16TransmitFrequency, 455);
  EXPECT_EQ(p.aBeamData[0].s16NoiseFloor, 33);
  EXPECT_EQ(p.aBeamData[3].s16Bandwidth, 25);
  EXPECT_EQ(p.s16MinTransducerTemp, 5);
  EXPECT_EQ(p.s16MaxTransducerTemp, 35);
  EXPECT_EQ(p.s16MaxCNOvalue, 0x30);
  EXPECT_EQ(p.s16MinCNOvalue, 0x0A);
  EXPECT_EQ(p.s16SatelliteNo, 9);
  EXPECT_EQ(p.s16MinPaddleWheelTemp, 2);
  EXPECT_EQ(p.s16MaxPaddleWheelTemp, 30);

  // An all-zero block has no last non-zero byte: it reads as a first-layout block of zeros.
  const SONAR_DATA_BLOCK zero{};
  U_INLINETEST_vConvertTestParameters(&zero, &p);
  V3_TEST_PARAMETERS expected{};
  expected.u32Version_X10 = 30;
  EXPECT_EQ(std::memcmp(&p, &expected, sizeof p), 0);
}

class SonarDat : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = NvrSetUpDirectories();
    InitTaskLayerAndDatabase();
    volatile auto pKeep = &T_NVRAM_vMain;
    (void)pKeep;
    L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);
    ASSERT_EQ(L_TASK_Start(NVRTASK), 0);
    ASSERT_TRUE(NvrWaitFor([] {
      U32 v = 0;
      BOOLEAN b = FALSE;
      return H_DATABASE_bFetchU32(FCID_TNVR, &v, &b, nullptr) == TRUE;
    }));
  }
  void TearDown() override {
    auto* p = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(MSG_NVR_ID)));
    p->Cmd = CMD_ID_SHUTDOWN;
    ASSERT_EQ(L_MBOX_SendWaitTicks(M_NVRAM, p, NORMAL_PRIORITY, 200, 20000), 0);
    H_MEMORY_vFree(p);
  }
  std::string dir;
};

TEST_F(SonarDat, WrittenAndReadBackByteForByte) {
  SONAR_DATA_BLOCK block{};
  for (size_t i = 0; i < sizeof block.data / 2; ++i) block.data[i] = static_cast<U16>(0x0101 * (i % 251) + 3);
  ASSERT_TRUE(U_INLINETEST_bWriteSonarData(&block));
  const std::vector<unsigned char> file = NvrReadFile(dir + "/sonar.dat");
  ASSERT_EQ(file.size(), sizeof block);
  EXPECT_EQ(std::memcmp(file.data(), &block, sizeof block), 0);
  SONAR_DATA_BLOCK back{};
  ASSERT_TRUE(U_INLINETEST_bReadSonarData(&back));
  EXPECT_EQ(std::memcmp(&back, &block, sizeof block), 0);
}

TEST_F(SonarDat, LoaderConvertsAnOldBlockAndMarksTheUnit) {
  SONAR_DATA_BLOCK v1{};
  v1.data[1] = 5;
  reinterpret_cast<U8*>(v1.data)[250] = 7;  // the last non-zero byte
  ASSERT_TRUE(U_INLINETEST_bWriteSonarData(&v1));
  V3_TEST_PARAMETERS params{};
  U_INLINETEST_vLoadTestParametersUserTest(&params);
  EXPECT_EQ(params.u32Version_X10, 30u);
  const std::vector<unsigned char> file = NvrReadFile(dir + "/sonar.dat");
  ASSERT_EQ(file.size(), sizeof(SONAR_DATA_BLOCK));
  EXPECT_EQ(std::memcmp(file.data(), &params, sizeof params), 0);  // written back converted
  U32 u32 = 0;
  BOOLEAN bValid = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_STTP, &u32, &bValid, nullptr));
  EXPECT_EQ(u32, 0x40020BF7u);
  // A current block is read as it is and nothing is written.
  H_DATABASE_bUpdateValueU32(FCID_STTP, 0, P_TESTMODE);
  V3_TEST_PARAMETERS again{};
  U_INLINETEST_vLoadTestParametersUserTest(&again);
  EXPECT_EQ(std::memcmp(&again, &params, sizeof params), 0);
  ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_STTP, &u32, &bValid, nullptr));
  EXPECT_EQ(u32, 0u);
}

}  // namespace
