// Host control channel: reads request lines from the FIFO UNIT_ROOT/control on its own
// thread and carries them out (a screenshot now). The platform keeps a writer of its own
// open on the FIFO so that the reader never sees end of file between tools.
#include "platform/plat_control.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/plat_fb.h"
#include "platform/plat_fs.h"

namespace {

std::once_flag s_startOnce;

void s_readLoop(int fd) {
  std::string line;
  char ac[256];
  for (;;) {
    ssize_t n = ::read(fd, ac, sizeof ac);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (ac[i] != '\n') {
        if (line.size() < 4096) line += ac[i];
        continue;
      }
      if (!PLAT_CONTROL_bHandle(line)) std::fprintf(stderr, "control: failed: %s\n", line.c_str());
      line.clear();
    }
  }
}

void s_start() {
  std::string path = PLAT_CONTROL_sPath();
  PLAT_vMakeParents(path);
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !S_ISFIFO(st.st_mode)) ::unlink(path.c_str());
  if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  std::thread(s_readLoop, fd).detach();
}

}  // namespace

void PLAT_CONTROL_vStart() { std::call_once(s_startOnce, s_start); }

std::string PLAT_CONTROL_sPath() { return PLAT_sRoot() + "/control"; }

bool PLAT_CONTROL_bHandle(const std::string& line) {
  const std::string kScreenshot = "screenshot ";
  if (line.rfind(kScreenshot, 0) == 0 && line.size() > kScreenshot.size()) {
    return PLAT_FB_bScreenshot(line.substr(kScreenshot.size()));
  }
  return false;
}
