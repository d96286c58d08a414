// Store demo hooks of the key task. Least body: this build has no store demo yet, so the
// unit behaves as one without it (no demo run in the shop-demo state, key presses go on to
// their clients unchanged, the tutorial's keys are ignored).
#include "ui/t_keyboard_pos.h"

void T_KEYBOARD_vPOSSystemStart(void) {}

void T_KEYBOARD_vPOSHandleNewData(const MESSAGE_NEW_DATA*) {}

void T_KEYBOARD_vPOSTimerStep(void) {}

void T_KEYBOARD_vPOSKeyPress(void) {}

void T_KEYBOARD_vHandleKeys(const MSG_KEY_CHANGE*) {}
