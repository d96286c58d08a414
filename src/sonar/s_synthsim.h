// Sonar simulator: plays sonar recordings into ping descriptors when there is no live
// coprocessor, and the procedural scene generator (bottom, fish, bait balls, thermocline,
// weed, surface clutter) that the host coprocessor and the recording writer draw from.
//
// A recording is a pair of files under "/usr/tessil/SONARSIM": "NAME.SON", ping records back
// to back, and "NAME.IDX", one 4-byte big-endian offset per record. A record is big-endian:
// beam (1 byte, 0..4), transmit frequency in Hz (4), longitude and latitude in Mercator
// metres (4 + 4, signed), transmit cycles (1), transmit power (1), sample count (4, at most
// 33,000), sample period in us (4), then the 8-bit samples.
#pragma once

#include <cstddef>

#include "sonar/s_pingdesc.h"
#include "system/types.h"

// ---- Recordings.

inline constexpr std::size_t SIM_RECORD_HEADER_BYTES = 23;

// The header of one record, in host byte order.
typedef struct tag_SIM_RECORD_HEADER {
  U8 u8Beam;
  U32 u32TransmitFrequencyHertz;
  S32 s32LongitudeMM;
  S32 s32LatitudeMM;
  U8 u8TransmitCycles;
  U8 u8TransmitPower;
  U32 u32NumberOfSamples;
  U32 u32SamplePeriodMicroSeconds;
} SIM_RECORD_HEADER;

// Limits of a playable record: the beam (0..4), the sample count (at most the coprocessor's
// 33,000) and the sample period in us (1 to 1,000: live returns are 26 us apart; a period of 0
// or beyond the limit would make the return's duration, and the ping task's pause after it,
// meaningless).
inline constexpr U32 SIM_MAX_SAMPLE_PERIOD_US = 1000;

// Why a record cannot be played ("Invalid simulation Beam number", "Invalid Simulation sample
// size", "Invalid simulation sample period"), or null when it can.
const char* S_SYNTHSIM_pcRecordFault(const SIM_RECORD_HEADER* pHeader);

// Converts a record header to and from its 23 big-endian bytes.
void S_SYNTHSIM_vDecodeRecordHeader(const U8* pau8Bytes, SIM_RECORD_HEADER* pHeader);
void S_SYNTHSIM_vEncodeRecordHeader(const SIM_RECORD_HEADER* pHeader, U8* pau8Bytes);

// The unit paths of the recording played on this unit model: "PVREV2" on open-water models,
// "2D_ICE" on ice models.
const char* S_SYNTHSIM_pcDataFile();
const char* S_SYNTHSIM_pcIndexFile();

// Fills pPing with the next record of the recording (ping task), reading the ADC inputs
// first. Opens the files on first use and keeps them open; after the last index entry the
// recording starts again. Beam 2 is delivered as 0 and 3 as 4; the live boat position
// replaces the recorded one; bSimulated is FALSE. Missing files leave the descriptor as it
// was. A record outside the limits above is skipped, as is a record that cannot be read
// whole; the skipped records of one pass through the index are logged in one line at the end
// of the pass (a recording none of whose records plays is logged once until one plays or it
// is opened again). One call walks the index at most once round, so a recording without a
// playable record leaves the descriptor as it was. A null pPing only advances the generator's
// clock. Returns the filled return's depth in metres when known, else 0.
float S_SYNTHSIM_fSynthesizeReturn(PING_DESCRIPTOR* pPing);

// Closes the recording so the next call opens it again (tests; a new UNIT_ROOT).
void S_SYNTHSIM_vCloseRecording();

// ---- The procedural generator.

// One bottom section: the bottom reaches fDepthMetres at ping count u32PingCount.
typedef struct tag_SIM_DEPTH_SECTION {
  U32 u32PingCount;
  float fDepthMetres;
  U8 u8Hardness;
  float fLeftOffset;   // added on the left imaging beam
  float fRightOffset;  // added on the right imaging beam
} SIM_DEPTH_SECTION;

// A fish straight below at u32PingCount.
typedef struct tag_SIM_FISH {
  U32 u32PingCount;
  float fDepthMetres;
  U8 u8Size;  // 0..2
} SIM_FISH;

// Ping counts are tenths of a second; the scene repeats every 7,200 (12 minutes).
inline constexpr U32 SIM_SCENE_COUNTS = 7200;

extern const SIM_DEPTH_SECTION DepthData[20];
extern const S32 s32BottomReturnLevel[4];
extern const SIM_FISH s_aFish200kHz[36];
extern const SIM_FISH s_aFish83kHz[8];
extern const SIM_FISH s_aFishLeft[7];
extern const SIM_FISH s_aFishRight[7];

// A deterministic random source of the generator (xorshift); any non-zero seed.
typedef struct tag_SYNTH_RANDOM {
  U32 u32State;
} SYNTH_RANDOM;

// A value in 0 .. u32Range - 1 (0 for a range of 0).
U32 S_SYNTHSIM_u32Random(SYNTH_RANDOM* pRandom, U32 u32Range);

// Bottom depth (metres), hardness and slope of the scene under Beam at a ping count.
float fGetCurrentDepthAndHardness(BEAM Beam, U32 u32CurrentPingCount, U8* pu8Hardness, float* pfSlope);

// Writes the echoes of the fish of a table that Beam sees at u32CurrentPingCount into
// pPing's raw buffer (only samples still 0), and lists each fish the count passed since
// u32PrevPingCount in pPing's fish list (at most 6).
void vSearchAndAddFish(PING_DESCRIPTOR* pPing, U32 u32PrevPingCount, U32 u32CurrentPingCount,
                       const SIM_FISH* pTable, U32 u32TableLength);

// Renders the scene as display levels (what the engine shows after gain) into pPing's raw
// buffer: pPing->u32NumberOfSamples samples, pPing->u32SamplePeriodMicroSeconds apart, of
// pPing->Beam (0..4) at ping count u32CurrentPingCount; fills the fish list and
// fDepthMetres. Returns the bottom depth in metres. A beam above 4 is fatal ("Invalid beam").
float S_SYNTHSIM_fRenderScene(PING_DESCRIPTOR* pPing, U32 u32PrevPingCount, U32 u32CurrentPingCount,
                              SYNTH_RANDOM* pRandom);

// The raw levels of one beam of the scene, as the host coprocessor delivers them: the scene
// rendered at u32SceneCount (26 us samples) and turned into raw levels with the reverse gain
// of the current modes. *pu32Random is the random state. The platform set-up gives it to the
// host coprocessor as its scene.
void S_SYNTHSIM_vRenderRawBeam(U8 u8Beam, U32 u32FrequencyHertz, U32 u32SceneCount, U32 u32Samples, U8* pu8Raw,
                               U32* pu32Random);

// The generator: advances its clock by the time since the last call (tenths of a second);
// with a descriptor renders 2,048 samples of the scene at the descriptor's beam and sample
// period, turns them into raw levels with the reverse gain, sets the live position and
// bSimulated. Returns the bottom depth (0 with a null descriptor).
float fSynthesizeReturn(PING_DESCRIPTOR* pPing);
