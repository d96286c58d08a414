// Platform set-up of the board layer, run once by Main on the main thread before any task.
#include "app/h_platform.h"

#include "graphics/g_color.h"
#include "graphics/g_icon.h"
#include "platform/chartkit/chartkit.h"
#include "platform/plat_coproc.h"
#include "platform/plat_fs.h"
#include "sonar/s_sonrec.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_transducer.h"

// The chart kit takes its palette from colour-table entry 148 on. On the host the sonar
// coprocessor answers from the sonar simulator's scene with the beams of the transducer
// plugged into it, and the simulator's recordings are made on first run when they are
// missing (a tenth of a second: after the splash is up, before the sonar tasks start).
void H_PLATFORM_vSetup() {
  G_ICON_vSetIconPalette(gCOLOR_pcolColorTable + 80);
  gr_SetColorPalette(gCOLOR_pcolColorTable + COLOR_INDEX_CHART_KIT);
  PLAT_COPROC_vSetScene(S_SYNTHSIM_vRenderRawBeam);
  PLAT_COPROC_vSetTransducerTable(S_TRANSDUCER_u32GetBeamsForTransducer);
}

void H_PLATFORM_vSetupBeforeSonar() {
  if (PLAT_bIsHost()) S_SONREC_vMakeDefaultRecordings();
}
