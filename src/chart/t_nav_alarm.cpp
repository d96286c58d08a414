// Navigation alarms, notes and errors (navigation module). The one-second update turns the
// navigation task's conditions into alarm-task alarms and times notes out; the posts come
// from the navigation task and its windows; the cancel callbacks run on the alarm task's
// thread. The flags and counters the two threads share are atomics: a dismissal and the
// five-update expiry may race for the arrival function, and the exchange on
// s_bArrivalFunctionCalled lets exactly one of them call it.
#include "chart/t_nav_alarm.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "lang_messages.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/message.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "util/language.h"
#include "util/u_wstring.h"

const TONE_BURST OffCourseTone = {
    2, 1, {{{3600.0f, 2600.0f, 1600.0f}, 150, 50}, {{3600.0f, 2600.0f, 1600.0f}, 400, 150}}, 0};
const TONE_BURST OffCourseReminderTone = {
    2, 1, {{{3600.0f, 2600.0f, 1600.0f}, 400, 150}, {{3600.0f, 2600.0f, 1600.0f}, 400, 1500}}, 0};

namespace {

// ---- Alarms.
std::atomic<BOOLEAN> s_bOffCourseAlarmActive{FALSE};
std::atomic<BOOLEAN> s_bOffCourseAlarmCleared{FALSE};
std::atomic<BOOLEAN> s_bDriftAlarmActive{FALSE};
std::atomic<BOOLEAN> s_bDriftAlarmCleared{FALSE};
std::atomic<BOOLEAN> s_bPastWaypointAlarmActive{FALSE};
std::atomic<BOOLEAN> s_bArrivalAlarmActive{FALSE};
std::atomic<BOOLEAN> s_bArrivalFunctionCalled{FALSE};
std::atomic<NAV_ARRIVAL_FUNCTION*> s_pArrivalFunction{nullptr};
U32 s_nTick = 0;
U32 s_nArrivalExpires = 0;

constexpr U32 kArrivalTicks = 5;

// The AIS alarm texts. The alarm task keeps pointing at the text while the alarm shows, so it
// lives here rather than in the pool record (which the AIS table moves and drops); a few
// buffers in turn keep a replaced alarm's text intact while the alarm task swaps it out.
constexpr U32 kAisTextBuffers = 4;
constexpr U32 kAisTextSize = 128;
char s_aAisText[kAisTextBuffers][kAisTextSize];
U32 s_u32AisTextNext = 0;

// ---- Notes and errors.
std::atomic<BOOLEAN> s_bUIErrorActive{FALSE};
std::atomic<S32> s_nUINoteCount{0};
std::atomic<S32> s_nUINoteCountdown{0};
char s_sResult[256];

constexpr U32 kNoteBytes = 255;
constexpr S32 kDefaultNoteTicks = 5;

BOOLEAN s_bAlarmMailbox(void) {
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetch(FCID_TALR, nullptr, &bValid, nullptr) && bValid ? TRUE : FALSE;
}

ALARM_SET_MESSAGE* s_pNewSet(ALARM_PRIORITY eSlot, const char* pcText, ALARM_CALLBACK* pfnCancel) {
  auto* pMsg = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
  if (pMsg == nullptr) return nullptr;
  pMsg->header.Cmd = CMD_ID_SET_ALARM;
  pMsg->Priority = eSlot;
  pMsg->pMessageString = pcText;
  pMsg->InitialToneID = TONE_USE_CUSTOM;
  pMsg->ReminderToneID = TONE_USE_CUSTOM;
  pMsg->pFunctionAlarmCancel = pfnCancel;
  return pMsg;
}

void s_vPost(ALARM_SET_MESSAGE* pMsg) {
  if (pMsg != nullptr) T_ALARM_bPostSet(pMsg);
}

// One raise-once alarm (off course, drift): raised when the condition begins, cleared when
// it ends unless the angler dismissed it meanwhile.
void s_vLevelAlarm(BOOLEAN bCondition, std::atomic<BOOLEAN>& bActive, std::atomic<BOOLEAN>& bCleared,
                   ALARM_PRIORITY eSlot) {
  if (bCondition && !bActive.load()) {
    bActive = TRUE;
    T_NAV_vSetAlarm(eSlot, nullptr);
  } else if (!bCondition && bActive.load()) {
    bActive = FALSE;
    if (bCleared.exchange(FALSE)) return;
    T_NAV_vClearAlarm(eSlot);
  }
}

// Hands the active past-waypoint or arrival alarm to the route logic, once per alarm.
void s_vHandOn(BOOLEAN bClearSlot) {
  if (s_bArrivalFunctionCalled.exchange(TRUE)) return;
  const BOOLEAN bPast = s_bPastWaypointAlarmActive.load();
  if (bClearSlot) T_NAV_vClearAlarm(bPast ? NAV_PAST_WAYPOINT_ALARM : NAV_ARRIVAL_ALARM);
  NAV_ARRIVAL_FUNCTION* pfn = s_pArrivalFunction.load();
  if (pfn != nullptr) pfn(bPast ? T_NAV_vPastWaypointAlarmCancelledComplete : T_NAV_vArrivalAlarmCancelledComplete);
}

// One tick of the note countdown. A dismissal on the alarm task may stop it at any moment,
// so the tick only counts down a countdown that is still running.
void s_vNoteTimeout(void) {
  S32 n = s_nUINoteCountdown.load();
  do {
    if (n <= 0) return;
  } while (!s_nUINoteCountdown.compare_exchange_weak(n, n - 1));
  if (n - 1 > 0) return;
  T_NAV_vClearAlarm(NAV_UI_ALARM);
  s_nUINoteCount = 0;
}

// Appends at most what fits of pcText (u32Len bytes) to the composed 8-bit text.
void s_vAppend(char* pcOut, U32* pu32Used, const char* pcText, U32 u32Len) {
  const U32 u32Room = kNoteBytes - 1 - *pu32Used;
  if (u32Len > u32Room) u32Len = u32Room;
  std::memcpy(pcOut + *pu32Used, pcText, u32Len);
  *pu32Used += u32Len;
  pcOut[*pu32Used] = '\0';
}

// The 8-bit rule: the text up to its first '{', the parameter, and the text after the next
// '}'. Texts too long for the note are cut.
void s_vCompose8Bit(char* pcOut, const char* pcText, const char* pcParameter) {
  U32 u32Used = 0;
  pcOut[0] = '\0';
  const char* pcOpen = std::strchr(pcText, '{');
  if (pcOpen == nullptr) {
    s_vAppend(pcOut, &u32Used, pcText, static_cast<U32>(std::strlen(pcText)));
    return;
  }
  s_vAppend(pcOut, &u32Used, pcText, static_cast<U32>(pcOpen - pcText));
  if (pcParameter != nullptr) s_vAppend(pcOut, &u32Used, pcParameter, static_cast<U32>(std::strlen(pcParameter)));
  const char* pcClose = std::strchr(pcOpen, '}');
  if (pcClose != nullptr) s_vAppend(pcOut, &u32Used, pcClose + 1, static_cast<U32>(std::strlen(pcClose + 1)));
}

// The wide rule; the placeholder replacement has no output limit, so it works in a buffer
// large enough for any catalogue text with a name, and the result is cut to the note.
void s_vComposeWide(char* pcOut, const char* pcText, const char* pcParameter, BOOLEAN bWaypointName) {
  std::memset(pcOut, 0, kNoteBytes + 1);
  if (pcParameter == nullptr) {
    U_WSTRING_vw_strncpy(pcOut, pcText, kNoteBytes - 1, TRUE);
    return;
  }
  const U32 u32TextBytes = U_WSTRING_u32w_strlen(pcText, TRUE);
  const U32 u32ParamBytes = bWaypointName ? U_WSTRING_u32w_strlen(pcParameter, TRUE) : 2 * 15;
  static constexpr U32 kWork = 2048;
  if (u32TextBytes + u32ParamBytes + 2 > kWork) {
    U_WSTRING_vw_strncpy(pcOut, pcText, kNoteBytes - 1, TRUE);
    return;
  }
  char acWork[kWork] = {};
  const char* apArgs[1] = {pcParameter};
  if (bWaypointName) {
    U_WSTRING_vReplaceCrossHatchWithWString(pcText, acWork, apArgs, 1, FALSE, TRUE);
  } else {
    U_WSTRING_vReplaceCrossHatchWithNString(pcText, acWork, apArgs, 1, FALSE, TRUE);
  }
  U_WSTRING_vw_strncpy(pcOut, acWork, kNoteBytes - 1, TRUE);
}

void s_vPostNoteText(const char* pcComposed, BOOLEAN bWide) {
  if (!s_bAlarmMailbox()) return;
  std::memset(s_sResult, 0, sizeof s_sResult);
  if (bWide) {
    U_WSTRING_vw_strncpy(s_sResult, pcComposed, kNoteBytes - 1, TRUE);
  } else {
    std::strncpy(s_sResult, pcComposed, kNoteBytes);
  }
  s_vPost(s_pNewSet(NAV_UI_ALARM, s_sResult, T_NAV_vUINoteCancelled));
}

void s_vCountNote(S32 nTicks) {
  s_nUINoteCountdown = nTicks;
  s_nUINoteCount.fetch_add(1);
}

}  // namespace

// ---- Alarms.

// A task that starts (again) has no alarm, hand-off or note under way.
void T_NAV_ALARM_vInit(void) {
  s_bOffCourseAlarmActive = FALSE;
  s_bOffCourseAlarmCleared = FALSE;
  s_bDriftAlarmActive = FALSE;
  s_bDriftAlarmCleared = FALSE;
  s_bPastWaypointAlarmActive = FALSE;
  s_bArrivalAlarmActive = FALSE;
  s_bArrivalFunctionCalled = FALSE;
  s_pArrivalFunction = nullptr;
  s_nTick = 0;
  s_nArrivalExpires = 0;
  s_bUIErrorActive = FALSE;
  s_nUINoteCount = 0;
  s_nUINoteCountdown = 0;
}

void T_NAV_vSetAlarm(ALARM_PRIORITY eSlot, const char* pcText) {
  ALARM_SET_MESSAGE* pMsg = nullptr;
  const int nLang = nCurrentLanguage();
  switch (eSlot) {
    case NAV_OFF_COURSE_ALARM:
    case NAV_DRIFT_ALARM:
      pMsg = s_pNewSet(eSlot, (eSlot == NAV_OFF_COURSE_ALARM ? Off_Course_Alarm : Drift_Alarm)[nLang],
                       eSlot == NAV_OFF_COURSE_ALARM ? T_NAV_vOffCourseAlarmCancelled : T_NAV_vDriftAlarmCancelled);
      if (pMsg != nullptr) {
        pMsg->pInitialCustomTone = &OffCourseTone;
        pMsg->pReminderCustomTone = &OffCourseReminderTone;
      }
      break;
    case NAV_PAST_WAYPOINT_ALARM:
    case NAV_ARRIVAL_ALARM:
      pMsg = s_pNewSet(eSlot, (eSlot == NAV_PAST_WAYPOINT_ALARM ? Past_Waypoint : Arrival_Alarm)[nLang],
                       eSlot == NAV_PAST_WAYPOINT_ALARM ? T_NAV_vPastWaypointAlarmCancelled
                                                        : T_NAV_vArrivalAlarmCancelled);
      if (pMsg != nullptr) pMsg->InitialToneID = TONE_GENERAL_ALERT;
      break;
    case AIS_CPA_ALARM:
      pMsg = s_pNewSet(eSlot, pcText, T_NAV_vAisAlarmCancelled);
      if (pMsg != nullptr) pMsg->InitialToneID = TONE_GENERAL_ALERT;
      break;
    default: return;
  }
  if (pMsg != nullptr && !s_bAlarmMailbox()) {
    H_MEMORY_vFree(pMsg);
    return;
  }
  s_vPost(pMsg);
}

void T_NAV_vClearAlarm(ALARM_PRIORITY eSlot) {
  if (s_bAlarmMailbox()) T_ALARM_bPostClear(eSlot);
}

void T_NAV_vUpdateAlarms(BOOLEAN bOffCourse, BOOLEAN bDrift, BOOLEAN bPastWaypoint, BOOLEAN bArrival,
                         NAV_ARRIVAL_FUNCTION* pfnArrival) {
  s_pArrivalFunction = pfnArrival;
  s_vLevelAlarm(bOffCourse, s_bOffCourseAlarmActive, s_bOffCourseAlarmCleared, NAV_OFF_COURSE_ALARM);
  s_vLevelAlarm(bDrift, s_bDriftAlarmActive, s_bDriftAlarmCleared, NAV_DRIFT_ALARM);

  if ((bPastWaypoint || bArrival) && !s_bPastWaypointAlarmActive.load() && !s_bArrivalAlarmActive.load()) {
    if (bPastWaypoint) {
      s_bPastWaypointAlarmActive = TRUE;
      T_NAV_vSetAlarm(NAV_PAST_WAYPOINT_ALARM, nullptr);
    } else {
      s_bArrivalAlarmActive = TRUE;
      T_NAV_vSetAlarm(NAV_ARRIVAL_ALARM, nullptr);
    }
    s_bArrivalFunctionCalled = FALSE;
    s_nArrivalExpires = s_nTick + kArrivalTicks;
  }
  if ((s_bPastWaypointAlarmActive.load() || s_bArrivalAlarmActive.load()) && s_nTick >= s_nArrivalExpires) {
    s_vHandOn(TRUE);
  }

  s_vNoteTimeout();
  ++s_nTick;
}

void T_NAV_vUpdateAisAlarm(BOOLEAN bAisAlarm, ais_DeviceInfo* pTarget) {
  if (pTarget == nullptr) return;
  if (bAisAlarm && !pTarget->bAisAlarmActive) {
    char* pcText = s_aAisText[s_u32AisTextNext];
    s_u32AisTextNext = (s_u32AisTextNext + 1) % kAisTextBuffers;
    std::memset(pcText, 0, kAisTextSize);
    char acSuffix[24];
    std::snprintf(acSuffix, sizeof acSuffix, " <%u>", static_cast<unsigned>(pTarget->aisInfo.MMSI));
    const char* pcLead = AIS_Alarm_For[nCurrentLanguage()];
    std::memset(pTarget->sAlarmString, 0, sizeof pTarget->sAlarmString);
    if (U_WSTRING_bIsUnicodeLanguage()) {
      U_WSTRING_vw_strncpy(pcText, pcLead, kAisTextSize - 2 * sizeof acSuffix - 2, TRUE);
      U_WSTRING_vAscii2UnicodeCat(pcText, acSuffix, 2 * sizeof acSuffix);
      U_WSTRING_vw_strncpy(pTarget->sAlarmString, pcText, sizeof pTarget->sAlarmString - 3, TRUE);
    } else {
      std::snprintf(pcText, kAisTextSize, "%s%s", pcLead, acSuffix);
      // The record keeps a cut copy.
      const size_t nCopy = strnlen(pcText, sizeof pTarget->sAlarmString - 1);
      std::memcpy(pTarget->sAlarmString, pcText, nCopy);
      pTarget->sAlarmString[nCopy] = '\0';
    }
    pTarget->bAisAlarmActive = TRUE;
    T_NAV_vSetAlarm(AIS_CPA_ALARM, pcText);
  } else if (!bAisAlarm && pTarget->bAisAlarmActive) {
    pTarget->bAisAlarmActive = FALSE;
    if (pTarget->bAisAlarmCleared) {
      pTarget->bAisAlarmCleared = FALSE;
    } else {
      T_NAV_vClearAlarm(AIS_CPA_ALARM);
    }
  }
}

void T_NAV_vOffCourseAlarmCancelled(void) { s_bOffCourseAlarmCleared = TRUE; }

void T_NAV_vDriftAlarmCancelled(void) { s_bDriftAlarmCleared = TRUE; }

void T_NAV_vPastWaypointAlarmCancelled(void) { s_vHandOn(FALSE); }

void T_NAV_vArrivalAlarmCancelled(void) { s_vHandOn(FALSE); }

void T_NAV_vPastWaypointAlarmCancelledComplete(void) { s_bPastWaypointAlarmActive = FALSE; }

void T_NAV_vArrivalAlarmCancelledComplete(void) { s_bArrivalAlarmActive = FALSE; }

void T_NAV_vAisAlarmCancelled(void) {
  L_MUTEX_LockWait(RES_AIS_DATA);
  ais_DeviceInfo* pTarget = nullptr;
  for (S32 n = 0; T_NMEA_bScanAisPoints(n, &pTarget); ++n) {
    if (pTarget->bAisAlarmActive) pTarget->bAisAlarmCleared = TRUE;
  }
  L_MUTEX_Unlock(RES_AIS_DATA);
}

// ---- Notes and errors.

void T_NAV_vSetNavUIError(const char* const* pMessage) {
  if (pMessage != nullptr) log_me("nav error: %s", pMessage[0]);  // the English text, for the log
  if (s_bUIErrorActive.exchange(FALSE)) T_NAV_vClearAlarm(NAV_UI_ALARM);
  if (pMessage != nullptr && s_bAlarmMailbox()) {
    s_vPost(s_pNewSet(NAV_UI_ALARM, pMessage[nCurrentLanguage()], T_NAV_vUIErrorCancelled));
  }
  s_bUIErrorActive = TRUE;
}

void T_NAV_vClearNavUIError(void) {
  T_NAV_vClearAlarm(NAV_UI_ALARM);
  s_bUIErrorActive = FALSE;
}

void T_NAV_vSetNavUINote(const char* const* pMessage, const char* pcParameter, BOOLEAN bWaypointName) {
  T_NAV_vSetNavUINoteWithTimeout(pMessage, pcParameter, kDefaultNoteTicks, bWaypointName);
}

void T_NAV_vSetNavUINoteWithTimeout(const char* const* pMessage, const char* pcParameter, S32 nTicks,
                                    BOOLEAN bWaypointName) {
  if (pMessage == nullptr) return;
  char acWork[kNoteBytes + 1];
  const char* pcText = pMessage[nCurrentLanguage()];
  const bool bWideLanguage = nCurrentLanguage() >= FIRST_UNICODE_LANGUAGE;
  bool bWide = false;
  if (bWideLanguage && U_WSTRING_bIsUnicodeLanguage()) {
    s_vComposeWide(acWork, pcText, pcParameter, bWaypointName);
    bWide = true;
  } else if (bWideLanguage && bWaypointName && pcParameter != nullptr) {
    char acName[20];
    U_WSTRING_vUnicode2Ascii(acName, pcParameter, sizeof acName, TRUE);
    s_vCompose8Bit(acWork, pcText, acName);
  } else {
    s_vCompose8Bit(acWork, pcText, pcParameter);
  }
  s_vPostNoteText(acWork, bWide ? TRUE : FALSE);
  s_vCountNote(nTicks);
}

void T_NAV_ALARM_vSetNavUIRawNote(const char* pcText) {
  T_NAV_ALARM_vSetNavUIRawNoteWithTimeout(pcText, static_cast<U32>(kDefaultNoteTicks));
}

void T_NAV_ALARM_vSetNavUIRawNoteWithTimeout(const char* pcText, U32 u32Ticks) {
  if (pcText == nullptr || !s_bAlarmMailbox()) return;
  s_vPostNoteText(pcText, U_WSTRING_bIsUnicodeLanguage());
  s_vCountNote(static_cast<S32>(u32Ticks));
}

void T_NAV_vUIErrorCancelled(void) { s_bUIErrorActive = FALSE; }

void T_NAV_vUINoteCancelled(void) {
  if (s_nUINoteCount.fetch_sub(1) == 1) s_nUINoteCountdown = 0;
}
