// Chart info boxes: the AM/PM suffix of the clock texts and the clock box of the large-digit
// view. The clock box is a least body until the navigation task's info boxes are built: it
// draws nothing.
#include "chart/ibrf_nav.h"

#include <cstring>

#include "lang_messages.h"
#include "system/h_database.h"
#include "util/u_wstring.h"

void IBRF_vAddAmPm(char* pcBuffer, const struct tm* pTime) {
  std::memset(pcBuffer, 0, 20);
  U32 u32Format = 0;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_SITF, &u32Format, &bValid, nullptr) || u32Format == 4) return;
  const bool bPM = pTime->tm_hour >= 12;
  if (!U_WSTRING_bIsUnicodeLanguage()) {
    std::strcpy(pcBuffer, bPM ? "PM" : "AM");
    return;
  }
  const char* pcMark = (bPM ? pm : am)[nCurrentLanguage()];
  const U32 u32Bytes = U_WSTRING_u32w_strlen(pcMark, TRUE);
  std::memcpy(pcBuffer, pcMark, u32Bytes < 18 ? u32Bytes : 18);
}

void IBRF_vRenderTimeOnlyMegaInfoBox(BITMAP*, POINT*, U32, S32, S32) {}

// Navigation data box renderers: not built yet, they draw nothing.
void IBRF_vRenderPositionInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderTimeDateInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderSunriseSunsetInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderMoonPhaseInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderTimeOnlyInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderCrossTrackOverErrorDistanceToGoInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderTimeToGoOverSpeedInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderWayPointOverTimeToGoInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderDistanceToGoOverTimeToGoInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderDistanceToGoOverTimeToGoFinalInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderDistanceToGoOverEstimatedTimeArrivalFinalInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderCourseMadeGoodOverSpeedMadeGoodInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
void IBRF_vRenderCurrentTrackOverCourseMadeGoodInfoBox(BITMAP*, POINT*, VIB_DIRECTION, U32) {}
