// Transducer detection, least body: answers from the coprocessor device's presence and the
// fake_transducer option, without detection pings and without its own detection items. Runs
// on the start-up task's thread.
#include "sonar/s_detect.h"

#include "drivers/h_coproc.h"
#include "system/lm_options.h"

BOOLEAN S_DETECT_bTransducerConnected(void) {
  H_COPROC_vInitialize();
  if (opt_fake_transducer) return FALSE;
  return H_COPROC_bCoprocessorReady();
}
