// Host control channel: reads request lines from the FIFO UNIT_ROOT/control on its own
// thread and carries them out (a screenshot, or a question the system answers). The platform
// keeps a writer of its own open on the FIFO so that the reader never sees end of file
// between tools.
#include "platform/plat_control.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/plat_fb.h"
#include "platform/plat_fs.h"

namespace {

std::mutex s_startMutex;
bool s_bStarted = false;
std::string s_startedRoot;  // the root whose FIFO is read
std::mutex s_handlersMutex;
std::map<std::string, PLAT_CONTROL_HANDLER> s_handlers;

// Writes the reply whole: to a temporary file beside it, then renamed into place.
bool s_bWriteReply(const std::string& path, const std::string& reply) {
  if (path.empty() || path[0] != '/') return false;
  const std::string temp = path + ".part";
  FILE* pFile = std::fopen(temp.c_str(), "w");
  if (pFile == nullptr) return false;
  const bool bWritten = std::fwrite(reply.data(), 1, reply.size(), pFile) == reply.size();
  if (std::fclose(pFile) != 0 || !bWritten || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// "VERB /reply-path ARGUMENTS" for a registered verb; FALSE for anything else.
bool s_bAnswer(const std::string& line, bool* pbHandled) {
  const size_t verbEnd = line.find(' ');
  *pbHandled = false;
  if (verbEnd == std::string::npos) return false;
  PLAT_CONTROL_HANDLER handler = nullptr;
  {
    std::lock_guard<std::mutex> lock(s_handlersMutex);
    auto it = s_handlers.find(line.substr(0, verbEnd));
    if (it == s_handlers.end()) return false;
    handler = it->second;
  }
  *pbHandled = true;
  const size_t pathEnd = line.find(' ', verbEnd + 1);
  const std::string path = line.substr(verbEnd + 1, pathEnd == std::string::npos ? std::string::npos : pathEnd - verbEnd - 1);
  const std::string arguments = pathEnd == std::string::npos ? std::string() : line.substr(pathEnd + 1);
  return s_bWriteReply(path, handler(arguments));
}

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

void PLAT_CONTROL_vStart() {
  std::lock_guard<std::mutex> lock(s_startMutex);
  if (s_bStarted) return;
  s_bStarted = true;
  s_startedRoot = PLAT_sRoot();
  s_start();
}

void PLAT_CONTROL_vFollowRootForTests() {
  std::lock_guard<std::mutex> lock(s_startMutex);
  if (!s_bStarted || s_startedRoot == PLAT_sRoot()) return;
  // The reader of the earlier root's FIFO stays, idle: nothing writes there any more.
  s_startedRoot = PLAT_sRoot();
  s_start();
}

std::string PLAT_CONTROL_sPath() { return PLAT_sRoot() + "/control"; }

void PLAT_CONTROL_vRegister(const std::string& verb, PLAT_CONTROL_HANDLER handler) {
  std::lock_guard<std::mutex> lock(s_handlersMutex);
  s_handlers[verb] = handler;
}

bool PLAT_CONTROL_bHandle(const std::string& line) {
  bool bHandled = false;
  const bool bAnswered = s_bAnswer(line, &bHandled);
  if (bHandled) return bAnswered;
  const std::string kScreenshot = "screenshot ";
  if (line.rfind(kScreenshot, 0) == 0 && line.size() > kScreenshot.size()) {
    return PLAT_FB_bScreenshot(line.substr(kScreenshot.size()));
  }
  return false;
}
