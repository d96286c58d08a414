// Tone task (task 19, "TONETASK", mailbox 18, published under TTON): the only user of the
// buzzer. It plays standard and custom tone bursts asked for by MSG_PLAY_TONE, the good and
// bad key clicks (semaphores 100 and 101) and the three fish-alarm tones (114, 115, 116),
// and owns the alarm-tone pitch STON and the sound mode STMD.
#pragma once

#include "system/message.h"
#include "system/types.h"

// Frequencies in Hz of one pulse at the three pitches.
typedef struct tag_TONE_FREQUENCY {
  float fHigh;
  float fNormal;
  float fLow;
} TONE_FREQUENCY;

typedef struct tag_TONE_PULSE {
  TONE_FREQUENCY sFreq;
  TICKS ticksToneDuration;   // ms sounding
  TICKS ticksSpaceDuration;  // ms of silence after it
} TONE_PULSE;

inline constexpr U32 TONE_MAX_PULSES = 5;

typedef struct tag_TONE_BURST {
  U32 u32NumPulses;     // pulses played, at most 5
  S32 s32RepeatCount;   // times the pulse group is played; -1 repeats without end
  TONE_PULSE tone[TONE_MAX_PULSES];
  TICKS ticksSpaceBetweenBurstDuration;  // ms of silence between repetitions
} TONE_BURST;

typedef enum tag_TONE_SEQUENCE : S32 {
  TONE_USE_CUSTOM = 0,
  TONE_TEST = 1,
  TONE_START = 2,
  TONE_KEYCLICK_GOOD = 3,
  TONE_KEYCLICK_BAD = 4,
  TONE_LARGE_FISH = 5,
  TONE_MEDIUM_FISH = 6,
  TONE_SMALL_FISH = 7,
  TONE_GENERAL_ALERT = 8,
  TONE_ALARM_ALERT = 9,
  NUM_STANDARD_TONES = 10,
} TONE_SEQUENCE;

typedef enum tag_TONE_PITCH : S32 {
  PITCH_HIGH = 1,
  PITCH_NORMAL = 2,
  PITCH_LOW = 3,
} TONE_PITCH;

typedef enum tag_TONE_MODE : S32 {
  TONE_MODE_SILENT = 0,
  TONE_MODE_ALARMS_ONLY = 1,
  TONE_MODE_ALL = 2,
} TONE_MODE;

// CMD_ID_PLAY_TONE, posted to the mailbox in TTON. A StandardToneID of 1..9 picks a standard
// burst; any other value plays *pCustomTone, which must stay alive while it plays.
typedef struct tag_MSG_PLAY_TONE {
  GENERIC_MESSAGE header;
  U32 u32Priority;  // not read by the tone task
  TONE_SEQUENCE StandardToneID;
  const TONE_BURST* pCustomTone;
  BOOLEAN bAlarmTone;  // sounds in the alarms-only mode too
} MSG_PLAY_TONE;

// The task body.
void T_TONE_vMain(void);

// Playing time in ms of the standard burst id (1..9) or else of the custom burst:
// repeats x (sum of the pulses' sounding and silent times + the gap between repetitions),
// in unsigned 32-bit arithmetic; 0 when there is no burst. Reads constant data only; any
// thread.
U32 T_TONE_u32CalculateToneLength(TONE_SEQUENCE id, const TONE_BURST* pCustom);

// The standard burst of id 1..9; none for other values. Constant data; any thread.
const TONE_BURST* T_TONE_pStandardBurst(TONE_SEQUENCE id);
