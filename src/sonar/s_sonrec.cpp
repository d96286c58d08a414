// Sonar recordings of the simulated water column: the writer (host tool and host platform
// set-up, before the sonar tasks run) and the lister of the host tool.
#include "sonar/s_sonrec.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/plat_fs.h"
#include "drivers/h_coproc.h"
#include "sonar/s_coproc.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_tvg.h"
#include "sonar/s_water.h"
#include "system/lm_log.h"

namespace {

// One beam of a recording's cycle.
struct RecordedBeam {
  // Differs from the scene beam in the plumbview row: that beam is stored as 3, which playback's
  // aMap turns into beam 4, so the two tables have to change together.
  U8 u8StoredBeam;  // the beam number the record carries
  U8 u8SceneBeam;   // the beam of the scene it shows
  U32 u32FrequencyHertz;
  U8 u8Cycles;
  U8 u8Power;
};

// Each cycle writes one record per row, in this order, and the rows of a cycle share one scene
// count.
constexpr RecordedBeam s_aOpenWater[] = {
    {1, 1, 200000, 8, 1}, {0, 0, 83000, 8, 2}, {3, BEAM_PLUMBVIEW, 455000, 18, 3}};
constexpr RecordedBeam s_aIce[] = {{1, 1, 200000, 8, 1}};

// Listening reaches well past the bottom, so its multiples show.
constexpr float LISTEN_FACTOR = 2.5f;
// Takes over in less than 4 m of water: at 3 m the factor gives 7.5 m, so 10 m are recorded.
constexpr float LISTEN_MINIMUM_METRES = 10.0f;
// The boat's drift along the recording, Mercator metres per tenth of a second.
constexpr S32 DRIFT_EAST = 1;
constexpr S32 DRIFT_NORTH = 1;
constexpr S32 START_EAST = 1800000;
constexpr S32 START_NORTH = 5600000;

bool s_bPut(FILE* p, const void* pv, size_t n) { return std::fwrite(pv, 1, n, p) == n; }

U32 s_u32BigEndian(const U8* p) {
  return (static_cast<U32>(p[0]) << 24) | (static_cast<U32>(p[1]) << 16) | (static_cast<U32>(p[2]) << 8) | p[3];
}

bool s_bMissing(const char* pcUnitPath) {
  struct stat st {};
  return PLAT_stat(pcUnitPath, &st) != 0;
}

// The final names are touched only after the records are written and both files have closed
// without error, because a full disk may not show until fclose flushes. Parent directories are
// made for the .SON path alone, so the .IDX belongs in the same directory.
bool s_bMake(const char* pcSon, const char* pcIdx, BOOLEAN bIce) {
  const std::string son = PLAT_sResolve(pcSon), idx = PLAT_sResolve(pcIdx);
  PLAT_vMakeParents(son);
  // Written under temporary names first, so a cut-short run leaves no half recording.
  const std::string sonTmp = son + ".tmp", idxTmp = idx + ".tmp";
  FILE* pSon = std::fopen(sonTmp.c_str(), "wb");
  FILE* pIdx = std::fopen(idxTmp.c_str(), "wb");
  const SONREC_PLAN plan = S_SONREC_DefaultPlan(bIce);
  bool bOk = pSon != nullptr && pIdx != nullptr && S_SONREC_bWrite(&plan, pSon, pIdx);
  // The close stands before && so that it runs even when writing has already failed.
  if (pSon != nullptr) bOk = std::fclose(pSon) == 0 && bOk;
  if (pIdx != nullptr) bOk = std::fclose(pIdx) == 0 && bOk;
  bOk = bOk && std::rename(sonTmp.c_str(), son.c_str()) == 0 && std::rename(idxTmp.c_str(), idx.c_str()) == 0;
  if (!bOk) {
    std::remove(sonTmp.c_str());
    std::remove(idxTmp.c_str());
  }
  return bOk;
}

}  // namespace

SONREC_PLAN S_SONREC_DefaultPlan(BOOLEAN bIce) {
  // One pass over the scene: 7200 counts at a step of 8 make 900 cycles, the last at count 7192.
  // The fixed seeds make repeated runs start from the same random state.
  return SONREC_PLAN{bIce, SIM_SCENE_COUNTS / 8, 8, 0, bIce ? 0x1CE5EEDu : 0x0FE11u};
}

BOOLEAN S_SONREC_bWrite(const SONREC_PLAN* pPlan, FILE* pSon, FILE* pIdx) {
  // The renderer is set before the first H_COPROC_vRenderModelBeam call and stays set on return.
  // The ice mode is put back at the end, after a failed write too, since the loops stop through
  // bOk and do not return.
  H_COPROC_vSetModelScene(S_SYNTHSIM_vRenderRawBeam);
  const TVG_MODES saved = S_TVG_CurrentModes();
  S_TVG_vSetIceMode(pPlan->bIce);
  const RecordedBeam* pBeams = pPlan->bIce ? s_aIce : s_aOpenWater;
  const size_t nBeams = pPlan->bIce ? std::size(s_aIce) : std::size(s_aOpenWater);
  U32 u32Random = pPlan->u32Seed != 0 ? pPlan->u32Seed : 1;
  U32 u32Offset = 0;
  std::vector<U8> samples(COPROC_MAX_SAMPLES);
  bool bOk = true;
  for (U32 k = 0; k < pPlan->u32Cycles && bOk; ++k) {
    // A plan longer than the scene starts it again, while the position below drifts on with the
    // unreduced count.
    const U32 u32Count = (k * pPlan->u32CountStep) % SIM_SCENE_COUNTS;
    for (size_t b = 0; b < nBeams && bOk; ++b) {
      const RecordedBeam& beam = pBeams[b];
      const float fDepth = fGetCurrentDepthAndHardness(beam.u8SceneBeam, u32Count, nullptr, nullptr);
      const float fListen = std::max(LISTEN_MINIMUM_METRES, fDepth * LISTEN_FACTOR);
      // Time there and back in microseconds, divided by the sample period. At count 0 the bottom
      // lies at 4.8 m, so 12 m are listened to, which takes about 16,405 microseconds at 1463 m/s.
      U32 u32Samples = static_cast<U32>(fListen * 2000000.0f / g_u32SpeedOfSoundInWater / COPROC_SAMPLE_PERIOD_US);
      // Keeps the count within the samples buffer; the plan can only lower it further.
      u32Samples = std::min(u32Samples, COPROC_MAX_SAMPLES);
      if (pPlan->u32MaxSamples != 0) u32Samples = std::min(u32Samples, pPlan->u32MaxSamples);
      H_COPROC_vRenderModelBeam(beam.u8SceneBeam, beam.u32FrequencyHertz, beam.u8Cycles, u32Count, u32Samples,
                                samples.data(), &u32Random);
      const SIM_RECORD_HEADER h{beam.u8StoredBeam,
                                beam.u32FrequencyHertz,
                                START_EAST + DRIFT_EAST * static_cast<S32>(k * pPlan->u32CountStep),
                                START_NORTH + DRIFT_NORTH * static_cast<S32>(k * pPlan->u32CountStep),
                                beam.u8Cycles,
                                beam.u8Power,
                                u32Samples,
                                COPROC_SAMPLE_PERIOD_US};
      U8 au8Header[SIM_RECORD_HEADER_BYTES];
      S_SYNTHSIM_vEncodeRecordHeader(&h, au8Header);
      const U8 au8Offset[4] = {U8(u32Offset >> 24), U8(u32Offset >> 16), U8(u32Offset >> 8), U8(u32Offset)};
      // The first write that fails skips the others and ends both loops.
      bOk = s_bPut(pIdx, au8Offset, 4) && s_bPut(pSon, au8Header, sizeof au8Header) &&
            s_bPut(pSon, samples.data(), u32Samples);
      // Must match the bytes just written, one per sample, as the next index entry is taken from
      // it.
      u32Offset += static_cast<U32>(sizeof au8Header + u32Samples);
    }
  }
  S_TVG_vSetIceMode(saved.bIceMode);
  return bOk ? TRUE : FALSE;
}

void S_SONREC_vMakeDefaultRecordings(void) {
  const struct {
    const char* pcSon;
    const char* pcIdx;
    BOOLEAN bIce;
  } aDefaults[] = {{"/usr/tessil/SONARSIM/PVREV2.SON", "/usr/tessil/SONARSIM/PVREV2.IDX", FALSE},
                   {"/usr/tessil/SONARSIM/2D_ICE.SON", "/usr/tessil/SONARSIM/2D_ICE.IDX", TRUE}};
  for (const auto& d : aDefaults) {
    // If either file is missing both are written again, since an index fits only the data it was
    // made with.
    if (!s_bMissing(d.pcSon) && !s_bMissing(d.pcIdx)) continue;
    if (!s_bMake(d.pcSon, d.pcIdx, d.bIce)) log_me("[%d]%s: could not write %s", __LINE__, __func__, d.pcSon);
  }
}

// Offsets come from the index if there is one; otherwise each record's length leads to the next,
// starting at 0. pSon must be seekable, as its size is found by seeking to the end.
BOOLEAN S_SONREC_bDump(FILE* pSon, FILE* pIdx, FILE* pOut) {
  if (pSon == nullptr) return FALSE;
  std::fseek(pSon, 0, SEEK_END);
  const long nSize = std::ftell(pSon);
  U32 u32Records = 0, u32Bad = 0;
  long nNext = 0;
  for (U32 n = 0;; ++n) {
    long nOffset = nNext;
    if (pIdx != nullptr) {
      U8 au8[4];
      if (std::fread(au8, 1, 4, pIdx) != 4) break;
      nOffset = static_cast<long>(s_u32BigEndian(au8));
    } else if (nOffset >= nSize) {
      break;
    }
    U8 au8Header[SIM_RECORD_HEADER_BYTES];
    SIM_RECORD_HEADER h{};
    const bool bHeader = nOffset < nSize && std::fseek(pSon, nOffset, SEEK_SET) == 0 &&
                         std::fread(au8Header, 1, sizeof au8Header, pSon) == sizeof au8Header;
    if (bHeader) S_SYNTHSIM_vDecodeRecordHeader(au8Header, &h);
    // Compares the length the header claims with the file size, so a record with its samples cut
    // off counts as unreadable.
    const bool bWhole = bHeader && nOffset + static_cast<long>(SIM_RECORD_HEADER_BYTES + h.u32NumberOfSamples) <= nSize;
    if (!bWhole) {
      std::fprintf(pOut, "#%u @%ld unreadable\n", n, nOffset);
      ++u32Bad;
      // Without an index the next offset depends on this record's length, which is not known, so
      // the walk ends. With one, the next entry is still tried.
      if (pIdx == nullptr) break;
      continue;
    }
    // A record that playback would skip is still counted as readable; the same
    // S_SYNTHSIM_pcRecordFault test marks it.
    std::fprintf(pOut, "#%u @%ld beam %u freq %u lon %d lat %d cycles %u power %u samples %u period %u%s\n", n,
                 nOffset, h.u8Beam, h.u32TransmitFrequencyHertz, h.s32LongitudeMM, h.s32LatitudeMM,
                 h.u8TransmitCycles, h.u8TransmitPower, h.u32NumberOfSamples, h.u32SamplePeriodMicroSeconds,
                 S_SYNTHSIM_pcRecordFault(&h) != nullptr ? " (skipped in playback)" : "");
    ++u32Records;
    nNext = nOffset + static_cast<long>(SIM_RECORD_HEADER_BYTES + h.u32NumberOfSamples);
  }
  std::fprintf(pOut, "%u records, %u unreadable, %ld bytes\n", u32Records, u32Bad, nSize);
  return u32Records > 0 ? TRUE : FALSE;
}
