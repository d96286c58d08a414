// String copies in partition memory, for callers that hand the copy to another task.
// Runs on the caller's thread.

#include "util/u_utils.h"

#include <cstring>

#include "tasklayer/h_memory.h"

char* U_UTILS_strdup(const char* pcSource) {
  if (pcSource == nullptr) {
    return nullptr;
  }
  const size_t n = std::strlen(pcSource) + 1;
  auto* pcCopy = static_cast<char*>(H_MEMORY_pvMalloc(n));
  std::memcpy(pcCopy, pcSource, n);
  return pcCopy;
}
