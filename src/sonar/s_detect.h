// Transducer detection: whether a sonar transducer answers at start.
#pragma once

#include "system/types.h"

// Runs once at start on the caller's thread: initialises the sonar coprocessor device and
// answers whether a transducer counts as connected. FALSE at once with the fake_transducer
// option.
BOOLEAN S_DETECT_bTransducerConnected(void);
