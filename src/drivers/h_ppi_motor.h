// Stepper sweep of a rotating sonar head: a step position 0..1599 (1,600 steps a turn) and a
// turning direction, guarded by resource RES_PPI_MOTOR. No other module calls it yet.
#pragma once

#include "system/types.h"

// Position 1200, clockwise, initialised.
void H_PPI_MOTOR_vInitialize(void);
// The same as H_PPI_MOTOR_vInitialize.
void H_PPI_MOTOR_vMoveToSidePosition(void);
// Sweep area off (start -1800, range 0, step 0, rotation count 0), then initialise.
void H_PPI_MOTOR_vReturnFullSweep(void);
// Area start and range as given; position := start, anticlockwise, sweep area on.
void H_PPI_MOTOR_vSetSweepArea(S32 s32Start, S32 s32Range);
// Reverses the turning direction.
void H_PPI_MOTOR_vSweepAreaStart(void);
void H_PPI_MOTOR_vTurningDirection(BOOLEAN bClockwise);
BOOLEAN H_PPI_MOTOR_bIsTurningClockwise(void);
void H_PPI_MOTOR_vStartSweeping(BOOLEAN bOn);
// Nothing.
void H_PPI_MOTOR_vSetPositionAndLimit(S32 s32RightEdge);
// Moves by s32Steps in the turning direction (initialising first when needed) and returns the
// new position, writing the direction to *pbClockwise. Not sweeping: the position unchanged,
// *pbClockwise untouched.
S32 H_PPI_MOTOR_s32Step(S32 s32Steps, BOOLEAN* pbClockwise);
