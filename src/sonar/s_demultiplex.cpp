// Splits a sonar coprocessor return into a ping descriptor and tells from the echoed sequence
// which beam it belongs to. Runs on the ping task (and once on the start-up task for the
// transducer detection).
#include "sonar/s_demultiplex.h"

#include <algorithm>
#include <cstring>

#include "system/fourcharid.h"
#include "system/h_database.h"

namespace {

// Picks a return block apart and names its beam from two echoed values, the first pulse's
// frequency in kHz and the receive enable byte. The caller takes the echoed sequence out first,
// passes it to one of the two convert functions, and uses the data pointer to unpack a receive
// channel. Each convert function reads the live settings, runs its classifier and hands the beam
// to the descriptor filler. The classifiers get their settings as arguments, and nothing is kept
// here between calls.
constexpr U8 RXENABLE_SECOND_RECEIVER = 1 << 2;  // set: the return came in on the narrow side
constexpr U8 RXENABLE_THIRD_RECEIVER = 1 << 4;   // set too: no beam this program can place

// Beam of a return above the high frequency, from its receive enable bits.
BEAM s_beamAboveHighFrequency(U8 bRxEnable, U8 u8Transducer, BEAM beamWhenNarrowClear) {
  const bool bPlumbview = S_DEMULTIPLEX_bPlumbviewTransducer(u8Transducer);
  // Enable 251 has bit 2 clear and gives the low-frequency beam or the caller's; 239 has bit 2 set
  // and bit 4 clear and gives the plumbview or right side beam; 253 has both set and gives
  // BEAM_NONE.
  if (bRxEnable & RXENABLE_SECOND_RECEIVER) {
    if (bRxEnable & RXENABLE_THIRD_RECEIVER) return BEAM_NONE;
    return bPlumbview ? BEAM_PLUMBVIEW : BEAM_FLANKVIEW_RIGHT;
  }
  return bPlumbview ? BEAM_LOW_FREQUENCY : beamWhenNarrowClear;
}

}  // namespace

BOOLEAN S_DEMULTIPLEX_bExtractTxSequence(const U8* pau8ReceivedCoprocData, TX_SEQUENCE* pTxSequence,
                                         const U8** ppau8StartOfData) {
  // The echo is copied and so outlives the block, while *ppau8StartOfData points into the block
  // and is valid just as long as that buffer is.
  std::memcpy(pTxSequence, pau8ReceivedCoprocData + COPROC_RETURN_ECHO_OFFSET, sizeof(TX_SEQUENCE));
  *ppau8StartOfData = pau8ReceivedCoprocData + COPROC_RETURN_DATA_OFFSET;
  return TRUE;
}

void S_DEMULTIPLEX_vGetExtractRxData(const U8* pau8StartOfData, U8 u8Channel, U16 u16NoiseSamples,
                                     U32 u32RxSamples, U8* pau8Noise, U8* pau8SonarData) {
  const U8* pFrame = pau8StartOfData + u8Channel;
  if (pau8Noise != nullptr) {
    for (U16 i = 0; i < u16NoiseSamples; ++i) pau8Noise[i] = pFrame[COPROC_FRAME_BYTES * i];
  }
  if (pau8SonarData != nullptr) {
    // With 50 noise frames, the first sample of channel 2 lies at byte 2 + 150 = 152 of the data.
    const U8* pSamples = pFrame + COPROC_FRAME_BYTES * u16NoiseSamples;
    for (U32 i = 0; i < u32RxSamples; ++i) pau8SonarData[i] = pSamples[COPROC_FRAME_BYTES * i];
  }
}

BOOLEAN S_DEMULTIPLEX_bPlumbviewTransducer(U8 u8Transducer) {
  switch (u8Transducer) {
    case 15: case 17: case 18: case 26: case 28: case 30: case 31: case 33: case 35:
      return TRUE;
    default:
      return FALSE;
  }
}

BEAM S_DEMULTIPLEX_beamClassifySideScan(U16 u16FrequencykHz, U8 bRxEnable, U8 u8Transducer,
                                        U32 u32HighFrequencykHz, U32 u32FlankviewOrientation) {
  BEAM beam;
  // With a high frequency of 200, an echoed 200 is the high beam, 83 the low beam, and 455 is
  // decided by the enable bits.
  if (u16FrequencykHz == u32HighFrequencykHz) {
    beam = BEAM_HIGH_FREQUENCY;
  } else if (u16FrequencykHz < u32HighFrequencykHz) {
    return BEAM_LOW_FREQUENCY;  // never swapped
  } else {
    beam = s_beamAboveHighFrequency(bRxEnable, u8Transducer, BEAM_FLANKVIEW_LEFT);
  }
  if (u32FlankviewOrientation == 1) {
    if (beam == BEAM_FLANKVIEW_LEFT) return BEAM_FLANKVIEW_RIGHT;
    if (beam == BEAM_FLANKVIEW_RIGHT) return BEAM_FLANKVIEW_LEFT;
  }
  return beam;
}

BEAM S_DEMULTIPLEX_beamClassifyPlumbview(U16 u16FrequencykHz, U8 bRxEnable, U8 u8Transducer,
                                         U32 u32HighFrequencykHz, U32 u32LowFrequencykHz) {
  if (u16FrequencykHz == u32HighFrequencykHz) return BEAM_HIGH_FREQUENCY;
  if (u16FrequencykHz == u32LowFrequencykHz) return BEAM_LOW_FREQUENCY;
  // Equality has returned above, so this drops lower frequencies that miss the low setting: with
  // 200 and 83, an echoed 50 gives BEAM_NONE, where the side-scan classifier would answer low.
  if (u16FrequencykHz <= u32HighFrequencykHz) return BEAM_NONE;
  if (bRxEnable & RXENABLE_SECOND_RECEIVER) {
    if (bRxEnable & RXENABLE_THIRD_RECEIVER) return BEAM_NONE;
    return S_DEMULTIPLEX_bPlumbviewTransducer(u8Transducer) ? BEAM_PLUMBVIEW : BEAM_FLANKVIEW_RIGHT;
  }
  // With bit 2 clear the transducer does not matter here; this path has no left side beam.
  return BEAM_LOW_FREQUENCY;
}

void S_DEMULTIPLEX_vFillDescriptor(const TX_SEQUENCE* pTxSequence, BEAM Beam, U8 u8Transducer,
                                   PING_DESCRIPTOR* pPing) {
  // Written before the early return so that the caller can recognise an unusable return; the other
  // fields then keep what they held.
  pPing->Beam = Beam;
  if (Beam == BEAM_NONE) return;
  const TX_PULSE& first = pTxSequence->TxPulse[0];
  pPing->u32SamplePeriodMicroSeconds = COPROC_SAMPLE_PERIOD_US;
  pPing->u32TransmitFrequencyHertz = U32{first.u16TxFreq} * 1000;
  pPing->u32NumberOfSamples = std::min<U32>(pTxSequence->u16Samples, COPROC_MAX_SAMPLES);
  pPing->u8TransmitCycles = first.u8TxCycles;
  pPing->u8TransmitPower = 1;
  pPing->u8Transducer = u8Transducer;
}

namespace {

}  // namespace

void vConvertSideScanTxSequenceToPingDescriptor(const TX_SEQUENCE* pTxSequence, PING_DESCRIPTOR* pPing) {
  const U8 u8Transducer = static_cast<U8>(H_DATABASE_u32FetchOr(FCID_SSTS, 0));
  const BEAM beam =
      S_DEMULTIPLEX_beamClassifySideScan(pTxSequence->TxPulse[0].u16TxFreq, pTxSequence->bRxEnable, u8Transducer,
                                         H_DATABASE_u32FetchOr(FCID_CSF2, 0), H_DATABASE_u32FetchOr(FCID_SFVO, 0));
  S_DEMULTIPLEX_vFillDescriptor(pTxSequence, beam, u8Transducer, pPing);
}

void vConvertPVTxSequenceToPingDescriptor(const TX_SEQUENCE* pTxSequence, PING_DESCRIPTOR* pPing) {
  const U8 u8Transducer = static_cast<U8>(H_DATABASE_u32FetchOr(FCID_SSTS, 0));
  const BEAM beam =
      S_DEMULTIPLEX_beamClassifyPlumbview(pTxSequence->TxPulse[0].u16TxFreq, pTxSequence->bRxEnable, u8Transducer,
                                          H_DATABASE_u32FetchOr(FCID_CSF2, 0), H_DATABASE_u32FetchOr(FCID_CSFL, 0));
  S_DEMULTIPLEX_vFillDescriptor(pTxSequence, beam, u8Transducer, pPing);
}
