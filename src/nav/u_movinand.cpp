// Base-map state: reads the signature file that a complete factory load of a base-map set
// leaves in the internal flash, once per run, and names the set for the burn-in screen and
// the navigation defaults. Also parses the base-map instruction file of an SD card. Runs on
// the caller's thread (navigation or start-up task) without a lock: both callers compute the
// same cached result.
#include "nav/u_movinand.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/plat_fs.h"
#include "tasklayer/h_memory.h"
#include "util/u_file.h"

namespace {

constexpr size_t SIGNATURE_BYTES = 25;
constexpr size_t INF_BYTES = 512;
constexpr int INF_LINES = 10;

MOVINAND_STATE s_eState = MOVINAND_STATE_BLANK;
BOOLEAN s_bCheckedMoviNANDState = FALSE;

struct SIGNATURE_STATE {
  const char* pcSignature;
  MOVINAND_STATE eState;
};
constexpr SIGNATURE_STATE s_aSignatures[] = {
    {"MOVINAND_SIGNATURE_TERLIN", MOVINAND_STATE_TERROLIN},
    {"MOVINAND_SIGNATURE_BHYMAP", MOVINAND_STATE_BATHYRA},
    {"MOVINAND_SIGNATURE_NVBMAP", MOVINAND_STATE_ZID},
};

// Reads at most nMax bytes of a unit file; false when it cannot be opened.
bool s_bReadHead(const char* pcPath, size_t nMax, std::string* pText) {
  FILE* pFile = PLAT_fopen(pcPath, "rb");
  if (pFile == nullptr) return false;
  pText->assign(nMax, '\0');
  const size_t n = std::fread(pText->data(), 1, nMax, pFile);
  std::fclose(pFile);
  pText->resize(n);
  return true;
}

MOVINAND_STATE s_eReadState(U32 u32DeviceId) {
  // The flash device's data directory: unit 0 "/usr/tessil/", unit n "/usr/tessil/data<n>/".
  // Built here without the memory partitions: the burn-in screen asks before they exist.
  char acPath[64];
  if (u32DeviceId == 0) {
    std::snprintf(acPath, sizeof acPath, "/usr/tessil/movinand.sig");
  } else {
    std::snprintf(acPath, sizeof acPath, "/usr/tessil/data%c/movinand.sig", static_cast<char>('0' + u32DeviceId % 10));
  }
  std::string text;
  const bool bRead = s_bReadHead(acPath, SIGNATURE_BYTES, &text);
  if (!bRead) return MOVINAND_STATE_BLANK;
  // Compared as text: a NUL ends it early.
  text.resize(std::strlen(text.c_str()));
  for (const SIGNATURE_STATE& s : s_aSignatures) {
    if (text == s.pcSignature) return s.eState;
  }
  return MOVINAND_STATE_INCOMPLETE;
}

std::string_view s_svTrim(std::string_view sv) {
  while (!sv.empty() && std::isspace(static_cast<unsigned char>(sv.front()))) sv.remove_prefix(1);
  while (!sv.empty() && std::isspace(static_cast<unsigned char>(sv.back()))) sv.remove_suffix(1);
  return sv;
}

char* s_psDuplicate(std::string_view sv) {
  auto* pc = static_cast<char*>(H_MEMORY_pvMalloc(sv.size() + 1));
  std::memcpy(pc, sv.data(), sv.size());
  pc[sv.size()] = '\0';
  return pc;
}

void s_vFreeInf(MOVINAND_INF_DATA* pInfData) {
  if (pInfData->pFileName != nullptr) H_MEMORY_vFree(pInfData->pFileName);
  if (pInfData->pSignature != nullptr) H_MEMORY_vFree(pInfData->pSignature);
  pInfData->pFileName = nullptr;
  pInfData->pSignature = nullptr;
}

MOVINAND_METHOD s_eMethod(const char* pcValue) {
  std::string upper(pcValue);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "COPY") return MOVINAND_METHOD_COPY;
  if (upper == "COMPARE") return MOVINAND_METHOD_COMPARE;
  if (upper == "IMAGE") return MOVINAND_METHOD_IMAGE;
  return MOVINAND_METHOD_UNDEFINED;
}

}  // namespace

MOVINAND_STATE U_MOVINAND_eGetMovinandState(U32 u32DeviceId) {
  if (!s_bCheckedMoviNANDState) {
    s_eState = s_eReadState(u32DeviceId);
    s_bCheckedMoviNANDState = TRUE;
  }
  return s_eState;
}

const char* U_MOVINAND_pcGetMovinandStateText(U32 eState) {
  switch (eState) {
    case MOVINAND_STATE_INCOMPLETE: return "MoviNAND Incomplete";
    case MOVINAND_STATE_TERROLIN: return "Terrolin Complete";
    case MOVINAND_STATE_ZID: return "ZID Complete";
    case MOVINAND_STATE_BATHYRA: return "Bathyra Complete";
    default: return "MoviNAND Blank";
  }
}

char* U_MOVINAND_psParseMovinandInfLine(const char* pLine, const char* pKey) {
  if (pLine == nullptr || pKey == nullptr) return nullptr;
  const std::string_view line(pLine);
  const size_t nEqual = line.find('=');
  if (nEqual == std::string_view::npos) return nullptr;
  if (s_svTrim(line.substr(0, nEqual)) != pKey) return nullptr;
  const std::string_view value = s_svTrim(line.substr(nEqual + 1));
  if (value.empty()) return nullptr;
  return s_psDuplicate(value);
}

BOOLEAN U_MOVINAND_bParseMovinandInf(const char* pMovinandInf, MOVINAND_INF_DATA* pInfData) {
  if (pMovinandInf == nullptr || pInfData == nullptr) return FALSE;
  pInfData->pFileName = nullptr;
  pInfData->pSignature = nullptr;
  pInfData->eMethod = MOVINAND_METHOD_UNDEFINED;
  std::string text;
  if (!s_bReadHead(pMovinandInf, INF_BYTES, &text)) return FALSE;
  text.resize(std::strlen(text.c_str()));
  char* pcMethod = nullptr;
  size_t pos = 0;
  for (int nLine = 0; nLine < INF_LINES && pos < text.size(); ++nLine) {
    const size_t nEnd = std::min(text.find_first_of("\r\n", pos), text.size());
    const std::string line = text.substr(pos, nEnd - pos);
    pos = text.find_first_not_of("\r\n", nEnd);
    if (pos == std::string::npos) pos = text.size();
    if (pInfData->pFileName == nullptr) pInfData->pFileName = U_MOVINAND_psParseMovinandInfLine(line.c_str(), "FILE");
    if (pInfData->pSignature == nullptr) pInfData->pSignature = U_MOVINAND_psParseMovinandInfLine(line.c_str(), "SIGNATURE");
    if (pcMethod == nullptr) pcMethod = U_MOVINAND_psParseMovinandInfLine(line.c_str(), "METHOD");
  }
  if (pcMethod != nullptr) {
    pInfData->eMethod = s_eMethod(pcMethod);
    H_MEMORY_vFree(pcMethod);
  }
  if (pInfData->pFileName == nullptr || pInfData->pSignature == nullptr ||
      pInfData->eMethod == MOVINAND_METHOD_UNDEFINED) {
    s_vFreeInf(pInfData);
    return FALSE;
  }
  return TRUE;
}

BOOLEAN U_MOVINAND_bIsPlainFileName(const char* pcName) {
  if (pcName == nullptr || pcName[0] == '\0') return FALSE;
  const std::string_view name(pcName);
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return FALSE;
  return name != "." && name != ".." ? TRUE : FALSE;
}

BOOLEAN U_MOVINAND_bUpdateMoviNAND(int numID) {
  if (numID < 0 || numID > 9) return FALSE;
  char* pcCard = U_FILE_psCreateDeviceName("mmc", numID);
  char* pcInf = U_FILE_psComposeFileName(pcCard, "movinand.inf");
  MOVINAND_INF_DATA inf{};
  const BOOLEAN bParsed = U_MOVINAND_bParseMovinandInf(pcInf, &inf);
  H_MEMORY_vFree(pcInf);
  H_MEMORY_vFree(pcCard);
  if (!bParsed) return FALSE;
  // Only a plain file of the card's own folder could be named; and even a sound instruction
  // is not carried out, since this unit has no raw access to the flash content.
  const BOOLEAN bPlain = U_MOVINAND_bIsPlainFileName(inf.pFileName);
  (void)bPlain;
  s_vFreeInf(&inf);
  return FALSE;
}
