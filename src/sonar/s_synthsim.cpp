// Sonar simulator of the ping task: recording playback into ping descriptors, and the
// procedural scene generator. The playback state (open files) belongs to the ping task; the
// generator's scene functions keep no state of their own and are also used by the host
// coprocessor and the recording writer, each with its own random source.
#include "sonar/s_synthsim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "drivers/h_coproc.h"
#include "sonar/s_coproc.h"
#include "sonar/s_tvg.h"
#include "sonar/s_water.h"
#include "sonar/t_n_pingpool.h"
#include "system/error.h"
#include "system/lm_log.h"
#include "system/model.h"
#include "system/u_reset.h"
#include "tasklayer/l_clock.h"
#include "util/u_mmc.h"

// ---- Generator tables: a 12-minute drift over a bottom of 3 to 9 metres.

const SIM_DEPTH_SECTION DepthData[20] = {
    {0, 4.8f, 64, -1.0f, 0.0f},    {1100, 5.5f, 48, 0.0f, 1.0f},  {1400, 3.0f, 255, 1.0f, 0.0f},
    {2300, 6.5f, 64, 2.0f, -1.0f}, {2800, 7.2f, 32, 1.0f, 0.0f},  {3100, 8.9f, 48, 0.0f, 1.0f},
    {3400, 8.0f, 64, -1.0f, 2.0f}, {3700, 7.4f, 64, 0.0f, 1.0f},  {4000, 6.8f, 48, 1.0f, 0.0f},
    {4300, 7.6f, 32, 2.0f, -1.0f}, {4600, 8.2f, 64, 1.0f, 0.0f},  {4900, 8.6f, 255, 0.0f, 1.0f},
    {5200, 7.9f, 64, -1.0f, 2.0f}, {5500, 7.0f, 48, 0.0f, 1.0f},  {5800, 6.0f, 64, 1.0f, 0.0f},
    {6000, 5.2f, 32, 2.0f, -1.0f}, {6200, 4.4f, 64, 1.0f, 0.0f},  {6350, 3.6f, 255, 0.0f, 1.0f},
    {6500, 4.2f, 48, -1.0f, 0.0f}, {7200, 4.8f, 64, -1.0f, 0.0f},
};

// Peak level of the first bottom echo, indexed by beam; s_vBottom uses entry 1 for beams above 3.
const S32 s32BottomReturnLevel[4] = {120, 160, 160, 160};

// Fish lie at least a metre above the bottom around their count and clear of the
// thermocline and the bait balls, so each shows with open water above and below.
const SIM_FISH s_aFish200kHz[36] = {
    {420, 1.9f, 0},  {598, 1.6f, 2},  {779, 1.6f, 1},  {961, 1.6f, 2},  {1148, 1.5f, 2}, {1314, 1.6f, 0},
    {1500, 1.6f, 1}, {1665, 1.6f, 0}, {1845, 1.9f, 1}, {2016, 3.0f, 0}, {2208, 1.7f, 0}, {2399, 4.3f, 2},
    {2567, 4.6f, 1}, {2732, 3.6f, 0}, {2923, 5.5f, 1}, {3102, 2.7f, 0}, {3292, 5.5f, 1}, {3457, 4.5f, 1},
    {3639, 1.6f, 0}, {3825, 3.5f, 2}, {4002, 2.3f, 1}, {4161, 3.1f, 0}, {4360, 3.8f, 2}, {4524, 4.7f, 2},
    {4698, 1.9f, 0}, {4872, 4.7f, 1}, {5072, 4.5f, 1}, {5238, 4.4f, 2}, {5423, 3.9f, 1}, {5611, 4.0f, 0},
    {5769, 2.9f, 2}, {5954, 2.5f, 1}, {6125, 1.7f, 1}, {6322, 1.9f, 1}, {6496, 2.2f, 0}, {6850, 2.0f, 1},
};
// Drawn in addition to the 200 kHz fish on the low-frequency beam, so that beam shows both tables.
const SIM_FISH s_aFish83kHz[8] = {
    {315, 2.0f, 1}, {1148, 1.6f, 0}, {1983, 2.1f, 2}, {2817, 1.8f, 2},
    {3642, 5.6f, 0}, {4496, 4.6f, 1}, {5317, 4.6f, 0}, {6159, 1.5f, 2},
};
const SIM_FISH s_aFishLeft[7] = {
    {300, 2.3f, 2}, {1257, 1.6f, 1}, {2207, 2.7f, 2}, {3171, 4.7f, 2}, {4128, 3.9f, 0}, {5077, 5.3f, 2}, {6039, 1.9f, 2},
};
const SIM_FISH s_aFishRight[7] = {
    {300, 3.3f, 2}, {1254, 1.6f, 2}, {2228, 3.2f, 0}, {3163, 4.6f, 1}, {4121, 3.1f, 0}, {5096, 5.3f, 1}, {6052, 2.5f, 1},
};

namespace {

struct BaitBall {
  U32 u32PingCount;
  float fDepthMetres;
  float fSize;  // radius in metres
};
// The first ball reaches 0.5 * 400 = 200 counts each way, so it shows between counts 700 and 1100,
// from 2.5 to 3.5 m deep.
constexpr BaitBall s_aBaitBalls[2] = {{900, 3.0f, 0.5f}, {5200, 2.5f, 0.75f}};

struct Thermocline {
  U32 u32Start, u32End;
  float fDepthMetres, fThicknessMetres;
};
constexpr Thermocline s_Thermocline = {4500, 7000, 6.2f, 0.5f};

struct Weed {
  U32 u32PingCount;
  // The full width of the patch: 130 counts reach 65 to each side of u32PingCount.
  U32 u32Width;  // counts
  float fTopMetres;
};
constexpr Weed s_aWeed200kHz[3] = {{1200, 130, 7.8f}, {2850, 130, 2.8f}, {5900, 100, 8.3f}};
constexpr Weed s_aWeed83kHz[3] = {{1200, 180, 7.8f}, {2850, 180, 2.8f}, {5900, 150, 8.3f}};
constexpr Weed s_aWeedLeft[1] = {{600, 100, 7.0f}};
constexpr Weed s_aWeedRight[1] = {{800, 150, 8.0f}};

// Bait-ball extent along the track: counts per metre of ball size.
constexpr float BAIT_COUNTS_PER_METRE = 400.0f;

// Relies on U_RESET_vReset not coming back: callers go on as if the bad beam had been ruled out,
// and returning from a [[noreturn]] function is undefined.
[[noreturn]] void s_vFatal(U32 u32Line, const char* pcText) {
  ERROR_error(__FILE__, u32Line, pcText);
  U_RESET_vReset(FALSE, FALSE);
}

// Samples from the surface to a depth.
float s_fSamplesAt(float fDepthMetres, U32 u32Period) {
  // The fallback speed and the minimum period of 1 keep both divisions away from zero. The factor
  // 2000000 is the way there and back in microseconds: 1 m at 1463 m/s takes about 1367
  // microseconds, or 13.67 samples of 100 microseconds.
  const U32 u32Speed = g_u32SpeedOfSoundInWater != 0 ? g_u32SpeedOfSoundInWater : 1463;
  return fDepthMetres * 2000000.0f / static_cast<float>(u32Speed) / static_cast<float>(std::max<U32>(u32Period, 1));
}

// Lets layers overlap in any order, as the stronger level stays. Indexes outside the buffer are
// ignored, so callers may run past either end.
void s_vRaise(U8* pu8, U32 u32Count, S32 s32Index, S32 s32Level) {
  if (s32Index < 0 || static_cast<U32>(s32Index) >= u32Count) return;
  // Clamped before the cast, since a jittered level of -5 would otherwise wrap to 251.
  const U8 u8Level = static_cast<U8>(std::clamp(s32Level, 0, 255));
  pu8[s32Index] = std::max(pu8[s32Index], u8Level);
}

// Step 4: the bottom echo and its multiples.
void s_vBottom(PING_DESCRIPTOR* p, float fDepth, U8 u8Hardness, float fSlope, SYNTH_RANDOM* r) {
  const U32 n = p->u32NumberOfSamples;
  const U32 u32Period = p->u32SamplePeriodMicroSeconds;
  const BEAM b = p->Beam;
  // The table has four entries, so higher beam numbers must not index it directly.
  const S32 s32Level = s32BottomReturnLevel[b <= 3 ? b : 1];
  const int nEchoes = (b == BEAM_FLANKVIEW_LEFT || b == BEAM_FLANKVIEW_RIGHT) ? 2 : 3;
  const double k = b == BEAM_LOW_FREQUENCY ? 7.8125e-6 : (b == 2 || b == 3) ? 1.25e-5 : 1.09375e-5;
  // The tail's factor per sample. Harder bottoms and water shallower than 10 m fade faster. For k
  // = 1.09375e-5, hardness 64, depth 4.8 m and a 20 microsecond period it is 1 - 0.0292, about
  // 0.971. The floor of 0.1 m avoids a division by zero.
  const double dDecay = 1.0 - u32Period * k * u8Hardness * std::max(10.0 / std::max(fDepth, 0.1f), 1.0);
  // A sloping bottom gives a more gradual onset: 7 samples when flat, 14 at a slope of 1.5 in
  // either direction.
  const int nRise = static_cast<int>(7.0f * (1.0f + std::fabs(fSlope) * 2.0f / 3.0f));
  const float fDepthSamples = s_fSamplesAt(fDepth, u32Period);
  for (int i = 1; i <= nEchoes; ++i) {
    // Each multiple loses the same amount again, less over hard bottoms. Hardness 255 gives 4608 /
    // 92 = 50, so a level of 160 is followed by 110 and 60. Hardness 64 gives 8192 / 92 = 89, so
    // the second echo peaks at 71 and the third vanishes.
    const S32 s32Reduce = ((((5100 - 20 * u8Hardness) / 256) * 256 + 4608) * (i - 1)) / 92;
    const S32 s32Peak = std::max(s32Level - s32Reduce, 0);
    if (s32Peak == 0) continue;
    S32 s = static_cast<S32>(i * fDepthSamples);
    // Later multiples lie deeper still, so once one starts beyond the buffer the rest cannot fit
    // either.
    if (s < 0 || static_cast<U32>(s) >= n) break;
    for (int j = 0; j < nRise; ++j, ++s) s_vRaise(p->pu8RawSonarData, n, s, s32Peak * (j + 1) / nRise);
    // Fades until 1/512 of the peak or the end of the buffer. Hardness 0 makes the factor 1, and
    // then only the buffer's end stops the loop. The jitter runs from -9 to 9.
    for (double f = 1.0; f >= 1.0 / 512 && static_cast<U32>(s) < n; f *= dDecay, ++s) {
      const S32 s32Jitter = static_cast<S32>(S_SYNTHSIM_u32Random(r, 19)) - 9;
      s_vRaise(p->pu8RawSonarData, n, s, static_cast<S32>(s32Peak * f) + s32Jitter);
      if (dDecay <= 0.0) break;
    }
  }
}

// Step 6: bait balls, speckles that thin out towards the ball's edges.
void s_vBaitBalls(PING_DESCRIPTOR* p, U32 u32Count, SYNTH_RANDOM* r) {
  const U32 n = p->u32NumberOfSamples;
  for (const BaitBall& ball : s_aBaitBalls) {
    const float fWidth = ball.fSize * BAIT_COUNTS_PER_METRE;
    // 0 at the middle of the ball and 1 at its edge along the track; fAcross below does the same
    // for depth.
    const float fAlong = std::fabs(static_cast<float>(u32Count) - static_cast<float>(ball.u32PingCount)) / fWidth;
    if (fAlong >= 1.0f) continue;
    const S32 s32Top = static_cast<S32>(s_fSamplesAt(ball.fDepthMetres - ball.fSize, p->u32SamplePeriodMicroSeconds));
    const S32 s32Bottom = static_cast<S32>(s_fSamplesAt(ball.fDepthMetres + ball.fSize, p->u32SamplePeriodMicroSeconds));
    // At least 1, because fAcross divides by it and a long sample period can put top and bottom on
    // the same sample.
    const float fHalf = std::max((s32Bottom - s32Top) / 2.0f, 1.0f);
    // Speckles are two samples long, so s + 1 has to be inside the buffer as well.
    for (S32 s = std::max(s32Top, 0); s + 1 < static_cast<S32>(n) && s <= s32Bottom; s += 2) {
      const float fAcross = std::fabs(s - (s32Top + fHalf)) / fHalf;
      const float fChance = (1.0f - fAlong) * (1.0f - std::min(fAcross, 1.0f));
      // The chance peaks at one half in the centre. Halfway out both along and across it is 0.25,
      // which gives 125 in 1000.
      if (S_SYNTHSIM_u32Random(r, 1000) >= static_cast<U32>(fChance * 500.0f)) continue;
      const U8 u8Level = static_cast<U8>(40 + S_SYNTHSIM_u32Random(r, 60));
      // Fills empty samples only, so the bottom and fish drawn earlier stay as they are, even
      // where a speckle would be stronger.
      if (p->pu8RawSonarData[s] == 0) p->pu8RawSonarData[s] = u8Level;
      if (p->pu8RawSonarData[s + 1] == 0) p->pu8RawSonarData[s + 1] = u8Level;
    }
  }
}

// Step 7: the thermocline, a faint band whose levels fade with depth.
void s_vThermocline(PING_DESCRIPTOR* p, U32 u32Count, float fBottom, SYNTH_RANDOM* r) {
  if (u32Count < s_Thermocline.u32Start || u32Count > s_Thermocline.u32End) return;
  const U32 n = p->u32NumberOfSamples;
  // The band is cut off at the bottom; where the bottom is shallower than 6.2 m the loop below
  // does not run.
  const float fLower = std::min(s_Thermocline.fDepthMetres + s_Thermocline.fThicknessMetres, fBottom);
  const S32 s32Top = static_cast<S32>(s_fSamplesAt(s_Thermocline.fDepthMetres, p->u32SamplePeriodMicroSeconds));
  const S32 s32End = static_cast<S32>(s_fSamplesAt(fLower, p->u32SamplePeriodMicroSeconds));
  // The two starting levels lie about one fading step apart, as 60 * 240 / 255 is 56.5, so the
  // band flickers slightly from ping to ping.
  float fLevel = S_SYNTHSIM_u32Random(r, 2) != 0 ? 60.0f : 56.0f;
  for (S32 s = s32Top; s < s32End; ++s) {
    // The + 1 makes the level itself reachable, and keeps the range at 1 once the level has faded
    // below 1.
    s_vRaise(p->pu8RawSonarData, n, s, static_cast<S32>(S_SYNTHSIM_u32Random(r, static_cast<U32>(fLevel) + 1)));
    fLevel = fLevel * 240.0f / 255.0f;
  }
}

// Step 8: weed from its top down to the bottom; the top sinks towards the patch's edges.
void s_vWeed(PING_DESCRIPTOR* p, U32 u32Count, float fBottom, SYNTH_RANDOM* r) {
  // Flank beams have their own patches. The 83 kHz rows sit at the same counts as the 200 kHz ones
  // but are wider.
  const Weed* pRows = nullptr;
  std::size_t nRows = 0;
  switch (p->Beam) {
    case BEAM_LOW_FREQUENCY: pRows = s_aWeed83kHz; nRows = std::size(s_aWeed83kHz); break;
    // The plumbview beam looks down like the 200 kHz beam and sees the same weed.
    case BEAM_HIGH_FREQUENCY:
    case BEAM_PLUMBVIEW: pRows = s_aWeed200kHz; nRows = std::size(s_aWeed200kHz); break;
    case BEAM_FLANKVIEW_LEFT: pRows = s_aWeedLeft; nRows = std::size(s_aWeedLeft); break;
    case BEAM_FLANKVIEW_RIGHT: pRows = s_aWeedRight; nRows = std::size(s_aWeedRight); break;
    default: s_vFatal(__LINE__, "Invalid beam");
  }
  const U32 n = p->u32NumberOfSamples;
  for (std::size_t i = 0; i < nRows; ++i) {
    const Weed& w = pRows[i];
    const float fHalf = w.u32Width / 2.0f;
    const float fOff = std::fabs(static_cast<float>(u32Count) - static_cast<float>(w.u32PingCount)) / fHalf;
    if (fOff > 1.0f) continue;
    // Squaring keeps the crown flat and drops it quickly near the edge. With a top of 2.8 m over a
    // bottom at 7.4 m, an offset of 0.2 gives 2.8 + 4.6 * 0.04, about 2.98 m; at offset 1 the top
    // meets the bottom.
    const float fTop = w.fTopMetres + (fBottom - w.fTopMetres) * fOff * fOff;
    const S32 s32Bottom = static_cast<S32>(s_fSamplesAt(fBottom, p->u32SamplePeriodMicroSeconds));
    // Raises one randomly chosen sample of each pair, with levels up to 129, which leaves the weed
    // grainy.
    for (S32 s = static_cast<S32>(s_fSamplesAt(fTop, p->u32SamplePeriodMicroSeconds)); s < s32Bottom; s += 2)
      s_vRaise(p->pu8RawSonarData, n, s + static_cast<S32>(S_SYNTHSIM_u32Random(r, 2)),
               static_cast<S32>(S_SYNTHSIM_u32Random(r, 130)));
  }
}

// Step 9: surface clutter over the first metre, fading with depth.
void s_vSurfaceClutter(PING_DESCRIPTOR* p, SYNTH_RANDOM* r) {
  const U32 n = p->u32NumberOfSamples;
  // The random 0 to 15 extra samples give the clutter a ragged lower edge. Levels fall off
  // linearly: with an extent of 100, sample 50 gets at most 139 * 50 / 100 = 69.
  const S32 s32Extent =
      static_cast<S32>(s_fSamplesAt(1.0f, p->u32SamplePeriodMicroSeconds)) + static_cast<S32>(S_SYNTHSIM_u32Random(r, 16));
  for (S32 s = 0; s < s32Extent; ++s)
    s_vRaise(p->pu8RawSonarData, n, s, static_cast<S32>(S_SYNTHSIM_u32Random(r, 140)) * (s32Extent - s) / s32Extent);
}

// ---- Playback state (ping task).
constexpr int RECORDING_BUFFER_BYTES = 16384;
// Both files are opened on demand by s_bOpenRecording, and closed by S_SYNTHSIM_vCloseRecording or
// when the index starts over. Null means closed.
BUFFERED_IO_CONTROL* s_pDataFile = nullptr;
BUFFERED_IO_CONTROL* s_pIndexFile = nullptr;
// -1 when the size could not be found; s_bNextOffset then accepts offsets unchecked.
int s_nDataFileSize = 0;

// The generator's clock and random source (ping task).
U32 s_u32PingCounter = 0;
// Time up to which the scene has advanced. It moves in steps of 100 ms, so it usually lags the
// clock a little.
U64 s_u64LastClockMs = 0;
BOOLEAN s_bClockStarted = FALSE;
// Scene count of the last generated ping of each beam, so that a fish is reported once, on the
// ping that passes it.
U32 s_au32PreviousCount[5] = {};
SYNTH_RANDOM s_Random{0x2545F491u};

U32 s_u32BigEndian(const U8* p) {
  return (static_cast<U32>(p[0]) << 24) | (static_cast<U32>(p[1]) << 16) | (static_cast<U32>(p[2]) << 8) | p[3];
}
void s_vPutBigEndian(U32 u32Value, U8* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<U8>(u32Value >> (24 - 8 * i));
}

// Opens only what is closed, so it can be called before each ping. If the index fails to open, the
// data file stays open and the next call tries the index alone.
BOOLEAN s_bOpenRecording() {
  if (s_pDataFile == nullptr) {
    s_pDataFile = U_MMC_psBufferedOpen(S_SYNTHSIM_pcDataFile(), "rb", nullptr, RECORDING_BUFFER_BYTES);
    if (s_pDataFile == nullptr) return FALSE;
    s_nDataFileSize = -1;
    // Finds the size by seeking to the end; the data file is then put back to its start.
    if (U_MMC_nBufferedSeek(s_pDataFile, 0, 2) == 0) s_nDataFileSize = U_MMC_nBufferedTell(s_pDataFile);
    U_MMC_nBufferedSeek(s_pDataFile, 0, 0);
  }
  if (s_pIndexFile == nullptr) {
    s_pIndexFile = U_MMC_psBufferedOpen(S_SYNTHSIM_pcIndexFile(), "rb", nullptr, RECORDING_BUFFER_BYTES);
    if (s_pIndexFile == nullptr) return FALSE;
  }
  return TRUE;
}

// Skipped records of the present pass through the index: how many, and the first one.
struct SkippedRecords {
  U32 u32Count = 0;
  U32 u32FirstOffset = 0;
  // Points at string literals, so it stays valid without a copy; a text built in a local buffer
  // would not.
  const char* pcFirstWhy = nullptr;
  // Zero at the end of a pass marks the recording as unplayable, which limits the logging in
  // s_vEndPass.
  U32 u32Played = 0;  // records played in the pass
};
SkippedRecords s_Pass;
// Set once a pass without a playable record was logged: the next ones are not, until a record
// plays or the recording is opened again.
BOOLEAN s_bUnplayableLogged = FALSE;

void s_vNoteSkipped(U32 u32Offset, const char* pcWhy) {
  if (s_Pass.u32Count++ == 0) {
    s_Pass.u32FirstOffset = u32Offset;
    s_Pass.pcFirstWhy = pcWhy;
  }
}

// At the end of a pass: one line for all the records it skipped.
void s_vEndPass() {
  const bool bUnplayable = s_Pass.u32Played == 0;
  // A pass that played something reports its skipped records each time; a wholly unplayable
  // recording is reported once, or the log would fill with the same line.
  if (s_Pass.u32Count > 0 && !(bUnplayable && s_bUnplayableLogged)) {
    log_me("[%d]%s: %u records skipped in this pass of the recording, the first at %u: %s", __LINE__,
           "S_SYNTHSIM_fSynthesizeReturn", static_cast<unsigned>(s_Pass.u32Count),
           static_cast<unsigned>(s_Pass.u32FirstOffset), s_Pass.pcFirstWhy);
    if (bUnplayable) s_bUnplayableLogged = TRUE;
  }
  // Reset even when nothing was logged, so the next pass counts from zero.
  s_Pass = SkippedRecords{};
}

// The next record offset; at the end of the index (or past the data) both files start over
// and *pbWrapped is set.
BOOLEAN s_bNextOffset(U32* pu32Offset, bool* pbWrapped) {
  // Two tries: the second reads the first entry after reopening. If that fails too, the index is
  // empty or does not fit the data, and the caller gets FALSE.
  for (int nTry = 0; nTry < 2; ++nTry) {
    U8 au8[4];
    const int nGot = U_MMC_nBufferedRead(au8, 4, s_pIndexFile);
    if (nGot == 4) {
      *pu32Offset = s_u32BigEndian(au8);
      // An offset at or past the end of the data is handled like the end of the index, so entries
      // after it are not read.
      if (s_nDataFileSize < 0 || *pu32Offset < static_cast<U32>(s_nDataFileSize)) return TRUE;
    }
    // Both files start over; they are opened afresh, as a buffered reader that has hit the
    // end of a file can take a seek to its first block for a block it no longer holds.
    s_vEndPass();
    *pbWrapped = true;
    if (s_pDataFile != nullptr) U_MMC_nBufferedClose(s_pDataFile);
    if (s_pIndexFile != nullptr) U_MMC_nBufferedClose(s_pIndexFile);
    s_pDataFile = nullptr;
    s_pIndexFile = nullptr;
    // On failure a pointer may be left null; callers must not read on, and the next ping tries to
    // open again.
    if (!s_bOpenRecording()) return FALSE;
  }
  return FALSE;
}

// Reads the record at u32Offset into pPing; FALSE when it is unusable (and then skipped).
BOOLEAN s_bReadRecord(U32 u32Offset, PING_DESCRIPTOR* pPing) {
  U8 au8Header[SIM_RECORD_HEADER_BYTES];
  // Descriptor fields are filled in only after the samples have been read, so a skipped record
  // leaves them alone, though a short read may already have changed the sample buffer.
  if (U_MMC_nBufferedSeek(s_pDataFile, static_cast<int>(u32Offset), 0) != 0 ||
      U_MMC_nBufferedRead(au8Header, SIM_RECORD_HEADER_BYTES, s_pDataFile) != static_cast<int>(SIM_RECORD_HEADER_BYTES)) {
    s_vNoteSkipped(u32Offset, "record cut short");
    return FALSE;
  }
  // The header has to pass S_SYNTHSIM_pcRecordFault before its values are used: the sample count
  // sets how much is read into the ping's buffer, and the beam indexes aMap.
  SIM_RECORD_HEADER h;
  S_SYNTHSIM_vDecodeRecordHeader(au8Header, &h);
  // One bad record must not reset the unit on every simulated ping: it is skipped instead.
  if (const char* pcFault = S_SYNTHSIM_pcRecordFault(&h)) {
    s_vNoteSkipped(u32Offset, pcFault);
    return FALSE;
  }
  // A record without samples is valid and needs no read.
  if (h.u32NumberOfSamples > 0 &&
      U_MMC_nBufferedRead(pPing->pu8RawSonarData, static_cast<int>(h.u32NumberOfSamples), s_pDataFile) !=
          static_cast<int>(h.u32NumberOfSamples)) {
    s_vNoteSkipped(u32Offset, "record cut short");
    return FALSE;
  }
  // Translates stored beam numbers: 3, which the recording writer uses for plumbview, becomes 4,
  // and 2 becomes 0. The fault check keeps the index in range.
  constexpr BEAM aMap[5] = {0, 1, 0, 4, 4};
  pPing->Beam = aMap[h.u8Beam];
  pPing->u32TransmitFrequencyHertz = h.u32TransmitFrequencyHertz;
  pPing->Location.s32LongitudeMM = h.s32LongitudeMM;
  pPing->Location.s32LatitudeMM = h.s32LatitudeMM;
  pPing->u8TransmitCycles = h.u8TransmitCycles;
  pPing->u8TransmitPower = h.u8TransmitPower;
  pPing->u32NumberOfSamples = h.u32NumberOfSamples;
  pPing->u32SamplePeriodMicroSeconds = h.u32SamplePeriodMicroSeconds;
  ++s_Pass.u32Played;
  // A playable record allows a later unplayable pass to be logged again.
  s_bUnplayableLogged = FALSE;
  return TRUE;
}

}  // namespace

// A 32-bit xorshift generator. State 0 would stay 0 for good, so it is replaced by a constant.
// Results run from 0 to u32Range - 1; a range of 0 gives 0 but still advances the state.
U32 S_SYNTHSIM_u32Random(SYNTH_RANDOM* r, U32 u32Range) {
  U32 x = r->u32State != 0 ? r->u32State : 0x9E3779B9u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  r->u32State = x;
  return u32Range == 0 ? 0 : x % u32Range;
}

// The header is 23 packed bytes, with multi-byte values big-endian: beam at 0, frequency at 1,
// longitude at 5, latitude at 9, cycles at 13, power at 14, sample count at 15 and period at 19.
// Reading byte by byte avoids unaligned access.
void S_SYNTHSIM_vDecodeRecordHeader(const U8* b, SIM_RECORD_HEADER* h) {
  h->u8Beam = b[0];
  h->u32TransmitFrequencyHertz = s_u32BigEndian(b + 1);
  h->s32LongitudeMM = static_cast<S32>(s_u32BigEndian(b + 5));
  h->s32LatitudeMM = static_cast<S32>(s_u32BigEndian(b + 9));
  h->u8TransmitCycles = b[13];
  h->u8TransmitPower = b[14];
  h->u32NumberOfSamples = s_u32BigEndian(b + 15);
  h->u32SamplePeriodMicroSeconds = s_u32BigEndian(b + 19);
}

// Mirrors S_SYNTHSIM_vDecodeRecordHeader byte for byte; changing one alone makes existing
// recordings unreadable.
void S_SYNTHSIM_vEncodeRecordHeader(const SIM_RECORD_HEADER* h, U8* b) {
  b[0] = h->u8Beam;
  s_vPutBigEndian(h->u32TransmitFrequencyHertz, b + 1);
  s_vPutBigEndian(static_cast<U32>(h->s32LongitudeMM), b + 5);
  s_vPutBigEndian(static_cast<U32>(h->s32LatitudeMM), b + 9);
  b[13] = h->u8TransmitCycles;
  b[14] = h->u8TransmitPower;
  s_vPutBigEndian(h->u32NumberOfSamples, b + 15);
  s_vPutBigEndian(h->u32SamplePeriodMicroSeconds, b + 19);
}

// These paths must agree with the ones S_SONREC_vMakeDefaultRecordings writes.
const char* S_SYNTHSIM_pcDataFile() {
  return MODEL_bIceModel() ? "/usr/tessil/SONARSIM/2D_ICE.SON" : "/usr/tessil/SONARSIM/PVREV2.SON";
}
const char* S_SYNTHSIM_pcIndexFile() {
  return MODEL_bIceModel() ? "/usr/tessil/SONARSIM/2D_ICE.IDX" : "/usr/tessil/SONARSIM/PVREV2.IDX";
}

// Can be called with nothing open. The pass counters are dropped without a log line, and the next
// playback starts at the first record.
void S_SYNTHSIM_vCloseRecording() {
  if (s_pDataFile != nullptr) U_MMC_nBufferedClose(s_pDataFile);
  if (s_pIndexFile != nullptr) U_MMC_nBufferedClose(s_pIndexFile);
  s_pDataFile = nullptr;
  s_pIndexFile = nullptr;
  s_Pass = SkippedRecords{};
  s_bUnplayableLogged = FALSE;
}

// Returns the first fault found, or null for a playable header. The recording lister uses it as
// well, so both judge records alike.
const char* S_SYNTHSIM_pcRecordFault(const SIM_RECORD_HEADER* h) {
  if (h->u8Beam > BEAM_PLUMBVIEW) return "Invalid simulation Beam number";
  if (h->u32NumberOfSamples > COPROC_MAX_SAMPLES) return "Invalid Simulation sample size";
  if (h->u32SamplePeriodMicroSeconds == 0 || h->u32SamplePeriodMicroSeconds > SIM_MAX_SAMPLE_PERIOD_US)
    return "Invalid simulation sample period";
  return nullptr;
}

// Plays the next usable record into pPing. The result is 0 on this path even on success, since
// records carry no depth. A null pPing only moves the generator's clock on.
float S_SYNTHSIM_fSynthesizeReturn(PING_DESCRIPTOR* pPing) {
  H_COPROC_vReadAdcInputs();
  if (pPing == nullptr) return fSynthesizeReturn(nullptr);
  if (!s_bOpenRecording()) return 0.0f;
  // The index is walked at most once round per call (and at most 100,000 entries), so a
  // recording without one good record cannot hold the ping task here.
  U32 u32Offset = 0;
  int nWraps = 0;
  for (U32 u32Tries = 0; u32Tries < 100000; ++u32Tries) {
    bool bWrapped = false;
    if (!s_bNextOffset(&u32Offset, &bWrapped)) return 0.0f;
    // The first start-over ends the pass this call began in; a second one means a whole pass
    // without a playable record.
    if (bWrapped && ++nWraps > 1) return 0.0f;
    // The reason has already been noted for the pass summary, so the loop just moves to the next
    // entry.
    if (!s_bReadRecord(u32Offset, pPing)) continue;
    T_N_PINGPOOL_vFetchLocation(&pPing->Location);
    pPing->bSimulated = FALSE;
    return 0.0f;
  }
  return 0.0f;
}

float fGetCurrentDepthAndHardness(BEAM Beam, U32 u32Count, U8* pu8Hardness, float* pfSlope) {
  // Finds the first section at or after the count, so the scene lies between sections i - 1 and i.
  // Only count 0 gives i = 0, which has no section before it.
  U32 i = 0;
  while (i < 19 && DepthData[i].u32PingCount < u32Count) ++i;
  auto offset = [Beam](const SIM_DEPTH_SECTION& s) {
    return Beam == BEAM_FLANKVIEW_LEFT ? s.fLeftOffset : Beam == BEAM_FLANKVIEW_RIGHT ? s.fRightOffset : 0.0f;
  };
  const SIM_DEPTH_SECTION& to = DepthData[i];
  if (i == 0) {
    if (pu8Hardness != nullptr) *pu8Hardness = to.u8Hardness;
    if (pfSlope != nullptr) *pfSlope = 0.0f;
    return to.fDepthMetres + offset(to);
  }
  const SIM_DEPTH_SECTION& from = DepthData[i - 1];
  const double dPhase = std::numbers::pi * (static_cast<double>(u32Count) - from.u32PingCount) /
                        (static_cast<double>(to.u32PingCount) - from.u32PingCount);
  // Cosine easing, which levels off at both ends so sections join without a kink. Count 1250 is
  // halfway from 1100 to 1400: the factor is 0.5, the depth 4.25 m, the hardness 151 and the slope
  // 2.5, positive where the bottom rises.
  const double dFactor = (1.0 - std::cos(dPhase)) / 2.0;
  const float fFrom = from.fDepthMetres + offset(from);
  const float fTo = to.fDepthMetres + offset(to);
  if (pu8Hardness != nullptr)
    *pu8Hardness = static_cast<U8>(from.u8Hardness + (to.u8Hardness - from.u8Hardness) * dFactor);
  if (pfSlope != nullptr) *pfSlope = static_cast<float>(std::sin(dPhase) * (fFrom - fTo));
  return static_cast<float>(fFrom + (fTo - fFrom) * dFactor);
}

void vSearchAndAddFish(PING_DESCRIPTOR* p, U32 u32Prev, U32 u32Count, const SIM_FISH* pTable, U32 u32Length) {
  const float fW = p->Beam == BEAM_LOW_FREQUENCY ? 30.0f : p->Beam == BEAM_HIGH_FREQUENCY ? 20.0f : 10.0f;
  const U32 n = p->u32NumberOfSamples;
  const U32 u32Period = std::max<U32>(p->u32SamplePeriodMicroSeconds, 1);
  const U32 u32Speed = g_u32SpeedOfSoundInWater != 0 ? g_u32SpeedOfSoundInWater : 1463;
  for (U32 f = 0; f < u32Length; ++f) {
    const SIM_FISH& fish = pTable[f];
    // Counts either side within which the fish shows, growing with depth like a beam's cone. The
    // 200 kHz fish at 1.9 m has 0.5 + 20 * 1.9 = 38.5, so it shows from count 382 to 458.
    const float fLimit = 0.5f + fW * fish.fDepthMetres;
    const float fOff = std::fabs(static_cast<float>(u32Count) - static_cast<float>(fish.u32PingCount));
    if (fOff > fLimit) continue;
    // Each count stands for 2 cm along the track. The slant range grows with that distance and
    // bends the echo into an arch: 38 counts off, the fish at 1.9 m appears at about 2.05 m.
    const float fAcross = 0.02f * fOff;
    const float fSlant = std::sqrt(fish.fDepthMetres * fish.fDepthMetres + fAcross * fAcross);
    const S32 s32Start = static_cast<S32>(s_fSamplesAt(fSlant, u32Period));
    // Echo length grows with fish size: size 0 lasts about 239 microseconds at 1463 m/s and size 2
    // about 399.
    const double dMicros = (fish.u8Size + 3) * 116666.67 / u32Speed;
    const S32 s32Length = std::max<S32>(static_cast<S32>(std::lround(dMicros / u32Period)), 1);
    // 120 right over the fish, falling to 0 at the limit, where the clamp below still leaves a 1.
    const S32 s32Level = static_cast<S32>((fLimit / 2.0f + (fLimit - fOff) * 120.0f) / fLimit);
    for (S32 j = 0; j < s32Length; ++j) {
      const S32 s = s32Start + j;
      if (s < 0 || static_cast<U32>(s) >= n || p->pu8RawSonarData[s] != 0) continue;
      // Ramps up and down in fifths, so short echoes do not reach full level: four samples get 1,
      // 2, 2 and 1 fifths.
      const S32 s32Ramp = std::min({j + 1, s32Length - j, 5});
      p->pu8RawSonarData[s] = static_cast<U8>(std::clamp(s32Level * s32Ramp / 5, 1, 255));
    }
    // True on the one ping that reaches or crosses the fish's count. Equal counts report nothing,
    // so S_SYNTHSIM_vRenderRawBeam, which passes the same count twice, yields no targets.
    const BOOLEAN bPassed = u32Prev < fish.u32PingCount && fish.u32PingCount <= u32Count;
    FISH_TARGET_LIST& list = p->SimulatedFishList;
    // With a full list the fish is still drawn but not reported.
    if (bPassed && list.u8NumberOfTargets < FISH_TARGETS_PER_LIST) {
      FISH_TARGET& t = list.target[list.u8NumberOfTargets++];
      t = FISH_TARGET{};
      t.u32DepthInSamples = static_cast<U32>(s32Start + s32Length / 2);
      t.u8Size = fish.u8Size;
      t.u8Peak = 120;
      t.beam = p->Beam;
      // Only the down beams' fish get fish symbols.
      t.bIgnoreThisFish = p->Beam <= BEAM_HIGH_FREQUENCY ? FALSE : TRUE;
    }
  }
}

float S_SYNTHSIM_fRenderScene(PING_DESCRIPTOR* p, U32 u32Prev, U32 u32Count, SYNTH_RANDOM* r) {
  if (p->Beam > BEAM_PLUMBVIEW) s_vFatal(__LINE__, "Invalid beam");
  // Also limits the memset below and the drawing steps, which take their bound from the
  // descriptor.
  const U32 n = std::min(p->u32NumberOfSamples, COPROC_MAX_SAMPLES);
  p->u32NumberOfSamples = n;
  // Clearing must come first: some steps raise levels and others fill only zero samples, so
  // leftovers of an earlier ping would show through.
  std::memset(p->pu8RawSonarData, 0, n);
  p->SimulatedFishList.bSimulatedFishList = TRUE;
  p->SimulatedFishList.u8NumberOfTargets = 0;

  U8 u8Hardness = 0;
  float fSlope = 0.0f;
  const float fDepth = fGetCurrentDepthAndHardness(p->Beam, u32Count, &u8Hardness, &fSlope);
  p->fDepthMetres = fDepth;
  // The bottom goes in before the fish and bait balls, which leave occupied samples alone.
  s_vBottom(p, fDepth, u8Hardness, fSlope, r);
  switch (p->Beam) {
    case BEAM_LOW_FREQUENCY:
      vSearchAndAddFish(p, u32Prev, u32Count, s_aFish200kHz, std::size(s_aFish200kHz));
      vSearchAndAddFish(p, u32Prev, u32Count, s_aFish83kHz, std::size(s_aFish83kHz));
      break;
    case BEAM_FLANKVIEW_LEFT: vSearchAndAddFish(p, u32Prev, u32Count, s_aFishLeft, std::size(s_aFishLeft)); break;
    case BEAM_FLANKVIEW_RIGHT: vSearchAndAddFish(p, u32Prev, u32Count, s_aFishRight, std::size(s_aFishRight)); break;
    default: vSearchAndAddFish(p, u32Prev, u32Count, s_aFish200kHz, std::size(s_aFish200kHz)); break;
  }
  s_vBaitBalls(p, u32Count, r);
  s_vThermocline(p, u32Count, fDepth, r);
  s_vWeed(p, u32Count, fDepth, r);
  s_vSurfaceClutter(p, r);
  return fDepth;
}

// Renders one beam for callers without a descriptor, using a temporary one that borrows pu8Raw.
// The caller must provide room for u32Samples bytes, or COPROC_MAX_SAMPLES if that is less.
void S_SYNTHSIM_vRenderRawBeam(U8 u8Beam, U32 u32FrequencyHertz, U32 u32SceneCount, U32 u32Samples, U8* pu8Raw,
                               U32* pu32Random) {
  PING_DESCRIPTOR ping{};
  // An unknown beam is drawn as the high-frequency one, so the fatal check in
  // S_SYNTHSIM_fRenderScene is not reached from here.
  ping.Beam = u8Beam <= BEAM_PLUMBVIEW ? u8Beam : BEAM_HIGH_FREQUENCY;
  ping.u32TransmitFrequencyHertz = u32FrequencyHertz;
  ping.u32SamplePeriodMicroSeconds = COPROC_SAMPLE_PERIOD_US;
  ping.u32NumberOfSamples = u32Samples;
  ping.pu8RawSonarData = pu8Raw;
  SYNTH_RANDOM r{*pu32Random};
  S_SYNTHSIM_fRenderScene(&ping, u32SceneCount % SIM_SCENE_COUNTS, u32SceneCount % SIM_SCENE_COUNTS, &r);
  *pu32Random = r.u32State;
  // Works in place, after the scene is complete, because the scene's levels are drawn with the
  // gain already in them.
  S_TVG_ReverseTvgSonar(&ping, pu8Raw, pu8Raw);
}

float fSynthesizeReturn(PING_DESCRIPTOR* pPing) {
  const U64 u64Now = L_CLOCK_qwGetTimeInMillis();
  if (!s_bClockStarted) {
    s_u64LastClockMs = u64Now;
    s_bClockStarted = TRUE;
  }
  // Whole tenths only; the rest of the elapsed time counts towards the next call.
  const U64 u64Tenths = (u64Now - s_u64LastClockMs) / 100;
  // Advances by the whole tenths counted, not to the present time: after 250 ms it moves 200 ms
  // and the other 50 ms carry over.
  s_u64LastClockMs += u64Tenths * 100;
  // Reduced before adding, so a long pause cannot overflow the counter and one subtraction is
  // enough. The counter may rest on SIM_SCENE_COUNTS itself.
  s_u32PingCounter += static_cast<U32>(u64Tenths % SIM_SCENE_COUNTS);
  while (s_u32PingCounter > SIM_SCENE_COUNTS) s_u32PingCounter -= SIM_SCENE_COUNTS;
  // The clock has moved on by now, so the scene keeps its pace even without a ping to fill.
  if (pPing == nullptr) return 0.0f;

  constexpr U32 GENERATED_SAMPLES = 2048;
  // A period set by the caller is kept; only 0 is replaced, as sample positions depend on it.
  if (pPing->u32SamplePeriodMicroSeconds == 0) pPing->u32SamplePeriodMicroSeconds = COPROC_SAMPLE_PERIOD_US;
  pPing->u32NumberOfSamples = GENERATED_SAMPLES;
  const BEAM b = pPing->Beam <= BEAM_PLUMBVIEW ? pPing->Beam : BEAM_HIGH_FREQUENCY;
  pPing->Beam = b;
  const float fDepth = S_SYNTHSIM_fRenderScene(pPing, s_au32PreviousCount[b], s_u32PingCounter, &s_Random);
  S_TVG_ReverseTvgSonar(pPing, pPing->pu8RawSonarData, pPing->pu8RawSonarData);
  // Updated after rendering, because the scene needs the old value to tell which fish were passed
  // since this beam's last ping.
  s_au32PreviousCount[b] = s_u32PingCounter;
  T_N_PINGPOOL_vFetchLocation(&pPing->Location);
  pPing->bSimulated = TRUE;
  return fDepth;
}
