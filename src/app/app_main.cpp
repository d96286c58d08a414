// The application's start routine on the main thread (task 72, "MAINTHREAD"): prepares the
// shared services, binds the task mailboxes to their wake-up semaphores, starts the tasks in
// their fixed order and then sleeps for ever. Before the tasks it hands the floors below the
// hooks they call (the power-off, the settings task's notice and backlight set-up, the splash,
// the control channel's "item" answer, the information and menu hooks).
#include "app/app_main.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "app/h_platform.h"
#include "app/t_startup.h"
#include "chart/t_nav.h"
#include "drivers/dd_power.h"
#include "drivers/h_backlight.h"
#include "drivers/h_control.h"
#include "factory/u_inlinetest.h"
#include "info/t_info_hooks.h"
#include "sonarview/t_n_history.h"
#include "system/h_database.h"
#include "system/h_shutdown.h"
#include "system/t_nvram.h"
#include "system/u_itemquery.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_task.h"
#include "ui/t_keyboard_pos.h"
#include "ui/t_menu.h"
#include "ui/t_messagebox.h"
#include "ui/t_powermenu.h"
#include "ui/t_viewmenus.h"
#include "util/l_fs.h"
#include "util/u_convert.h"
#include "wptmgr/t_nav_group.h"
#include "wptmgr/t_wptmgr.h"

BOOLEAN bStartupTaskInitialized = FALSE;

namespace {

// Mailbox -> wake-up semaphore, in binding order.
constexpr struct {
  MBOX mbox;
  SEMA sema;
} s_aMailboxSemas[] = {
    {2, 34},   {3, 36},   {4, 35},   {5, 55},   {6, 56},   {10, 41},  {7, 25},   {11, 51},  {9, 50},
    {31, 37},  {8, 48},   {15, 42},  {12, 38},  {13, 31},  {16, 44},  {14, 46},  {17, 52},  {18, 54},
    {19, 45},  {20, 26},  {21, 47},  {22, 28},  {24, 53},  {25, 27},  {26, 40},  {23, 23},  {27, 24},
    {29, 43},  {32, 30},  {33, 57},  {34, 58},  {35, 59},  {36, 60},  {37, 61},  {39, 29},  {40, 32},
    {41, 33},  {45, 139}, {80, 297}, {46, 165}, {53, 190}, {54, 192}, {57, 204}, {58, 206}, {62, 234},
    {72, 269}, {71, 264}, {77, 39},  {81, 305},
};
static_assert(sizeof s_aMailboxSemas / sizeof s_aMailboxSemas[0] == 49);

// Started before the start-up task finishes its initialisation: 2 UARTTASK, 18 STARTTASK.
// The start-up task starts the display, view, ADC, view-key, settings, key and menu tasks.
constexpr TASK s_aFirstTasks[] = {UARTTASK, STARTTASK, 0};

// Started after the start-up task's initialisation, in this order; the last two end at once.
// A slot whose task body is not in this program is reported by the task layer and skipped,
// so tasks join the running system as their modules are built.
constexpr TASK s_aLaterTasks[] = {
    INLINETESTTASK, TONETASK,  INFOTASK,  ACCTASK,     MESSAGEBOXTASK, SPEEDTASK,   MMCTASK,
    CHARTTASK,      NAVTASK,   NMEATASK,  ALARMTASK,   BATTTASK,       PCCTASK,     WTEMPTASK,
    PINGTASK,       PROCESSTASK, HISTORYTASK, BTREMOTETASK, BTNCTASK,    PIVEXNETWORKTASK, 0};

}  // namespace

void Main() {
  H_SHUTDOWN_vRegisterPowerOff(DD_POWER_vShutdown);
  T_NVRAM_vRegisterHooks({T_MESSAGEBOX_vSetupBasicMessage, [] { H_BACKLIGHT_vSetup(M_DISPLAY); }});
  H_DATABASE_vInit();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  H_PLATFORM_vSetup();
  T_N_HISTORY_vRegisterWithSonar();
  H_CONTROL_vRegister("item", U_ITEMQUERY_sAnswer);
  // The start-up's splash behind the store demo and in the factory display test.
  T_KEYBOARD_vRegisterSplash(T_STARTUP_bRegisterSplashScreen, T_STARTUP_vUnRegisterSplashScreen);
  U_INLINETEST_vRegisterSplash(T_STARTUP_vDisplaySplashScreen);
  T_INFO_HOOKS_vRegister();
  T_VIEWMENUS_vRegister();
  T_POWERMENU_vRegister();
  static constexpr MENU_NAV_HOOKS kMenuNavHooks = {T_NAV_vClearGoToMenu, T_NAV_GROUP_vShutdown,
                                                   T_NAV_vGoToWaypointInMenu};
  T_MENU_vRegisterNavHooks(&kMenuNavHooks);
  T_WPTMGR_vRegister();
  for (const auto& bind : s_aMailboxSemas) L_MBOX_DefineSema(bind.mbox, bind.sema);
  U_CONVERT_vInitialiseConversionUtility();
  LS_sync_vInit();
  for (const TASK* p = s_aFirstTasks; *p != 0; ++p) L_TASK_Start(*p);
  while (!__atomic_load_n(&bStartupTaskInitialized, __ATOMIC_ACQUIRE)) usleep(1);
  H_PLATFORM_vSetupBeforeSonar();
  for (const TASK* p = s_aLaterTasks; *p != 0; ++p) L_TASK_Start(*p);
  for (;;) sleep(3600);
}
