// Process entry of the unit program: reads the options, initialises the task layer and
// hands over to Main on the main thread.
#include <csignal>

#include "app/app_main.h"
#include "system/lm_log.h"
#include "system/lm_options.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mem.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_task.h"
#include "tasklayer/l_timer.h"

namespace {
// The build's name, first word of the log.
constexpr const char* s_pcBuildName = "sonarplot";
}  // namespace

int main(int argc, char* argv[]) {
  std::signal(SIGPIPE, SIG_IGN);
  log_me("%s start", s_pcBuildName);
  LM_vParseOptions(argc, argv);
  LM_vArmTimers();
  // The task layer, in dependency order; the main thread becomes task 72.
  MUTEX_Init();
  SEMA_Init();
  MEM_Init();
  TIMER_Init();
  MBOX_Init();
  QUEUE_Init();
  TASK_Init();
  Main();
  log_me("main exited");
  return 0;
}
