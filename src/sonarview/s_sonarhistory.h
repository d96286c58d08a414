// History bitmaps of the sonar windows: one ring of ping columns per window, the routine that
// writes one column into a ring, the colour blends by which beams enter the blended windows
// (both down beams into beam 5, the imaging beams into beam 6) and the merge of the left,
// right and down imaging columns into the combined plumbview column.
//
// Columns are written on the processing task's thread (the column intake) and copied to the
// screen by the draw callbacks on the view task; both hold the bitmaps' mutex (4) for a whole
// write or copy.
#pragma once

#include "sonar/s_beam.h"
#include "sonarview/s_sonarwindow.h"
#include "system/types.h"

// Size of every history bitmap: a ring of 820 columns of 480 pixels.
inline constexpr U32 HISTORY_BITMAP_WIDTH = 820;
inline constexpr U32 HISTORY_BITMAP_HEIGHT = 480;

// The colour filter a beam's pixels pass through before they go into its blend target:
// returns the colour to store, or the background colour to leave the pixel unchanged.
typedef COLOR (*BLENDING_FUNCTION)(COLOR OriginalColor, U32 u32DepthInSamples, BOOLEAN bNoiseTooHigh);

// A beam's blend partner: the virtual beam (5 or 6; BEAM_NONE none) whose main window also
// receives the beam's columns, and the filter applied on the way (none with BEAM_NONE).
typedef struct tag_BEAM_BLEND {
  BEAM beamBlend;
  BLENDING_FUNCTION pfBlend;
} BEAM_BLEND;

// Creates the seven 820 x 480 history bitmaps over the static history buffer (window k's
// pixels at k x 787,200 bytes), fills them with colour-table entry 0, and gives each window
// of SonarViewInfo its bitmap, write position 0 and mutex 4. Then sets beams 0 and 1 to blend
// into beam 5 (colorBlend83, colorBlend200) and sets the imaging blends
// (T_N_HISTORY_vSetPVBeamBlend). Called once by the history task at start.
void S_SONARHISTORY_vCreateHistoryBitmaps(void);

// The blend record of beam 0..6 (null above).
BEAM_BLEND* S_SONARHISTORY_pBeamBlend(BEAM beam);

// Writes one column at the ring's write position under pHistory->Resource: pNewColumn[0 ..
// U - L] at logical rows U down to L, the background colour from row L - 1 down to row 0,
// then advances the write position (wrapping at the bitmap's width). U above the bitmap's
// top row or L above U write no samples; the column is still cleared and advanced.
void vDrawColumnInHistory(const U16* pNewColumn, SONAR_HISTORY* pHistory, U32 u32UpperPixel, U32 u32LowerPixel);

// Advances a ring's write position by one column (wrapping at the bitmap's width), under its
// mutex; for callers that clear or copy a column themselves.
void S_SONARHISTORY_vAdvance(SONAR_HISTORY* pHistory);

// The blend functions: the low-frequency beam leaves noisy columns out; the 200 kHz beam
// passes only samples shallower than 220 m; the imaging beams pass every colour.
COLOR colorBlend83(COLOR OriginalColor, U32 u32DepthInSamples, BOOLEAN bNoiseTooHigh);
COLOR colorBlend200(COLOR OriginalColor, U32 u32DepthInSamples, BOOLEAN bNoiseTooHigh);
COLOR colorBlendPVLeft(COLOR OriginalColor, U32 u32DepthInSamples, BOOLEAN bNoiseTooHigh);
COLOR colorBlendPVRight(COLOR OriginalColor, U32 u32DepthInSamples, BOOLEAN bNoiseTooHigh);

// Sets the imaging beams' blends from the selected transducer ('SSTS'): true plumbview
// transducers blend beam 4 into beam 6; flankview transducers blend beams 2 and 3 (and beam 1
// while 'YST2' is 34); any other leaves beams 2 to 4 unblended. Beam 1 otherwise blends into
// the dual-beam picture again, so leaving that ping mode restores it. Takes no lock.
void T_N_HISTORY_vSetPVBeamBlend(void);

// TRUE when the selected transducer has true plumbview (separate left and right down-looking
// elements), as last set by T_N_HISTORY_vSetPVBeamBlend.
BOOLEAN T_N_HISTORY_bIsTruePV(void);

// The amplitude adjustment subtracted from the down column in the combined plumbview ('SA2D',
// or forced by the ice transducer's mode); kept by the history task's setting reactions.
void S_SONARHISTORY_vSetAmplitudeAdjust(U32 u32Adjust);
U32 S_SONARHISTORY_u32AmplitudeAdjust(void);

// Merges three sample columns (already resampled to the height of beam 6's main window) into
// pu8OutputColumn, which may be one of the inputs. Each output sample is
// (beta x max + alpha x min) >> 8 of its input set, alpha from 'SDBW' (0: 256, 1: 166, else
// 0). Only transducer 34 ('YST2') reads the down column: all three rows for the zoom, below
// the bottom row otherwise. Does nothing when beam 6 has no main window or its height is 0
// or above 480. Takes no lock.
void vCombinePlumbviewBeams(const U8* pu8LeftColumn, const U8* pu8RightColumn, const U8* pu8DownColumn,
                            U8* pu8OutputColumn, float fDepthInSample, BOOLEAN bForZoom);

// The force-resample flag of the column intake: set when a range or geometry change makes the
// next fetched column resample; the intake reads it for its next column and clears it.
void S_SONARHISTORY_vSetForceResample(void);
BOOLEAN S_SONARHISTORY_bForceResample(void);
void S_SONARHISTORY_vClearForceResample(void);
