// The sonar coprocessor's command block and the builders that fill it for each beam
// combination.
//
// One command (`MULTI_TX`, 247 bytes) describes up to six pings (`TX_SEQUENCE`), each with
// up to three transmit pulses (`TX_PULSE`) and its receive settings. The structures are
// packed and their multi-byte fields little-endian, which is the byte order of the device
// and of every machine this program runs on. Every builder clears the whole command first,
// so sequences beyond the count are zero.
#pragma once

#include <bit>
#include <cstddef>

#include "drivers/h_coproc.h"
#include "sonar/s_beam.h"
#include "system/types.h"

static_assert(std::endian::native == std::endian::little,
              "the coprocessor block is little-endian and is written without byte swaps");

// How a pulse is generated (1 byte in the command).
enum TXMODE : U8 {
  TXMODE_TIMER = 1,
  TXMODE_DMA = 2,
  TXMODE_NONE = 3,  // do not transmit
};

// Receive frequencies of `S_COPROC_u8SetRxFrequencies`.
enum RXFREQ : U8 {
  RXFREQ_NONE = 0,
  RXFREQ_50KHZ = 1,
  RXFREQ_83KHZ = 2,
  RXFREQ_200KHZ = 3,
  RXFREQ_260KHZ = 4,
  RXFREQ_455KHZ = 5,
  RXFREQ_800KHZ = 6,
};

// Side elements of a flankview transducer.
enum SIDECHANNELS : U8 {
  SIDECHANNELS_BOTH = 1,
  SIDECHANNELS_LEFT = 2,
  SIDECHANNELS_RIGHT = 3,
};

// Sizes and fixed values of the format.
inline constexpr std::size_t COPROC_COMMAND_BYTES = 247;
inline constexpr std::size_t COPROC_MAX_SEQUENCES = 6;
inline constexpr std::size_t COPROC_PULSES_PER_SEQUENCE = 3;
// The shared command and return block; it holds the largest return (33,000 samples and
// 50 noise samples: 99,195 bytes).
inline constexpr std::size_t COPROC_BLOCK_BYTES = 99251;
// Offset of the echoed sequence and of the first sample frame in a return block.
inline constexpr std::size_t COPROC_RETURN_ECHO_OFFSET = 4;
inline constexpr std::size_t COPROC_RETURN_DATA_OFFSET = 45;
// Bytes per sample frame: one byte for each of the three receive channels.
inline constexpr std::size_t COPROC_FRAME_BYTES = 3;
// A descriptor holds at most this many samples (858 ms of echo at 26 us a sample).
inline constexpr U32 COPROC_MAX_SAMPLES = 33000;
// Noise samples requested ahead of the samples of every ping.
inline constexpr U16 COPROC_NOISE_SAMPLES = 50;
// Sample period of live returns, microseconds.
inline constexpr U8 COPROC_SAMPLE_PERIOD_US = 26;

#pragma pack(push, 1)

// One transmit pulse (7 bytes).
typedef struct tag_TX_PULSE {
  U16 u16TxFreq;       // kHz
  U8 u8TxCycles;       // pulse length in carrier cycles
  TXMODE eTxMode;
  U8 u8TxOutput;       // transmit output selector
  U8 u8DutyCycle;      // 50 or 65 (%)
  U8 u8Delay;          // 0
} TX_PULSE;

// One ping: its pulses and receive settings (41 bytes). The device echoes it at the start
// of the ping's return block, with `bTxFail` set when transmitting failed.
typedef struct tag_TX_SEQUENCE {
  TX_PULSE TxPulse[COPROC_PULSES_PER_SEQUENCE];
  TXPOWER eTxPower0;
  TXPOWER eTxPower1;
  U8 u8Tx0Level;
  U8 u8Tx1Level;
  U8 u8PingRate;
  U8 u8SampleRate;     // sample period in us
  U16 u16Samples;      // samples acquired after the noise samples
  U16 u16NoiseSamples; // noise samples, delivered ahead of the samples
  U8 bRxFrequency;     // receive frequency code
  U8 bBandwidth;       // 2 bits per receiver: bits 0-1, 2-3, 4-5 (codes 1..3)
  U8 bRxEnable;        // receiver enable byte
  U8 bTxFail;
} TX_SEQUENCE;

// The 247-byte command.
typedef struct tag_MULTI_TX {
  TX_SEQUENCE MultiSonar[COPROC_MAX_SEQUENCES];
  U8 u8NumberOfSequences;  // 0 = nothing to ping
} MULTI_TX;

#pragma pack(pop)

static_assert(sizeof(TX_PULSE) == 7);
static_assert(sizeof(TX_SEQUENCE) == 41);
static_assert(sizeof(MULTI_TX) == COPROC_COMMAND_BYTES);
static_assert(offsetof(TX_SEQUENCE, eTxPower0) == 21 && offsetof(TX_SEQUENCE, u16Samples) == 33 &&
              offsetof(TX_SEQUENCE, u16NoiseSamples) == 35 && offsetof(TX_SEQUENCE, bTxFail) == 40);
static_assert(offsetof(MULTI_TX, u8NumberOfSequences) == 246);

// What the planner chose for one pulse: the builders' inputs for that pulse and the
// receive window that goes with it.
typedef struct tag_COPROC_PULSE {
  U16 u16FrequencykHz;
  U8 u8TxCycles;
  TXPOWER TxPower;
  U8 u8Bandwidth;          // receive bandwidth code 1..3
  U32 u32NumberOfSamples;  // stored as at most COPROC_MAX_SAMPLES
} COPROC_PULSE;

// The sample count a builder stores: u32NumberOfSamples limited to COPROC_MAX_SAMPLES, so
// the 16-bit field never wraps and the return always fits a descriptor and the block.
U16 S_COPROC_u16StoredSamples(U32 u32NumberOfSamples);

// Writes one pulse: duty 50 when bFiftyPercentDutyCycle, else 65; delay 0. The end frequency
// (a chirp's) is not stored.
void vSetTxPulse(TX_PULSE* pTxPulse, U16 u16FrequencykHz, U8 u8TxCycles, TXMODE eTxMode,
                 U8 u8TxOutput, BOOLEAN bFiftyPercentDutyCycle, U16 u16EndFrequencykHz);

// Bits 0-1: code of the first receiver's frequency eR1Freq (50 kHz 0, 83 kHz 2, 200 kHz 3,
// anything else 0); bits 2-3: 3 when eR2Freq is 800 kHz and eR3Freq is not 260 kHz.
U8 S_COPROC_u8SetRxFrequencies(RXFREQ eR3Freq, RXFREQ eR2Freq, RXFREQ eR1Freq);

// Copies one sequence (41 bytes) unless source and destination are the same; no byte swap.
void S_COPROC_vCopyAndConvertEndianTxSequence(const TX_SEQUENCE* pSrc, TX_SEQUENCE* pDest);

// Always 0.
U32 S_COPROC_u32GetLastSetDepth();

// One down-beam ping: pulse 0 at u16TransmitFrequency (timer, output 1, duty 50; mode none
// when bNoTransmit), receive enable 253, receive frequency code 13. The receiver, the
// baseband power and the end frequency do not change the command.
void S_COPROC_vBuildTxSequenceForSingleDown(MULTI_TX* pMultiTx, U8 u8TxCycles, TXPOWER TxPower,
                                            U8 u8Bandwidth, U32 u32NumberOfSamples,
                                            U16 u16TransmitFrequency, U8 u8Receiver,
                                            BOOLEAN bNoTransmit, U8 u8BasebandPower,
                                            U16 u16EndFrequency);

// One imaging ping at u16Frequency (DMA, output 1, duty 50) with the receive settings of an
// imaging beam: beams 0 and 2 enable 251, beams 1, 3 and 4 enable 239.
void S_COPROC_vBuildSingleBeamSSPing455kHzLR(MULTI_TX* pMultiTx, BEAM Beam, U8 u8TxCycles,
                                             TXPOWER TxPower, U8 u8Bandwidth,
                                             U32 u32NumberOfSamples, U16 u16Frequency,
                                             BOOLEAN bNoTransmit);

// The combined builders. HF is the 200 kHz down pulse, LF the low-frequency down pulse, PV
// the plumbview pulse, "high" an imaging pulse sent together with HF. With bNoTransmit the
// pulses get mode none, except where a builder says otherwise.

// One ping of HF.
void S_COPROC_vBuildTxSequence200kHz(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                     BOOLEAN bNoTransmit);
// Two pings: LF, then HF.
void S_COPROC_vBuildTxSequence200kHzAltLF(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                          const COPROC_PULSE* pLF, BOOLEAN bNoTransmit);
// One ping with LF and HF together; bNoTransmit is not applied.
void S_COPROC_vBuildTxSequence200kHzParLF(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                          const COPROC_PULSE* pLF, BOOLEAN bNoTransmit);
// Two pings: HF, then a second down pulse pDown (DMA).
void S_COPROC_vBuildTxSequence200kHzAltDownLookingPing(MULTI_TX* pMultiTx,
                                                       const COPROC_PULSE* pHF,
                                                       const COPROC_PULSE* pDown,
                                                       BOOLEAN bNoTransmit);
// One ping with PV and HF together.
void S_COPROC_vBuildTxSequence200kHzParPVFrequency(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                                   const COPROC_PULSE* pPV,
                                                   BOOLEAN bNoTransmit);
// Two pings: PV with HF, then the 455 kHz down pulse p455.
void S_COPROC_vBuildTxSequence200kHzAlt455kHzParPVFrequency(MULTI_TX* pMultiTx,
                                                            const COPROC_PULSE* pHF,
                                                            const COPROC_PULSE* pPV,
                                                            const COPROC_PULSE* p455,
                                                            BOOLEAN bNoTransmit);
// Two pings: PV with HF, then LF.
void S_COPROC_vBuildTxSequence200kHzAlt83And50kHzParPVFrequency(MULTI_TX* pMultiTx,
                                                                const COPROC_PULSE* pHF,
                                                                const COPROC_PULSE* pPV,
                                                                const COPROC_PULSE* pLF,
                                                                BOOLEAN bNoTransmit);
// One ping with an imaging pulse pHigh and HF together.
void S_COPROC_vBuildTxSequence200kHzParHighFrequency(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                                     const COPROC_PULSE* pHigh,
                                                     BOOLEAN bNoTransmit);
// Two pings: pHigh with HF, then pHigh with LF.
void S_COPROC_vBuildTxSequence200kHzAltLFParHighFrequency(MULTI_TX* pMultiTx,
                                                          const COPROC_PULSE* pHF,
                                                          const COPROC_PULSE* pLF,
                                                          const COPROC_PULSE* pHigh,
                                                          BOOLEAN bNoTransmit);
// One plumbview ping; the beam does not change the command.
void S_COPROC_vBuildSingleBeamPVPing(MULTI_TX* pMultiTx, BEAM Beam, const COPROC_PULSE* pPV,
                                     BOOLEAN bNoTransmit);
// One imaging ping at the given pulse, output 2 for beam 2 else 4; always transmits.
void S_COPROC_vBuildSingleBeamQVRPing455kHzLR(MULTI_TX* pMultiTx, BEAM Beam,
                                              const COPROC_PULSE* pPulse);
// The factory test's ping: one pulse on transmit output u8TxOutput, received on receiver
// u8Receiver (0, 1 or another).
void S_COPROC_vBuildTxSequenceForPVSonarTest(MULTI_TX* pMultiTx, const COPROC_PULSE* pPulse,
                                             U8 u8TxOutput, U8 u8Receiver, BOOLEAN bNoTransmit);
// The start-up transducer detection's test ping: one 10-cycle 200 kHz pulse (DMA, output 1)
// at low power, 32 samples after 256 noise samples, receive frequency code 13, bandwidth 1,
// receive enable 245; sample period 26 us, delays, levels and failure flag 0.
void S_COPROC_vBuildTransducerDetectPing(MULTI_TX* pMultiTx);
// The all-beams commands: they leave the command cleared, without sequences, so nothing
// is pinged.
void S_COPROC_vBuildTxSequenceForAllBeams(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                          const COPROC_PULSE* pLF, const COPROC_PULSE* pImaging,
                                          BOOLEAN bNoTransmit);
void S_COPROC_vBuildTxSequenceForAllBeamsSingleTx(MULTI_TX* pMultiTx, const COPROC_PULSE* pHF,
                                                  const COPROC_PULSE* pLF,
                                                  const COPROC_PULSE* pImaging,
                                                  BOOLEAN bNoTransmit);
