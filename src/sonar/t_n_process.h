// Processing task (task 11, mailbox M_PROCESS, published as 'TSNR'): turns each sonar return
// the ping task hands it into depth, fish and display columns, paces the columns into the
// sonar history by the chart speed and gives the descriptor back to the pool.
#pragma once

#include "sonar/s_beam.h"
#include "sonar/s_pingdesc.h"
#include "system/types.h"

// The task body; returns after CMD_ID_SHUTDOWN once its mailbox is empty.
void T_N_PROCESS_vMain(void);

// What the sonar views register with this task, once at start-up; a missing entry does
// nothing (the paced columns go nowhere). Both run on this task's thread.
typedef struct tag_PROCESS_NOTICES {
  // Takes u32NumColumns new columns of Beam into the sonar history.
  void (*pfAddColumns)(U32 u32NumColumns, U8 Beam, U8 u8Transducer);
  // The digital depth source 'SDDS' changed (the sonar menus check their items against it).
  void (*pfDigitalDepthSourceChanged)(U32 u32DigitalDepthSource);
} PROCESS_NOTICES;
void T_N_PROCESS_vRegisterNotices(const PROCESS_NOTICES& notices);

// The pipeline of one return, as the task runs it for CMD_ID_SONAR_PROCESS_PING: the
// descriptor goes back to the pool and the new columns to the history. For benchmarks, with
// the task not running; a failed put into the pool is fatal.
void T_N_PROCESS_vProcessPing(PING_DESCRIPTOR* pPing);

// Noise history of the down beams (beam 1 or 0; others are ignored): a 200 kHz noise level
// that stays above 50 on average over five returns for six returns switches the bottom
// detector's energy criterion on, six other returns switch it off. Processing task.
void vAddToNoiseHistory(const PING_DESCRIPTOR* pReturn);

// Noise-too-high flags, for a noise measurer: a measure above the beam's damped value
// replaces it, otherwise the value decays with the time since the last call; the beam's
// flag rises at its threshold + 25 and falls at the threshold or below. Processing task.
void T_N_PROCESS_vUpdateNoiseTooHighFlags(BEAM Beam, U8 u8NoiseMeasure);
// The beam's flag (FALSE for a beam above 4).
BOOLEAN T_N_PROCESS_bNoiseTooHigh(BEAM Beam);

// The energy criterion the task keeps for the bottom detector.
BOOLEAN T_N_PROCESS_bUseEnergyAboveThreshold(void);
