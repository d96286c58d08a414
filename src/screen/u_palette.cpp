// Palette hooks the display task calls at system start. The unit has no palette menu of its
// own (night mode is in the power-key menu), so the hooks are empty. Any thread.
#include "screen/u_palette.h"

void U_PALETTE_vChangePalette(void) {}

void U_PALETTE_vRegisterMenuItem(void) {}
