// The application's start routine on the main thread (task 72). This build starts no task
// yet: the process runs until its options or a signal end it.
#include "system/app_main.h"

#include <unistd.h>

BOOLEAN bStartupTaskInitialized = FALSE;

void Main() {
  for (;;) sleep(3600);
}
