// Sonar history store: the five column stores of 820 columns behind the per-beam records, the
// plumbview zoom bitmap, and the column intake that the processing task calls on its own
// thread (it maps the columns through the sonar palettes' gray-scale tables into the history
// bitmaps of s_sonarhistory).
//
// Locks: RES_TSU (27) guards the column stores, RES_HISTORY (4) the seven history bitmaps,
// RES_S_INFO (28) the view state. The intake never holds two of them at once.
#pragma once

#include "sonar/s_beam.h"
#include "sonar/s_fishid.h"
#include "sonar/s_fishtypes.h"
#include "sonar/s_tsu.h"
#include "sonarview/s_grayscale.h"
#include "sonarview/s_pvzoom.h"
#include "sonarview/s_sonarwindow.h"
#include "system/types.h"

inline constexpr U32 TSU_COLUMN_BYTES = 2048;     // sample block of one stored column
inline constexpr int HISTORY_STORES = 5;          // beams 0..4 keep their columns

// The record of beam 0..6 (NULL above); the same record as S_SONARWINDOW_pBeamLinks.
inline BEAM_INFO* S_HISTORYSTORE_pBeamInfo(BEAM beam) { return S_SONARWINDOW_pBeamLinks(beam); }

// Creates the history at task start: beam records, column stores (each column over its own
// 2,048-byte block, all reset), empty fish histories, background working columns, the seven
// history bitmaps with the blends of the down and imaging beams (s_sonarhistory) and the
// 320 x 240 plumbview zoom bitmap, all in colour-table entry 0. Call once, before the
// processing task is let go (SEMA_TNHIST_WAIT); a later call starts the history afresh.
void S_HISTORYSTORE_vCreate(void);

// Fills the main and zoom working colour columns of a beam (0..4) with BackGroundColor.
void S_HISTORYSTORE_vClearColorColumns(BEAM beam);

// Takes u32NumColumns new columns of the beam from the processing task's accumulator into
// the beam's store, fish history and the history bitmaps of every window that shows it (and
// its blend target), then keeps the automatic ranges up to date and asks for a redraw while a
// sonar view shows. While the sonar cursor is active the accumulated data is discarded and
// nothing is added. Runs on the processing task's thread; u8Transducer is not used.
void T_N_HISTORY_vAddColumns(U32 u32NumColumns, U8 Beam, U8 u8Transducer);
