// Depth alarm of the processing task: the shallow and the dual alarm state machines with
// their hysteresis and 5 s rule, and the raise/withdraw messages to the alarm task. The
// comparisons run on the processing task; the cancel callbacks run on the alarm task and
// write one word of the state array, seen by the next comparison (no lock).
#include "sonar/s_depthalarm.h"

#include "services/t_alarm.h"
#include "system/data_types.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/h_tick.h"
#include "lang_messages.h"
#include "util/u_convert.h"
#include "util/u_wstring.h"

const TONE_BURST g_tDepthAlarmTone = {1, 2, {{{3500.0f, 2500.0f, 1500.0f}, 400, 50}}, 0};
const TONE_BURST g_tDepthAlarmReminderTone = {1, 1, {{{3500.0f, 2500.0f, 1500.0f}, 400, 1500}}, 0};

namespace {

// The dual alarm's side that raised the alarm of a source.
enum class Side : U8 { NONE, SHALLOW, DEEP };

// More than this long off the alarm side withdraws the alarm even inside the band.
constexpr U32 s_u32HoldMs = 5000;

DEPTH_ALARM_STATE s_bAlarmActive[2] = {DEPTH_ALARM_CLEARED, DEPTH_ALARM_CLEARED};
Side s_aeDualSide[2] = {Side::NONE, Side::NONE};
// Last time the depth was on the alarm side; one per comparison function, shared by sources.
U32 s_u32ShallowStamp = 0;
U32 s_u32DualStamp = 0;
U32 (*s_pfnNow)(void) = H_TICK_u32ReadFreeRunningTimerInMilliSeconds;

unsigned s_uIndex(DEPTH_SOURCE e) { return e == DEPTH_SOURCE_LOCAL_DEPTH ? 0u : 1u; }

DEPTH_ALARM_STATE s_eLoad(unsigned i) { return __atomic_load_n(&s_bAlarmActive[i], __ATOMIC_ACQUIRE); }
void s_vStore(unsigned i, DEPTH_ALARM_STATE e) { __atomic_store_n(&s_bAlarmActive[i], e, __ATOMIC_RELEASE); }

// The hysteresis band: 10 ft in the internal depth unit.
float s_fBand() { return static_cast<float>(dConvertToInternal(10.0, D_DEPTH, U_FEET)); }

bool s_bHeldTooLong(U32 u32Stamp) { return s_pfnNow() - u32Stamp > s_u32HoldMs; }

void s_vRaise(DEPTH_SOURCE e, const char* const* pText) {
  s_vStore(s_uIndex(e), DEPTH_ALARM_ACTIVE);
  vPostDepthAlarmMessage(e, DEPTH_ALARM_ACTIVE, pText);
}

void s_vWithdraw(DEPTH_SOURCE e) {
  s_vStore(s_uIndex(e), DEPTH_ALARM_CLEARED);
  s_aeDualSide[s_uIndex(e)] = Side::NONE;
  vPostDepthAlarmMessage(e, DEPTH_ALARM_CLEARED, nullptr);
}

// One side of the dual alarm acts on the source's state only when it is armed or was
// raised (or cancelled) by this side: otherwise the other side's alarm would be withdrawn
// or re-armed on the next reading and raised again on the one after.
bool s_bMine(unsigned i, Side side) { return s_eLoad(i) == DEPTH_ALARM_CLEARED || s_aeDualSide[i] == side; }

}  // namespace

void S_DEPTHALARM_vInitDepthAlarms(void) {
  for (unsigned i = 0; i < 2; ++i) {
    s_vStore(i, DEPTH_ALARM_CLEARED);
    s_aeDualSide[i] = Side::NONE;
  }
  s_u32ShallowStamp = 0;
  s_u32DualStamp = 0;
}

void S_DEPTHALARM_vSetClock(U32 (*pfnNowMs)(void)) {
  s_pfnNow = pfnNowMs != nullptr ? pfnNowMs : H_TICK_u32ReadFreeRunningTimerInMilliSeconds;
}

DEPTH_ALARM_STATE S_DEPTHALARM_eState(DEPTH_SOURCE eDepthSource) { return s_eLoad(s_uIndex(eDepthSource)); }

void vAlarmCancelledCallback(void) { s_vStore(0, DEPTH_ALARM_MANUALLY_CANCELLED); }
void vRemoteAlarmCancelledCallback(void) { s_vStore(1, DEPTH_ALARM_MANUALLY_CANCELLED); }

void vPostDepthAlarmMessage(DEPTH_SOURCE eDepthSource, const DEPTH_ALARM_STATE AlarmState,
                            const char* const* pAlarmMsg) {
  const bool bLocal = eDepthSource == DEPTH_SOURCE_LOCAL_DEPTH;
  const ALARM_PRIORITY ePriority = bLocal ? DEPTH_ALARM : REMOTE_DEPTH_ALARM;
  if (AlarmState != DEPTH_ALARM_ACTIVE) {
    T_ALARM_bPostClear(ePriority);
    return;
  }
  auto* pMsg = static_cast<ALARM_SET_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(ALARM_SET_MESSAGE)));
  if (pMsg == nullptr) return;
  const char* const* pText = pAlarmMsg != nullptr ? pAlarmMsg : (bLocal ? Depth_Alarm : Remote_Depth_Alarm);
  pMsg->header.Cmd = CMD_ID_SET_ALARM;
  pMsg->Priority = ePriority;
  pMsg->bExtended = FALSE;
  pMsg->pMessageString = pText[nCurrentLanguage()];
  pMsg->InitialToneID = TONE_USE_CUSTOM;
  pMsg->pInitialCustomTone = &g_tDepthAlarmTone;
  pMsg->ReminderToneID = TONE_USE_CUSTOM;
  pMsg->pReminderCustomTone = &g_tDepthAlarmReminderTone;
  pMsg->pFunctionAlarmCancel = bLocal ? vAlarmCancelledCallback : vRemoteAlarmCancelledCallback;
  T_ALARM_bPostSet(pMsg);
}

void S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE eDepthSource, const float fCurrentDepth,
                                                      const float fAlarmSetPoint) {
  const unsigned i = s_uIndex(eDepthSource);
  const DEPTH_ALARM_STATE s = s_eLoad(i);
  if (fAlarmSetPoint == 0.0f) {
    if (s == DEPTH_ALARM_ACTIVE) s_vWithdraw(eDepthSource);
    return;
  }
  if (fCurrentDepth <= fAlarmSetPoint) {
    s_u32ShallowStamp = s_pfnNow();
    // A cancelled alarm stays cancelled while the water stays shallow.
    if (s == DEPTH_ALARM_CLEARED) s_vRaise(eDepthSource, nullptr);
    return;
  }
  if (s == DEPTH_ALARM_MANUALLY_CANCELLED) {
    s_vStore(i, DEPTH_ALARM_CLEARED);
    return;
  }
  if ((fCurrentDepth > fAlarmSetPoint + s_fBand() || s_bHeldTooLong(s_u32ShallowStamp)) && s == DEPTH_ALARM_ACTIVE)
    s_vWithdraw(eDepthSource);
}

void S_DEPTH2ALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE eDepthSource, const float fCurrentDepth,
                                                       const float fShallowAlarmSetPoint,
                                                       const float fDeepAlarmSetPoint) {
  const unsigned i = s_uIndex(eDepthSource);
  const float fBand = s_fBand();

  // Shallow side.
  if (s_bMine(i, Side::SHALLOW)) {
    const DEPTH_ALARM_STATE s = s_eLoad(i);
    if (fShallowAlarmSetPoint == 0.0f) {
      if (s == DEPTH_ALARM_ACTIVE) s_vWithdraw(eDepthSource);
    } else if (fCurrentDepth <= fShallowAlarmSetPoint) {
      s_u32DualStamp = s_pfnNow();
      if (s == DEPTH_ALARM_CLEARED) {
        s_aeDualSide[i] = Side::SHALLOW;
        s_vRaise(eDepthSource, Shallow_Water2);
        return;
      }
    } else if (s == DEPTH_ALARM_MANUALLY_CANCELLED) {
      s_vStore(i, DEPTH_ALARM_CLEARED);
      s_aeDualSide[i] = Side::NONE;
    } else if ((fCurrentDepth > fShallowAlarmSetPoint + fBand || s_bHeldTooLong(s_u32DualStamp)) &&
               s == DEPTH_ALARM_ACTIVE) {
      s_vWithdraw(eDepthSource);
    }
  }

  // Deep side, mirrored.
  if (!s_bMine(i, Side::DEEP)) return;
  const DEPTH_ALARM_STATE s = s_eLoad(i);
  if (fDeepAlarmSetPoint == 0.0f) {
    if (s == DEPTH_ALARM_ACTIVE) s_vWithdraw(eDepthSource);
    return;
  }
  if (fCurrentDepth >= fDeepAlarmSetPoint) {
    s_u32DualStamp = s_pfnNow();
    if (s == DEPTH_ALARM_CLEARED) {
      s_aeDualSide[i] = Side::DEEP;
      s_vRaise(eDepthSource, Deep_Water);
    }
    return;
  }
  if (s == DEPTH_ALARM_MANUALLY_CANCELLED) {
    s_vStore(i, DEPTH_ALARM_CLEARED);
    s_aeDualSide[i] = Side::NONE;
    return;
  }
  if ((fCurrentDepth < fDeepAlarmSetPoint - fBand || s_bHeldTooLong(s_u32DualStamp)) && s == DEPTH_ALARM_ACTIVE)
    s_vWithdraw(eDepthSource);
}
