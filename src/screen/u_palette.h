// Palette hooks of the display task; this unit has no palette menu, so both are empty.
#pragma once

// Would switch the colour palette; does nothing.
void U_PALETTE_vChangePalette(void);
// Would register a palette menu item; does nothing.
void U_PALETTE_vRegisterMenuItem(void);
