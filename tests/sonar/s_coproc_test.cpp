// The 247 command bytes of every builder, against byte tables written out by hand.
#include "sonar/s_coproc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::array<U8, 247>;

// One pulse slot of a sequence as Expected writes it: six bytes come from these fields, kHz taking
// two of them low byte first, and a seventh is always zero.
struct Pulse {
  U16 kHz;
  U8 cycles, mode, output, duty;
};
// An unused slot is not all zeros. Mode 3 is also the value that the no-transmit test expects in a
// silenced pulse, and the duty byte still reads 50, so a builder has to fill idle slots too.
constexpr Pulse IDLE{0, 0, 3, 0, 50};

// Holds only what differs between commands; Expected supplies the constant bytes itself. The
// bandwidth byte packs two bits per receiver, the first receiver lowest: (2 << 4) | 1 is code 2
// for the third receiver and code 1 for the first.
struct Seq {
  Pulse pulses[3];
  U32 power0, power1;
  U16 samples;
  U8 rxFrequency, bandwidth, rxEnable;
};

// The expected bytes of a command, laid out from the format's offsets (not from the structs).
Bytes Expected(std::vector<Seq> seqs) {
  // Zeroed first, so sequences that are not used, and the gaps inside used ones, are expected as
  // zeros. An empty list therefore yields 247 zeros, the count included.
  Bytes b{};
  for (std::size_t k = 0; k < seqs.size(); ++k) {
    // Sequences lie 41 bytes apart, so six of them fill bytes 0 to 245 and leave byte 246 for the
    // count. The caller must not pass more than six.
    U8* s = b.data() + 41 * k;
    for (int j = 0; j < 3; ++j) {
      const Pulse& p = seqs[k].pulses[j];
      U8* q = s + 7 * j;
      // Low byte first: 462 is 1 * 256 + 206, so the two bytes are 206 and 1.
      q[0] = p.kHz & 0xFF;
      q[1] = p.kHz >> 8;
      q[2] = p.cycles;
      q[3] = p.mode;
      q[4] = p.output;
      q[5] = p.duty;
      q[6] = 0;
    }
    // Three pulses of seven bytes end at offset 20, so the two power words follow at 21 to 24 and
    // 25 to 28, little-endian. Offsets 29 to 31 are not written and stay zero, as does offset 40
    // at the end of the sequence.
    for (int i = 0; i < 4; ++i) {
      s[21 + i] = (seqs[k].power0 >> (8 * i)) & 0xFF;
      s[25 + i] = (seqs[k].power1 >> (8 * i)) & 0xFF;
    }
    s[32] = 26;
    s[33] = seqs[k].samples & 0xFF;
    s[34] = seqs[k].samples >> 8;
    // Together with the next byte this is the noise sample count, 50 as a little-endian 16-bit
    // value. It is the same for every sequence, so a command with another count has to be patched
    // afterwards.
    s[35] = 50;
    s[36] = 0;
    s[37] = seqs[k].rxFrequency;
    s[38] = seqs[k].bandwidth;
    s[39] = seqs[k].rxEnable;
  }
  b[246] = static_cast<U8>(seqs.size());
  return b;
}

// Runs a builder on memory filled with a non-zero pattern and returns the raw bytes. A byte the
// builder forgets shows up in Diff as 165, which is 0xA5, instead of passing by chance as a zero.
Bytes Built(const std::function<void(MULTI_TX*)>& build) {
  MULTI_TX tx;
  std::memset(&tx, 0xA5, sizeof tx);  // the builder must clear what it does not write
  build(&tx);
  Bytes b;
  // The length comes from the struct, so MULTI_TX has to be packed to exactly 247 bytes for the
  // copy to fill b and stay inside it.
  std::memcpy(b.data(), &tx, sizeof tx);
  return b;
}

// Gives one line for each differing byte and an empty string when the arrays agree. To place an
// offset, divide by 41: byte 78 is sequence 1, offset 37, the receive frequency byte.
std::string Diff(const Bytes& got, const Bytes& want) {
  std::string out;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      out += "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " want " +
             std::to_string(want[i]) + "\n";
  return out;
}

// Pulses planned for the combined builders.
const COPROC_PULSE HF{200, 12, TXPOWER_MED, 1, 2000};
// The sample counts of these pulses are all different, so a builder that takes the count from the
// wrong pulse fails its row. The power levels LOW, MED and HI appear in the expected power words
// as 1, 2 and 3.
const COPROC_PULSE LF50{50, 6, TXPOWER_HI, 2, 3000};
const COPROC_PULSE LF83{83, 9, TXPOWER_LOW, 3, 2500};
const COPROC_PULSE PV{800, 28, TXPOWER_HI, 2, 1500};
const COPROC_PULSE PV455{455, 18, TXPOWER_HI, 1, 1200};
const COPROC_PULSE D455{455, 30, TXPOWER_MED, 3, 1800};
const COPROC_PULSE HIGH1210{1210, 28, TXPOWER_HI, 2, 1000};
const COPROC_PULSE HIGH455{455, 17, TXPOWER_HI, 3, 1100};

// The builder is kept as a callable rather than as a finished command, so that Built can prepare
// the memory before it runs.
struct Case {
  const char* name;
  std::function<void(MULTI_TX*)> build;
  Bytes want;
};

}  // namespace

// Two entries in Expected are pings that alternate; two active pulses inside one entry go out
// together. The order matters: the AltLF builder puts the low frequency first, while the
// AltDownLookingPing builder puts 200 kHz first. When two pulses share a sequence, the first power
// word belongs to the lower frequency, whichever slot that pulse has. PV at HI with 200 kHz at MED
// gives 2, 3 although the PV pulse is in slot 0.
TEST(Coproc, EveryBuilderWritesItsByteTable) {
  // The receive enable byte marks its receivers by cleared bits in the rows with PV and 200 kHz:
  // 253 (bit 1 clear) for 200 kHz alone and 239 (bit 4 clear) for the PV ping on beam 3 combine to
  // 237. The sample count of a shared sequence follows the PV or imaging pulse, 1500 for PV even
  // though 200 kHz plans 2000; only the 200 kHz and LF pair takes the larger count.
  const std::vector<Case> cases = {
      {"single down 200 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForSingleDown(t, 12, TXPOWER_MED, 1, 2100, 200, 0, FALSE, 236, 0); },
       Expected({{{{200, 12, 1, 1, 50}, IDLE, IDLE}, 2, 2, 2100, 13, 1, 253}})},
      {"single down 50 kHz, receive code 13 as for 200",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForSingleDown(t, 4, TXPOWER_HI, 2, 500, 50, 1, FALSE, 236, 60); },
       Expected({{{{50, 4, 1, 1, 50}, IDLE, IDLE}, 3, 3, 500, 13, 2, 253}})},
      {"single down 83 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForSingleDown(t, 8, TXPOWER_LOW, 3, 800, 83, 0, FALSE, 236, 0); },
       Expected({{{{83, 8, 1, 1, 50}, IDLE, IDLE}, 1, 1, 800, 13, 3, 253}})},
      {"single down, bandwidth code masked to two bits",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForSingleDown(t, 8, TXPOWER_LOW, 7, 800, 83, 0, FALSE, 236, 0); },
       Expected({{{{83, 8, 1, 1, 50}, IDLE, IDLE}, 1, 1, 800, 13, 3, 253}})},
      {"imaging 462 kHz beam 2",
       [](MULTI_TX* t) { S_COPROC_vBuildSingleBeamSSPing455kHzLR(t, 2, 18, TXPOWER_HI, 2, 900, 462, FALSE); },
       Expected({{{{462, 18, 2, 1, 50}, IDLE, IDLE}, 3, 3, 900, 12, 0x28, 251}})},
      {"imaging 812 kHz beam 0",
       [](MULTI_TX* t) { S_COPROC_vBuildSingleBeamSSPing455kHzLR(t, 0, 28, TXPOWER_HI, 1, 900, 812, FALSE); },
       Expected({{{{812, 28, 2, 1, 50}, IDLE, IDLE}, 3, 3, 900, 0, 0x14, 251}})},
      {"imaging 462 kHz beam 4",
       [](MULTI_TX* t) { S_COPROC_vBuildSingleBeamSSPing455kHzLR(t, 4, 18, TXPOWER_MED, 3, 700, 462, FALSE); },
       Expected({{{{462, 18, 2, 1, 50}, IDLE, IDLE}, 2, 2, 700, 10, 0x3C, 239}})},
      {"imaging 1210 kHz beam 3",
       [](MULTI_TX* t) { S_COPROC_vBuildSingleBeamSSPing455kHzLR(t, 3, 28, TXPOWER_HI, 2, 700, 1210, FALSE); },
       Expected({{{{1210, 28, 2, 1, 50}, IDLE, IDLE}, 3, 3, 700, 2, 0x28, 239}})},
      {"200 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHz(t, &HF, FALSE); },
       Expected({{{{200, 12, 1, 1, 50}, IDLE, IDLE}, 2, 2, 2000, 3, 1, 253}})},
      {"200 kHz alternating with 50 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzAltLF(t, &HF, &LF50, FALSE); },
       Expected({{{{50, 6, 1, 1, 50}, IDLE, IDLE}, 3, 3, 3000, 0, 2, 253},
                 {{{200, 12, 1, 1, 50}, IDLE, IDLE}, 2, 2, 2000, 3, 1, 253}})},
      {"200 kHz alternating with 83 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzAltLF(t, &HF, &LF83, FALSE); },
       Expected({{{{83, 9, 1, 1, 50}, IDLE, IDLE}, 1, 1, 2500, 2, 3, 253},
                 {{{200, 12, 1, 1, 50}, IDLE, IDLE}, 2, 2, 2000, 3, 1, 253}})},
      {"200 kHz with 83 kHz in parallel, larger sample count",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzParLF(t, &HF, &LF83, FALSE); },
       Expected({{{{83, 9, 1, 1, 50}, {200, 12, 1, 1, 50}, IDLE}, 1, 2, 2500, 2, (1 << 2) | 3, 32}})},
      {"parallel LF ignores no-transmit",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzParLF(t, &HF, &LF50, TRUE); },
       Expected({{{{50, 6, 1, 1, 50}, {200, 12, 1, 1, 50}, IDLE}, 3, 2, 3000, 0, (1 << 2) | 2, 32}})},
      {"200 kHz alternating with a second down pulse at 83 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzAltDownLookingPing(t, &HF, &LF83, FALSE); },
       Expected({{{{200, 12, 1, 1, 50}, IDLE, IDLE}, 2, 2, 2000, 3, 1, 253},
                 {{{83, 9, 2, 1, 50}, IDLE, IDLE}, 1, 1, 2500, 2, 3 << 2, 245}})},
      {"200 kHz alternating with a second down pulse at 455 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzAltDownLookingPing(t, &HF, &D455, FALSE); },
       Expected({{{{200, 12, 1, 1, 50}, IDLE, IDLE}, 2, 2, 2000, 3, 1, 253},
                 {{{455, 30, 2, 1, 50}, IDLE, IDLE}, 2, 2, 1800, 0, 3 << 2, 245}})},
      {"PV with 200 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzParPVFrequency(t, &HF, &PV, FALSE); },
       Expected({{{{800, 28, 2, 4, 65}, {200, 12, 1, 1, 50}, IDLE}, 2, 3, 1500, 3, (2 << 4) | 1, 237}})},
      {"PV with 200 kHz, then 455 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzAlt455kHzParPVFrequency(t, &HF, &PV, &D455, FALSE); },
       Expected({{{{800, 28, 2, 4, 65}, {200, 12, 1, 1, 50}, IDLE}, 2, 3, 1500, 3, (2 << 4) | 1, 237},
                 {{{455, 30, 2, 1, 50}, IDLE, IDLE}, 2, 3, 1800, 0, 3 << 2, 245}})},
      {"PV with 200 kHz, then 50 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzAlt83And50kHzParPVFrequency(t, &HF, &PV455, &LF50, FALSE); },
       Expected({{{{455, 18, 2, 4, 65}, {200, 12, 1, 1, 50}, IDLE}, 2, 3, 1200, 3, (1 << 4) | 1, 237},
                 {{{50, 6, 1, 1, 50}, IDLE, IDLE}, 3, 3, 3000, 0, 2, 245}})},
      {"PV with 200 kHz, then 83 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzAlt83And50kHzParPVFrequency(t, &HF, &PV, &LF83, FALSE); },
       Expected({{{{800, 28, 2, 4, 65}, {200, 12, 1, 1, 50}, IDLE}, 2, 3, 1500, 3, (2 << 4) | 1, 237},
                 {{{83, 9, 1, 1, 50}, IDLE, IDLE}, 1, 3, 2500, 2, 3, 245}})},
      {"1210 kHz imaging with 200 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzParHighFrequency(t, &HF, &HIGH1210, FALSE); },
       Expected({{{{1210, 28, 2, 6, 65}, {200, 12, 1, 1, 50}, IDLE}, 2, 3, 1000, 15, (2 << 4) | (2 << 2) | 1, 233}})},
      {"455 kHz imaging with 200 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzParHighFrequency(t, &HF, &HIGH455, FALSE); },
       Expected({{{{455, 17, 2, 6, 65}, {200, 12, 1, 1, 50}, IDLE}, 2, 3, 1100, 3, (3 << 4) | (3 << 2) | 1, 233}})},
      {"1210 kHz imaging with 200 kHz, then with 83 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzAltLFParHighFrequency(t, &HF, &LF83, &HIGH1210, FALSE); },
       Expected({{{{1210, 28, 2, 6, 65}, {200, 12, 1, 1, 50}, IDLE}, 2, 3, 1000, 15, (2 << 4) | (2 << 2) | 1, 233},
                 {{{1210, 28, 2, 6, 65}, {83, 9, 1, 1, 50}, IDLE}, 1, 3, 1000, 14, (2 << 4) | (2 << 2) | 3, 233}})},
      {"455 kHz imaging with 200 kHz, then with 50 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequence200kHzAltLFParHighFrequency(t, &HF, &LF50, &HIGH455, FALSE); },
       Expected({{{{455, 17, 2, 6, 65}, {200, 12, 1, 1, 50}, IDLE}, 2, 3, 1100, 3, (3 << 4) | (3 << 2) | 1, 233},
                 {{{455, 17, 2, 6, 65}, {50, 6, 1, 1, 50}, IDLE}, 3, 3, 1100, 0, (3 << 4) | (3 << 2) | 2, 233}})},
      {"single PV ping",
       [](MULTI_TX* t) { S_COPROC_vBuildSingleBeamPVPing(t, 3, &PV, FALSE); },
       Expected({{{{800, 28, 2, 4, 65}, IDLE, IDLE}, 3, 3, 1500, 0, 2 << 4, 239}})},
      {"QVR beam 2 at 455 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildSingleBeamQVRPing455kHzLR(t, 2, &HIGH455); },
       Expected({{{{455, 17, 2, 2, 50}, IDLE, IDLE}, 3, 3, 1100, 0, (3 << 4) | (3 << 2), 235}})},
      {"QVR beam 3 at 1210 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildSingleBeamQVRPing455kHzLR(t, 3, &HIGH1210); },
       Expected({{{{1210, 28, 2, 4, 50}, IDLE, IDLE}, 3, 3, 1000, 12, (2 << 4) | (2 << 2), 235}})},
      {"PV sonar test, receiver 0 at 50 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForPVSonarTest(t, &LF50, 1, 0, FALSE); },
       Expected({{{{50, 6, 1, 1, 50}, IDLE, IDLE}, 3, 3, 3000, 0, 2, 245}})},
      {"PV sonar test, receiver 0 at 83 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForPVSonarTest(t, &LF83, 1, 0, FALSE); },
       Expected({{{{83, 9, 1, 1, 50}, IDLE, IDLE}, 1, 1, 2500, 2, 3, 245}})},
      {"PV sonar test, receiver 0 at 200 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForPVSonarTest(t, &HF, 1, 0, FALSE); },
       Expected({{{{200, 12, 1, 1, 50}, IDLE, IDLE}, 2, 2, 2000, 3, 1, 245}})},
      {"PV sonar test, receiver 1 at 200 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForPVSonarTest(t, &HF, 2, 1, FALSE); },
       Expected({{{{200, 12, 1, 2, 50}, IDLE, IDLE}, 2, 2, 2000, 0, 1 << 2, 245}})},
      {"PV sonar test, receiver 1 at 1210 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForPVSonarTest(t, &HIGH1210, 6, 1, FALSE); },
       Expected({{{{1210, 28, 2, 6, 65}, IDLE, IDLE}, 3, 3, 1000, 12, 2 << 2, 249}})},
      {"PV sonar test, receiver 2 at 455 kHz",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForPVSonarTest(t, &HIGH455, 4, 2, FALSE); },
       Expected({{{{455, 17, 2, 4, 65}, IDLE, IDLE}, 3, 3, 1100, 0, 3 << 4, 237}})},
      {"transducer detection ping (256 noise samples, patched below)",
       [](MULTI_TX* t) { S_COPROC_vBuildTransducerDetectPing(t); },
       [] {
         // The plain offsets 35 and 36 are enough for the patch because the command has a single
         // sequence, which starts at byte 0.
         Bytes b = Expected({{{{200, 10, 2, 1, 50}, IDLE, IDLE}, 1, 1, 32, 13, 1, 245}});
         b[35] = 0x00;  // 256 noise samples, little-endian
         b[36] = 0x01;
         return b;
       }()},
      {"all beams: no sequence",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForAllBeams(t, &HF, &LF83, &HIGH455, FALSE); },
       Expected({})},
      {"all beams, single transmit: no sequence",
       [](MULTI_TX* t) { S_COPROC_vBuildTxSequenceForAllBeamsSingleTx(t, &HF, &LF83, &HIGH455, FALSE); },
       Expected({})},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so one run lists all
  // the builders that differ.
  for (const Case& c : cases) {
    const Bytes got = Built(c.build);
    EXPECT_EQ(got, c.want) << c.name << "\n" << Diff(got, c.want);
  }
}

// Each builder runs once live and once with no-transmit. The live bytes are then edited to mode 3
// at the listed offsets and must equal the quiet command in full, so power, sample counts and
// receive settings may not change with the flag.
TEST(Coproc, NoTransmitOnlySetsModeNoneOnTheActivePulses) {
  struct Pair {
    const char* name;
    std::function<void(MULTI_TX*, BOOLEAN)> build;
    // An offset is 41 * sequence + 7 * pulse + 3. The second pulse of the second sequence is at 41
    // + 7 + 3 = 51, written below as 41 + 10.
    std::vector<std::size_t> modeBytes;  // offsets of the active pulses' mode bytes
  };
  // The 200 kHz with parallel LF builder does not belong in this list, since the byte table above
  // expects it to transmit whatever the flag says. Idle slots are not listed either, because they
  // hold mode 3 in both commands.
  const std::vector<Pair> pairs = {
      {"single down", [](MULTI_TX* t, BOOLEAN n) { S_COPROC_vBuildTxSequenceForSingleDown(t, 9, TXPOWER_MED, 1, 2000, 200, 0, n, 236, 0); }, {3}},
      {"imaging", [](MULTI_TX* t, BOOLEAN n) { S_COPROC_vBuildSingleBeamSSPing455kHzLR(t, 4, 9, TXPOWER_MED, 1, 2000, 800, n); }, {3}},
      {"alt LF", [](MULTI_TX* t, BOOLEAN n) { S_COPROC_vBuildTxSequence200kHzAltLF(t, &HF, &LF83, n); }, {3, 41 + 3}},
      {"PV par HF then 455", [](MULTI_TX* t, BOOLEAN n) { S_COPROC_vBuildTxSequence200kHzAlt455kHzParPVFrequency(t, &HF, &PV, &D455, n); }, {3, 10, 41 + 3}},
      {"high par LF", [](MULTI_TX* t, BOOLEAN n) { S_COPROC_vBuildTxSequence200kHzAltLFParHighFrequency(t, &HF, &LF50, &HIGH1210, n); }, {3, 10, 41 + 3, 41 + 10}},
      {"PV ping", [](MULTI_TX* t, BOOLEAN n) { S_COPROC_vBuildSingleBeamPVPing(t, 4, &PV, n); }, {3}},
      {"PV sonar test", [](MULTI_TX* t, BOOLEAN n) { S_COPROC_vBuildTxSequenceForPVSonarTest(t, &PV, 4, 2, n); }, {3}},
  };
  for (const Pair& p : pairs) {
    Bytes live = Built([&](MULTI_TX* t) { p.build(t, FALSE); });
    const Bytes quiet = Built([&](MULTI_TX* t) { p.build(t, TRUE); });
    for (std::size_t off : p.modeBytes) {
      // Without this check a builder that never transmits would pass, as its live and quiet
      // commands would be equal from the start.
      EXPECT_NE(live[off], 3) << p.name << " byte " << off;
      live[off] = 3;
    }
    EXPECT_EQ(quiet, live) << p.name << "\n" << Diff(quiet, live);
  }
}

TEST(Coproc, PlannedSampleCountIsCappedAtTheDescriptorSize) {
  // The planned count is wider than the stored one, so the cap has to come before the narrowing.
  // Cut to 16 bits first, 70000 would become 4464, which is under the cap and would look like a
  // valid count.
  struct Row {
    U32 planned;
    U16 stored;
  } rows[] = {{0, 0}, {2048, 2048}, {33000, 33000}, {33001, 33000}, {65535, 33000}, {70000, 33000}};
  for (const Row& r : rows) {
    EXPECT_EQ(S_COPROC_u16StoredSamples(r.planned), r.stored) << r.planned;
    MULTI_TX tx;
    S_COPROC_vBuildTxSequenceForSingleDown(&tx, 9, TXPOWER_MED, 1, r.planned, 200, 0, FALSE, 236, 0);
    // The cast makes a copy for the comparison: the field sits at the odd offset 33 of its
    // sequence, and the macro takes its arguments by reference.
    EXPECT_EQ(U16(tx.MultiSonar[0].u16Samples), r.stored) << r.planned;
    const COPROC_PULSE lf{83, 9, TXPOWER_LOW, 2, r.planned};
    S_COPROC_vBuildTxSequence200kHzParLF(&tx, &HF, &lf, FALSE);
    // The larger of the two capped counts wins, and the 200 kHz pulse plans 2000. A planned LF
    // count of 0 therefore stores 2000, 2048 stores 2048, and 70000 stores 33000.
    EXPECT_EQ(U16(tx.MultiSonar[0].u16Samples), std::max<U16>(r.stored, 2000)) << r.planned;
  }
}

TEST(Coproc, HelpersFollowTheFormat) {
  // Receive frequency byte: first receiver's code in bits 0-1, the 800 kHz rule in bits 2-3.
  EXPECT_EQ(S_COPROC_u8SetRxFrequencies(RXFREQ_NONE, RXFREQ_NONE, RXFREQ_50KHZ), 0);
  // The third argument is the one that sets the first receiver's code. 50 and 455 kHz share code
  // 0, so the code alone does not tell them apart.
  EXPECT_EQ(S_COPROC_u8SetRxFrequencies(RXFREQ_NONE, RXFREQ_NONE, RXFREQ_83KHZ), 2);
  EXPECT_EQ(S_COPROC_u8SetRxFrequencies(RXFREQ_NONE, RXFREQ_NONE, RXFREQ_200KHZ), 3);
  EXPECT_EQ(S_COPROC_u8SetRxFrequencies(RXFREQ_NONE, RXFREQ_NONE, RXFREQ_455KHZ), 0);
  // 800 kHz in the second argument adds 12 (bits 2 and 3) here, where the first argument is 455
  // kHz: 12 + 3 = 15. With 260 kHz in that place, as in the next line, nothing is added and only
  // the 83 kHz code 2 remains.
  EXPECT_EQ(S_COPROC_u8SetRxFrequencies(RXFREQ_455KHZ, RXFREQ_800KHZ, RXFREQ_200KHZ), 15);
  EXPECT_EQ(S_COPROC_u8SetRxFrequencies(RXFREQ_260KHZ, RXFREQ_800KHZ, RXFREQ_83KHZ), 2);

  TX_PULSE pulse;
  vSetTxPulse(&pulse, 455, 17, TXMODE_DMA, 4, FALSE, 500);
  // 455 is 1 * 256 + 199, so the frequency bytes are 199 and 1. TXMODE_DMA is stored as 2, and
  // this pulse gets duty 65 instead of the 50 of an idle slot.
  const U8 want[7] = {455 & 0xFF, 455 >> 8, 17, 2, 4, 65, 0};
  EXPECT_EQ(std::memcmp(&pulse, want, 7), 0);

  // Both start zeroed because the comparison below covers the whole struct, including fields this
  // test never sets.
  TX_SEQUENCE a{}, b{};
  a.u16Samples = 1234;
  a.bTxFail = 1;
  // Despite its name the call must not swap bytes here: 1234 is 0x04D2, and a swapped copy would
  // read 53764 and fail the byte comparison.
  S_COPROC_vCopyAndConvertEndianTxSequence(&a, &b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  S_COPROC_vCopyAndConvertEndianTxSequence(&a, &a);  // same place: left as it is
  EXPECT_EQ(U16(a.u16Samples), 1234);
  EXPECT_EQ(S_COPROC_u32GetLastSetDepth(), 0u);
}
