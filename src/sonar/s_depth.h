// Bottom detector: finds the bottom echo in one processed return and reports its two-way
// time. It cuts the return into targets above the detection threshold, keeps the ten
// strongest that pass its plausibility tests, lets the beam's tracker choose one and smooths
// the choice over the beam's last five pings. Processing task only; its state (trackers,
// averages, history) lives for the whole process.
#pragma once

#include "sonar/s_depthtypes.h"
#include "sonar/s_pingdesc.h"
#include "system/data_types.h"
#include "system/types.h"

// Candidates the detector keeps per return.
inline constexpr U32 DEPTH_CANDIDATES = 10;

// Two-way time of the bottom echo in us (whole sample periods), 0 when no bottom is reported.
// The search starts at u32StartSearchMicroSeconds and runs to the end of the return less half
// the averaging window; u32StopSearchMicroSeconds limits nothing.
U32 S_DEPTH_u32FindDepth(PING_DESCRIPTOR* pPing, const U32 u32StartSearchMicroSeconds,
                         const U32 u32StopSearchMicroSeconds);

// Puts the detector back to its state at load: trackers, averages and the depth history
// emptied, the energy criterion above the threshold (ice mode, which the history's settings
// set, is kept). The processing task calls it as it starts, so a start never goes on from the
// returns of an earlier run.
void S_DEPTH_vReset(void);

// The energy criterion: energy above the threshold (TRUE, the default) or total energy
// orders the candidates and feeds the imaging tracker.
void S_DEPTH_vSetEnergyCriteriaFlag(BOOLEAN bEngeryAboveThreshold);
BOOLEAN S_DEPTH_bEnergyCriteria(void);

// Stores the ice-mode flag (read by the depth-range selection).
void S_DEPTH_vSetIceMode(BOOLEAN bIceMode);
BOOLEAN S_DEPTH_bIceMode(void);

// The lower range for a depth in whole display units (U_FEET, U_METRES, U_FATHOMS): the depth
// with room below it, rounded up to a standard range of the unit (in ice mode the scaled depth
// itself); any other unit gives 11. Built in s_depthrange.cpp.
U16 S_DEPTH_u16SelectDepthRange(const U16 u16DepthInAnyUnits, const UNIT_TYPE uUnits);

// The detector's state the trackers use: the exponential average of raw samples of beams 0,
// 1 and 2 (null for other beams) and its length, and the 2-D tracker of a beam (null above 4).
const U8* S_DEPTH_pu8ExpAveragedData(BEAM Beam);
U32 S_DEPTH_u32ExpAveragedSamples(void);
BottomTracker2018* S_DEPTH_pTracker2018(BEAM Beam);
// The window tracker of an imaging beam 2..4 (null for other beams).
BOTTOMTRACKER* S_DEPTH_pTrackerImaging(BEAM Beam);
