// Factory sonar ping tests through the running factory test task and the host coprocessor,
// which answers with water columns of the test's own: a chosen peak over a chosen noise, so
// that tests 7 and 21 reach their pass and fail paths.
#include <atomic>

#include "factory/t_inlinetest_sonar.h"
#include "factory_fixture.h"
#include "platform/plat_coproc.h"
#include "sonar/s_coproc.h"

namespace {

// A water column: every sample background, the peak at one sample, and the noise frames
// alternating noiseLow and noiseHigh; on one receive channel (the others silent) or on all.
struct Column {
  int peakIndex = -1;
  U8 peak = 0;
  U8 background = 0;
  U8 noiseLow = 0;
  U8 noiseHigh = 0;
  int channel = -1;        // -1: all three channels
  bool bRamp = false;      // sample i reads i % 251 instead of the background
};

// What the device was last asked to transmit.
std::atomic<int> g_lastCycles{-1};
std::atomic<int> g_lastPower{-1};
std::atomic<int> g_lastFrequency{-1};

void UseColumn(const Column& c) {
  PLAT_COPROC_vSetWaterColumn([c](const uint8_t* pSequence, uint8_t* pFrames, uint16_t u16Noise, uint16_t u16Samples) {
    TX_SEQUENCE seq;
    std::memcpy(&seq, pSequence, sizeof seq);
    g_lastCycles = seq.TxPulse[0].u8TxCycles;
    g_lastPower = static_cast<int>(seq.eTxPower0);
    g_lastFrequency = seq.TxPulse[0].u16TxFreq;
    std::memset(pFrames, 0, 3 * (static_cast<size_t>(u16Noise) + u16Samples));
    for (int ch = 0; ch < 3; ++ch) {
      if (c.channel >= 0 && ch != c.channel) continue;
      for (size_t i = 0; i < u16Noise; ++i) pFrames[3 * i + ch] = i % 2 == 0 ? c.noiseLow : c.noiseHigh;
      uint8_t* pSamples = pFrames + 3 * static_cast<size_t>(u16Noise);
      for (size_t i = 0; i < u16Samples; ++i) pSamples[3 * i + ch] = c.bRamp ? static_cast<U8>(i % 251) : c.background;
      if (c.peakIndex >= 0 && c.peakIndex < u16Samples) pSamples[3 * c.peakIndex + ch] = c.peak;
    }
  });
}

class SonarTest : public FactoryTask {
 protected:
  void SetUp() override {
    PLAT_COPROC_vSetPaced(false);
    FactoryTask::SetUp();
    Connect();
  }
  void TearDown() override {
    FactoryTask::TearDown();
    PLAT_COPROC_vSetWaterColumn(nullptr);
  }
  static INLINETEST_STATE Snapshot() {
    INLINETEST_LOCK lock;
    return T_INLINETEST_sState();
  }
  // Waits for the next verdict line after mark and returns it (without CR LF).
  std::string Verdict(size_t mark, TICKS limit = 20000) {
    std::string line;
    TEST_bWaitFor(
        [&] {
          const std::string all = Received();
          const size_t at = all.find("Sonar Test ", mark);
          const size_t end = at == std::string::npos ? at : all.find("\r\n", at);
          if (end == std::string::npos) return false;
          line = all.substr(at, end - at);
          return true;
        },
        limit);
    return line;
  }
};

TEST_F(SonarTest, PingsJudgedAgainstTheSlotLimits) {
  // A bottom at 10 feet (sample 160: 4,160 us of echo), peak 200, noise averaging 20.
  UseColumn({.peakIndex = 160, .peak = 200, .background = 3, .noiseLow = 10, .noiseHigh = 30});
  const U8 u8BeamsBefore = Snapshot().testParams.u8NumberSonarBeams;
  size_t mark = Mark();
  EXPECT_EQ(Command("#t7,0,200,0,0,20,255,5,30,40,5000\r"), "");
  EXPECT_EQ(Verdict(mark), "Sonar Test Pass,200,10,20");
  INLINETEST_STATE state = Snapshot();
  EXPECT_EQ(state.eTestResult, PASS);
  EXPECT_TRUE(state.sonarDisplay.bDepthPass && state.sonarDisplay.bSignalPass && state.sonarDisplay.bNoisePass);
  EXPECT_EQ(state.testParams.u8NumberSonarBeams, u8BeamsBefore + 1) << "each report is counted";
  const V3_BEAM_DATA& slot = state.testParams.aBeamData[0];
  EXPECT_EQ(slot.s16TransmitFrequency, 200);
  EXPECT_EQ(slot.s16MinDepth, 5);
  EXPECT_EQ(slot.s16NoiseFloor, 40);
  EXPECT_EQ(g_lastFrequency, 200);
  // The beam goes on being pinged, but the verdict is sent once.
  const U32 u32Commands = PLAT_COPROC_u32CommandCount();
  ASSERT_TRUE(TEST_bWaitFor([&] { return PLAT_COPROC_u32CommandCount() >= u32Commands + 2; }, 10000));
  EXPECT_EQ(Received().find("Sonar Test ", Received().find("Sonar Test ", mark) + 1), std::string::npos);

  // Each limit fails on its own: the peak too deep, too weak, the noise too high. The time-out
  // of one interval fails the first judged ping.
  struct Case {
    const char* name;
    Column column;
    const char* verdict;
  } cases[] = {
      {"deeper than the maximum", {.peakIndex = 960, .peak = 200, .noiseLow = 20, .noiseHigh = 20},
       "Sonar Test Fail,200,60,20"},
      {"weaker than the minimum", {.peakIndex = 160, .peak = 15, .noiseLow = 20, .noiseHigh = 20},
       "Sonar Test Fail,15,10,20"},
      {"noise over the floor", {.peakIndex = 160, .peak = 200, .noiseLow = 41, .noiseHigh = 41},
       "Sonar Test Fail,200,10,41"},
  };
  for (const Case& c : cases) {
    UseColumn(c.column);
    mark = Mark();
    EXPECT_EQ(Command("#t7,0,200,0,0,20,255,5,30,40,500\r"), "") << c.name;
    EXPECT_EQ(Verdict(mark), c.verdict) << c.name;
  }
  // Of equal peaks the earliest counts; a stronger ring-down before sample 50 is not looked at.
  PLAT_COPROC_vSetWaterColumn([](const uint8_t*, uint8_t* pFrames, uint16_t u16Noise, uint16_t u16Samples) {
    std::memset(pFrames, 0, 3 * (static_cast<size_t>(u16Noise) + u16Samples));
    uint8_t* pSamples = pFrames + 3 * static_cast<size_t>(u16Noise);
    pSamples[3 * 10] = 250;
    pSamples[3 * 176] = 90;
    pSamples[3 * 1000] = 90;
  });
  mark = Mark();
  EXPECT_EQ(Command("#t7,0,200,0,0,20,255,5,30,40,500\r"), "");
  EXPECT_EQ(Verdict(mark), "Sonar Test Pass,90,11,0");
  EXPECT_EQ(Command("#S\r"), "");
}

TEST_F(SonarTest, NoEchoFailsWhenTheBeamTimeOutIsSpent) {
  UseColumn({.noiseLow = 20, .noiseHigh = 20});
  // A ping every 100 ms and 1,000 ms to pass: the tenth judged ping decides, the next sends.
  const U32 u32Before = PLAT_COPROC_u32CommandCount();
  const size_t mark = Mark();
  EXPECT_EQ(Command("#t7,0,200,0,0,20,255,5,30,40,1000,3,100,40\r"), "");
  EXPECT_EQ(Verdict(mark), "Sonar Test Fail,0,0,20");
  EXPECT_GE(PLAT_COPROC_u32CommandCount() - u32Before, 11u);
  const INLINETEST_STATE state = Snapshot();
  EXPECT_EQ(state.eTestResult, FAIL);
  EXPECT_FALSE(state.sonarDisplay.bSignalPass);
  EXPECT_TRUE(state.sonarDisplay.bNoisePass);
  EXPECT_EQ(Command("#S\r"), "");
}

TEST_F(SonarTest, PowerIntervalAndCyclesStayForLaterTests) {
  UseColumn({.peakIndex = 160, .peak = 200, .noiseLow = 20, .noiseHigh = 20});
  size_t mark = Mark();
  EXPECT_EQ(Command("#t7,0,200,0,0,20,255,5,30,40,5000,2,250,16\r"), "");
  EXPECT_EQ(Verdict(mark), "Sonar Test Pass,200,10,20");
  EXPECT_EQ(g_lastPower, 2);
  EXPECT_EQ(g_lastCycles, 16);
  EXPECT_EQ(Snapshot().s32timeBetweenPingsMs, 250);
  // Without the optional fields the values stay; a power without an interval sets only the power.
  mark = Mark();
  EXPECT_EQ(Command("#t7,1,50,0,0,20,255,5,30,40,5000\r"), "");
  EXPECT_EQ(Verdict(mark), "Sonar Test Pass,200,10,20");
  EXPECT_EQ(g_lastFrequency, 50);
  EXPECT_EQ(g_lastPower, 2);
  EXPECT_EQ(g_lastCycles, 16);
  mark = Mark();
  EXPECT_EQ(Command("#t7,1,50,0,0,20,255,5,30,40,5000,1,0,30\r"), "");
  EXPECT_EQ(Verdict(mark), "Sonar Test Pass,200,10,20");
  EXPECT_EQ(g_lastPower, 1);
  EXPECT_EQ(g_lastCycles, 16);
  EXPECT_EQ(Snapshot().s32timeBetweenPingsMs, 250);
  EXPECT_EQ(Command("#S\r"), "");
}

TEST_F(SonarTest, ZeroBeamTimeOutPingsOnceAndReportsNothing) {
  UseColumn({.peakIndex = 160, .peak = 200, .noiseLow = 20, .noiseHigh = 20});
  const U32 u32Before = PLAT_COPROC_u32CommandCount();
  const size_t mark = Mark();
  EXPECT_EQ(Command("#t7,0,200,0,0,20,255,5,30,40,0\r"), "");
  ASSERT_TRUE(TEST_bWaitFor([&] { return Snapshot().eTestResult == PASS; }, 10000));
  L_CLOCK_Sleep(1000);  // room for further ticks, were there any
  EXPECT_EQ(PLAT_COPROC_u32CommandCount() - u32Before, 1u);
  EXPECT_EQ(Received().find("Sonar Test ", mark), std::string::npos);
}

TEST_F(SonarTest, TuningListsTheWindowOrThePeak) {
  // Sample i reads i % 251 on the slot's receiver only.
  UseColumn({.peakIndex = 3000, .peak = 252, .channel = 1, .bRamp = true});
  EXPECT_EQ(Command("#t21,0,200,1,0,10,100\r"),
            "151, 152, 153, 154, 155, 156, 157, 158, 159, >> 160 << 161, 162, 163, 164, 165, 166, 167, 168, 169, ");
  EXPECT_EQ(Snapshot().eCurrentTest, TEST_SONAR_TUNING);
  EXPECT_EQ(Snapshot().eTestResult, PENDING);
  EXPECT_EQ(Command("#t21,0,200,1,0,1,100\r"), "7, 8, 9, 10, 11, 12, 13, 14, 15, >> 16 << 17, 18, 19, 20, 21, 22, 23, 24, 25, ");
  const std::string deepest = Command("#t21,0,200,1,0,255,100\r");  // samples 4071 to 4089
  EXPECT_EQ(deepest.substr(0, 8), "55, 56, ") << deepest;
  EXPECT_NE(deepest.find(">> 64 << 65, "), std::string::npos) << deepest;
  EXPECT_EQ(Command("#t21,0,200,1,0,10,0\r"), "252");
  // Another receiver hears nothing: the value of sample 0 is reported then.
  EXPECT_EQ(Command("#t21,0,200,0,0,10,99\r"), "0");
  // The operator judges the tuning.
  const size_t mark = Mark();
  TEST_vKey(KEY_BIT_MENU, KEY_DOWN);
  ASSERT_TRUE(WaitForText("Pass\r\n", 5000, mark));
}

TEST_F(SonarTest, SlotReceiverAndWindowOutOfRangeGetAnEmptyReply) {
  UseColumn({.peakIndex = 160, .peak = 200});
  const U32 u32Before = PLAT_COPROC_u32CommandCount();
  for (const char* frame : {"#t7,6,200,0,0,20,255,5,30,40,5000\r", "#t7,-1,200,0,0,20,255,5,30,40,5000\r",
                            "#t7,0,200,3,0,20,255,5,30,40,5000\r", "#t21,6,200,0,0,10,100\r",
                            "#t21,0,200,0,0,0,100\r", "#t21,0,200,0,0,256,100\r", "#t21,0,200,0,0,-3,100\r",
                            "#t21,0,200,-1,0,10,0\r"}) {
    EXPECT_EQ(Command(frame), "") << frame;
  }
  L_CLOCK_Sleep(200);  // the first tick of a started test 7 would come after 15 ms
  EXPECT_EQ(PLAT_COPROC_u32CommandCount(), u32Before) << "nothing was pinged";
  EXPECT_EQ(Snapshot().eCurrentTest, WAITING_FOR_TEST);
}

TEST_F(SonarTest, RightImagingBeamSetsTheSideFrequency) {
  UseColumn({.peakIndex = 160, .peak = 200});
  for (const auto& [frame, expected] : {std::pair{"#t21,4,800,2,0,10,0\r", FCID_SSF5}, std::pair{"#t21,4,455,2,0,10,0\r", FCID_SSF4}}) {
    EXPECT_EQ(Command(frame), "200") << frame;
    U32 u32 = 0;
    BOOLEAN bValid = FALSE;
    ASSERT_TRUE(H_DATABASE_bFetchU32(FCID_SSSF, &u32, &bValid, nullptr));
    EXPECT_EQ(u32, expected) << frame;
  }
}

}  // namespace
