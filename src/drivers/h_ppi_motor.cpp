// Stepper sweep of a rotating sonar head: step position and direction, on the caller's
// thread under resource RES_PPI_MOTOR (taken nested where an operation re-initialises).
#include "drivers/h_ppi_motor.h"

#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

namespace {

// Tracks the head's position and direction as plain numbers in shared variables; a step moves the
// position and wraps it to one turn. Initialise before setting an area, since the first step of an
// uninitialised sweep goes back to position 1200, clockwise.
constexpr S32 s_kStepsPerTurn = 1600;
constexpr S32 s_kSidePosition = 1200;

S32 s_s32CurrentPPIPosition = s_kSidePosition;
BOOLEAN s_bRotatingClockwise = TRUE;
// Starts TRUE and is changed only by H_PPI_MOTOR_vStartSweeping; initialising leaves a stopped
// sweep stopped.
BOOLEAN s_bIsSweeping = TRUE;
BOOLEAN s_bInitialized = FALSE;
BOOLEAN s_bSweepAreaOn = FALSE;
S32 s_s32SweepAreaStart = -1800;
S32 s_s32SweepAreaRange = 0;
S32 s_s32SweepStep = 0;
U32 s_u32CurrentRotationCount = 0;

// Lock of the sweep state for one operation.
class MotorLock {
 public:
  // The destructor releases the resource on every return path, after the return value has been
  // read.
  MotorLock() { L_MUTEX_LockWait(RES_PPI_MOTOR); }
  ~MotorLock() { L_MUTEX_Unlock(RES_PPI_MOTOR); }
  MotorLock(const MotorLock&) = delete;
  MotorLock& operator=(const MotorLock&) = delete;
};

}  // namespace

void H_PPI_MOTOR_vInitialize(void) {
  MotorLock lock;
  s_s32CurrentPPIPosition = s_kSidePosition;
  s_bRotatingClockwise = TRUE;
  s_bInitialized = TRUE;
}

void H_PPI_MOTOR_vMoveToSidePosition(void) { H_PPI_MOTOR_vInitialize(); }

void H_PPI_MOTOR_vReturnFullSweep(void) {
  MotorLock lock;
  s_bSweepAreaOn = FALSE;
  s_s32SweepAreaStart = -1800;
  s_s32SweepAreaRange = 0;
  s_s32SweepStep = 0;
  s_u32CurrentRotationCount = 0;
  // Takes the resource a second time on the same thread, so RES_PPI_MOTOR must allow nested
  // locking.
  H_PPI_MOTOR_vInitialize();
}

void H_PPI_MOTOR_vSetSweepArea(S32 s32Start, S32 s32Range) {
  MotorLock lock;
  s_s32SweepAreaStart = s32Start;
  s_s32SweepAreaRange = s32Range;
  // The start is stored unwrapped; the next step brings it into 0..1599.
  s_s32CurrentPPIPosition = s32Start;
  s_bRotatingClockwise = FALSE;
  s_bSweepAreaOn = TRUE;
}

void H_PPI_MOTOR_vSweepAreaStart(void) {
  MotorLock lock;
  s_bRotatingClockwise = s_bRotatingClockwise ? FALSE : TRUE;
}

void H_PPI_MOTOR_vTurningDirection(BOOLEAN bClockwise) {
  MotorLock lock;
  s_bRotatingClockwise = bClockwise;
}

BOOLEAN H_PPI_MOTOR_bIsTurningClockwise(void) {
  MotorLock lock;
  return s_bRotatingClockwise;
}

void H_PPI_MOTOR_vStartSweeping(BOOLEAN bOn) {
  MotorLock lock;
  s_bIsSweeping = bOn;
}

void H_PPI_MOTOR_vSetPositionAndLimit(S32) {}

S32 H_PPI_MOTOR_s32Step(S32 s32Steps, BOOLEAN* pbClockwise) {
  if (!s_bIsSweeping) return s_s32CurrentPPIPosition;
  MotorLock lock;
  if (!s_bInitialized) H_PPI_MOTOR_vInitialize();
  // From 1590, 20 steps clockwise give 1610, which wraps to 10; from 5, 20 steps anticlockwise
  // give -15, which becomes 1585.
  S32 position = s_bRotatingClockwise ? s_s32CurrentPPIPosition + s32Steps
                                      : s_s32CurrentPPIPosition - s32Steps;
  if (position < 0) position += s_kStepsPerTurn;
  // A true modulo: a step of more than a turn backwards still lands in 0..1599.
  position = ((position % s_kStepsPerTurn) + s_kStepsPerTurn) % s_kStepsPerTurn;
  s_s32CurrentPPIPosition = position;
  if (pbClockwise != nullptr) *pbClockwise = s_bRotatingClockwise;
  return position;
}
