// Transducer detection: asked once at power-up, on the start-up task and before the ping task
// runs, whether a transducer is connected to the sonar coprocessor.
#pragma once

#include "system/types.h"

// TRUE when a transducer is taken as connected: the transducer setting names another
// transducer than the unit's default, a temperature sensor answers in the transducer cable
// ('AD02' at most 64,767), or more than five of ten short 200 kHz test pings show an echo
// level above the noise by the margin of 'SDET' (32 when missing or 0, then written back).
// FALSE at once with the option fake_transducer. Writes the first five measured values to
// 'DET1'..'DET5'. Talks to the coprocessor directly through its shared block: call only while
// nothing else uses the coprocessor.
BOOLEAN S_DETECT_bTransducerConnected(void);
