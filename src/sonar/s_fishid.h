// Fish identification and fish history: compact echoes between the surface clutter and the
// bottom of one return, sized against thresholds; their merge into a beam's accumulator;
// the per-beam history of 820 columns that links each fish to its earlier instances; the
// fish symbols on the sonar views and the fish alarm. Every operation holds RES_FISHID.
#pragma once

#include "graphics/g_bitmap.h"
#include "graphics/g_icon.h"
#include "sonar/s_fishtypes.h"
#include "sonar/s_pingdesc.h"
#include "sonar/s_tsu.h"
#include "sonar/s_water.h"
#include "system/data_types.h"
#include "system/types.h"

inline constexpr U32 FISH_HISTORY_COLUMNS = 820;

// One list per history column, the newest at u16IndexToMostRecentTargets.
typedef struct tag_FISH_TARGET_HISTORY {
  U16 u16IndexToMostRecentTargets;
  FISH_TARGET_LIST Items[FISH_HISTORY_COLUMNS];
} FISH_TARGET_HISTORY;

typedef enum : U32 {
  FISH_SIZE_ALARM_OFF = 0,
  FISH_SIZE_ALARM_SML = 1,  // any size
  FISH_SIZE_ALARM_ML = 2,   // medium and large
  FISH_SIZE_ALARM_L = 3,    // large only
} FISH_SIZE_ALARM;

// Icons by beam x 3 + size, beams 0..3 (beam 4 has none): the horizontal views and the
// vertical (flasher and wide side) views.
extern const ICON* const FishIconsHorizontal[12];
extern const ICON* const FishIconsVertical[12];

// Fills the list with the strongest six fish of one gain-corrected return (simulated flag
// cleared). A beam above 4 is fatal ("Invalid beam").
void S_FISHID_vScanForFish(FISH_TARGET_LIST* pFishTargetList, const PING_DESCRIPTOR* pReturn,
                           WATER_TYPE eWaterType, U8 u8FishSensitivity);

// Merges the new fish into an accumulator's list: a fish within 0.1524 m of an existing one
// only raises that one's size; others are appended while fewer than six are held.
void S_FISHID_vMergeFishTargetLists(FISH_TARGET_LIST* pExistingFish, const FISH_TARGET_LIST* pNewFish);

// Copies the count, the simulated flag and the first count targets.
void S_FISHID_vCopyFishTargetList(FISH_TARGET_LIST* pDestination, const FISH_TARGET_LIST* pSource);

// Index 0, every list empty.
void S_FISHID_vInitialiseHistory(FISH_TARGET_HISTORY* pHistory);

// Advance the history by one column: with the column's list (linked to the same fish in the
// last twelve columns; weak loners removed), with a copy of the newest list (its fish move
// to the new column), or with an empty list. The list passed in is updated with its links.
void S_FISHID_vAddFishTargetListToHistory(FISH_TARGET_HISTORY* pHistory, FISH_TARGET_LIST* pList);
void S_FISHID_vDuplicateFishTargetListInHistory(FISH_TARGET_HISTORY* pHistory);
void S_FISHID_vAddEmptyFishTargetListToHistory(FISH_TARGET_HISTORY* pHistory);

// Draws the fish of the history columns between NewestColumn (the newest list) and
// OldestColumn, depth upper..lower samples mapped onto TopPixel..BottomPixel (slanted: one
// pixel lower per column).
void S_FISHID_vDrawStandardFishHistory(BITMAP* pBmp, const FISH_TARGET_HISTORY* pTargetHistory,
                                       PIXEL OldestColumn, PIXEL NewestColumn, PIXEL BottomPixel,
                                       PIXEL TopPixel, U32 u32UpperSamples, U32 u32LowerSamples,
                                       UNIT_TYPE DepthUnits, COLOR NumberColor, BOOLEAN bSlanted);

// Draws the fish relative to each column's smoothed bottom, from RightHandEdgePixel (newest)
// leftwards, in the lowest u32DisplayHeight rows.
void S_FISHID_vDrawBottomLockFishHistory(BITMAP* pBmp, const FISH_TARGET_HISTORY* pTargetHistory,
                                         const FULL_SCREEN_TSU* pTSUStore, PIXEL LeftHandEdgePixel,
                                         PIXEL RightHandEdgePixel, U32 u32DisplayHeight,
                                         U32 u32UpperSamples, U32 u32LowerSamples,
                                         UNIT_TYPE DepthUnits, COLOR NumberColor);

// Draws the fish of a flasher or wide side view: one row per history column from the
// shallowest-youngest point down, depth across the row.
void S_FISHID_vDrawVerticalFishHistory(const FISH_TARGET_HISTORY* pTargetHistory, BITMAP* pBmp,
                                       const POINT* pDeepestOldest, const POINT* pShallowestYoungest,
                                       U32 u32LowerSamples, UNIT_TYPE DepthUnits, BOOLEAN bLatevoActive);

// Signals SEMA_FISH_ALARM_LARGE, _MEDIUM or _SMALL (at most one) for the new fish of the
// newest column that the alarm setting asks for.
void S_FISHID_vCheckAlarm(const FISH_TARGET_HISTORY* pTargetHistory, FISH_SIZE_ALARM eAlarm);
