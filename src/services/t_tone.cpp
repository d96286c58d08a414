// Tone task (task 19): plays tone bursts on the buzzer, one at a time. A burst is a group of
// up to five pulses, each sounding for its time and silent for its gap, played a number of
// times with a gap between repetitions; one timer paces it (semaphore 77 ends a pulse, 78
// starts the next). Key clicks and fish alarms never cut a burst off; a play request does.
// Only this task's thread touches the burst state and the buzzer.
#include "services/t_tone.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "drivers/h_tone.h"
#include "lang_messages.h"
#include "system/error.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/menu_priority.h"
#include "system/u_reset.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_timer.h"
#include "ui/u_menu.h"

namespace {

// Standard bursts: frequencies high / normal / low in Hz, times in ms.
constexpr TONE_BURST toneTestBurst = {3,
                                      2,
                                      {{{2575, 1575, 875}, 100, 0},
                                       {{1650, 650, 250}, 200, 100},
                                       {{3500, 2500, 1500}, 100, 0}},
                                      1000};
constexpr TONE_BURST toneStartBurst = {1, 1, {{{1500, 1000, 500}, 50, 0}}, 0};
constexpr TONE_BURST toneKeyClickGood = {1, 1, {{{1390, 1010, 800}, 70, 0}}, 0};
// One pass of this burst counts as 70 + 110 + 10 = 190 ms in T_TONE_u32CalculateToneLength. With a
// repeat count of 1 the 10 ms gap is counted there but not waited for, because s_vPulseStart ends
// the burst first.
constexpr TONE_BURST toneKeyClickBad = {2, 1, {{{1390, 1010, 830}, 70, 0}, {{1330, 990, 800}, 110, 0}}, 10};
constexpr TONE_BURST toneLargeFish = {1, 4, {{{4200, 2090, 1390}, 40, 20}}, 0};
constexpr TONE_BURST toneSmallFish = {1, 2, {{{3670, 1390, 810}, 40, 20}}, 0};
constexpr TONE_BURST toneGeneralAlert = {1, 3, {{{4140, 2070, 1380}, 150, 50}}, 0};
constexpr TONE_BURST toneAlarmAlert = {1, 1, {{{4140, 2070, 1380}, 150, 50}}, 0};

// By TONE_SEQUENCE 1..9 (the medium fish plays the small fish's burst).
constexpr const TONE_BURST* s_apStandardBursts[NUM_STANDARD_TONES] = {
    nullptr,        &toneTestBurst, &toneStartBurst, &toneKeyClickGood, &toneKeyClickBad,
    &toneLargeFish, &toneSmallFish, &toneSmallFish,  &toneGeneralAlert, &toneAlarmAlert,
};

constexpr TICKS kMinimumSpace = 1;  // ms of silence after a pulse whose gap is 0

// Menu choices of the two settings (the menu keeps the pointers).
const MENU_TEXT s_apPitchChoices[] = {High, Medium, Low};
// Runs parallel to s_apPitchChoices: the value at an index is what the text at that index stands
// for, so reorder both together.
const U32 s_au32PitchValues[] = {PITCH_HIGH, PITCH_NORMAL, PITCH_LOW};
const MENU_TEXT s_apModeChoices[] = {No_Sounds, Alarms_Only, All_Sounds};
// Same pairing with s_apModeChoices, and the count of 3 in s_vRegisterMenus covers both arrays.
const U32 s_au32ModeValues[] = {TONE_MODE_SILENT, TONE_MODE_ALARMS_ONLY, TONE_MODE_ALL};

}  // namespace

// Allocated in T_TONE_vMain before the first burst; all the playing functions below pass it to the
// timer calls.
static TIMER_INFO* s_pclkTimer1 = nullptr;
// Null means idle, which is what key clicks and fish alarms test. It may point at a sender's
// custom burst, which is not copied, so that burst must outlive its playing.
static const TONE_BURST* s_pCurrentBurst = nullptr;
// Index of the pulse now sounding; s_vPulseEnd moves it on, so during a gap it is the next one to
// play.
static U32 s_u32PulseSequence = 0;
// Pulse groups of the current burst completed so far.
static U32 s_u32BurstSequence = 0;
static TONE_PITCH s_eTonePitch = PITCH_NORMAL;
static TONE_MODE s_eToneMode = TONE_MODE_ALL;
static BOOLEAN s_bKeyclickOn = TRUE;

// The id may come straight from a message, so it is range-checked before it indexes the table.
// TONE_USE_CUSTOM gives null, which sends callers on to the custom burst.
const TONE_BURST* T_TONE_pStandardBurst(TONE_SEQUENCE id) {
  if (id < 1 || id >= NUM_STANDARD_TONES) return nullptr;
  return s_apStandardBursts[id];
}

// The gap between repetitions is counted once per repetition, the last included. The test burst
// has pulses of 100, 200 + 100 and 100 ms, so a group of 500 ms; with the 1000 ms gap and 2
// repetitions that makes 3000 ms.
U32 T_TONE_u32CalculateToneLength(TONE_SEQUENCE id, const TONE_BURST* pCustom) {
  const TONE_BURST* pBurst = T_TONE_pStandardBurst(id);
  if (pBurst == nullptr) pBurst = pCustom;
  if (pBurst == nullptr) return 0;
  U32 u32Group = 0;
  // Clamped to the array size, so a custom burst with a larger count cannot cause a read past
  // tone[].
  const U32 u32Pulses = pBurst->u32NumPulses < TONE_MAX_PULSES ? pBurst->u32NumPulses : TONE_MAX_PULSES;
  for (U32 i = 0; i < u32Pulses; ++i) u32Group += pBurst->tone[i].ticksToneDuration + pBurst->tone[i].ticksSpaceDuration;
  return static_cast<U32>(pBurst->s32RepeatCount) * (u32Group + pBurst->ticksSpaceBetweenBurstDuration);
}

// A failed fetch counts as ice mode off, which makes TONE_MODE_ALL the default mode.
static BOOLEAN s_bIceMode() {
  BOOLEAN bIce = FALSE;
  BOOLEAN bValid = FALSE;
  return H_DATABASE_bFetchBoolean(FCID_SICE, &bIce, &bValid, nullptr) && bIce;
}

static TONE_MODE s_eDefaultMode() { return s_bIceMode() ? TONE_MODE_ALARMS_ONLY : TONE_MODE_ALL; }

// ---- Playing ------------------------------------------------------------------------------

static float s_fFrequency(const TONE_PULSE& pulse) {
  // Any pitch other than high or low sounds as normal. This matters because s_vCreateSettings
  // casts the stored value without a range check.
  if (s_eTonePitch == PITCH_HIGH) return pulse.sFreq.fHigh;
  if (s_eTonePitch == PITCH_LOW) return pulse.sFreq.fLow;
  return pulse.sFreq.fNormal;
}

static U32 s_u32PulseCount(const TONE_BURST* pBurst) {
  return pBurst->u32NumPulses < TONE_MAX_PULSES ? pBurst->u32NumPulses : TONE_MAX_PULSES;
}

// The next pulse of the burst, or the gap before the next repetition, or the burst's end.
static void s_vPulseStart() {
  L_TIMER_Stop(s_pclkTimer1);
  // An expiry signalled just before the burst was stopped can still arrive; it then finds nothing
  // to play.
  if (s_pCurrentBurst == nullptr) return;
  if (s_u32PulseSequence < s_u32PulseCount(s_pCurrentBurst)) {
    const TONE_PULSE& pulse = s_pCurrentBurst->tone[s_u32PulseSequence];
    H_TONE_vStartTone(s_fFrequency(pulse));
    L_TIMER_Start(s_pclkTimer1, pulse.ticksToneDuration, 0, SEMA_TIMER_TONE1);
    return;
  }
  // The group is complete. This point is reached only after the last pulse's own gap, so the burst
  // still counts as playing, and blocks key clicks, during that silence.
  s_u32PulseSequence = 0;
  ++s_u32BurstSequence;
  // A repeat count of 0 or below (but -1) plays the group once.
  const S32 s32Repeats = s_pCurrentBurst->s32RepeatCount;
  // For the test burst with 2 repeats, the first group leaves the counter at 1 and the gap is
  // started; the second makes it 2 and the burst ends.
  if (s32Repeats != -1 && static_cast<S32>(s_u32BurstSequence) >= s32Repeats) {
    s_pCurrentBurst = nullptr;
    return;
  }
  // Signals the same semaphore as a pulse's gap, so s_vPulseStart runs again and begins with pulse
  // 0.
  L_TIMER_Start(s_pclkTimer1, s_pCurrentBurst->ticksSpaceBetweenBurstDuration, 0, SEMA_TIMER_TONE2);
}

static void s_vPulseEnd() {
  // The buzzer is silenced before the null check, so it goes quiet even when the burst has already
  // been dropped.
  H_TONE_vStopTone();
  L_TIMER_Stop(s_pclkTimer1);
  if (s_pCurrentBurst == nullptr) return;
  const TICKS space = s_pCurrentBurst->tone[s_u32PulseSequence].ticksSpaceDuration;
  L_TIMER_Start(s_pclkTimer1, space == 0 ? kMinimumSpace : space, 0, SEMA_TIMER_TONE2);
  // Moved on only after the gap has been read, since the gap belongs to the pulse that just ended.
  ++s_u32PulseSequence;
}

// Starts a burst, abandoning any that plays.
static void s_vPlayBurst(const TONE_BURST* pBurst) {
  // Pointer and both counters are set before s_vPulseStart reads them; that call also stops the
  // timer left over from the abandoned burst.
  s_pCurrentBurst = pBurst;
  s_u32PulseSequence = 0;
  s_u32BurstSequence = 0;
  s_vPulseStart();
}

static void s_vStopBurst() {
  s_pCurrentBurst = nullptr;
  L_TIMER_Stop(s_pclkTimer1);
  H_TONE_vStopTone();
}

// ---- Requests -----------------------------------------------------------------------------

static void s_vPlayTone(const MSG_PLAY_TONE* pMsg) {
  // In alarms-only mode a request without bAlarmTone is dropped here, whether it names a burst or
  // asks for silence.
  if (s_eToneMode == TONE_MODE_ALARMS_ONLY && !pMsg->bAlarmTone) return;
  // A valid standard id wins over pCustomTone, which is used only for other ids.
  const TONE_BURST* pBurst = T_TONE_pStandardBurst(pMsg->StandardToneID);
  if (pBurst == nullptr) pBurst = pMsg->pCustomTone;
  if (s_eToneMode == TONE_MODE_SILENT) return;
  // Neither a standard nor a custom burst: the request means stop what is playing.
  if (pBurst == nullptr) {
    s_vStopBurst();
  } else {
    s_vPlayBurst(pBurst);
  }
}

static void s_vKeyClick(const TONE_BURST* pBurst) {
  // Clicks are dropped, not queued. A good click lasts 70 ms plus the 1 ms minimum gap, so further
  // key presses within about 71 ms make no sound.
  if (s_pCurrentBurst == nullptr && s_bKeyclickOn && s_eToneMode == TONE_MODE_ALL) s_vPlayBurst(pBurst);
}

static void s_vFishAlarm(const TONE_BURST* pBurst) {
  // Unlike key clicks, these also sound in alarms-only mode and ignore the key-click switch.
  if (s_pCurrentBurst == nullptr && s_eToneMode != TONE_MODE_SILENT) s_vPlayBurst(pBurst);
}

// ---- Settings -----------------------------------------------------------------------------

static void s_vPitchChanged(U32 u32Pitch) {
  // Out-of-range values are pulled to the nearest end, 0 to PITCH_HIGH and 7 to PITCH_LOW. The
  // current pitch stays until the corrected value arrives by message.
  if (u32Pitch < PITCH_HIGH || u32Pitch > PITCH_LOW) {
    // the corrected value comes back as a new change
    H_DATABASE_bUpdateValueU32(FCID_STON, u32Pitch == 0 ? PITCH_HIGH : PITCH_LOW, P_NORMAL);
    return;
  }
  // An unchanged pitch ends here, so rewriting the same value does not play the test burst.
  if (static_cast<TONE_PITCH>(u32Pitch) == s_eTonePitch) return;
  s_eTonePitch = static_cast<TONE_PITCH>(u32Pitch);
  // Makes the new pitch audible at once, in alarms-only mode too, and cuts off any burst that
  // plays.
  if (s_eToneMode != TONE_MODE_SILENT) s_vPlayBurst(&toneTestBurst);
}

static void s_vIceModeChanged() {
  s_eToneMode = s_eDefaultMode();
  // Replaces whatever mode was set before. The write comes back as an STMD change, which only
  // stores the same mode again.
  H_DATABASE_bUpdateValueU32(FCID_STMD, s_eToneMode, P_NORMAL);
  L_SEMA_Signal(SEMA_NVRAM_UPDATE);
  log_me("[%d]%s: ice mode change done", __LINE__, "T_TONE_vHandleNewData");
}

static void T_TONE_vHandleNewData(const MESSAGE_NEW_DATA* pMsg) {
  if (!pMsg->bValid) return;
  const U32 u32Value = pMsg->dbValue.u32Val;
  switch (pMsg->FourCharId) {
    case FCID_STMD: s_eToneMode = static_cast<TONE_MODE>(u32Value); break;
    case FCID_SICE: s_vIceModeChanged(); break;
    // Only the low byte decides: 0x01 is on, 0x100 is off.
    case FCID_CKCK: s_bKeyclickOn = (u32Value & 0xFF) != 0; break;
    case FCID_STON: s_vPitchChanged(u32Value); break;
    default: break;
  }
}

static void s_vFactoryReset() {
  // Only the database is written; the pitch and mode variables follow when the changes arrive in
  // the mailbox.
  H_DATABASE_bUpdateEverythingU32(FCID_STON, PITCH_NORMAL, P_NORMAL, D_UNKNOWN, Alarm_Tone, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_STMD, s_eDefaultMode(), P_NORMAL, D_UNKNOWN, Tone_Mode, DB_NEVER_STALE);
}

static void s_vDrainMailbox() {
  // Reads until the mailbox is empty, so one wake-up handles all the messages waiting.
  while (void* pvMsg = L_MBOX_Receive(M_TONE)) {
    switch (static_cast<GENERIC_MESSAGE*>(pvMsg)->Cmd) {
      // Silences the buzzer but does not leave the task loop.
      case CMD_ID_SHUTDOWN: s_vStopBurst(); break;
      case CMD_ID_NEW_DATA: T_TONE_vHandleNewData(static_cast<MESSAGE_NEW_DATA*>(pvMsg)); break;
      case CMD_ID_RESET_POS: s_vFactoryReset(); break;
      case CMD_ID_PLAY_TONE: s_vPlayTone(static_cast<MSG_PLAY_TONE*>(pvMsg)); break;
      default: break;
    }
    // Each message is released here after its handler returns, so no handler may keep a pointer
    // into it.
    H_MEMORY_vDumpMail(pvMsg);
  }
}

// ---- Task body ----------------------------------------------------------------------------

static void s_vCreateSettings() {
  H_DATABASE_bUpdateEverythingU32(FCID_STON, PITCH_NORMAL, P_DEFAULT_SETTING, D_UNKNOWN, Alarm_Tone, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_STMD, s_eDefaultMode(), P_DEFAULT_SETTING, D_UNKNOWN, Tone_Mode,
                                  DB_NEVER_STALE);
  // The preset value stands if the fetch fails.
  U32 u32Pitch = PITCH_NORMAL;
  H_DATABASE_bFetchU32(FCID_STON, &u32Pitch, nullptr, nullptr);
  s_eTonePitch = static_cast<TONE_PITCH>(u32Pitch);
  H_DATABASE_bRegisterForDataWithConditions(FCID_STON, M_TONE, TRUE, FALSE, FALSE);
  U32 u32Mode = 0;
  // Without a readable mode the default is used and written back, so database and variable agree.
  if (H_DATABASE_bFetchU32(FCID_STMD, &u32Mode, nullptr, nullptr)) {
    s_eToneMode = static_cast<TONE_MODE>(u32Mode);
  } else {
    s_eToneMode = s_eDefaultMode();
    H_DATABASE_bUpdateValueU32(FCID_STMD, s_eToneMode, P_NORMAL);
  }
  H_DATABASE_bRegisterForDataWithConditions(FCID_STMD, M_TONE, TRUE, FALSE, FALSE);
  H_DATABASE_bRegisterForDataWithConditions(FCID_SICE, M_TONE, TRUE, FALSE, FALSE);
  s_bKeyclickOn = TRUE;
  // The key-click switch is not restored from an earlier run; each start of the task turns it on.
  H_DATABASE_bUpdateValueBoolean(FCID_CKCK, TRUE, P_NORMAL);
  H_DATABASE_bRegisterForDataWithConditions(FCID_CKCK, M_TONE, TRUE, FALSE, FALSE);
}

static void s_vRegisterMenus() {
  U_MENU_bRegisterMainSelectorMenu(Alarm_Tone, Alarms, MENU_TONE_FREQUENCY, FCID_STON, 3, s_apPitchChoices,
                                   s_au32PitchValues, M_BASIC);
  U_MENU_bRegisterMainSelectorMenu(Sound_Control, Setup, MENU_TONE_MODE, FCID_STMD, 3, s_apModeChoices,
                                   s_au32ModeValues, M_ADVANCED);
}

void T_TONE_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  // Every start of the task begins from the load values: nothing sounding, the settings'
  // defaults until they are read.
  s_pclkTimer1 = nullptr;
  s_pCurrentBurst = nullptr;
  s_u32PulseSequence = 0;
  s_u32BurstSequence = 0;
  s_eTonePitch = PITCH_NORMAL;
  s_eToneMode = TONE_MODE_ALL;
  s_bKeyclickOn = TRUE;
  H_TONE_vInit();
  // A TRUE result is taken to mean that the TTON record already existed, so another task owns the
  // mailbox name and the system is reset.
  if (H_DATABASE_bUpdateEverythingU32(FCID_TTON, M_TONE, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE)) {
    ERROR_error(__FILE__, __LINE__, "Somebody else registered the Tone Task Maibox");
    U_RESET_vReset(FALSE, FALSE);
  }
  s_vCreateSettings();
  s_vRegisterMenus();
  // Must precede the start burst, because playing needs the timer; the settings come earlier
  // still, because the mode decides whether that burst sounds.
  s_pclkTimer1 = L_TIMER_Allocate();
  if (s_eToneMode == TONE_MODE_ALL) s_vPlayBurst(&toneStartBurst);
  // The list ends with 0.
  static constexpr SEMA s_aWaitList[] = {SEMA_MBOX_TONE,     SEMA_TIMER_TONE1,      SEMA_TIMER_TONE2,
                                         SEMA_KEYCLICK_GOOD, SEMA_KEYCLICK_BAD,     SEMA_FISH_ALARM_LARGE,
                                         SEMA_FISH_ALARM_MEDIUM, SEMA_FISH_ALARM_SMALL, 0};
  for (;;) {
    // Handles one event at a time on this thread, so the burst state needs no lock.
    switch (L_SEMA_WaitMultiple(s_aWaitList)) {
      case SEMA_MBOX_TONE: s_vDrainMailbox(); break;
      case SEMA_TIMER_TONE1: s_vPulseEnd(); break;
      case SEMA_TIMER_TONE2: s_vPulseStart(); break;
      case SEMA_KEYCLICK_GOOD: s_vKeyClick(&toneKeyClickGood); break;
      case SEMA_KEYCLICK_BAD: s_vKeyClick(&toneKeyClickBad); break;
      case SEMA_FISH_ALARM_LARGE: s_vFishAlarm(&toneLargeFish); break;
      case SEMA_FISH_ALARM_MEDIUM:
      case SEMA_FISH_ALARM_SMALL: s_vFishAlarm(&toneSmallFish); break;
      default: break;
    }
  }
}
