// Reliability of the settings files: a process saving many changed settings is killed with
// SIGKILL in the middle of a save; a restarted settings task loads the files, and every
// setting holds either its value before that save or the value being saved.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "system/nvram_env.h"
#include "system/system_state.h"
#include "system/t_nvram.h"
#include "system/u_setting_check.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"

namespace {

// The settings this program defines that take any value (a round number is no value of an
// on/off setting, a unit or a float, and would not be loaded), at most 800; not the
// backlight level, which the settings task's start raises to its least usable level.
const std::vector<FOURCHARID>& Items() {
  static const std::vector<FOURCHARID> items = [] {
    std::vector<FOURCHARID> v;
    for (U32 n = 0; n < U_SETTING_u32Count() && v.size() < 800; ++n)
      if (U_SETTING_eKind(U_SETTING_idAt(n)) == SETTING_ANY && U_SETTING_idAt(n) != FCID_SBAK) v.push_back(U_SETTING_idAt(n));
    return v;
  }();
  return items;
}

bool WaitForSettingsTask() {
  volatile auto pKeep = &T_NVRAM_vMain;  // links the task body into this program
  (void)pKeep;
  return NvrWaitFor([] {
    U32 v = 0;
    BOOLEAN b = FALSE;
    return H_DATABASE_bFetchU32(FCID_TNVR, &v, &b, nullptr) == TRUE;
  });
}

// The child: changes every setting to the round number, reports the round, has it saved
// (the shutdown request saves before it acknowledges), and goes on until it is killed.
[[noreturn]] void SaveForEver(int fdReport) {
  InitTaskLayerAndDatabase();
  L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);
  if (L_TASK_Start(NVRTASK) != 0 || !WaitForSettingsTask()) _exit(4);
  H_DATABASE_bUpdateEverythingU32(FCID_CCST, STATE_NORMAL_RUN, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvMalloc(sizeof(GENERIC_MESSAGE)));
  for (U32 round = 1;; ++round) {
    for (FOURCHARID id : Items())
      H_DATABASE_bUpdateEverythingU32(id, round, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    if (write(fdReport, &round, sizeof round) != sizeof round) _exit(3);
    pMsg->Cmd = CMD_ID_SHUTDOWN;
    L_MBOX_SendWait(M_NVRAM, pMsg, NORMAL_PRIORITY, 200);
  }
}

TEST(SettingsReliability, KillDuringASaveLeavesEverySettingOldOrNew) {
  std::string dir = NvrSetUpDirectories();
  std::mt19937 random(std::random_device{}());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    SaveForEver(fds[1]);
  }
  close(fds[1]);
  U32 round = 0;
  U32 target = 3 + random() % 3;
  while (round < target) ASSERT_EQ(read(fds[0], &round, sizeof round), static_cast<ssize_t>(sizeof round));
  usleep(random() % 20000);  // somewhere inside the save of this round (or the next)
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  for (U32 r = 0; read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);) round = r;
  close(fds[0]);

  // The restarted settings task loads every setting, each with the round before or the round saved.
  InitTaskLayerAndDatabase();
  L_MBOX_DefineSema(M_NVRAM, SEMA_MBOX_NVRAM);
  ASSERT_EQ(L_TASK_Start(NVRTASK), 0);
  ASSERT_TRUE(WaitForSettingsTask());
  U32 nOld = 0, nNew = 0;
  ASSERT_GE(Items().size(), 300u);  // most settings; the ones with a range are left out
  for (FOURCHARID id : Items()) {
    U32 v = 0;
    BOOLEAN b = FALSE;
    ASSERT_TRUE(H_DATABASE_bFetchU32(id, &v, &b, nullptr)) << std::hex << id;
    ASSERT_TRUE(v == round || v + 1 == round) << std::hex << id << ": " << std::dec << v << " in round " << round;
    (v == round ? nNew : nOld)++;
  }
  EXPECT_EQ(NvrFileSize(dir + "/nvr_statbit.dat"), 5836);
  for (const char* name : {"/nvr_entries.dat.tmp", "/nvr_statbit.dat.tmp"})  // leftovers of the cut save
    EXPECT_EQ(NvrFileSize(dir + name), -1) << name;
  std::printf("killed in round %u: %u new, %u old\n", round, nNew, nOld);
}

}  // namespace
