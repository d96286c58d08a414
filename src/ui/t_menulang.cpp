// Language of the menus (menu task, task 15): on each SLNG change selects the 8-bit font set,
// updates the text mode and the shown rows, and raises the mode-change question when the
// choice crosses from the Western region to English in UTF-16 (26) or from the Asian region
// to English (0). The question's answers run on the message-box task.
#include "ui/t_menulang.h"

#include <atomic>

#include "graphics/g_truetype.h"
#include "lang_messages.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_sema.h"
#include "ui/t_menunav.h"
#include "ui/t_messagebox.h"
#include "util/language.h"
#include "util/u_wstring.h"

namespace {

constexpr U32 kRegionWestern = 0;
constexpr U32 kRegionAsian = 1;

}  // namespace

// Set while a question is open or a confirmed change waits for the restart; shared by the
// menu task and the message-box task without a lock.
static std::atomic<bool> s_bSwitchingLanguage{false};

static U32 s_u32Region() {
  U32 u32Region = kRegionWestern;
  BOOLEAN bValid = FALSE;
  if (!H_DATABASE_bFetchU32(FCID_SLNS, &u32Region, &bValid, nullptr)) return kRegionWestern;
  return u32Region;
}

static void s_vAsk(MENU_TEXT pTitle, LANGUAGE eLanguage) {
  T_MESSAGEBOX_vSetupLanguageModeChangeWarnMessageWithTitle(pTitle[eLanguage], Language_Mode_Warning[eLanguage],
                                                            T_MENU_vCancelLanguageModeChange,
                                                            T_MENU_vConfirmLanguageModeChange, TRUE, FALSE);
}

void T_MENU_vLanguageChanged(U32 u32Language) {
  if (u32Language < static_cast<U32>(FIRST_UNICODE_LANGUAGE)) {
    const BOOLEAN bSecondSet = u32Language == LANGUAGE_CROATIAN || u32Language == LANGUAGE_RUSSIAN ||
                               u32Language == LANGUAGE_BULGARIAN;
    G_TRUETYPE_vSelectFontSet(bSecondSet ? 1 : 0);
  }
  U_WSTRING_vUpdateCurrentLanguage();
  T_MENU_vUpdateActiveMenuList();
  const U32 u32Region = s_u32Region();
  if (s_bSwitchingLanguage) return;
  if (u32Language == LANGUAGE_ENGLISH_UNICODE && u32Region == kRegionWestern) {
    s_bSwitchingLanguage = true;
    s_vAsk(Asian_Mode, LANGUAGE_ENGLISH_UNICODE);
  } else if (u32Language == LANGUAGE_ENGLISH && u32Region == kRegionAsian) {
    s_bSwitchingLanguage = true;
    s_vAsk(International_Mode, LANGUAGE_ENGLISH);
  }
}

void T_MENU_vCancelLanguageModeChange(void) {
  L_SEMA_Signal(SEMA_KEYCLICK_GOOD);
  const U32 u32Back = s_u32Region() == kRegionAsian ? LANGUAGE_CHINESE_TRADITIONAL : LANGUAGE_TURKISH;
  H_DATABASE_bUpdateValueU32(FCID_SLNG, u32Back, P_NORMAL);
  s_bSwitchingLanguage = false;
}

void T_MENU_vConfirmLanguageModeChange(void) {
  const U32 u32Region = s_u32Region();
  if (u32Region == kRegionWestern) {
    log_me("[%d]%s: language mode changes from Western to Asian", __LINE__, __func__);
    H_DATABASE_bUpdateValueU32(FCID_SLNS, kRegionAsian, P_NORMAL);
  } else {
    log_me("[%d]%s: language mode changes from Asian to Western", __LINE__, __func__);
    H_DATABASE_bUpdateValueU32(FCID_SLNS, kRegionWestern, P_NORMAL);
  }
  // The next start restores the factory defaults and runs the first-start set-up.
  H_DATABASE_bUpdateEverythingBoolean(FCID_SDBV, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateValueBoolean(FCID_SRDF, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueBoolean(FCID_SSRD, TRUE, P_NORMAL);
  U32 u32Nav = 0;
  BOOLEAN bValid = FALSE;
  if (H_DATABASE_bFetchU32(FCID_TNAV, &u32Nav, &bValid, nullptr)) {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_NAV_WIPE_FLASH;
    L_MBOX_Send(static_cast<MBOX>(u32Nav), pMsg, NORMAL_PRIORITY, 0);
  }
  // The flag stays set: no further question before the restart.
}

BOOLEAN T_MENU_bSwitchingLanguage(void) { return s_bSwitchingLanguage ? TRUE : FALSE; }
