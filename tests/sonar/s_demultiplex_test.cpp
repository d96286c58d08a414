// Return blocks split into descriptors, and beam classification by both rules.
#include "sonar/s_demultiplex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A return block as the device lays it out: header, echo, then frames whose byte c of
// frame i is the value (c * 100 + i) mod 256 (noise frames first).
std::vector<U8> Block(const TX_SEQUENCE& echo, U32 frames) {
  std::vector<U8> b(COPROC_RETURN_DATA_OFFSET + COPROC_FRAME_BYTES * frames);
  b[0] = 0xDE; b[1] = 0xAD; b[2] = 0xBE; b[3] = 0xEF;
  std::memcpy(&b[4], &echo, sizeof echo);
  for (U32 i = 0; i < frames; ++i)
    for (U32 c = 0; c < 3; ++c) b[45 + 3 * i + c] = static_cast<U8>(c * 100 + i);
  return b;
}

TX_SEQUENCE Echo(U16 kHz, U8 rxEnable, U16 samples, U16 noise) {
  TX_SEQUENCE s{};
  s.TxPulse[0].u16TxFreq = kHz;
  s.TxPulse[0].u8TxCycles = 17;
  s.bRxEnable = rxEnable;
  s.u16Samples = samples;
  s.u16NoiseSamples = noise;
  s.bTxFail = 1;
  return s;
}

}  // namespace

TEST(Demultiplex, EchoAndChannelsComeOutOfTheFrames) {
  const TX_SEQUENCE echo = Echo(200, 253, 10, 50);
  const std::vector<U8> block = Block(echo, 60);
  TX_SEQUENCE got;
  const U8* pData = nullptr;
  ASSERT_TRUE(S_DEMULTIPLEX_bExtractTxSequence(block.data(), &got, &pData));
  EXPECT_EQ(std::memcmp(&got, &echo, sizeof echo), 0);
  EXPECT_EQ(got.bTxFail, 1);
  EXPECT_EQ(pData, block.data() + 45);

  // Channel 2 with 50 noise samples: the noise from byte 45 + 2, the samples from 45 + 2 + 150.
  U8 noise[50], samples[10];
  S_DEMULTIPLEX_vGetExtractRxData(pData, 2, 50, 10, noise, samples);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(noise[i], static_cast<U8>(200 + i)) << i;
  EXPECT_EQ(&block[45 + 2 + 150], &pData[2 + 150]);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(samples[i], static_cast<U8>(200 + 50 + i)) << i;

  // Without a noise buffer the samples still start after the noise frames.
  U8 again[10];
  S_DEMULTIPLEX_vGetExtractRxData(pData, 1, 50, 10, nullptr, again);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(again[i], static_cast<U8>(100 + 50 + i)) << i;

  // No noise samples: the samples start at the first frame.
  S_DEMULTIPLEX_vGetExtractRxData(pData, 0, 0, 10, noise, samples);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(samples[i], i) << i;

  // Noise only: the sample buffer is left alone.
  std::memset(samples, 0x77, sizeof samples);
  S_DEMULTIPLEX_vGetExtractRxData(pData, 0, 5, 0, noise, samples);
  EXPECT_EQ(noise[4], 4);
  EXPECT_EQ(samples[0], 0x77);
}

TEST(Demultiplex, LargestReturnFitsTheSharedBlock) {
  EXPECT_EQ(COPROC_RETURN_DATA_OFFSET + COPROC_FRAME_BYTES * (COPROC_MAX_SAMPLES + 50), 99195u);
  EXPECT_LE(99195u, COPROC_BLOCK_BYTES);
}

TEST(Demultiplex, SideScanClassification) {
  struct Row {
    U16 kHz;
    U8 rxEnable;
    U8 transducer;
    U32 csf2;
    U32 orientation;
    BEAM beam;
  } rows[] = {
      {200, 253, 1, 200, 0, 1},    // the high frequency itself
      {200, 253, 27, 210, 0, 0},   // ice cone angle: 200 kHz is below 'CSF2'
      {83, 253, 1, 200, 0, 0},
      {50, 253, 4, 200, 1, 0},     // beam 0 is never swapped
      {462, 251, 9, 200, 0, 2},    // above, bit 2 clear: left
      {462, 239, 9, 200, 0, 3},    // bit 2 set: right
      {462, 251, 9, 200, 1, 3},    // reversed orientation swaps the sides
      {462, 239, 9, 200, 1, 2},
      {462, 251, 15, 200, 0, 0},   // plumbview transducer, bit 2 clear: low-frequency beam
      {462, 251, 15, 200, 1, 0},
      {812, 239, 15, 200, 0, 4},   // plumbview transducer, bit 2 set: plumbview
      {812, 239, 15, 200, 1, 4},   // plumbview is never swapped
      {812, 4 | 16, 9, 200, 0, 255},  // bits 2 and 4 set: no beam
      {812, 4 | 16, 15, 200, 0, 255},
      {200, 4 | 16, 1, 200, 0, 1},    // at the high frequency the bits do not matter
  };
  for (const Row& r : rows)
    EXPECT_EQ(S_DEMULTIPLEX_beamClassifySideScan(r.kHz, r.rxEnable, r.transducer, r.csf2, r.orientation),
              r.beam)
        << r.kHz << " kHz, enable " << int(r.rxEnable) << ", transducer " << int(r.transducer)
        << ", orientation " << r.orientation;
}

TEST(Demultiplex, PlumbviewClassification) {
  struct Row {
    U16 kHz;
    U8 rxEnable;
    U8 transducer;
    U32 csf2, csfl;
    BEAM beam;
  } rows[] = {
      {200, 253, 15, 200, 83, 1},
      {83, 253, 17, 200, 83, 0},
      {50, 253, 18, 200, 50, 0},
      {50, 253, 18, 200, 83, 255},  // below 'CSF2' and not 'CSFL'
      {200, 253, 15, 210, 83, 255},
      {462, 251, 15, 200, 83, 0},   // the 455 kHz down pulse comes back as beam 0
      {812, 239, 15, 200, 83, 4},
      {812, 239, 10, 200, 83, 3},   // not a plumbview transducer
      {812, 4 | 16, 15, 200, 83, 255},
  };
  for (const Row& r : rows)
    EXPECT_EQ(S_DEMULTIPLEX_beamClassifyPlumbview(r.kHz, r.rxEnable, r.transducer, r.csf2, r.csfl), r.beam)
        << r.kHz << " kHz, enable " << int(r.rxEnable) << ", transducer " << int(r.transducer);
}

TEST(Demultiplex, ReturnBlockDemultiplexedIntoADescriptor) {
  // A 462 kHz imaging return on transducer 15 through the same steps the ping task takes.
  const TX_SEQUENCE echo = Echo(462, 251, 20, 50);
  const std::vector<U8> block = Block(echo, 70);
  static U8 raw[COPROC_MAX_SAMPLES], tvg[COPROC_MAX_SAMPLES];
  PING_DESCRIPTOR ping{};
  ping.pu8RawSonarData = raw;
  ping.pu8TvgdData = tvg;
  TX_SEQUENCE got;
  const U8* pData;
  S_DEMULTIPLEX_bExtractTxSequence(block.data(), &got, &pData);
  const BEAM beam = S_DEMULTIPLEX_beamClassifySideScan(got.TxPulse[0].u16TxFreq, got.bRxEnable, 15, 200, 0);
  S_DEMULTIPLEX_vFillDescriptor(&got, beam, 15, &ping);
  U8 noise[50];
  S_DEMULTIPLEX_vGetExtractRxData(pData, 0, std::min<U16>(U16(got.u16NoiseSamples), 50), ping.u32NumberOfSamples,
                                  noise, ping.pu8RawSonarData);
  EXPECT_EQ(ping.Beam, 0);
  EXPECT_EQ(ping.u32SamplePeriodMicroSeconds, 26u);
  EXPECT_EQ(ping.u32TransmitFrequencyHertz, 462000u);
  EXPECT_EQ(ping.u32NumberOfSamples, 20u);
  EXPECT_EQ(ping.u8TransmitCycles, 17);
  EXPECT_EQ(ping.u8TransmitPower, 1);
  EXPECT_EQ(ping.u8Transducer, 15);
  for (U32 i = 0; i < 20; ++i) EXPECT_EQ(raw[i], 50 + i) << i;

  // An echo claiming more samples than a descriptor holds is cut to 33,000.
  TX_SEQUENCE big = Echo(200, 253, 40000, 50);
  S_DEMULTIPLEX_vFillDescriptor(&big, 1, 1, &ping);
  EXPECT_EQ(ping.u32NumberOfSamples, COPROC_MAX_SAMPLES);

  // No beam: only the beam is written.
  PING_DESCRIPTOR none{};
  none.u32NumberOfSamples = 7;
  S_DEMULTIPLEX_vFillDescriptor(&big, BEAM_NONE, 1, &none);
  EXPECT_EQ(none.Beam, BEAM_NONE);
  EXPECT_EQ(none.u32NumberOfSamples, 7u);
  EXPECT_EQ(none.u32TransmitFrequencyHertz, 0u);
}
