// Transmit cycles of the ping task's pulses: longer pulses for deeper water, limited per beam
// and transducer. Runs on the ping task.
#include "sonar/s_txcycles.h"

#include <algorithm>
#include <cstddef>

#include "sonar/s_transducer.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/u_reset.h"

namespace {

// Runs the rule at compile time for each d from 0 to N - 1, so a row's index is its depth;
// s_u32Row relies on that when it indexes by metres.
template <std::size_t N, typename Rule>
constexpr std::array<DEPTHCYCLES, N> s_BuildTable(Rule rule) {
  std::array<DEPTHCYCLES, N> table{};
  for (U32 d = 0; d < N; ++d) table[d] = {d, rule(d)};
  return table;
}

// Integer divisions throughout.
constexpr U32 s_u32Cycles200kHz(U32 d) {
  if (d <= 4) return 2;
  // The smaller depths have already returned, so the unsigned subtraction cannot wrap; d = 14
  // gives 3 + 9 / 2 = 7.
  if (d <= 14) return 3 + (d - 5) / 2;
  if (d <= 21) return 8;
  if (d <= 30) return 9;
  if (d <= 33) return 10;
  if (d <= 69) return 11 + (d - 34) / 3;
  if (d <= 73) return 23;
  if (d <= 91) return 24 + (d - 74) / 3;
  // Row 152 holds 30 + 60 / 2 = 60, but s_u8HighFrequency cuts the value at 50 (reached at 132 m)
  // or at 30 (reached at 92 m).
  return 30 + (d - 92) / 2;
}

constexpr U32 s_u32Cycles455kHzDown(U32 d) {
  if (d <= 5) return 5;
  if (d <= 18) return d;
  if (d <= 23) return 18;
  if (d <= 30) return d - 5;
  if (d == 31) return 25;
  // The last row, 46, gives 40, the same count that deeper water gets.
  return d - 6;
}

constexpr U32 s_u32Cycles455kHzPV(U32 d) { return d <= 3 ? 5 : d + 2; }

bool s_bIsOneOf(U32 u32Value, std::initializer_list<U32> ids) {
  return std::find(ids.begin(), ids.end(), u32Value) != ids.end();
}

// Transducers whose 200 kHz beam and imaging pulses are held to shorter pulses.
bool s_bShortPulseTransducer(U32 t) { return s_bIsOneOf(t, {15, 17, 18, 28, 29, 30, 31, 33, 34, 35}); }
bool s_bPlumbviewDownTransducer(U32 t) { return s_bIsOneOf(t, {15, 17, 18, 28, 30, 33, 35}); }
bool s_bTwoFrequencyFlankview(U32 t) { return s_bIsOneOf(t, {10, 16, 26, 31, 34}); }

// A table row by the depth truncated to whole metres (negative depths use row 0).
template <std::size_t N>
U32 s_u32Row(const std::array<DEPTHCYCLES, N>& table, float fDepth) {
  // Zero and negative depths are caught before the cast, because converting a negative float to an
  // unsigned type is undefined. 12.9 m uses row 12.
  const std::size_t row = fDepth <= 0.0f ? 0 : static_cast<std::size_t>(fDepth);
  return table[std::min(row, N - 1)].u32TxCycles;
}

// 'base' + (depth - 60) x slope, truncated, at most 'limit' (limited before the conversion, so
// a very deep value cannot wrap the 8-bit count).
U8 s_u8Sloped(float fBase, float fDepth, float fSlope, float fLimit) {
  return static_cast<U8>(std::min(fBase + (fDepth - 60.0f) * fSlope, fLimit));
}

U8 s_u8LowFrequency(float d, U32 u32LFHertz) {
  // Both slopes start from the count that holds at 60 m, so there is no jump there. This one gives
  // 8 + 40 x 0.0857 = 11 cycles at 100 m and reaches its limit of 20 at 200 m.
  if (u32LFHertz > 82999) return d <= 60.0f ? 8 : s_u8Sloped(8.0f, d, 0.08571429f, 20.0f);
  if (d <= 15.0f) return 2;
  if (d <= 25.0f) return 3;
  if (d <= 35.0f) return 4;
  if (d <= 45.0f) return 5;
  if (d <= 55.0f) return 6;
  if (d <= 60.0f) return 7;
  // Reaches the limit of 50 at about 500 m.
  return s_u8Sloped(7.0f, d, 0.09772727f, 50.0f);
}

U8 s_u8HighFrequency(float d, U32 t) {
  const U32 u32Limit = s_bShortPulseTransducer(t) ? 30 : 50;
  U32 u32Cycles = d <= 152.0f ? std::min(s_u32Row(gDepthCycles200kHzMapping, d), u32Limit) : u32Limit;
  // Added after the limit, so this transducer can get 55 cycles.
  if (t == 11) u32Cycles += 5;
  return static_cast<U8>(u32Cycles);
}

}  // namespace

// The extern declarations in the header give these constexpr tables external linkage; without them
// they would be local to this translation unit.
constexpr std::array<DEPTHCYCLES, 153> gDepthCycles200kHzMapping = s_BuildTable<153>(s_u32Cycles200kHz);
constexpr std::array<DEPTHCYCLES, 47> gDepthCycles455kHzDownBeamMapping =
    s_BuildTable<47>(s_u32Cycles455kHzDown);
constexpr std::array<DEPTHCYCLES, 17> gDepthCycles455kHzPVMapping = s_BuildTable<17>(s_u32Cycles455kHzPV);

U8 S_TXCYCLES_u8CyclesFor(BEAM Beam, float d, U32 t, const TXCYCLES_INPUTS* pInputs) {
  switch (Beam) {
    case BEAM_LOW_FREQUENCY:
      return s_u8LowFrequency(d, pInputs->u32LFBeamFrequencyHertz);
    case BEAM_HIGH_FREQUENCY:
      return s_u8HighFrequency(d, t);
    case BEAM_FLANKVIEW_LEFT:
    case BEAM_FLANKVIEW_RIGHT:
      // Both sides send the same pulse here. On the Plumbview transducers below, the two sides use
      // different tables.
      if (s_bTwoFrequencyFlankview(t)) return pInputs->bFlankview800kHz ? 17 : 7;
      if (!s_bPlumbviewDownTransducer(t)) return 7;
      if (Beam == BEAM_FLANKVIEW_LEFT)  // the 455 kHz down pulse
        return d > 46.0f ? 40 : static_cast<U8>(std::min<U32>(s_u32Row(gDepthCycles455kHzDownBeamMapping, d), 40));
      // The limit equals the table's last row, 16 + 2 = 18, so the count does not step at the
      // table's end.
      return d > 16.0f ? 18 : static_cast<U8>(std::min<U32>(s_u32Row(gDepthCycles455kHzPVMapping, d), 18));
    default:
      ERROR_error(__FILE__, __LINE__, "Invalid beam");
      U_RESET_vReset(0, 0);
  }
}

U8 S_TXCYCLES_u8CalculateTxCycles(BEAM Beam, float fDepthInMetres, float /*fSpeedInMPH*/, U32 u32Transducer) {
  TXCYCLES_INPUTS inputs{S_TRANSDUCER_u32LFBeamFrequencyHertz(), FALSE};
  U32 u32Key = 0;
  BOOLEAN bValid = FALSE;
  // A failed fetch, an invalid item or another key leaves the flag false, which gives the
  // two-frequency transducers 7 cycles instead of 17.
  inputs.bFlankview800kHz =
      H_DATABASE_bFetchU32(FCID_SFVF, &u32Key, &bValid, nullptr) && bValid && u32Key == FCID_SSF5;
  return S_TXCYCLES_u8CyclesFor(Beam, fDepthInMetres, u32Transducer, &inputs);
}
