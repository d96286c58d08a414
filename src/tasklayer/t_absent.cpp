// Entry routines of the task slots this build does not carry: each ends its own task at once on
// the thread it was started on. Weak, so that a program carrying the feature replaces them.
#include "tasklayer/t_absent.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "system/lm_log.h"
#include "tasklayer/l_task.h"

// Gives the task table something to link against for every feature left out. The routines are weak
// definitions, so an ordinary definition of the same name elsewhere in the program wins at link
// time without a clash. Most come from one macro whose whole body is the terminate call; four are
// written out because they log first. They share no state, and the logging has to precede
// L_TASK_Terminate(0), because the calling task ends there.
#define ABSENT_TASK(fn) \
  __attribute__((weak)) void fn(void) { L_TASK_Terminate(0); }

// Every use expands to a complete function, so no semicolon follows. A name must match its
// declaration in t_absent.h, or the declared routine stays undefined at link time.
ABSENT_TASK(T_DUMMY_vMain)
ABSENT_TASK(T_BTNC_vMain)
ABSENT_TASK(T_BAROMETER_vMain)
ABSENT_TASK(T_ACC_COMM_vMain)
ABSENT_TASK(T_BUTTON_vMain)
ABSENT_TASK(T_CHART_INFO_vMain)
ABSENT_TASK(T_3D_HISTORY_vMain)
ABSENT_TASK(T_3D_PROCESS_vMain)
ABSENT_TASK(T_DEVELOPMENT_vMain)
ABSENT_TASK(T_3D_HISTORY_RENDER_vMain)
ABSENT_TASK(T_BATHYMETRY_vMain)
ABSENT_TASK(T_CHART_3D_vMain)
ABSENT_TASK(T_HTML_vMain)
ABSENT_TASK(T_ETHERNET_vMain)
ABSENT_TASK(T_SOUND_vMain)
ABSENT_TASK(T_SLPTEST_vMain)
ABSENT_TASK(T_XDUCERID_vMain)
ABSENT_TASK(T_GMSG_vMain)
ABSENT_TASK(T_GMSG_vSocketMain)
ABSENT_TASK(T_GMSG_vTestMain)
ABSENT_TASK(T_SLP_CLIENT_vMain)
ABSENT_TASK(T_SUDP_IN_vMain)
ABSENT_TASK(T_SUDP_OUT_vMain)
ABSENT_TASK(T_RADAR_DATA_vMain)
ABSENT_TASK(T_RADAR_SERVER_vMain)
ABSENT_TASK(T_READ_RECORD_PINGDATA_vMain)
ABSENT_TASK(T_RADAR_CLIENT_vMain)
ABSENT_TASK(T_ETHBCAST_vMain)
ABSENT_TASK(T_ETH_UPDATER_vMain)
ABSENT_TASK(T_QVRCONTROL_vMain)
ABSENT_TASK(T_QVRBCAST_vMain)
ABSENT_TASK(T_NET_PING_RECEIVE_vMain)
ABSENT_TASK(T_TROVIK_vMain)
ABSENT_TASK(T_CONTOURA_LIVE_vMain)
ABSENT_TASK(T_BAITORA_vMain)
ABSENT_TASK(T_TROVIK_REMOTE_vMain)
ABSENT_TASK(T_CHART_SELECT_vMain)
ABSENT_TASK(T_FCIDSERVER_vMain)
ABSENT_TASK(T_PIVEX_NETWORKING_vMain)

__attribute__((weak)) void T_RADAR_vMain(void) {
  log_me("[%d] %s TERMINATED ----------------\n", __LINE__, __func__);
  L_TASK_Terminate(0);
}

__attribute__((weak)) void T_RADAR_SERVER_CHIRP_vMain(void) {
  log_me("[%d] %s !!!!!!!!!!!!!!!!! TERMINATING CHIRP RADAR TASK  !!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n",
         __LINE__, __func__);
  L_TASK_Terminate(0);
}

__attribute__((weak)) void T_SLPD_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  L_TASK_Terminate(0);
}

__attribute__((weak)) void T_SOCKET_vMain(void) {
  log_me("[%d]%s: LWP ID %ld", __LINE__, __func__, static_cast<long>(syscall(SYS_gettid)));
  L_TASK_Terminate(0);
}

// An ordinary definition, not a weak one: a second definition elsewhere in the program would clash
// at link time.
void U_TROVIK_COMMON_vGenerateDrovelUID(void) {}
