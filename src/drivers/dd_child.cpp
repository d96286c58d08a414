// Reaping of the children that the program starts without waiting for them (see dd_child.h).
// Called from any thread; s_mutex guards the list.
#include "drivers/dd_child.h"

#include <mutex>
#include <sys/wait.h>
#include <vector>

namespace {
std::mutex s_mutex;
std::vector<pid_t> s_adopted;
}  // namespace

void DD_CHILD_vAdopt(pid_t pid) {
  if (pid <= 0) return;
  std::lock_guard<std::mutex> lock(s_mutex);
  s_adopted.push_back(pid);
}

bool DD_CHILD_bReapOne() {
  std::lock_guard<std::mutex> lock(s_mutex);
  for (auto it = s_adopted.begin(); it != s_adopted.end();) {
    pid_t pid = *it;
    int status;
    pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == pid) {
      s_adopted.erase(it);
      return true;
    }
    // A child that is gone already (reaped elsewhere) is forgotten; a running one stays.
    it = result < 0 ? s_adopted.erase(it) : it + 1;
  }
  return false;
}
