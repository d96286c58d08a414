// The firmware's version record, and the detection of the first start after a change of
// firmware.
#pragma once

#include "system/types.h"

// The version as a number: version x 1000 (2.000). Stored in the setting SFVR.
inline constexpr U32 VERSION_u32Number = 2000;

// The version record; each field is a UI text (8-bit or UTF-16BE by the language mode).
typedef struct tag_VERSION_INFO {
  BYTE version[40];  // "2.000"
  BYTE date[40];     // build date, "Mar 13 2019"
  BYTE speed[20];    // processor speed, "800Mhz"
  BYTE rev[20];      // hardware revision: CREV with "%d", or "---" when absent
} VERSION_INFO;

// Fills the one static record in the current language's encoding and returns it. The
// record is shared: a later call rewrites it.
VERSION_INFO* VERSION_pversion_infoGetCurrentVersion(void);

// Compares the stored SFVR with this version (once, by the start-up task, after the
// settings are loaded and before it writes SAGS): sets the two flags below, writes
// SFVR = 2000 at priority 2 when it changed, and returns whether it changed.
BOOLEAN VERSION_bDetectVersionChange(void);

// The version changed at this start (SFVR missing, invalid or different).
BOOLEAN VERSION_bIsVersionChanged(void);

// The unit is upgraded to grouped waypoint management at this start: not (SFVR, SAGS and
// SAGE all exist, are valid and SAGE equals SAGS).
BOOLEAN VERSION_bIsUpgradingToGroupedWaypointManagement(void);
