// Factory sonar ping tests: test 7 pings one beam with the station's parameters on every test
// tick and judges each return's peak, depth and noise against the beam slot's limits, then
// reports the verdict once; test 21 pings once and answers with the peak or a window of raw
// samples for tuning. Pings go through the coprocessor device the ping task uses in normal
// running (that task is stopped by the connect sequence). All of it runs on the factory test
// task's thread; what the test screen shows is changed under RES_INLINETEST.
#pragma once

#include "sonar/s_beam.h"
#include "system/types.h"

// One beam slot as the station numbers it: the sonar engine's beam and the two captions of
// the test screen (u8Reciever is not used: the receiver comes from the slot's parameters).
typedef struct tag_BEAM_ORDER {
  BEAM sonarBeamEnum;
  const char* freqString;
  const char* beamDisplayNumber;
  U8 u8Reciever;
} BEAM_ORDER;

inline constexpr int INLINETEST_BEAM_SLOTS = 6;
extern const BEAM_ORDER aBeamOrder[INLINETEST_BEAM_SLOTS];

// The last judged ping of test 7.
typedef struct tag_SONAR_DISPLAY_DATA {
  U16 u16Depth;  // feet
  BOOLEAN bDepthPass;
  U16 u16Signal;  // peak amplitude 0..255
  BOOLEAN bSignalPass;
  U16 u16Noise;  // mean noise 0..255
  BOOLEAN bNoisePass;
} SONAR_DISPLAY_DATA;

// One ping's return: 4,096 samples 26 us apart and 50 noise samples ahead of them; the peak
// is looked for from sample 50 on (the transmit pulse rings before).
inline constexpr U32 INLINETEST_PING_SAMPLES = 4096;
inline constexpr U16 INLINETEST_NOISE_SAMPLES = 50;
inline constexpr U32 INLINETEST_PEAK_FIRST_SAMPLE = 50;
inline constexpr U32 INLINETEST_SAMPLE_PERIOD_US = 26;
// Echo time per foot of depth (there and back), microseconds.
inline constexpr U32 INLINETEST_US_PER_FOOT = 416;
// Samples either side of the centre in test 21's listing.
inline constexpr int INLINETEST_TUNE_HALF_WINDOW = 9;
// The coprocessor's receive channels.
inline constexpr int INLINETEST_RECEIVERS = 3;

// Test 7, data: test, slot, frequency (kHz), receiver, bandwidth, minimum and maximum signal,
// minimum and maximum depth (feet), noise floor, beam time-out (ms), and optionally power,
// ping interval (ms) and cycles. The reply is empty; the verdict "Sonar Test Pass,%d,%d,%d"
// or "Sonar Test Fail,%d,%d,%d" (signal, depth, noise) follows on the tick after the one
// that decided it. A slot outside 0 to 5 or a receiver outside 0 to 2 starts nothing.
void T_INLINETEST_vStartSonarTest(U8* pU8Buffer);
// Test 21, data: test, slot, frequency, receiver, bandwidth, ping depth (feet), mode. Mode
// 100 or more: the 19 samples around the depth, the centre one marked ">> value << "; else
// the peak amplitude. An empty reply for a slot outside 0 to 5, a receiver outside 0 to 2 or
// (mode 100 or more) a window outside the return.
void T_INLINETEST_vRunSonarTuneTest(U8* pU8Buffer);
// One ping of the beam with the slot under test's frequency, receiver and bandwidth, into
// the return and noise buffers. A failed transfer is fatal.
void T_INLINETEST_vPingForSonarTestData(BEAM beam);
// Judges the last ping of test 7 against the slot's limits.
void T_INLINETEST_vCheckSonarTestResults(void);
// Test 7's step on the test tick: ping, judge while pending, else send the verdict once.
void T_INLINETEST_vSonarTestStep(void);

// The last return (INLINETEST_PING_SAMPLES samples) and its noise samples.
const U8* T_INLINETEST_pu8SonarReturn(void);
const U8* T_INLINETEST_pu8SonarNoise(void);
// The peak of a return as the judging finds it: the first largest sample from
// INLINETEST_PEAK_FIRST_SAMPLE on, and its index; index 0 with value 0 when none is above 0.
U32 T_INLINETEST_u32FindPeak(const U8* pu8Samples, U8* pu8Value);
