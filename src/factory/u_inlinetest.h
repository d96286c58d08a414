// Factory test screen and test parameter block: the draw callback of the test layer (the
// whole screen while a station is connected), its text helpers, and the 264-byte parameter
// block that the closing tests store at the start of "sonar.dat" through the settings task,
// with the loader that reads a stored block back and converts the two older layouts.
#pragma once

#include <cstddef>

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/h_nvram.h"
#include "system/t_nvram.h"
#include "system/types.h"

// One sonar beam slot of the parameter block (28 bytes, little-endian on the unit).
typedef struct tag_V3_BEAM_DATA {
  S16 s16TransmitFrequency;  // kHz
  S16 s16RecieverNumber;
  S16 s16Bandwidth;
  S16 s16MinSignalLevel;
  S16 s16MaxSignalLevel;
  S16 s16MinDepth;  // feet
  S16 s16MaxDepth;  // feet
  S16 s16NoiseFloor;
  S16 s16BeamReserve[6];
} V3_BEAM_DATA;

// The test limits of a run (264 bytes at offset 0 of "sonar.dat").
typedef struct tag_V3_TEST_PARAMETERS {
  U32 u32Version_X10;  // layout version x 10: 30; the factory test stores 0, the loader 30
  S16 s16MaxSpeed;     // speed test limits (m/s)
  S16 s16MinSpeed;
  S16 s16MaxTransducerTemp;  // transducer water temperature limits (degrees C)
  S16 s16MinTransducerTemp;
  S16 s16MaxPaddleWheelTemp;  // speed-sensor water temperature limits
  S16 s16MinPaddleWheelTemp;
  S16 s16MaxVoltage;  // supply limits (V)
  S16 s16MinVoltage;
  S16 s16SatelliteNo;
  S16 s16MinCNOvalue;
  S16 s16MaxCNOvalue;
  U8 u8NumberMMC_Slots;
  U8 u8NumberSonarBeams;  // sonar verdicts reported
  S16 s16Reserve[6];
  V3_BEAM_DATA aBeamData[8];
} V3_TEST_PARAMETERS;

static_assert(sizeof(V3_BEAM_DATA) == 28);
static_assert(sizeof(V3_TEST_PARAMETERS) == 264);
static_assert(offsetof(V3_TEST_PARAMETERS, u8NumberSonarBeams) == 27);
static_assert(offsetof(V3_TEST_PARAMETERS, aBeamData) == 40);
static_assert(sizeof(SONAR_DATA_BLOCK) == 508);

// Layout version the loader writes.
inline constexpr U32 INLINETEST_PARAMETERS_VERSION_X10 = 30;
// STTP written by the loader: the passed mark (bit 30) and bits 0, 1, 2, 4 to 9, 11, 17.
inline constexpr U32 INLINETEST_LOADED_TESTS_PASSED = 0x40020BF7u;

// CMD_ID_WRITE_SONAR_DATA / CMD_ID_READ_SONAR_DATA to the settings task.
typedef MSG_SONAR_DATA MSG_WRITE_SONAR_DATA;
typedef MSG_SONAR_DATA MSG_READ_SONAR_DATA;

// Draw callback of IN_LINE_TEST_LAYER, on the view task; holds RES_INLINETEST while drawing.
// During the keypad test it also sends the current prompt to the station.
void T_INLINETEST_vDrawTestLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER psWindowSpec);

// The start-up's splash, drawn by the display test's splash step; the start-up root
// registers it (none: the step draws nothing).
void U_INLINETEST_vRegisterSplash(DRAW_FUNCTION* pfDrawSplash);

// The text as a screen-centred dialog.
void U_INLINETEST_vDrawStatusMessage(BITMAP* pBitmap, const char* pcStatusMessage);
// The keypad prompt as a screen-centred dialog, the last key action below the top-left
// corner and the previous one under it.
void U_INLINETEST_vDrawKeyMessage(BITMAP* pBitmap, const char* pcKeyMessage, const char* pcLastKeyAction,
                                  const char* pcPrevKeyAction);
// One of eight outlined text lines (1 at the top), from the left edge.
void U_INLINETEST_vDrawSonarData(BITMAP* pBitmap, const char* pcKeyMessage, U32 u32DataLine);

// Stores the block through the settings task (TNVR), waiting for its answer on
// SEMA_TEST_PARAMS. FALSE when TNVR is absent; else the settings task's result.
BOOLEAN U_INLINETEST_bWriteSonarData(SONAR_DATA_BLOCK* pSonar);
// Reads the stored block through the settings task; FALSE when TNVR is absent or the read
// failed (the block is then zeroed).
BOOLEAN U_INLINETEST_bReadSonarData(SONAR_DATA_BLOCK* pSonar);

// Converts a stored block into the current layout: a current block is copied, an older one
// (the first two 16-bit words give a version of 9 or less) read by its length as the second
// or first layout. An all-zero block converts as a first-layout block of zeros.
void U_INLINETEST_vConvertTestParameters(const SONAR_DATA_BLOCK* pStored, V3_TEST_PARAMETERS* pParams);
// The loader: reads the stored block, converts it and, when it was older, writes the
// converted block back and marks the unit tested (STTP). No caller in this program.
void U_INLINETEST_vLoadTestParametersUserTest(V3_TEST_PARAMETERS* pv3TestParams);
