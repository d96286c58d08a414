// The transducer table: every kind of transducer the unit can drive, the switch between
// transducers (which walks the enable table the sonar views register) and the capability
// queries of the sonar engine and the history task.
//
// The selected transducer is the setting 'SSTS' (a transducer id, 0 none, 1 to 35 but 25).
#pragma once

#include <cstddef>

#include "system/types.h"

// Beam bits of TRANSDUCER_SPECIFICS::u32BeamsSupported.
inline constexpr U32 TRANSDUCER_BEAM_200KHZ = 1u << 0;
inline constexpr U32 TRANSDUCER_BEAM_83KHZ = 1u << 1;
inline constexpr U32 TRANSDUCER_BEAM_50KHZ = 1u << 2;
inline constexpr U32 TRANSDUCER_BEAM_455KHZ = 1u << 3;
inline constexpr U32 TRANSDUCER_BEAM_FOUR_BEAM_SIDE = 1u << 8;
inline constexpr U32 TRANSDUCER_BEAM_WIDE_SIDE = 1u << 9;
inline constexpr U32 TRANSDUCER_BEAM_FV_455KHZ = 1u << 10;
inline constexpr U32 TRANSDUCER_BEAM_FV_800KHZ = 1u << 11;
inline constexpr U32 TRANSDUCER_BEAM_FV_262KHZ = 1u << 12;
inline constexpr U32 TRANSDUCER_BEAM_FV_1200KHZ = 1u << 13;
inline constexpr U32 TRANSDUCER_BEAM_3D = 1u << 16;
inline constexpr U32 TRANSDUCER_BEAM_PV_800KHZ = 1u << 20;
inline constexpr U32 TRANSDUCER_BEAM_PV_455KHZ = 1u << 21;
inline constexpr U32 TRANSDUCER_BEAM_PV_1200KHZ = 1u << 22;
inline constexpr U32 TRANSDUCER_BEAM_ROTATING_455KHZ = 1u << 24;
inline constexpr U32 TRANSDUCER_BEAM_ROTATING_800KHZ = 1u << 25;

// One kind of transducer.
typedef struct tag_TRANSDUCER_SPECIFICS {
  U8 u8TransducerID;          // the value of 'SSTS'
  const char* pFrequencies;   // element frequencies in kHz ("/" one element, " " between elements)
  const char* pString;        // the transducer's name
  U32 u32BeamsSupported;      // TRANSDUCER_BEAM_ bits
} TRANSDUCER_SPECIFICS;

// Function that turns a view or sonar menu on (TRUE) or off (FALSE).
typedef void (*PVFUNC)(BOOLEAN);

// One row of the enable table.
typedef struct tag_TRANSDUCER_EVENT {
  U8 u8TransducerId;  // TRANSDUCER_ANY: every transducer
  PVFUNC pvfEnableDisable;
} TRANSDUCER_EVENT;

inline constexpr U8 TRANSDUCER_ANY = 255;
inline constexpr std::size_t TRANSDUCER_ROWS = 35;

// Source types of S_TRANSDUCER_u32GetBeamsForTransducerAndSource.
typedef enum tag_NET_SOURCE_TYPE : U16 {
  SONAR_SOURCE_2D = 0,
  SONAR_SOURCE_PV = 1,
  SONAR_SOURCE_FV = 2,
  SONAR_SOURCE_360 = 3,
  SONAR_SOURCE_CHIRP = 4,
  SONAR_SOURCE_CHIRP_PV = 5,
  SONAR_SOURCE_CHIRP_FV = 6,
} NET_SOURCE_TYPE;

// What the sonar views hand the switch at start-up: the enable table (pRows, nRows rows,
// walked in this order) and the call made when a transducer is first enabled, after the
// "Sonar" tab and the express menus. Until they register, the switch turns no view or
// sonar menu on or off.
typedef struct tag_TRANSDUCER_VIEWS {
  const TRANSDUCER_EVENT* pRows;
  std::size_t nRows;
  void (*pfFirstEnable)(U8 u8Transducer);
} TRANSDUCER_VIEWS;
void S_TRANSDUCER_vRegisterViews(const TRANSDUCER_VIEWS& views);

// Switches to transducer u8RequestedTransducer (0 = none): calls every enable-table row of the
// current transducer and of every transducer with FALSE, then every row of the requested one
// and of every transducer with TRUE, in table order; adds or removes the "Sonar" menu tab.
// In normal run or start-up with the demo setting 'SDEN' on, nothing changes unless a
// transducer was detected ('ITXD' valid, neither 0 nor 0xFFFFFFFF). Called by the ping task
// and the history task; one lock serialises the whole switch. The enable functions must not
// call it.
void S_TRANSDUCER_vEnable(U8 u8RequestedTransducer);

// The transducer whose rows are on (0 none).
U8 S_TRANSDUCER_u8CurrentTransducer();

// Sets the current transducer without walking the enable table.
void S_TRANSDUCER_vSet2DTransducer(U8 u8Transducer);

// The deepest range the transducer is pinged to, metres (200.0 at start); the lower-range
// menu functions set it.
float S_TRANSDUCER_fMaximumDepthRangeMetres();
void S_TRANSDUCER_vSetMaximumDepthRangeMetres(float fMetres);
// For tests: the switch as at load (no transducer selected, the sonar tab off, 200 m maximum
// range, no observer).
void S_TRANSDUCER_vResetForTests();

// 'CSFL' (kHz) x 1000; 0 when the item is missing.
U32 S_TRANSDUCER_u32LFBeamFrequencyHertz();

// The beams of the unit model: those of transducer 15 in open water, of transducer 21 in
// ice mode ('SICE').
U32 S_TRANSDUCER_u32GetBeamsSupportedByModel();
U32 S_TRANSDUCER_u32GetLocalBeamsSupportedByModel();

// FALSE.
BOOLEAN S_TRANSDUCER_bVoraImagingSupportedByModel();

// 15 in open water, 21 in ice mode.
U32 S_TRANSDUCER_u32GetDefaultTransducer();

// TRUE when 'SSTS' does not exist; else whether 'SSTS' is the transducer a factory reset
// selects: 'SSTD' when that is set and a transducer of the table, else the unit's default (21
// in ice mode, 15 in open water).
BOOLEAN S_TRANSDUCER_bIsDefaultTransducer();

// The transducer a factory reset selects: the factory's transducer 'SSTD' when it is set (not
// 0) and names a row of the transducer table, else the unit's default. An 'SSTD' outside the
// table is logged and left alone: it is written once at the factory and no setting may take
// it over.
U32 S_TRANSDUCER_u32FactoryTransducer();

// TRUE only for the unit's default transducer (21 in ice mode, 15 in open water); logs the id
// and the answer.
BOOLEAN S_TRANSDUCER_bIsSupportedTransducer(U8 u8Transducer);

// Whether 'SSTS' is a side-looking (flankview) or down-looking imaging (plumbview) transducer;
// FALSE when 'SSTS' is missing.
BOOLEAN S_TRANSDUCER_bIsFlankview();
BOOLEAN S_TRANSDUCER_bIsPlumbview();

// The row of transducer u8Transducer; none for an id without a row (25, above 35).
const TRANSDUCER_SPECIFICS* S_TRANSDUCER_pGetSpecifics(U8 u8Transducer);

// The row's beam bits (0 without a row).
U32 S_TRANSDUCER_u32GetBeamsForTransducer(U8 u8Transducer);

// The row's beam bits masked by the source type's beams (any other type: all bits).
U32 S_TRANSDUCER_u32GetBeamsForTransducerAndSource(U8 u8Transducer, U16 u16SourceType);

// The row's bits the unit can show: & 0x300009 in open water, & 0x1 in ice mode; 0 without a row.
U32 S_TRANSDUCER_u32GetBeamsToDisplay(U8 u8Transducer);

// The row's name; "Unknown" for an id without a row.
const char* S_TRANSDUCER_pasGetTransducerName(U8 u8Transducer);

// The transducer with exactly these beam bits: 1 for 0x3, 2 for 0x103, else the id of the
// first row from row 3 on with those bits; 0 when none.
U8 S_TRANSDUCER_u8GetTransducerByCapability(U32 u32Beams);

// Enable hooks with no effect.
void S_TRANSDUCER_vCompositeEnable(U8 u8Transducer);
void S_TRANSDUCER_v2DEnable(U8 u8Transducer);
void S_TRANSDUCER_vOrbiscanEnable(U8 u8Transducer);
void S_TRANSDUCER_vImagingEnable(U8 u8Transducer);

// Observer of the switch, for tracing: called with every enable-table row the switch calls,
// just before the call. None (the default) switches it off.
typedef void (*TRANSDUCER_SWITCH_OBSERVER)(PVFUNC pvfEnableDisable, BOOLEAN bEnable);
void S_TRANSDUCER_vSetSwitchObserver(TRANSDUCER_SWITCH_OBSERVER pfObserver);
