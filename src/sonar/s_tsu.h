// The history's column store: one stored column per history column of a beam, in a ring of
// the 820 newest. Used by the history task and the column hand-off of the processing task.
#pragma once

#include "sonar/s_pingdesc.h"
#include "system/types.h"

inline constexpr U32 TSU_COLUMNS = 820;

typedef enum : U32 {
  HEADING_SOURCE_NO_DATA = 0,
  HEADING_SOURCE_GPS = 1,
  HEADING_SOURCE_COMPASS = 2,
} HEADING_SOURCE;

typedef struct tag_TSU_STORE_COLUMN {
  U8 u8SampleFactor;                 // accumulator samples per stored sample (>= 1)
  U32 u32SamplesInStore;             // valid bytes in au8Data
  U8* au8Data;                       // the column's samples, owned by the store
  SONAR_PING_LOCATION Location;      // Mercator metres
  float fDepthMetres;                // best depth of the column
  U32 u32SmoothedDepthInSamples;     // in accumulator samples
  BOOLEAN bNoiseTooHighForBlend;
  U32 u32TimeStamp;                  // ms, the column's first return
  U32 u32TSUDataLength;              // capacity of au8Data in bytes
  HEADING_SOURCE HeadingSource;
  float fHeadingTrueDegrees;
} TSU_STORE_COLUMN;

typedef struct tag_FULL_SCREEN_TSU {
  U32 u32NextFreeColumn;
  TSU_STORE_COLUMN aTsuStore[TSU_COLUMNS];
} FULL_SCREEN_TSU;

// Empties a column: factor 1, no samples, depth, heading, time stamp and noise flag 0,
// position invalid, and u32TSUDataLength zero bytes when the buffer exists. The smoothed
// depth and the coordinates stay.
void S_TSU_vResetColumn(TSU_STORE_COLUMN* pColumn);

// Copies the whole record but keeps the destination's own buffer, then copies the source's
// u32TSUDataLength sample bytes into it (no more than the destination holds).
void S_TSU_vCopyTsuColumn(TSU_STORE_COLUMN* pDestination, const TSU_STORE_COLUMN* pSource);
