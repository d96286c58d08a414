// Transmit cycles: how many carrier cycles a pulse gets for a beam at a depth.
#pragma once

#include <array>

#include "sonar/s_beam.h"
#include "system/types.h"

// One row of a depth-to-cycles table; a table is indexed by the depth in whole metres.
typedef struct tag_DEPTHCYCLES {
  U32 u32Depth;
  U32 u32TxCycles;
} DEPTHCYCLES;

extern const std::array<DEPTHCYCLES, 153> gDepthCycles200kHzMapping;         // 0..152 m
extern const std::array<DEPTHCYCLES, 47> gDepthCycles455kHzDownBeamMapping;  // 0..46 m
extern const std::array<DEPTHCYCLES, 17> gDepthCycles455kHzPVMapping;        // 0..16 m

// What the cycles of a pulse depend on besides beam, depth and transducer.
typedef struct tag_TXCYCLES_INPUTS {
  U32 u32LFBeamFrequencyHertz;  // the low-frequency beam's frequency ('CSFL' x 1000)
  BOOLEAN bFlankview800kHz;     // 'SFVF' is valid and holds the key 'SSF5'
} TXCYCLES_INPUTS;

// Cycles of a pulse of Beam (0..3) at fDepthInMetres on transducer u32Transducer. A beam
// above 3 is fatal ("Invalid beam"). The speed is not used.
U8 S_TXCYCLES_u8CyclesFor(BEAM Beam, float fDepthInMetres, U32 u32Transducer,
                          const TXCYCLES_INPUTS* pInputs);

// As S_TXCYCLES_u8CyclesFor with the live low-frequency beam ('CSFL') and flankview frequency
// ('SFVF'). The speed is not used.
U8 S_TXCYCLES_u8CalculateTxCycles(BEAM Beam, float fDepthInMetres, float fSpeedInMPH, U32 u32Transducer);
