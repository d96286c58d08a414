// The information layers' view of the features: fills the readout layers' hook table (the
// cursor bar, the data-box overlays, the man-overboard and waypoint-manager states, the
// time-only large-digit box) and the information task's once-a-second call (the alarm's
// countdown). Start-up composition; the toolkit in ui/ names no feature.
#pragma once

// Registers the hooks; called once at start-up before the tasks start (and by tests that
// draw the information layers).
void T_INFO_HOOKS_vRegister(void);
