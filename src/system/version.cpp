// The version record of the firmware and the start-up check for a change of firmware.
// The record is rebuilt on the caller's thread at every request; the detection runs once
// on the start-up task.

#include "system/version.h"

#include <cstdio>

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "util/u_wstring.h"

// Formats the version constants and the stored CREV value as UI texts, and compares the stored
// SFVR number with the one built in. Detection leaves its results in two static flags that the
// last two functions merely return, so both read FALSE until it has run.
static constexpr int s_nMajor = 2;
static constexpr int s_nMinor = 0;
static constexpr int s_nProcessorMhz = 800;
static constexpr const char* s_pcBuildDate = "Mar 13 2019";

static VERSION_INFO s_VersionInfo;
static BOOLEAN s_bVersionChanged = FALSE;
static BOOLEAN s_bUpgradingToGroupedWaypointManagement = FALSE;

static char* s_pcField(BYTE* pField) { return reinterpret_cast<char*>(pField); }

VERSION_INFO* VERSION_pversion_infoGetCurrentVersion(void) {
  char acText[20];
  // The minor number is zero-padded to three digits, so 2 and 0 give "2.000". VERSION_u32Number is
  // a separate constant and must be changed together with these two.
  std::snprintf(acText, sizeof acText, "%1d.%03d", s_nMajor, s_nMinor);
  U_WSTRING_vAscii2Unicode(s_pcField(s_VersionInfo.version), acText, 0, FALSE);

  U_WSTRING_vAscii2Unicode(s_pcField(s_VersionInfo.date), s_pcBuildDate, 0, FALSE);

  std::snprintf(acText, sizeof acText, "%d", s_nProcessorMhz);
  U_WSTRING_vAscii2Unicode(s_pcField(s_VersionInfo.speed), acText, 0, FALSE);
  U_WSTRING_vAscii2UnicodeCat(s_pcField(s_VersionInfo.speed), "Mhz", 0);

  U32 u32Rev = 0;
  if (H_DATABASE_bFetchU32(FCID_CREV, &u32Rev, nullptr, nullptr)) {
    std::snprintf(acText, sizeof acText, "%d", static_cast<int>(u32Rev));
  } else {
    std::snprintf(acText, sizeof acText, "---");
  }
  U_WSTRING_vAscii2Unicode(s_pcField(s_VersionInfo.rev), acText, 0, FALSE);
  return &s_VersionInfo;
}

// The item's value when it exists and is valid.
static bool s_bFetchValid(FOURCHARID id, U32* pu32Value) {
  BOOLEAN bValid = FALSE;
  // The fetch must stay left of the && because it fills bValid.
  return H_DATABASE_bFetchU32(id, pu32Value, &bValid, nullptr) && bValid;
}

BOOLEAN VERSION_bDetectVersionChange(void) {
  U32 u32Stored = 0;
  const bool bHaveVersion = s_bFetchValid(FCID_SFVR, &u32Stored);
  s_bVersionChanged = (bHaveVersion && u32Stored == VERSION_u32Number) ? FALSE : TRUE;

  U32 u32Sags = 0;
  U32 u32Sage = 0;
  // Without a valid SFVR the other two ids are not even fetched, and the unit counts as upgrading.
  // With SFVR valid, SAGS 3 and SAGE 3 mean already grouped, even if the version differs.
  const bool bGrouped = bHaveVersion && s_bFetchValid(FCID_SAGS, &u32Sags) && s_bFetchValid(FCID_SAGE, &u32Sage) &&
                        u32Sage == u32Sags;
  s_bUpgradingToGroupedWaypointManagement = bGrouped ? FALSE : TRUE;

  // Stored only after the comparison, so the next start reads 2000 and reports no change.
  if (s_bVersionChanged) {
    H_DATABASE_bUpdateValueU32(FCID_SFVR, VERSION_u32Number, 2);
  }
  return s_bVersionChanged;
}

BOOLEAN VERSION_bIsVersionChanged(void) { return s_bVersionChanged; }

BOOLEAN VERSION_bIsUpgradingToGroupedWaypointManagement(void) { return s_bUpgradingToGroupedWaypointManagement; }
