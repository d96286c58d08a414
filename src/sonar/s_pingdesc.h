// The ping descriptor: one sonar return with its transmit settings, as it travels from the
// ping task to the processing task and back to the pool.
#pragma once

#include "sonar/s_beam.h"
#include "sonar/s_fishtypes.h"
#include "system/types.h"

// Boat position at ping time.
typedef struct tag_SONAR_PING_LOCATION {
  BOOLEAN bPositionValid;  // TRUE only when both 'ILAT' and 'ILON' were fetched valid
  S32 s32LongitudeMM;      // Mercator metres east ('ILON')
  S32 s32LatitudeMM;       // Mercator metres north ('ILAT')
} SONAR_PING_LOCATION;

typedef struct tag_PING_DESCRIPTOR {
  BEAM Beam;                 // BEAM_NONE: no usable beam
  U8 u8AdcChannel;           // not filled by the ping side
  U8 u8TransmitCycles;       // cycles of the first transmit pulse
  U8 u8TransmitPower;        // 1 on live returns
  U32 u32NumberOfSamples;    // samples in pu8RawSonarData, at most COPROC_MAX_SAMPLES
  U8* pu8RawSonarData;       // this descriptor's 33,000-byte raw sample buffer
  U8* pu8TvgdData;           // this descriptor's 33,000-byte gain-corrected buffer
  BOOLEAN bSimulated;        // made by the procedural generator
  U32 u32SamplePeriodMicroSeconds;  // 26 on live returns
  U16 u16MilliSecondsBetweenPings;
  U16 u16MilliSecondsBeforeNextPing;
  FISH_TARGET_LIST SimulatedFishList;  // fish placed by the generator
  SONAR_PING_LOCATION Location;
  float fDepthMetres;        // bottom depth of this return (processing)
  float fDepthOffsetFeet;    // transducer depth offset applied (processing)
  U8 u8NoiseLevel;           // mean of the noise samples
  U8 u8PeakNoiseLevel;       // largest noise sample
  U8 u8Transducer;           // transducer id in use ('SSTS')
  U32 u32TransmitFrequencyHertz;
  U32 u32TimeStampMilliSeconds;  // free-running millisecond clock at ping time
  U8 u8BandwidthControl;     // not filled by the ping side
  U32 u32PingIndex;          // not filled by the ping side
  BOOLEAN bReversePing;      // not filled by the ping side
  U32 u32PPIPositionInfo;    // not filled by the ping side
} PING_DESCRIPTOR;
