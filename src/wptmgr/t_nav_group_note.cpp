// Waypoint manager window: timed notes. A short text in a dialog box over the window that
// goes at the end of its countdown of navigation timer ticks, at the next key of the window
// or at its next data notice. At most one note is up; a new note replaces it.
//
// The setters may run on any thread (the store's writers post their errors through them);
// they copy the text under RES_NAV_DATA, which the window's draw entry holds while it draws
// the note, so a frame never shows a half-written text. The tick runs on the navigation
// task and takes no lock (the task's timed work must not wait for the store): it reads only
// the note pointer, the countdown and the idle flag, which are atomic.
#include <atomic>
#include <cstring>

#include "graphics/g_truetype.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"
#include "ui/u_dialog.h"
#include "util/u_wstring.h"
#include "wptmgr/t_nav_group_internal.h"
#include "wptmgr/t_nav_group_popup.h"

using namespace nav_group;

namespace {

constexpr U32 COUNTDOWN_MAX = 65534;

// The note up, NULL when none.
std::atomic<POPUP_ALARMWINDOW*> s_pPopupAlarmWindow{nullptr};

POPUP_ALARMWINDOW s_NoteCentre = {};
POPUP_ALARMWINDOW s_NoteLeft = {};

// Ticks counted since the timing of the note up started (wraps after 65535); the tick's own.
U32 s_u32NavTimerCount = 0;
// TRUE while no note is being timed; every setter sets it, so each note is timed from the
// first tick after it was posted.
std::atomic<bool> s_bTimerIdle{true};
// The countdown of the note up, as its setter stored it.
std::atomic<U32> s_u32Countdown{0};

void s_vSetNote(POPUP_ALARMWINDOW* pNote, POPUP_DRAW_FUNCTION pDraw, const char* pcText, U32 u32Countdown) {
  L_MUTEX_LockWait(RES_NAV_DATA);
  pNote->parent.bActive = TRUE;
  pNote->parent.pDrawFunc = pDraw;
  std::memset(pNote->pStrMessage, 0, sizeof pNote->pStrMessage);
  if (pcText != nullptr) {
    // Copy whole characters of the language's form and keep the last one or two bytes as
    // the terminator.
    const BOOLEAN bWide = U_WSTRING_bIsUnicodeLanguage();
    const size_t nMax = sizeof pNote->pStrMessage - 2;
    size_t n = 0;
    if (bWide) {
      while (n + 1 < nMax && (pcText[n] != 0 || pcText[n + 1] != 0)) n += 2;
    } else {
      while (n < nMax && pcText[n] != 0) ++n;
    }
    std::memcpy(pNote->pStrMessage, pcText, n);
  }
  pNote->nUINoteCountdown = u32Countdown;
  pNote->pExitHandleFunc = T_NAV_GROUP_vExitAlarmMessage;
  s_u32Countdown = u32Countdown;
  // Every new note is timed from the next tick, whatever the timer was doing.
  s_bTimerIdle = true;
  s_pPopupAlarmWindow = pNote;
  L_MUTEX_Unlock(RES_NAV_DATA);
}

const FONT_DEF* s_pNoteFont(void) {
  return U_WSTRING_bIsUnicodeLanguage() ? arialuni_size14_font_def_ptr : myriad_pro_bold_size14_font_def_ptr;
}

void s_vDraw(POPUP_WINDOW* pWindow, BITMAP* pBitmap, JUSTIFICATION eText) {
  if (pWindow == nullptr || pBitmap == nullptr) return;
  auto* pNote = reinterpret_cast<POPUP_ALARMWINDOW*>(pWindow);
  U_DIALOG_vDrawDialog(pBitmap, pNote->pStrMessage, s_pNoteFont(), nullptr, nullptr, eText, JUSTIFICATION_CENTER);
}

}  // namespace

void T_NAV_GROUP_vSetNavUIRawNoteWithTimeout(const char* pcText, U32 u32Countdown) {
  s_vSetNote(&s_NoteCentre, T_NAV_GROUP_vDrawAlarmMessage, pcText, u32Countdown);
}

void T_NAV_GROUP_vSetNavUIRawNoteLeftWithTimeout(const char* pcText, U32 u32Countdown) {
  s_vSetNote(&s_NoteLeft, T_NAV_GROUP_vDrawAlarmMessageLeft, pcText, u32Countdown);
}

void T_NAV_GROUP_vDrawAlarmMessage(POPUP_WINDOW* pWindow, BITMAP* pBitmap) {
  s_vDraw(pWindow, pBitmap, JUSTIFICATION_CENTER);
}

void T_NAV_GROUP_vDrawAlarmMessageLeft(POPUP_WINDOW* pWindow, BITMAP* pBitmap) {
  s_vDraw(pWindow, pBitmap, JUSTIFICATION_LEFT);
}

BOOLEAN T_NAV_GROUP_vExitAlarmMessage(void) {
  POPUP_ALARMWINDOW* pNote = s_pPopupAlarmWindow.load();
  if (pNote != nullptr && pNote->parent.bActive) s_pPopupAlarmWindow = nullptr;
  return TRUE;
}

POPUP_ALARMWINDOW* T_NAV_GROUP_pGetAlarmWindow(void) { return s_pPopupAlarmWindow.load(); }

void nav_group::vForgetNote(void) { s_pPopupAlarmWindow = nullptr; }

namespace {

void T_NAV_GROUP_vSetNavUIAlarmTimer(void) {
  POPUP_ALARMWINDOW* pNote = s_pPopupAlarmWindow.load();
  const U32 u32Countdown = s_u32Countdown.load();
  if (pNote == nullptr || u32Countdown == 0 || u32Countdown > COUNTDOWN_MAX) return;
  if (s_bTimerIdle.exchange(false)) {
    s_u32NavTimerCount = 0;  // the timing of this note starts
  } else if (s_u32NavTimerCount >= u32Countdown) {
    s_bTimerIdle = true;
    // Closes this note only: a note posted meanwhile stays for its own countdown.
    s_pPopupAlarmWindow.compare_exchange_strong(pNote, nullptr);
  }
}

}  // namespace

void T_NAV_vHandleUpdateNAVUITimer(void) {
  s_u32NavTimerCount = s_u32NavTimerCount > COUNTDOWN_MAX ? 0 : s_u32NavTimerCount + 1;
  T_NAV_GROUP_vSetNavUIAlarmTimer();
}
