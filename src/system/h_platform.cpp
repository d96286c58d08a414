// Platform set-up of the board layer, run once by Main on the main thread before any task.
#include "system/h_platform.h"

#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "platform/plat_coproc.h"
#include "platform/plat_fs.h"
#include "sonar/s_sonrec.h"
#include "sonar/s_synthsim.h"
#include "sonarview/s_transducer.h"

// The chart kit, which takes its palette from entry 148, is not part of this build. On the
// host the sonar coprocessor answers from the sonar simulator's scene with the beams of the
// transducer plugged into it, and the simulator's recordings are made on first run when they
// are missing.
void H_PLATFORM_vSetup() {
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
  PLAT_COPROC_vSetScene(S_SYNTHSIM_vRenderRawBeam);
  PLAT_COPROC_vSetTransducerTable(S_TRANSDUCER_u32GetBeamsForTransducer);
  if (PLAT_bIsHost()) S_SONREC_vMakeDefaultRecordings();
}
