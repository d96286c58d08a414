// Fills the sonar coprocessor's 247-byte command for each beam combination. The ping task,
// the start-up transducer detection and the factory test call the builders on their own
// threads, each on its own command buffer.
#include "sonar/s_coproc.h"

#include <algorithm>
#include <cstring>

namespace {

// Receive enable bytes and frequency codes written by the builders.
constexpr U8 RXENABLE_DOWN = 253;
constexpr U8 RXENABLE_LF_PAR_HF = 32;
constexpr U8 RXENABLE_SECOND_DOWN = 245;
constexpr U8 RXENABLE_PV_PAR_HF = 237;
constexpr U8 RXENABLE_HIGH_PAR_DOWN = 233;
constexpr U8 RXENABLE_IMAGING_LEFT = 251;
constexpr U8 RXENABLE_IMAGING_OTHER = 239;
constexpr U8 RXENABLE_QVR = 235;
constexpr U8 RXENABLE_TEST_RECEIVER1_HIGH = 249;
constexpr U8 RXFREQ_CODE_SINGLE_DOWN = 13;
constexpr U8 RXFREQ_CODE_HIGH_IMAGING = 12;  // added for imaging pulses of 700 kHz or more

// Transmit output selectors.
constexpr U8 OUTPUT_DOWN = 1;
constexpr U8 OUTPUT_FLANK_LEFT = 2;
constexpr U8 OUTPUT_PV = 4;
constexpr U8 OUTPUT_HIGH = 6;

// Keeps the bandwidth code to two bits, so that codes for several receivers can be packed into one
// byte without touching each other. A value of 5 becomes 1.
U8 s_u8Bw(const COPROC_PULSE* p) { return p->u8Bandwidth & 3; }

// Receive frequency code of a low-frequency down pulse: 0 for 50 kHz class, 2 for 83.
U8 s_u8LFCode(const COPROC_PULSE* pLF) { return pLF->u16FrequencykHz < 60 ? 0 : 2; }

// With bNoTransmit the pulse keeps its frequency and cycles but has no transmit mode, while the
// receive settings stay as for a real ping.
TXMODE s_eMode(TXMODE eMode, BOOLEAN bNoTransmit) { return bNoTransmit ? TXMODE_NONE : eMode; }

void s_vIdlePulse(TX_PULSE* pPulse) { vSetTxPulse(pPulse, 0, 0, TXMODE_NONE, 0, TRUE, 0); }

// Starts sequence k of a command: the fixed fields, all pulses idle, both powers.
TX_SEQUENCE* s_pStartSequence(MULTI_TX* pMultiTx, std::size_t k, TXPOWER ePower0, TXPOWER ePower1,
                              U32 u32NumberOfSamples) {
  // k must be below the sequence count given to s_vClear, and s_vClear must have run first, since
  // it wipes the whole command.
  TX_SEQUENCE* pSeq = &pMultiTx->MultiSonar[k];
  // Builders then fill only the pulses they use; the rest stay idle without further work.
  for (TX_PULSE& pulse : pSeq->TxPulse) s_vIdlePulse(&pulse);
  pSeq->eTxPower0 = ePower0;
  pSeq->eTxPower1 = ePower1;
  pSeq->u8Tx0Level = 0;
  pSeq->u8Tx1Level = 0;
  pSeq->u8PingRate = 0;
  pSeq->u8SampleRate = COPROC_SAMPLE_PERIOD_US;
  pSeq->u16Samples = S_COPROC_u16StoredSamples(u32NumberOfSamples);
  // A default that a builder may replace after this call, as S_COPROC_vBuildTransducerDetectPing
  // does.
  pSeq->u16NoiseSamples = COPROC_NOISE_SAMPLES;
  pSeq->bTxFail = 0;
  return pSeq;
}

// In the bandwidth byte the builders place two-bit codes at bits 0-1, 2-3 and 4-5, according to
// the receivers in use.
void s_vSetReceive(TX_SEQUENCE* pSeq, U8 bRxFrequency, U8 bBandwidth, U8 bRxEnable) {
  pSeq->bRxFrequency = bRxFrequency;
  pSeq->bBandwidth = bBandwidth;
  pSeq->bRxEnable = bRxEnable;
}

void s_vClear(MULTI_TX* pMultiTx, U8 u8Sequences) {
  // Clears the unused sequences too, so nothing from an earlier ping in the same buffer remains in
  // the command.
  std::memset(pMultiTx, 0, sizeof(*pMultiTx));
  pMultiTx->u8NumberOfSequences = u8Sequences;
}

// The first sequence shared by the PV-with-HF builders: PV (DMA, output 4, duty 65) as pulse 0
// and HF (timer, output 1, duty 50) as pulse 1.
void s_vPVParHFSequence(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF, const COPROC_PULSE* pPV,
                        BOOLEAN bNoTransmit) {
  // The power slots do not follow the pulse order: slot 0 takes HF's power and slot 1 PV's, while
  // PV is pulse 0 and HF pulse 1. The sample count is PV's; HF's is not used.
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, 0, pHF->TxPower, pPV->TxPower,
                                       pPV->u32NumberOfSamples);
  vSetTxPulse(&pSeq->TxPulse[0], pPV->u16FrequencykHz, pPV->u8TxCycles,
              s_eMode(TXMODE_DMA, bNoTransmit), OUTPUT_PV, FALSE, 0);
  vSetTxPulse(&pSeq->TxPulse[1], pHF->u16FrequencykHz, pHF->u8TxCycles,
              s_eMode(TXMODE_TIMER, bNoTransmit), OUTPUT_DOWN, TRUE, 0);
  // The PV bandwidth goes to bits 4-5 and HF's to bits 0-1. With PV 2 and HF 1 the byte is 32 + 1
  // = 33.
  s_vSetReceive(pSeq, 3, static_cast<U8>(((s_u8Bw(pPV) << 4) | s_u8Bw(pHF)) & 63),
                RXENABLE_PV_PAR_HF);
}

// A sequence with an imaging pulse pHigh (DMA, output 6, duty 65) as pulse 0 and a down
// pulse pDown (timer, output 1, duty 50) as pulse 1; u8DownCode is the down pulse's receive
// frequency code.
void s_vHighParDownSequence(MULTI_TX* pMultiTx, std::size_t k, const COPROC_PULSE* pDown,
                            const COPROC_PULSE* pHigh, U8 u8DownCode, BOOLEAN bNoTransmit) {
  // As in the PV sequence, power slot 0 belongs to the down pulse although it is pulse 1. The
  // imaging pulse alone sets the number of samples.
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, k, pDown->TxPower, pHigh->TxPower,
                                       pHigh->u32NumberOfSamples);
  vSetTxPulse(&pSeq->TxPulse[0], pHigh->u16FrequencykHz, pHigh->u8TxCycles,
              s_eMode(TXMODE_DMA, bNoTransmit), OUTPUT_HIGH, FALSE, 0);
  vSetTxPulse(&pSeq->TxPulse[1], pDown->u16FrequencykHz, pDown->u8TxCycles,
              s_eMode(TXMODE_TIMER, bNoTransmit), OUTPUT_DOWN, TRUE, 0);
  // The down code uses the two low bits and the imaging code adds 12 above them. A 200 kHz pulse
  // (3) with an 800 kHz one gives 15; with a 455 kHz one it stays 3.
  const U8 u8Code = static_cast<U8>(u8DownCode +
                                    (pHigh->u16FrequencykHz >= 700 ? RXFREQ_CODE_HIGH_IMAGING : 0));
  const U8 bw = s_u8Bw(pHigh);
  // The imaging bandwidth is written twice, at bits 4-5 and 2-3, with the down bandwidth below.
  // Imaging 2 and down 1 give 32 + 8 + 1 = 41.
  s_vSetReceive(pSeq, u8Code, static_cast<U8>((bw << 4) | (bw << 2) | s_u8Bw(pDown)),
                RXENABLE_HIGH_PAR_DOWN);
}

// A one-pulse sequence of a down pulse in timer mode with the given receive settings.
void s_vSingleTimerSequence(MULTI_TX* pMultiTx, std::size_t k, const COPROC_PULSE* p,
                            U8 u8RxFrequency, U8 u8RxEnable, BOOLEAN bNoTransmit) {
  // With a single pulse, both power slots get the same power.
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, k, p->TxPower, p->TxPower, p->u32NumberOfSamples);
  vSetTxPulse(&pSeq->TxPulse[0], p->u16FrequencykHz, p->u8TxCycles,
              s_eMode(TXMODE_TIMER, bNoTransmit), OUTPUT_DOWN, TRUE, 0);
  s_vSetReceive(pSeq, u8RxFrequency, s_u8Bw(p), u8RxEnable);
}

}  // namespace

U16 S_COPROC_u16StoredSamples(U32 u32NumberOfSamples) {
  // The limit is applied before narrowing to 16 bits; a bare cast would turn 70000 into 4464.
  return static_cast<U16>(std::min(u32NumberOfSamples, COPROC_MAX_SAMPLES));
}

// The end frequency is ignored and the builders here pass 0 for it. Every field of the pulse is
// written, so nothing needs clearing beforehand.
void vSetTxPulse(TX_PULSE* pTxPulse, U16 u16FrequencykHz, U8 u8TxCycles, TXMODE eTxMode,
                 U8 u8TxOutput, BOOLEAN bFiftyPercentDutyCycle, U16 /*u16EndFrequencykHz*/) {
  pTxPulse->u16TxFreq = u16FrequencykHz;
  pTxPulse->u8TxCycles = u8TxCycles;
  pTxPulse->eTxMode = eTxMode;
  pTxPulse->u8TxOutput = u8TxOutput;
  // The flag picks between two duty cycles, 50 or 65 percent; FALSE does not mean zero.
  pTxPulse->u8DutyCycle = bFiftyPercentDutyCycle ? 50 : 65;
  pTxPulse->u8Delay = 0;
}

// Packs receiver 1's code into bits 0-1 and receiver 2's into bits 2-3. Receiver 3 has no bits of
// its own; it only affects the test below.
U8 S_COPROC_u8SetRxFrequencies(RXFREQ eR3Freq, RXFREQ eR2Freq, RXFREQ eR1Freq) {
  U8 u8Code = 0;
  switch (eR1Freq) {
    case RXFREQ_83KHZ: u8Code = 2; break;
    case RXFREQ_200KHZ: u8Code = 3; break;
    default: u8Code = 0; break;  // 50 kHz and everything else
  }
  // Receiver 2 at 800 kHz adds 12 unless receiver 3 is at 260 kHz. With receiver 1 at 200 kHz the
  // result is 15, or 3 when receiver 3 is at 260 kHz.
  if (eR2Freq == RXFREQ_800KHZ && eR3Freq != RXFREQ_260KHZ) u8Code |= 3 << 2;
  return u8Code;
}

void S_COPROC_vCopyAndConvertEndianTxSequence(const TX_SEQUENCE* pSrc, TX_SEQUENCE* pDest) {
  // A plain byte copy that leaves the byte order as it is. Copying a sequence onto itself is
  // skipped, because memcpy must not be given overlapping memory.
  if (pSrc != pDest) std::memcpy(pDest, pSrc, sizeof(TX_SEQUENCE));
}

U32 S_COPROC_u32GetLastSetDepth() { return 0; }

void S_COPROC_vBuildTxSequenceForSingleDown(MULTI_TX* pMultiTx, U8 u8TxCycles, TXPOWER TxPower,
                                            U8 u8Bandwidth, U32 u32NumberOfSamples,
                                            U16 u16TransmitFrequency, U8 /*u8Receiver*/,
                                            BOOLEAN bNoTransmit, U8 /*u8BasebandPower*/,
                                            U16 /*u16EndFrequency*/) {
  // Gathers the separate arguments into the form the shared helper takes. The receiver, baseband
  // power and end frequency arguments have no effect on the command.
  const COPROC_PULSE pulse{u16TransmitFrequency, u8TxCycles, TxPower, u8Bandwidth,
                           u32NumberOfSamples};
  s_vClear(pMultiTx, 1);
  // The same receive code serves 50, 83 and 200 kHz alike.
  s_vSingleTimerSequence(pMultiTx, 0, &pulse, RXFREQ_CODE_SINGLE_DOWN, RXENABLE_DOWN, bNoTransmit);
}

void S_COPROC_vBuildSingleBeamSSPing455kHzLR(MULTI_TX* pMultiTx, BEAM Beam, U8 u8TxCycles,
                                             TXPOWER TxPower, U8 u8Bandwidth,
                                             U32 u32NumberOfSamples, U16 u16Frequency,
                                             BOOLEAN bNoTransmit) {
  s_vClear(pMultiTx, 1);
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, 0, TxPower, TxPower, u32NumberOfSamples);
  // Always output 1 and 50 percent duty, whichever beam is asked for; the beam changes only the
  // receive settings below.
  vSetTxPulse(&pSeq->TxPulse[0], u16Frequency, u8TxCycles, s_eMode(TXMODE_DMA, bNoTransmit),
              OUTPUT_DOWN, TRUE, 0);
  const U8 bw = u8Bandwidth & 3;
  // The low-frequency beam shares the left group's receive settings; every other beam value,
  // BEAM_NONE included, falls into the other group.
  const bool bLeftGroup = Beam == BEAM_LOW_FREQUENCY || Beam == BEAM_FLANKVIEW_LEFT;
  const bool bHigh = u16Frequency > 500;
  // The receive code depends on both group and frequency: at 455 kHz it is 12 for the left group
  // and 10 for the other, above 500 kHz it is 0 and 2. A bandwidth of 2 is written twice, as 32 +
  // 8 = 40.
  s_vSetReceive(pSeq, bLeftGroup ? (bHigh ? 0 : 12) : (bHigh ? 2 : 10),
                static_cast<U8>((bw << 4) | (bw << 2)),
                bLeftGroup ? RXENABLE_IMAGING_LEFT : RXENABLE_IMAGING_OTHER);
}

void S_COPROC_vBuildTxSequence200kHz(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                     BOOLEAN bNoTransmit) {
  s_vClear(pMultiTx, 1);
  // Receive code 3 is the 200 kHz code, the same one S_COPROC_u8SetRxFrequencies gives for
  // receiver 1.
  s_vSingleTimerSequence(pMultiTx, 0, pHF, 3, RXENABLE_DOWN, bNoTransmit);
}

void S_COPROC_vBuildTxSequence200kHzAltLF(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                          const COPROC_PULSE* pLF, BOOLEAN bNoTransmit) {
  // Two sequences of one pulse each, so LF and HF go out in turn, LF first, and each keeps its own
  // power, bandwidth and sample count.
  s_vClear(pMultiTx, 2);
  s_vSingleTimerSequence(pMultiTx, 0, pLF, s_u8LFCode(pLF), RXENABLE_DOWN, bNoTransmit);
  s_vSingleTimerSequence(pMultiTx, 1, pHF, 3, RXENABLE_DOWN, bNoTransmit);
}

void S_COPROC_vBuildTxSequence200kHzParLF(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                          const COPROC_PULSE* pLF, BOOLEAN /*bNoTransmit*/) {
  s_vClear(pMultiTx, 1);
  // Both pulses share one sequence and so one receive window; the larger sample count is taken so
  // that neither is cut short. Here the power slots do follow the pulse order, LF then HF.
  TX_SEQUENCE* pSeq = s_pStartSequence(
      pMultiTx, 0, pLF->TxPower, pHF->TxPower,
      std::max(pLF->u32NumberOfSamples, pHF->u32NumberOfSamples));
  vSetTxPulse(&pSeq->TxPulse[0], pLF->u16FrequencykHz, pLF->u8TxCycles, TXMODE_TIMER, OUTPUT_DOWN,
              TRUE, 0);
  vSetTxPulse(&pSeq->TxPulse[1], pHF->u16FrequencykHz, pHF->u8TxCycles, TXMODE_TIMER, OUTPUT_DOWN,
              TRUE, 0);
  // The frequency code is LF's alone, but the bandwidth byte holds both: HF 2 and LF 1 give 8 + 1
  // = 9.
  s_vSetReceive(pSeq, s_u8LFCode(pLF), static_cast<U8>(((s_u8Bw(pHF) << 2) | s_u8Bw(pLF)) & 15),
                RXENABLE_LF_PAR_HF);
}

void S_COPROC_vBuildTxSequence200kHzAltDownLookingPing(MULTI_TX* pMultiTx,
                                                       const COPROC_PULSE* pHF,
                                                       const COPROC_PULSE* pDown,
                                                       BOOLEAN bNoTransmit) {
  // HF goes first as an ordinary timer pulse; the second sequence sends the other down pulse by
  // DMA with its own receive settings.
  s_vClear(pMultiTx, 2);
  s_vSingleTimerSequence(pMultiTx, 0, pHF, 3, RXENABLE_DOWN, bNoTransmit);
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, 1, pDown->TxPower, pDown->TxPower,
                                       pDown->u32NumberOfSamples);
  vSetTxPulse(&pSeq->TxPulse[0], pDown->u16FrequencykHz, pDown->u8TxCycles,
              s_eMode(TXMODE_DMA, bNoTransmit), OUTPUT_DOWN, TRUE, 0);
  // Only exactly 83 kHz gets code 2 here, whereas s_u8LFCode gives 2 to anything from 60 kHz up.
  // The bandwidth sits at bits 2-3, so 3 becomes 12.
  s_vSetReceive(pSeq, pDown->u16FrequencykHz == 83 ? 2 : 0,
                static_cast<U8>(s_u8Bw(pDown) << 2), RXENABLE_SECOND_DOWN);
}

void S_COPROC_vBuildTxSequence200kHzParPVFrequency(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                                   const COPROC_PULSE* pPV,
                                                   BOOLEAN bNoTransmit) {
  // A single sequence: HF and PV are sent together in every ping.
  s_vClear(pMultiTx, 1);
  s_vPVParHFSequence(pMultiTx, pHF, pPV, bNoTransmit);
}

void S_COPROC_vBuildTxSequence200kHzAlt455kHzParPVFrequency(MULTI_TX* pMultiTx,
                                                            const COPROC_PULSE* pHF,
                                                            const COPROC_PULSE* pPV,
                                                            const COPROC_PULSE* p455,
                                                            BOOLEAN bNoTransmit) {
  // PV is sent only along with HF in sequence 0; sequence 1 carries the 455 kHz pulse alone.
  s_vClear(pMultiTx, 2);
  s_vPVParHFSequence(pMultiTx, pHF, pPV, bNoTransmit);
  // The sample count is the 455 kHz pulse's own, so the two sequences may differ in length.
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, 1, p455->TxPower, pPV->TxPower,
                                       p455->u32NumberOfSamples);
  vSetTxPulse(&pSeq->TxPulse[0], p455->u16FrequencykHz, p455->u8TxCycles,
              s_eMode(TXMODE_DMA, bNoTransmit), OUTPUT_DOWN, TRUE, 0);
  // The 455 kHz bandwidth goes to bits 2-3, unlike the low-frequency variant below, which uses the
  // same enable byte but bits 0-1.
  s_vSetReceive(pSeq, 0, static_cast<U8>(s_u8Bw(p455) << 2), RXENABLE_SECOND_DOWN);
}

void S_COPROC_vBuildTxSequence200kHzAlt83And50kHzParPVFrequency(MULTI_TX* pMultiTx,
                                                                const COPROC_PULSE* pHF,
                                                                const COPROC_PULSE* pPV,
                                                                const COPROC_PULSE* pLF,
                                                                BOOLEAN bNoTransmit) {
  s_vClear(pMultiTx, 2);
  s_vPVParHFSequence(pMultiTx, pHF, pPV, bNoTransmit);
  // Same layout as the 455 kHz variant, but the second pulse is a low-frequency one sent in timer
  // mode.
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, 1, pLF->TxPower, pPV->TxPower,
                                       pLF->u32NumberOfSamples);
  vSetTxPulse(&pSeq->TxPulse[0], pLF->u16FrequencykHz, pLF->u8TxCycles,
              s_eMode(TXMODE_TIMER, bNoTransmit), OUTPUT_DOWN, TRUE, 0);
  // The receive code follows the pulse, 0 for 50 kHz and 2 for 83 kHz, so one builder serves both
  // frequencies.
  s_vSetReceive(pSeq, s_u8LFCode(pLF), s_u8Bw(pLF), RXENABLE_SECOND_DOWN);
}

void S_COPROC_vBuildTxSequence200kHzParHighFrequency(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                                     const COPROC_PULSE* pHigh,
                                                     BOOLEAN bNoTransmit) {
  s_vClear(pMultiTx, 1);
  // The 3 is the receive code of the 200 kHz pulse; the helper adds 12 when the imaging pulse is
  // at 700 kHz or more.
  s_vHighParDownSequence(pMultiTx, 0, pHF, pHigh, 3, bNoTransmit);
}

void S_COPROC_vBuildTxSequence200kHzAltLFParHighFrequency(MULTI_TX* pMultiTx,
                                                          const COPROC_PULSE* pHF,
                                                          const COPROC_PULSE* pLF,
                                                          const COPROC_PULSE* pHigh,
                                                          BOOLEAN bNoTransmit) {
  s_vClear(pMultiTx, 2);
  // The imaging pulse is in both sequences, so it is sent every time while the down pulse
  // alternates between HF and LF.
  s_vHighParDownSequence(pMultiTx, 0, pHF, pHigh, 3, bNoTransmit);
  // With an 83 kHz LF and an 800 kHz imaging pulse the receive code is 2 + 12 = 14.
  s_vHighParDownSequence(pMultiTx, 1, pLF, pHigh, s_u8LFCode(pLF), bNoTransmit);
}

void S_COPROC_vBuildSingleBeamPVPing(MULTI_TX* pMultiTx, BEAM /*Beam*/, const COPROC_PULSE* pPV,
                                     BOOLEAN bNoTransmit) {
  s_vClear(pMultiTx, 1);
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, 0, pPV->TxPower, pPV->TxPower,
                                       pPV->u32NumberOfSamples);
  // The PV pulse keeps the output and 65 percent duty it has when paired with HF; only the receive
  // settings differ.
  vSetTxPulse(&pSeq->TxPulse[0], pPV->u16FrequencykHz, pPV->u8TxCycles,
              s_eMode(TXMODE_DMA, bNoTransmit), OUTPUT_PV, FALSE, 0);
  // The bandwidth stays at bits 4-5, as in the combined PV sequence, so 3 becomes 48.
  s_vSetReceive(pSeq, 0, static_cast<U8>(s_u8Bw(pPV) << 4), RXENABLE_IMAGING_OTHER);
}

void S_COPROC_vBuildSingleBeamQVRPing455kHzLR(MULTI_TX* pMultiTx, BEAM Beam,
                                              const COPROC_PULSE* pPulse) {
  s_vClear(pMultiTx, 1);
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, 0, pPulse->TxPower, pPulse->TxPower,
                                       pPulse->u32NumberOfSamples);
  // Only the left flank beam uses output 2; any other beam value goes to output 4. There is no
  // receive-only option here: the pulse is always sent by DMA.
  vSetTxPulse(&pSeq->TxPulse[0], pPulse->u16FrequencykHz, pPulse->u8TxCycles, TXMODE_DMA,
              Beam == BEAM_FLANKVIEW_LEFT ? OUTPUT_FLANK_LEFT : OUTPUT_PV, TRUE, 0);
  const U8 bw = s_u8Bw(pPulse);
  // The receive code depends on the frequency alone, not on the beam: 12 from 700 kHz up,
  // otherwise 0. The bandwidth is written to both upper positions.
  s_vSetReceive(pSeq, pPulse->u16FrequencykHz >= 700 ? RXFREQ_CODE_HIGH_IMAGING : 0,
                static_cast<U8>((bw << 4) | (bw << 2)), RXENABLE_QVR);
}

void S_COPROC_vBuildTxSequenceForPVSonarTest(MULTI_TX* pMultiTx, const COPROC_PULSE* pPulse,
                                             U8 u8TxOutput, U8 u8Receiver, BOOLEAN bNoTransmit) {
  s_vClear(pMultiTx, 1);
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, 0, pPulse->TxPower, pPulse->TxPower,
                                       pPulse->u32NumberOfSamples);
  const U16 f = pPulse->u16FrequencykHz;
  // The frequency picks mode and duty together: up to 200 kHz a timer pulse at 50 percent, above
  // that DMA at 65 percent. The output is the caller's choice and is not checked.
  const bool bTimer = f <= 200;
  vSetTxPulse(&pSeq->TxPulse[0], f, pPulse->u8TxCycles,
              s_eMode(bTimer ? TXMODE_TIMER : TXMODE_DMA, bNoTransmit), u8TxOutput,
              bTimer ? TRUE : FALSE, 0);
  const U8 bw = s_u8Bw(pPulse);
  // Each receiver has its own place for the bandwidth, two bits further up each time: a bandwidth
  // of 2 is written as 2, 8 or 32.
  switch (u8Receiver) {
    case 0:
      // 50 kHz gives code 0, 83 kHz gives 2 and 200 kHz gives 3.
      s_vSetReceive(pSeq, f < 60 ? 0 : (f < 151 ? 2 : 3), bw, RXENABLE_SECOND_DOWN);
      break;
    case 1:
      // The two limits are independent: 200 kHz gives code 0 with enable 245, 455 kHz code 0 with
      // 249, and 800 kHz code 12 with 249.
      s_vSetReceive(pSeq, f > 500 ? RXFREQ_CODE_HIGH_IMAGING : 0, static_cast<U8>(bw << 2),
                    f < 260 ? RXENABLE_SECOND_DOWN : RXENABLE_TEST_RECEIVER1_HIGH);
      break;
    default:
      // Receiver 2 and every higher number end up here, with a receive code that does not depend
      // on the frequency.
      s_vSetReceive(pSeq, 0, static_cast<U8>(bw << 4), RXENABLE_PV_PAR_HF);
      break;
  }
}

void S_COPROC_vBuildTransducerDetectPing(MULTI_TX* pMultiTx) {
  s_vClear(pMultiTx, 1);
  // A fixed ping that takes no settings from the caller: 200 kHz, 10 cycles, low power and 32
  // samples. The noise count is changed after this call because the call itself writes the
  // default.
  TX_SEQUENCE* pSeq = s_pStartSequence(pMultiTx, 0, TXPOWER_LOW, TXPOWER_LOW, 32);
  vSetTxPulse(&pSeq->TxPulse[0], 200, 10, TXMODE_DMA, OUTPUT_DOWN, TRUE, 0);
  // More noise than a ping's 50: detection compares the echo with a long noise average.
  pSeq->u16NoiseSamples = 256;
  // Uses the receive code of the single down ping, with bandwidth code 1 at bits 0-1.
  s_vSetReceive(pSeq, RXFREQ_CODE_SINGLE_DOWN, 1, RXENABLE_SECOND_DOWN);
}

void S_COPROC_vBuildTxSequenceForAllBeams(MULTI_TX* pMultiTx, const COPROC_PULSE*,
                                          const COPROC_PULSE*, const COPROC_PULSE*, BOOLEAN) {
  // The command is all zeros and announces no sequences; the pulses passed in are not read.
  s_vClear(pMultiTx, 0);
}

void S_COPROC_vBuildTxSequenceForAllBeamsSingleTx(MULTI_TX* pMultiTx, const COPROC_PULSE*,
                                                  const COPROC_PULSE*, const COPROC_PULSE*,
                                                  BOOLEAN) {
  s_vClear(pMultiTx, 0);
}
