// The waypoint manager's hand-over at start-up: it stands above the navigation task and the
// AIS pool and registers with them, so that neither names it.
#pragma once

// Fills the navigation task's host table (the key chain: the open edit page first, then the
// manager's window; the pages; the notices) and makes the AIS target list the listener of
// targets the pool drops. Called by the start-up root before the navigation task starts;
// calling it again changes nothing.
void T_WPTMGR_vRegister(void);
