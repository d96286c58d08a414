// Path and file-name helpers used by the navigation store's base-map code, the picture
// loader and the view task's snapshots. Caller's thread; no state.
#include "util/u_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "tasklayer/h_memory.h"

namespace {

// Both name builders return this block itself, so ownership passes to their caller, and the limit
// they give snprintf has to match the size allocated here.
char* s_newNameBlock() { return static_cast<char*>(H_MEMORY_pvMalloc(U_FILE_NAME_BLOCK)); }

// Gives a decimal digit only for units 0 to 9; 10 would yield ':'.
char s_unitDigit(int numUnit) { return static_cast<char>('0' + numUnit); }

}  // namespace

char* U_FILE_psCreateDeviceName(const char* psDevice, int numUnit) {
  char* pc = s_newNameBlock();
  char cUnit = s_unitDigit(numUnit);
  if (std::strcmp(psDevice, "mmc") == 0) {
    std::snprintf(pc, U_FILE_NAME_BLOCK, "/mnt/mmc%c/", cUnit);
  } else if (std::strcmp(psDevice, "mvn") == 0) {
    if (numUnit == 0) {
      std::snprintf(pc, U_FILE_NAME_BLOCK, "/usr/tessil/");
    } else {
      std::snprintf(pc, U_FILE_NAME_BLOCK, "/usr/tessil/data%c/", cUnit);
    }
  } else {
    std::snprintf(pc, U_FILE_NAME_BLOCK, "/usr/tessil/%s%c/", psDevice, cUnit);
  }
  return pc;
}

char* U_FILE_psComposeFileName(const char* psDevice, const char* psFileName) {
  char* pc = s_newNameBlock();
  std::snprintf(pc, U_FILE_NAME_BLOCK, "%s%s", psDevice, psFileName);
  return pc;
}

void U_FILE_vAddExtension(char* pcFileName, const char* pcExtension) {
  // The buffer needs room for the old name, the dot, the extension and the final zero: "map" plus
  // "txt" takes 8 bytes.
  std::strcat(pcFileName, ".");
  std::strcat(pcFileName, pcExtension);
}

BOOLEAN U_FILE_bCheckExtension(const char* pcFileName, const char* pcExtension) {
  size_t nName = std::strlen(pcFileName);
  size_t nExt = std::strlen(pcExtension);
  // The extra 1 keeps pcTail[-1] inside the name: "txt" against "txt" stops here, while ".txt"
  // goes on to the dot test.
  if (nExt == 0 || nName < nExt + 1) return FALSE;
  const char* pcTail = pcFileName + nName - nExt;
  if (pcTail[-1] != '.') return FALSE;
  for (size_t i = 0; i < nExt; ++i) {
    // toupper is undefined for negative values other than EOF, hence the casts for bytes above
    // 127.
    if (std::toupper(static_cast<unsigned char>(pcTail[i])) !=
        std::toupper(static_cast<unsigned char>(pcExtension[i]))) {
      return FALSE;
    }
  }
  return TRUE;
}

void U_FILE_vIsolateFileName(const char* pcFullName, char* pShortName) {
  const char* pcSlash = std::strrchr(pcFullName, '/');
  // A path ending in "/" gives an empty name. The two buffers must not overlap.
  std::strcpy(pShortName, pcSlash != nullptr ? pcSlash + 1 : pcFullName);
}

void U_FILE_vMarkDeviceName(char* pFileName) {
  if (pFileName[0] != '/') return;
  if (std::strncmp(pFileName + 1, "mnt", 3) != 0) {
    // Always fits, since the name already holds at least "/" and its final zero.
    std::strcpy(pFileName, "/");
    return;
  }
  for (char* pc = pFileName; *pc != '\0'; ++pc) {
    if (std::isdigit(static_cast<unsigned char>(*pc))) {
      pc[1] = '\0';
      return;
    }
  }
}
