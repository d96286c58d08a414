// Depth alarm: decides, for every published depth, whether the shallow-water alarm (or the
// dual shallow/deep alarm) is raised or withdrawn. The alarm task shows the box and sounds
// the tones; it calls back here when the user cancels. The comparisons run on the
// processing task, the cancel callbacks on the alarm task.
#pragma once

#include "services/t_tone.h"
#include "system/types.h"

typedef enum tag_DEPTH_SOURCE : U32 {
  DEPTH_SOURCE_LOCAL_DEPTH = 0,
  DEPTH_SOURCE_REMOTE_DEPTH = 1,  // any non-zero source counts as remote
} DEPTH_SOURCE;

typedef enum tag_DEPTH_ALARM_STATE : U32 {
  DEPTH_ALARM_ACTIVE = 0,              // raised
  DEPTH_ALARM_MANUALLY_CANCELLED = 1,  // cancelled by the user while the condition holds
  DEPTH_ALARM_CLEARED = 2,             // no alarm, armed
} DEPTH_ALARM_STATE;

// The tones of a raised depth alarm and of its reminder.
extern const TONE_BURST g_tDepthAlarmTone;
extern const TONE_BURST g_tDepthAlarmReminderTone;

// Start-up hook of the processing task: both sources' alarms cleared and armed, as at load
// (the alarm task, started afresh with it, shows none). The clock is kept.
void S_DEPTHALARM_vInitDepthAlarms(void);

// The shallow-water alarm for one depth of a source (metres; a set point of 0 is off):
// raises at or above the set point (depth <= set point) once, withdraws when the depth is
// more than 10 ft past the set point or has stayed past it for more than 5 s.
void S_DEPTHALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE eDepthSource, const float fCurrentDepth,
                                                      const float fAlarmSetPoint);

// The dual alarm: the shallow side, then the deep side (mirrored), one state per source. Each
// side withdraws and re-arms only an alarm it raised itself.
void S_DEPTH2ALARM_vCompareNewDepthAgainstAlarmSetPoint(DEPTH_SOURCE eDepthSource, const float fCurrentDepth,
                                                       const float fShallowAlarmSetPoint,
                                                       const float fDeepAlarmSetPoint);

// Called by the alarm task when the user cancels the local (remote) alarm box.
void vAlarmCancelledCallback(void);
void vRemoteAlarmCancelledCallback(void);

// Posts the raise message for DEPTH_ALARM_ACTIVE, the withdraw message for any other state,
// to the alarm task ('TALR'; nothing is sent while it cannot be read). pAlarmMsg is a
// language message, or null for the source's default text.
void vPostDepthAlarmMessage(DEPTH_SOURCE eDepthSource, const DEPTH_ALARM_STATE AlarmState,
                            const char* const* pAlarmMsg);

// The state of a source (tests and readouts; any thread).
DEPTH_ALARM_STATE S_DEPTHALARM_eState(DEPTH_SOURCE eDepthSource);

// Replaces the millisecond clock of the 5 s rule (nullptr: the free-running clock). Tests.
void S_DEPTHALARM_vSetClock(U32 (*pfnNowMs)(void));
