// Base-map state: reads the signature file that a complete factory load of a base-map set
// leaves in the internal flash, once per run, and names the set for the burn-in screen and
// the navigation defaults. Also the service update that compares, images or copies a set
// between an SD card and the flash under the card's instruction file. Runs on the caller's
// thread (navigation or start-up task) without a lock: both callers compute the same cached
// result; the service update owns the unit once it acts.
#include "nav/u_movinand.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "drivers/h_movinand.h"
#include "graphics/g_box.h"
#include "nav/t_nav_notice.h"
#include "platform/plat_fs.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/lm_log.h"
#include "system/u_reset.h"
#include "system/u_shutdown.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "tasklayer/l_task.h"
#include "util/u_file.h"
#include "util/u_safefile.h"

namespace {

// Reports which base-map set the internal flash holds and, when a card asks for it, compares,
// images or copies a set. The state query reads the signature file once and serves the cached
// result from then on. An update runs in a fixed order: U_MOVINAND_bCheckUpdate parses
// movinand.inf and decides whether to act, s_vTakeOver clears the unit for the job,
// U_MOVINAND_bCarryOutUpdate does the work and s_vFinish shows the result without returning. The
// workers report through two static text buffers, one for the progress line the screen draws and
// one for the outcome.
constexpr size_t SIGNATURE_BYTES = 25;
constexpr size_t INF_BYTES = 512;
constexpr int INF_LINES = 10;

MOVINAND_STATE s_eState = MOVINAND_STATE_BLANK;
// A separate flag is needed because MOVINAND_STATE_BLANK is itself a valid result and could not
// mark a state that has yet to be read.
BOOLEAN s_bCheckedMoviNANDState = FALSE;

struct SIGNATURE_STATE {
  const char* pcSignature;
  MOVINAND_STATE eState;
};
// Each text is exactly SIGNATURE_BYTES long, 19 characters of common prefix and 6 of set name.
// s_bImage compares that many bytes, so a new entry of another length would break its search in
// the flash.
constexpr SIGNATURE_STATE s_aSignatures[] = {
    {"MOVINAND_SIGNATURE_TERLIN", MOVINAND_STATE_TERROLIN},
    {"MOVINAND_SIGNATURE_BHYMAP", MOVINAND_STATE_BATHYRA},
    {"MOVINAND_SIGNATURE_NVBMAP", MOVINAND_STATE_ZID},
};

// Reads at most nMax bytes of a unit file; false when it cannot be opened.
bool s_bReadHead(const char* pcPath, size_t nMax, std::string* pText) {
  FILE* pFile = PLAT_fopen(pcPath, "rb");
  if (pFile == nullptr) return false;
  // The buffer is filled to full size first and cut to the count read, so a short file gives a
  // short text. An empty file still returns true, which lets callers tell it from an absent one.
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
  // An absent file means blank; a file that opens but holds some other text, or nothing, falls
  // through the table and reports incomplete.
  if (!bRead) return MOVINAND_STATE_BLANK;
  // Compared as text: a NUL ends it early.
  text.resize(std::strlen(text.c_str()));
  for (const SIGNATURE_STATE& s : s_aSignatures) {
    if (text == s.pcSignature) return s.eState;
  }
  return MOVINAND_STATE_INCOMPLETE;
}

// Returns a view into the caller's text, so that text must outlive it. The cast to unsigned char
// matters because std::isspace is undefined for negative values, which bytes above 127 can be.
std::string_view s_svTrim(std::string_view sv) {
  while (!sv.empty() && std::isspace(static_cast<unsigned char>(sv.front()))) sv.remove_prefix(1);
  while (!sv.empty() && std::isspace(static_cast<unsigned char>(sv.back()))) sv.remove_suffix(1);
  return sv;
}

char* s_psDuplicate(std::string_view sv) {
  // A view carries no terminator, hence the extra byte and the explicit NUL. The caller owns the
  // copy and gives it back with H_MEMORY_vFree.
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
  // Upper-casing first lets the file say copy, Copy or COPY; the key names in front of the equals
  // sign get no such treatment and must match exactly.
  std::string upper(pcValue);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "COPY") return MOVINAND_METHOD_COPY;
  if (upper == "COMPARE") return MOVINAND_METHOD_COMPARE;
  if (upper == "IMAGE") return MOVINAND_METHOD_IMAGE;
  return MOVINAND_METHOD_UNDEFINED;
}

}  // namespace

MOVINAND_STATE U_MOVINAND_eGetMovinandState(U32 u32DeviceId) {
  // Whichever device the first call names settles the answer for the run; later calls return it
  // without looking at u32DeviceId.
  if (!s_bCheckedMoviNANDState) {
    s_eState = s_eReadState(u32DeviceId);
    s_bCheckedMoviNANDState = TRUE;
  }
  return s_eState;
}

void U_MOVINAND_vForgetStateForTests(void) {
  s_eState = MOVINAND_STATE_BLANK;
  s_bCheckedMoviNANDState = FALSE;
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
  // The first equals sign splits the line, so the value may contain more of them: FILE = a=b.img
  // with the key FILE gives a=b.img. A line with another key, no equals sign or a blank value
  // gives null.
  const size_t nEqual = line.find('=');
  if (nEqual == std::string_view::npos) return nullptr;
  if (s_svTrim(line.substr(0, nEqual)) != pKey) return nullptr;
  const std::string_view value = s_svTrim(line.substr(nEqual + 1));
  if (value.empty()) return nullptr;
  return s_psDuplicate(value);
}

BOOLEAN U_MOVINAND_bParseMovinandInf(const char* pMovinandInf, MOVINAND_INF_DATA* pInfData) {
  if (pMovinandInf == nullptr || pInfData == nullptr) return FALSE;
  // Whatever the structure pointed to is overwritten unfreed, so callers hand in one that owns no
  // strings. From here each failing return leaves both pointers null.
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
    // Skipping the whole run of line-end characters handles CR LF and blank lines in one step:
    // after FILE=a the CR is at 6, the LF at 7 and the next line starts at 8.
    pos = text.find_first_not_of("\r\n", nEnd);
    if (pos == std::string::npos) pos = text.size();
    // Looking only while the field is still null makes the first usable entry win and keeps an
    // allocated copy from being overwritten and lost.
    if (pInfData->pFileName == nullptr) pInfData->pFileName = U_MOVINAND_psParseMovinandInfLine(line.c_str(), "FILE");
    if (pInfData->pSignature == nullptr) pInfData->pSignature = U_MOVINAND_psParseMovinandInfLine(line.c_str(), "SIGNATURE");
    if (pcMethod == nullptr) pcMethod = U_MOVINAND_psParseMovinandInfLine(line.c_str(), "METHOD");
  }
  if (pcMethod != nullptr) {
    pInfData->eMethod = s_eMethod(pcMethod);
    H_MEMORY_vFree(pcMethod);
  }
  // All three entries are required; whatever was found is freed so that a caller seeing FALSE has
  // nothing to release.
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

namespace {

constexpr size_t MVN_TEXT = 100;
// One mebibyte, used as the transfer size and as the megabyte of the imaging progress. It must
// stay a multiple of MVN_IMAGE_UNIT (it is 64 of them) so that units start at the same places in
// each full block s_bImage reads.
constexpr size_t MVN_BLOCK = 1048576;
constexpr size_t MVN_SIGNATURE_FILE_BYTES = 512;
constexpr size_t MVN_IMAGE_UNIT = 16384;
// Counted in levels below the starting folder, which is level 0; level 32 is still processed and
// level 33 fails the job, which keeps the recursion bounded.
constexpr int MVN_DIRECTORY_DEPTH = 32;
constexpr COLOR MVN_BACKGROUND = 0x2080;

char s_cMvnMessage[MVN_TEXT];  // the progress line
char s_cMvnSubMsg[MVN_TEXT];   // the result detail
// The two compare buffers of a directory compare; null otherwise.
std::unique_ptr<U8[]> s_pu8MoviNANDCompareBuffer1;
// Allocated by U_MOVINAND_bCompareDirectory for the whole run and shared by each file compare in
// it, so two directory compares must not overlap.
std::unique_ptr<U8[]> s_pu8MoviNANDCompareBuffer2;

// Cuts the text to 99 characters plus the NUL. pcText has to be a buffer of MVN_TEXT bytes, since
// its size is not passed.
__attribute__((format(printf, 2, 3))) void s_vText(char* pcText, const char* pcFormat, ...) {
  va_list args;
  va_start(args, pcFormat);
  std::vsnprintf(pcText, MVN_TEXT, pcFormat, args);
  va_end(args);
}

// A new progress line, and a redraw to show it.
__attribute__((format(printf, 1, 2))) void s_vProgress(const char* pcFormat, ...) {
  va_list args;
  va_start(args, pcFormat);
  std::vsnprintf(s_cMvnMessage, MVN_TEXT, pcFormat, args);
  va_end(args);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

// Multiplying before dividing keeps the fraction: 3 of 8 gives 37, where dividing first would give
// 0. An empty file counts as done, which also avoids dividing by zero.
int s_nPercent(U64 u64Done, U64 u64Size) { return u64Size == 0 ? 100 : static_cast<int>(u64Done * 100 / u64Size); }

// The card's folder "/mnt/mmc<n>/"; empty for a unit number outside 0..9.
std::string s_sCardDirectory(int numID) {
  if (numID < 0 || numID > 9) return std::string();
  char* pcCard = U_FILE_psCreateDeviceName("mmc", numID);
  std::string card(pcCard);
  H_MEMORY_vFree(pcCard);
  return card;
}

// The flash's signature file as text (at most 511 characters); false when it cannot be read.
bool s_bReadFlashSignature(std::string* pText) {
  char* pcDir = U_FILE_psCreateDeviceName("mvn", 0);
  char* pcSig = U_FILE_psComposeFileName(pcDir, "movinand.sig");
  const bool bRead = s_bReadHead(pcSig, MVN_SIGNATURE_FILE_BYTES - 1, pText);
  H_MEMORY_vFree(pcSig);
  H_MEMORY_vFree(pcDir);
  // The text ends at the first NUL but is not trimmed, so a trailing line end counts when it is
  // compared with the trimmed SIGNATURE value of the instruction file.
  if (bRead) pText->resize(std::strlen(pText->c_str()));
  return bRead;
}

// Reads up to nBytes, looping over short reads; the bytes read.
size_t s_nReadFull(FILE* pFile, U8* pBuffer, size_t nBytes) {
  size_t n = 0;
  while (n < nBytes) {
    const size_t m = std::fread(pBuffer + n, 1, nBytes - n, pFile);
    // A count below nBytes means the end of the file or a read error; s_bCopyTree asks std::ferror
    // which it was.
    if (m == 0) break;
    n += m;
  }
  return n;
}

size_t s_nReadFlashFull(H_MOVINAND* pFlash, U8* pBuffer, size_t nBytes) {
  size_t n = 0;
  while (n < nBytes) {
    const long m = H_MOVINAND_lRead(pFlash, pBuffer + n, nBytes - n);
    if (m <= 0) break;
    n += static_cast<size_t>(m);
  }
  return n;
}

struct FileCloser {
  void operator()(FILE* p) const { std::fclose(p); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool s_bCompareFiles(const std::string& first, const std::string& second, const char* pcName) {
  FilePtr pFirst(PLAT_fopen(first.c_str(), "rb"));
  FilePtr pSecond(PLAT_fopen(second.c_str(), "rb"));
  struct stat st1 = {}, st2 = {};
  if (!pFirst || !pSecond || fstat(fileno(pFirst.get()), &st1) != 0 || fstat(fileno(pSecond.get()), &st2) != 0) {
    s_vText(s_cMvnSubMsg, "Open file failed on compare %s", pcName);
    return false;
  }
  // Unequal sizes settle the matter before any data is read, and equal ones mean the loop below
  // need not look for extra bytes in the second file.
  if (st1.st_size != st2.st_size) {
    s_vText(s_cMvnSubMsg, "File size mismatch on compare %s", pcName);
    return false;
  }
  const U64 u64Size = static_cast<U64>(st1.st_size);
  U64 u64Done = 0;
  while (u64Done < u64Size) {
    const size_t nWant = static_cast<size_t>(std::min<U64>(MVN_BLOCK, u64Size - u64Done));
    const size_t n1 = s_nReadFull(pFirst.get(), s_pu8MoviNANDCompareBuffer1.get(), nWant);
    if (n1 == 0) {
      s_vText(s_cMvnSubMsg, "MMC Read failed on compare %s", pcName);
      return false;
    }
    const size_t n2 = s_nReadFull(pSecond.get(), s_pu8MoviNANDCompareBuffer2.get(), n1);
    if (n2 < n1) {
      s_vText(s_cMvnSubMsg, "MoviNAND Read failed on compare %s", pcName);
      return false;
    }
    if (std::memcmp(s_pu8MoviNANDCompareBuffer1.get(), s_pu8MoviNANDCompareBuffer2.get(), n1) != 0) {
      s_vText(s_cMvnSubMsg, "File data mismatch on compare %s", pcName);
      return false;
    }
    u64Done += n1;
    s_vProgress("Comparing %s to MoviNAND (%d%%)", pcName, s_nPercent(u64Done, u64Size));
  }
  return true;
}

// Walks the first tree and looks up each entry in the second, so files that exist only in the
// second go unnoticed. Both paths must end in a slash because names are appended directly. The
// first difference ends the walk, with its reason in s_cMvnSubMsg.
bool s_bCompareTree(const std::string& first, const std::string& second, int nDepth) {
  DIR* pDir1 = PLAT_opendir(first.c_str());
  DIR* pDir2 = pDir1 != nullptr ? PLAT_opendir(second.c_str()) : nullptr;
  if (pDir1 == nullptr || pDir2 == nullptr) {
    s_vText(s_cMvnSubMsg, "Couldn't find directories %s %s", first.c_str(), second.c_str());
    if (pDir1 != nullptr) closedir(pDir1);
    return false;
  }
  closedir(pDir2);
  bool bMatch = true;
  while (bMatch) {
    const dirent* pEntry = readdir(pDir1);
    if (pEntry == nullptr) break;
    const std::string name = pEntry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st = {};
    // lstat looks at a link itself, not its target, so links can be recognised and skipped;
    // followed, a link to a parent folder would send the walk round in circles.
    if (lstat(PLAT_sResolve((first + name).c_str()).c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    if (S_ISDIR(st.st_mode)) {
      if (nDepth >= MVN_DIRECTORY_DEPTH) {
        s_vText(s_cMvnSubMsg, "Couldn't find directories %s %s", (first + name).c_str(), (second + name).c_str());
        bMatch = false;
      } else {
        bMatch = s_bCompareTree(first + name + "/", second + name + "/", nDepth + 1);
      }
    } else if (S_ISREG(st.st_mode)) {
      bMatch = s_bCompareFiles(first + name, second + name, name.c_str());
    }
  }
  closedir(pDir1);
  return bMatch;
}

std::string s_sWithSlash(const char* pc) {
  std::string s(pc);
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// Copies every regular file below the card directory into the flash's file tree, keeping
// the relative paths; symbolic links are passed over.
bool s_bCopyTree(const std::string& from, const std::string& to, int nDepth) {
  DIR* pDir = PLAT_opendir(from.c_str());
  if (pDir == nullptr || nDepth > MVN_DIRECTORY_DEPTH) {
    if (pDir != nullptr) closedir(pDir);
    s_vText(s_cMvnSubMsg, "Couldn't find image/directory %s for copy", from.c_str());
    return false;
  }
  PLAT_mkdir(to.c_str());
  bool bOk = true;
  // One block per level, held while the levels below run: with levels 0 to 32 that is at most 33
  // MiB at a time.
  auto pBlock = std::make_unique<U8[]>(MVN_BLOCK);
  while (bOk) {
    const dirent* pEntry = readdir(pDir);
    if (pEntry == nullptr) break;
    const std::string name = pEntry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st = {};
    if (lstat(PLAT_sResolve((from + name).c_str()).c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    if (S_ISDIR(st.st_mode)) {
      bOk = s_bCopyTree(from + name + "/", to + name + "/", nDepth + 1);
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    // Each flash file is replaced whole (a temporary file renamed over it), so a power cut
    // during the copy leaves the old file or the new one, never a torn base map.
    FilePtr pIn(PLAT_fopen((from + name).c_str(), "rb"));
    SAFE_FILE out;
    // U_SAFEFILE_bBegin runs only once the source is open, so a missing source leaves no started
    // output behind.
    if (!pIn || !U_SAFEFILE_bBegin(&out, (to + name).c_str())) {
      s_vText(s_cMvnSubMsg, "Couldn't open image %s", name.c_str());
      bOk = false;
      break;
    }
    U64 u64Done = 0;
    const U64 u64Size = static_cast<U64>(st.st_size);
    for (;;) {
      const size_t n = s_nReadFull(pIn.get(), pBlock.get(), MVN_BLOCK);
      if (n == 0) break;
      if (!U_SAFEFILE_bWrite(&out, pBlock.get(), n)) {
        s_vText(s_cMvnSubMsg, "Write failed on image copy to %s: %s", name.c_str(), std::strerror(errno));
        bOk = false;
        break;
      }
      u64Done += n;
      s_vProgress("Copying %s to MoviNAND (%d%%)", name.c_str(), s_nPercent(u64Done, u64Size));
    }
    // A zero count ends the loop both at the end of the file and on a read error. Without this
    // test a half-read file would be committed over the old one.
    if (bOk && std::ferror(pIn.get())) {
      s_vText(s_cMvnSubMsg, "Read failed on image copy from %s", name.c_str());
      bOk = false;
    }
    if (!bOk) {
      U_SAFEFILE_vAbort(&out);
      break;
    }
    if (!U_SAFEFILE_bCommit(&out)) {
      s_vText(s_cMvnSubMsg, "Write failed on image copy to %s: %s", name.c_str(), std::strerror(errno));
      bOk = false;
    }
  }
  closedir(pDir);
  return bOk;
}

bool s_bIsDirectory(const std::string& path, bool* pbExists) {
  struct stat st = {};
  *pbExists = PLAT_stat(path.c_str(), &st) == 0;
  return *pbExists && S_ISDIR(st.st_mode);
}

bool s_bCompare(const std::string& cardPath, const MOVINAND_INF_DATA* pInf) {
  bool bExists = false;
  const bool bDirectory = s_bIsDirectory(cardPath, &bExists);
  if (!bExists) {
    s_vText(s_cMvnSubMsg, "Couldn't find image/directory %s for compare", cardPath.c_str());
    return false;
  }
  if (bDirectory) {
    // Contents are checked first, then the flash's signature against the instruction file, so
    // matching files under another signature still fail.
    if (!U_MOVINAND_bCompareDirectory(cardPath.c_str(), H_MOVINAND_FILE_TREE)) return false;
    std::string signature;
    if (!s_bReadFlashSignature(&signature)) {
      s_vText(s_cMvnSubMsg, "Signature open failure");
      return false;
    }
    if (signature != pInf->pSignature) {
      s_vText(s_cMvnSubMsg, "Signature mismatch");
      return false;
    }
    s_vText(s_cMvnSubMsg, "Directory %s was compared successfully", pInf->pFileName);
    return true;
  }
  FilePtr pImage(PLAT_fopen(cardPath.c_str(), "rb"));
  H_MOVINAND* pFlash = pImage ? H_MOVINAND_pOpen(false) : nullptr;
  if (!pImage || pFlash == nullptr) {
    s_vText(s_cMvnSubMsg, "Couldn't open image %s", pInf->pFileName);
    return false;
  }
  struct stat st = {};
  fstat(fileno(pImage.get()), &st);
  const U64 u64Size = static_cast<U64>(st.st_size);
  auto pFileBlock = std::make_unique<U8[]>(MVN_BLOCK);
  auto pFlashBlock = std::make_unique<U8[]>(MVN_BLOCK);
  bool bOk = true;
  U64 u64Done = 0;
  while (bOk && u64Done < u64Size) {
    const size_t n = s_nReadFull(pImage.get(), pFileBlock.get(), MVN_BLOCK);
    if (n == 0) {
      s_vText(s_cMvnSubMsg, "MMC Read failed on compare image %s", pInf->pFileName);
      bOk = false;
      break;
    }
    // A flash shorter than the image differs from it.
    if (s_nReadFlashFull(pFlash, pFlashBlock.get(), n) != n || std::memcmp(pFileBlock.get(), pFlashBlock.get(), n) != 0) {
      s_vText(s_cMvnSubMsg, "File data mismatch on compare image %s", pInf->pFileName);
      bOk = false;
      break;
    }
    u64Done += n;
    s_vProgress("Comparing SD Image to MoviNAND (%d%%)", s_nPercent(u64Done, u64Size));
  }
  H_MOVINAND_bClose(pFlash);
  if (bOk) s_vText(s_cMvnSubMsg, "Image %s was compared successfully", pInf->pFileName);
  return bOk;
}

// Flash content onto the card until the end of the 16,384-byte unit that starts with the
// set's signature (or the end of the flash).
bool s_bImage(const std::string& cardPath, const MOVINAND_INF_DATA* pInf) {
  const MOVINAND_STATE eState = U_MOVINAND_eGetMovinandState(0);
  const char* pcSignature = nullptr;
  for (const SIGNATURE_STATE& sig : s_aSignatures) {
    // Only the Terrolin and ZID sets can be imaged; a Bathyra, incomplete or blank flash leaves
    // pcSignature null and ends with nothing written to the card.
    if (sig.eState == eState && (eState == MOVINAND_STATE_TERROLIN || eState == MOVINAND_STATE_ZID))
      pcSignature = sig.pcSignature;
  }
  if (pcSignature == nullptr) {
    s_vText(s_cMvnSubMsg, "Nothing to image");
    return false;
  }
  // From here on an existing file of this name is emptied, and after a later failure the partial
  // image stays on the card.
  FilePtr pImage(PLAT_fopen(cardPath.c_str(), "wb"));
  if (!pImage) {
    s_vText(s_cMvnSubMsg, "Couldn't create image %s", pInf->pFileName);
    return false;
  }
  H_MOVINAND* pFlash = H_MOVINAND_pOpen(false);
  if (pFlash == nullptr) {
    s_vText(s_cMvnSubMsg, "Couldn't open image %s", pInf->pFileName);
    return false;
  }
  auto pBlock = std::make_unique<U8[]>(MVN_BLOCK);
  bool bOk = true;
  U64 u64Done = 0;
  for (bool bEnd = false; bOk && !bEnd;) {
    size_t n = s_nReadFlashFull(pFlash, pBlock.get(), MVN_BLOCK);
    if (n == 0) break;
    // The signature is looked for at unit starts only, and the bound keeps the compare inside the
    // bytes read. Found at 32768, it cuts the block to 32768 + 16384 = 49152 bytes and makes this
    // the last one.
    for (size_t unit = 0; unit + SIGNATURE_BYTES <= n; unit += MVN_IMAGE_UNIT) {
      if (std::memcmp(pBlock.get() + unit, pcSignature, SIGNATURE_BYTES) == 0) {
        n = std::min(n, unit + MVN_IMAGE_UNIT);
        bEnd = true;
        break;
      }
    }
    if (std::fwrite(pBlock.get(), 1, n, pImage.get()) != n) {
      s_vText(s_cMvnSubMsg, "Write failed on imaging to %s", pInf->pFileName);
      bOk = false;
      break;
    }
    u64Done += n;
    s_vProgress("Copying MoviNAND to SD Image (%d MB)", static_cast<int>(u64Done / MVN_BLOCK));
  }
  H_MOVINAND_bClose(pFlash);
  // Data may still sit in the stream's buffer. Flushing here brings a full card to light, as
  // FileCloser drops the result of the later fclose.
  if (bOk && std::fflush(pImage.get()) != 0) {
    s_vText(s_cMvnSubMsg, "Write failed on imaging to %s", pInf->pFileName);
    bOk = false;
  }
  if (bOk) s_vText(s_cMvnSubMsg, "Image %s was created successfully", pInf->pFileName);
  return bOk;
}

bool s_bCopy(const std::string& cardPath, const MOVINAND_INF_DATA* pInf) {
  bool bExists = false;
  const bool bDirectory = s_bIsDirectory(cardPath, &bExists);
  if (!bExists) {
    s_vText(s_cMvnSubMsg, "Couldn't find image/directory %s for copy", cardPath.c_str());
    return false;
  }
  if (bDirectory) {
    // The set's files go into the flash's file tree under their own relative paths.
    if (!s_bCopyTree(s_sWithSlash(cardPath.c_str()), s_sWithSlash(H_MOVINAND_FILE_TREE), 0)) return false;
    s_vText(s_cMvnSubMsg, "Directory %s was copied successfully", pInf->pFileName);
    return true;
  }
  FilePtr pImage(PLAT_fopen(cardPath.c_str(), "rb"));
  if (!pImage) {
    s_vText(s_cMvnSubMsg, "Couldn't open image %s", pInf->pFileName);
    return false;
  }
  struct stat st = {};
  fstat(fileno(pImage.get()), &st);
  const U64 u64Size = static_cast<U64>(st.st_size);
  // Checked before the flash is opened for writing, so an image that cannot fit leaves the present
  // contents untouched.
  if (u64Size > H_MOVINAND_CAPACITY) {
    s_vText(s_cMvnSubMsg, "Read failed on image copy from %s", pInf->pFileName);
    return false;
  }
  H_MOVINAND* pFlash = H_MOVINAND_pOpen(true);
  if (pFlash == nullptr) {
    s_vText(s_cMvnSubMsg, "Couldn't open image %s", pInf->pFileName);
    return false;
  }
  auto pBlock = std::make_unique<U8[]>(MVN_BLOCK);
  bool bOk = true;
  U64 u64Done = 0;
  while (bOk && u64Done < u64Size) {
    const size_t n = s_nReadFull(pImage.get(), pBlock.get(), MVN_BLOCK);
    if (n == 0 || H_MOVINAND_lWrite(pFlash, pBlock.get(), n) != static_cast<long>(n)) {
      s_vText(s_cMvnSubMsg, "Read failed on image copy from %s", pInf->pFileName);
      bOk = false;
      break;
    }
    u64Done += n;
    s_vProgress("Copying SD Image to MoviNAND (%d%%)", s_nPercent(u64Done, u64Size));
  }
  // The close stands first in the condition so that it also runs after a failed copy; swapped
  // round, a false bOk would skip it. Its failure turns a copy that looked complete into an error.
  if (!H_MOVINAND_bClose(pFlash) && bOk) {
    s_vText(s_cMvnSubMsg, "Read failed on image copy from %s", pInf->pFileName);
    bOk = false;
  }
  if (bOk) s_vText(s_cMvnSubMsg, "Image %s was copied successfully", pInf->pFileName);
  return bOk;
}

// The unit becomes the service screen: the other tasks are shut down and the run state is
// "updating code".
void s_vTakeOver(void) {
  // The text is set before the layer is registered so that the first drawing has something to
  // show.
  s_vText(s_cMvnMessage, "Starting");
  H_DATABASE_bUpdateValueU32(FCID_SVL9, TRUE, 0);
  U_VIEW_bRegisterLayer(U_MOVINAND_vDrawProgressScreen, COLOR_TEST9_PRIORITY, USED_BY_NONE, 0, FCID_SVL9, TRUE,
                        nullptr, nullptr, nullptr);
  H_DATABASE_bUpdateValueU32(FCID_CVEW, COLOR_TEST9_PRIORITY, 0);
  H_DATABASE_bUpdateValueU32(FCID_CCST, 12, 2);
  static constexpr FOURCHARID s_aNoKill[] = {FCID_TMMC, FCID_TVUE, FCID_TDSP, 0};
  U_SHUTDOWN_vShutdown(s_aNoKill);
  // The chart task stops at its next wait outside any resource; the copy goes on regardless.
  if (L_TASK_Terminate(CHARTTASK) != 0) log_me("[%d]%s: chart task has not stopped yet", __LINE__, __func__);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  L_CLOCK_Sleep(1000);
}

// Does not return: a copy ends in a reset whether it worked or not, and the other methods wait in
// the endless loop. The reset matters after a copy because the cached s_eState may still describe
// the set from before it.
[[noreturn]] void s_vFinish(bool bOk, MOVINAND_METHOD eMethod) {
  L_SEMA_Signal(bOk ? SEMA_KEYCLICK_GOOD : SEMA_KEYCLICK_BAD);
  s_vText(s_cMvnMessage, bOk ? "DONE: %s" : "ERROR: %s", s_cMvnSubMsg);
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  L_CLOCK_Sleep(10000);
  if (eMethod == MOVINAND_METHOD_COPY) U_RESET_vReset(FALSE, FALSE);
  for (;;) L_CLOCK_Sleep(60000);  // the result stays until the unit is switched off
}

}  // namespace

void U_MOVINAND_vDrawProgressScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER) {
  if (pBitmap == nullptr) return;
  const POINT anchor = {0, 0};
  G_BOX_vDrawFilled(pBitmap, MVN_BACKGROUND, &anchor, static_cast<U32>(pBitmap->pixels_wide),
                    static_cast<U32>(pBitmap->pixels_high));
  T_NAV_NOTICE_vDrawDialog(pBitmap, s_cMvnMessage);
}

BOOLEAN U_MOVINAND_bCompareDirectory(const char* pDirName1, const char* pDirName2) {
  if (pDirName1 == nullptr || pDirName2 == nullptr) return FALSE;
  s_pu8MoviNANDCompareBuffer1 = std::make_unique<U8[]>(MVN_BLOCK);
  s_pu8MoviNANDCompareBuffer2 = std::make_unique<U8[]>(MVN_BLOCK);
  const bool bMatch = s_bCompareTree(s_sWithSlash(pDirName1), s_sWithSlash(pDirName2), 0);
  s_pu8MoviNANDCompareBuffer1.reset();
  s_pu8MoviNANDCompareBuffer2.reset();
  return bMatch ? TRUE : FALSE;
}

void U_MOVINAND_vFreeInfData(MOVINAND_INF_DATA* pInfData) {
  if (pInfData != nullptr) s_vFreeInf(pInfData);
}

// TRUE hands the strings to the caller, who frees them with U_MOVINAND_vFreeInfData; FALSE leaves
// nothing to free. The structure is cleared first, so it must not own strings on entry.
BOOLEAN U_MOVINAND_bCheckUpdate(int numID, MOVINAND_INF_DATA* pInfData) {
  if (pInfData == nullptr) return FALSE;
  *pInfData = {};
  const std::string card = s_sCardDirectory(numID);
  if (card.empty()) return FALSE;
  if (!U_MOVINAND_bParseMovinandInf((card + "movinand.inf").c_str(), pInfData)) return FALSE;
  // Only a plain name of the card's own folder: a path in the instruction file could
  // otherwise reach any file of the unit.
  if (!U_MOVINAND_bIsPlainFileName(pInfData->pFileName)) {
    s_vFreeInf(pInfData);
    return FALSE;
  }
  std::string signature;
  const bool bSame = s_bReadFlashSignature(&signature) && signature == pInfData->pSignature;
  const MOVINAND_METHOD eMethod = pInfData->eMethod;
  // A copy acts when the signatures differ, comparing and imaging when they agree. An unreadable
  // flash signature counts as different, so a blank unit accepts a copy and ignores the other two.
  // Once the flash carries the card's signature, the same card no longer starts a copy after the
  // reset.
  const bool bActs = eMethod == MOVINAND_METHOD_COPY ? !bSame : bSame;
  if (!bActs) s_vFreeInf(pInfData);
  return bActs ? TRUE : FALSE;
}

BOOLEAN U_MOVINAND_bCarryOutUpdate(int numID, const MOVINAND_INF_DATA* pInfData) {
  // Emptied so that a refusal below, which sets no text, does not show the result of an earlier
  // job.
  s_cMvnSubMsg[0] = '\0';
  const std::string card = s_sCardDirectory(numID);
  if (pInfData == nullptr || card.empty() || !U_MOVINAND_bIsPlainFileName(pInfData->pFileName) ||
      pInfData->pSignature == nullptr)
    return FALSE;
  const std::string cardPath = card + pInfData->pFileName;
  switch (pInfData->eMethod) {
    case MOVINAND_METHOD_COMPARE: return s_bCompare(cardPath, pInfData) ? TRUE : FALSE;
    case MOVINAND_METHOD_IMAGE: return s_bImage(cardPath, pInfData) ? TRUE : FALSE;
    case MOVINAND_METHOD_COPY: return s_bCopy(cardPath, pInfData) ? TRUE : FALSE;
    default: return FALSE;
  }
}

// Returns just when there is nothing to do, with FALSE; otherwise s_vFinish keeps control. For
// that reason the strings are freed before that call, after eMethod has been saved.
BOOLEAN U_MOVINAND_bUpdateMoviNAND(int numID) {
  s_cMvnSubMsg[0] = '\0';
  MOVINAND_INF_DATA inf{};
  if (!U_MOVINAND_bCheckUpdate(numID, &inf)) return FALSE;
  s_vTakeOver();
  const BOOLEAN bOk = U_MOVINAND_bCarryOutUpdate(numID, &inf);
  const MOVINAND_METHOD eMethod = inf.eMethod;
  s_vFreeInf(&inf);
  s_vFinish(bOk == TRUE, eMethod);
}

// Points at the live buffer, so the text changes under the caller as the job goes on.
const char* U_MOVINAND_pcGetProgressText(void) { return s_cMvnMessage; }
const char* U_MOVINAND_pcGetResultText(void) { return s_cMvnSubMsg; }
