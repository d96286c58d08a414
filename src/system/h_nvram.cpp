// Settings files: reads and writes the settings slots, their bitmap, the factory-test block
// and the owner text in the data directory. Called by the settings task (and the factory
// test's and PC link's erase commands on their own threads); a lock keeps calls whole.
#include "system/h_nvram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/plat_fs.h"
#include "system/fourcharid.h"
#include "system/l_utils.h"

UNIT_HEADER_CONTROL s_4chHeader[NVRAM_HEADER_ROWS] = {
    {FOURCHARID_MAKE("NVER"), FALSE}, {FOURCHARID_MAKE("CREV"), FALSE}, {FOURCHARID_MAKE("SCFO"), FALSE},
    {FOURCHARID_MAKE("SMDL"), FALSE}, {FOURCHARID_MAKE("SENB"), FALSE}, {FOURCHARID_MAKE("SENU"), FALSE},
    {FOURCHARID_MAKE("SEDB"), FALSE}, {FOURCHARID_MAKE("SEDU"), FALSE}, {FOURCHARID_MAKE("SEIB"), FALSE},
    {FOURCHARID_MAKE("SEIU"), FALSE}, {FOURCHARID_MAKE("SETB"), FALSE}, {FOURCHARID_MAKE("SCOM"), FALSE},
    {FOURCHARID_MAKE("SSTD"), FALSE}, {FOURCHARID_MAKE("SMAC"), FALSE}, {NVRAM_HEADER_EMPTY, FALSE},
    {NVRAM_HEADER_EMPTY, FALSE}, {NVRAM_HEADER_EMPTY, FALSE}, {NVRAM_HEADER_EMPTY, FALSE},
    {NVRAM_HEADER_EMPTY, FALSE}, {NVRAM_HEADER_EMPTY, FALSE},
};

namespace {

constexpr const char* s_apcNames[nfNUM_FILES] = {"sonar.dat", "personal.dat", "nvr_statbit.dat",
                                                 "nvr_entries.dat"};
constexpr U32 SETTINGS_WORDS = 1458;  // words 0..1457 cover the settings slots
constexpr U32 SETTINGS_SLOTS = 46656;

std::recursive_mutex s_lock;
int s_anHandles[nfNUM_FILES] = {-1, -1, -1, -1};
U32 fcid_statbits[NVRAM_STATBIT_WORDS];
U32 s_u32Cursor = 0;  // next slot of the current walk

std::string sPath(NVRAM_FILENAMES_ED eFile) {
  return std::string(L_UTILS_cpGetPathnamePtr()) + "/" + s_apcNames[eFile];
}

// Runs op (pread or pwrite) until size bytes at offset are done, again after an interruption;
// FALSE on an error or at the end of the file.
template <typename Byte, typename Op>
BOOLEAN s_bWholeTransfer(int fd, Byte* p, size_t size, off_t offset, Op op) {
  while (size > 0) {
    const ssize_t n = op(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return FALSE;
    p += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return TRUE;
}

BOOLEAN bFullRead(int fd, void* pBuffer, size_t size, off_t offset) {
  return s_bWholeTransfer(fd, static_cast<char*>(pBuffer), size, offset, ::pread);
}

BOOLEAN bFullWrite(int fd, const void* pBuffer, size_t size, off_t offset) {
  return s_bWholeTransfer(fd, static_cast<const char*>(pBuffer), size, offset, ::pwrite);
}

// Opens a file on first use. Opening the bitmap file loads the bitmap (a short file leaves
// the rest zero; bytes past its size are ignored) and gives the file its full size, so the
// bitmap file has its fixed length from the first write on.
BOOLEAN bOpen(NVRAM_FILENAMES_ED eFile) {
  if (s_anHandles[eFile] > 0) return TRUE;
  int fd = PLAT_open(sPath(eFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd <= 0) {
    if (fd == 0) close(fd);
    return FALSE;
  }
  if (eFile == nfFCID_STATBIT) {
    std::memset(fcid_statbits, 0, sizeof fcid_statbits);
    struct stat st{};
    if (fstat(fd, &st) != 0) {
      close(fd);
      return FALSE;
    }
    size_t have = static_cast<size_t>(st.st_size) < sizeof fcid_statbits ? static_cast<size_t>(st.st_size)
                                                                           : sizeof fcid_statbits;
    have -= have % 4;  // a torn last word counts as zero
    if (have > 0 && !bFullRead(fd, fcid_statbits, have, 0)) std::memset(fcid_statbits, 0, sizeof fcid_statbits);
    if (static_cast<size_t>(st.st_size) < NVRAM_STATBIT_BYTES && ftruncate(fd, NVRAM_STATBIT_BYTES) != 0) {
      // the file stays short; the words written later still land at their offsets
    }
  }
  s_anHandles[eFile] = fd;
  return TRUE;
}

BOOLEAN bOpenSlotFiles() { return bOpen(nfFCID_ENTRIES) && bOpen(nfFCID_STATBIT); }

BOOLEAN bBitSet(U32 u32Slot) { return (fcid_statbits[u32Slot / 32] >> (u32Slot % 32)) & 1u; }

U32 u32Digit(char c) {
  c = static_cast<char>(c & 0x7F);
  if (c >= '0' && c <= '9') return static_cast<U32>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<U32>(c - 'A' + 10);
  return 0;
}

char cDigit(U32 u32) { return static_cast<char>(u32 < 10 ? '0' + u32 : 'A' + (u32 - 10)); }

// Reads a slot whose bit is set; the lock is held.
BOOLEAN bReadSlot(U32 u32Slot, NVR_ENTRY* pEntry) {
  if (u32Slot >= NVRAM_STATBIT_WORDS * 32 || !bOpenSlotFiles() || !bBitSet(u32Slot)) return FALSE;
  U32 u32 = 0;
  if (!bFullRead(s_anHandles[nfFCID_ENTRIES], &u32, 4, static_cast<off_t>(u32Slot) * 4)) return FALSE;
  pEntry->data = DB_DATA_TYPE{};
  pEntry->data.RawData = u32;
  return TRUE;
}

// The walk shared by the settings and fixed-slot iterations over slots [first, end).
BOOLEAN bWalk(U32 u32Index, U32 u32First, U32 u32End, NVR_ENTRY* pEntry) {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  if (!bOpenSlotFiles()) return FALSE;
  if (u32Index == 0 || s_u32Cursor < u32First) s_u32Cursor = u32First;
  while (s_u32Cursor < u32End) {
    U32 u32Word = fcid_statbits[s_u32Cursor / 32] >> (s_u32Cursor % 32);
    if (u32Word == 0) {  // nothing further in this word
      s_u32Cursor = (s_u32Cursor / 32 + 1) * 32;
      continue;
    }
    U32 u32Slot = s_u32Cursor;
    if ((u32Word & 1u) == 0) {
      ++s_u32Cursor;
      continue;
    }
    if (!bReadSlot(u32Slot, pEntry)) {  // a read failure ends the walk of this word
      s_u32Cursor = (u32Slot / 32 + 1) * 32;
      continue;
    }
    s_u32Cursor = u32Slot + 1;
    pEntry->id = H_NVRAM_fcidXlatNumber(u32Slot);
    return TRUE;
  }
  return FALSE;
}

BOOLEAN bBlock(NVRAM_FILENAMES_ED eFile, void* pRead, const void* pWrite, U32 u32Size) {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  if (eFile < nfSONAR_DATA || eFile >= nfNUM_FILES || !bOpen(eFile)) return FALSE;
  BOOLEAN bMoved = pRead != nullptr ? bFullRead(s_anHandles[eFile], pRead, u32Size, 0)
                                    : bFullWrite(s_anHandles[eFile], pWrite, u32Size, 0);
  return (fsync(s_anHandles[eFile]) == 0 && bMoved) ? TRUE : FALSE;
}

void vMakeDirectories() {
  PLAT_mkdir(L_UTILS_cpGetPathnamePtr(), 0666);
  PLAT_mkdir("/tmp/tessil", 0666);
}

}  // namespace

NVR_STATE H_NVRAM_eInit() {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  vMakeDirectories();
  struct stat st{};
  if (PLAT_stat(L_UTILS_cpGetPathnamePtr(), &st) != 0 || !S_ISDIR(st.st_mode)) return STATE_HARDWARE_FAILURE;
  if (PLAT_stat(sPath(nfFCID_STATBIT).c_str(), &st) != 0 || st.st_size == 0) return STATE_VIRGIN;
  return STATE_ACTIVE;
}

U32 H_NVRAM_u32XlatID(FOURCHARID id) {
  if (id == FOURCHARID_MAKE("NVER")) return NVRAM_SLOT_NVER;
  if (id == FOURCHARID_MAKE("CREV")) return NVRAM_SLOT_CREV;
  if ((FOURCHARID_CHAR(id, 0) & 0x7F) != 'S') return NVRAM_NO_SLOT;
  return u32Digit(FOURCHARID_CHAR(id, 1)) * 1296 + u32Digit(FOURCHARID_CHAR(id, 2)) * 36 +
         u32Digit(FOURCHARID_CHAR(id, 3));
}

FOURCHARID H_NVRAM_fcidXlatNumber(U32 u32Slot) {
  if (u32Slot < SETTINGS_SLOTS) {
    return static_cast<FOURCHARID>('S') | static_cast<FOURCHARID>(cDigit(u32Slot / 1296 % 36)) << 8 |
           static_cast<FOURCHARID>(cDigit(u32Slot / 36 % 36)) << 16 |
           static_cast<FOURCHARID>(cDigit(u32Slot % 36)) << 24;
  }
  if (u32Slot == NVRAM_SLOT_NVER) return FOURCHARID_MAKE("NVER");
  if (u32Slot == NVRAM_SLOT_CREV) return FOURCHARID_MAKE("CREV");
  return 0xFFFFFFFFu;
}

BOOLEAN H_NVRAM_bIsHeaderId(FOURCHARID id) {
  for (const auto& row : s_4chHeader) {
    if (row.id == NVRAM_HEADER_EMPTY) break;
    if (row.id == id) return TRUE;
  }
  return FALSE;
}

BOOLEAN H_NVRAM_bWriteFCID(NVR_ENTRY* pEntry) {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  U32 u32Slot = H_NVRAM_u32XlatID(pEntry->id);
  if (u32Slot == NVRAM_NO_SLOT || !bOpenSlotFiles()) return FALSE;
  U32 u32 = pEntry->data.RawData;
  if (!bFullWrite(s_anHandles[nfFCID_ENTRIES], &u32, 4, static_cast<off_t>(u32Slot) * 4)) return FALSE;
  U32 u32Word = u32Slot / 32;
  fcid_statbits[u32Word] |= 1u << (u32Slot % 32);
  (void)bFullWrite(s_anHandles[nfFCID_STATBIT], &fcid_statbits[u32Word], 4, static_cast<off_t>(u32Word) * 4);
  return TRUE;
}

BOOLEAN H_NVRAM_bGetItemByID(NVR_ENTRY* pEntry) {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  if ((FOURCHARID_CHAR(pEntry->id, 0) & 0x7F) != 'S' && !H_NVRAM_bIsHeaderId(pEntry->id)) return FALSE;
  U32 u32Slot = H_NVRAM_u32XlatID(pEntry->id);
  if (u32Slot == NVRAM_NO_SLOT || !bReadSlot(u32Slot, pEntry)) {
    pEntry->id = 0xFFFFFFFFu;
    pEntry->data = DB_DATA_TYPE{};
    pEntry->data.RawData = 0xFFFFFFFFu;
    return FALSE;
  }
  return TRUE;
}

BOOLEAN H_NVRAM_bReadUnitHeaderEntry(U32 u32Index, NVR_ENTRY* pEntry) {
  if (u32Index >= NVRAM_HEADER_ROWS) return FALSE;
  if (s_4chHeader[u32Index].id == NVRAM_HEADER_EMPTY) {
    pEntry->id = 0xFFFFFFFFu;
    return FALSE;
  }
  pEntry->id = s_4chHeader[u32Index].id;
  return H_NVRAM_bGetItemByID(pEntry);
}

BOOLEAN H_NVRAM_bGetItemByNumber(U32 u32Slot, NVR_ENTRY* pEntry) {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  return bReadSlot(u32Slot, pEntry);
}

BOOLEAN H_NVRAM_bReadSEntry(U32 u32Index, NVR_ENTRY* pEntry) {
  return bWalk(u32Index, 0, SETTINGS_WORDS * 32, pEntry);
}

BOOLEAN H_NVRAM_bReadFEntry(U32 u32Index, NVR_ENTRY* pEntry) {
  return bWalk(u32Index, SETTINGS_WORDS * 32, NVRAM_STATBIT_WORDS * 32, pEntry);
}

BOOLEAN H_NVRAM_bReadBlock(NVRAM_FILENAMES_ED eFile, void* pBuffer, U32 u32Size) {
  return bBlock(eFile, pBuffer, nullptr, u32Size);
}

BOOLEAN H_NVRAM_bWriteBlock(NVRAM_FILENAMES_ED eFile, const void* pBuffer, U32 u32Size) {
  return bBlock(eFile, nullptr, pBuffer, u32Size);
}

BOOLEAN H_NVRAM_bReadSonarData(SONAR_DATA_BLOCK* pData) {
  return H_NVRAM_bReadBlock(nfSONAR_DATA, pData, sizeof *pData);
}

BOOLEAN H_NVRAM_bWriteSonarData(SONAR_DATA_BLOCK* pData) {
  return H_NVRAM_bWriteBlock(nfSONAR_DATA, pData, sizeof *pData);
}

BOOLEAN H_NVRAM_bReadPersonalizationData(PERSONALIZATION_DATA_BLOCK* pData) {
  return H_NVRAM_bReadBlock(nfPERSONAL_DATA, pData, sizeof *pData);
}

BOOLEAN H_NVRAM_bWritePersonalizationData(PERSONALIZATION_DATA_BLOCK* pData) {
  return H_NVRAM_bWriteBlock(nfPERSONAL_DATA, pData, sizeof *pData);
}

void H_NVRAM_vFlashWriteBack() {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  if (s_anHandles[nfFCID_ENTRIES] > 0) fsync(s_anHandles[nfFCID_ENTRIES]);
  if (s_anHandles[nfFCID_STATBIT] > 0) fsync(s_anHandles[nfFCID_STATBIT]);
}

void H_NVRAM_vVersionChangeFindAndSave(FOURCHARID id) {
  NVR_ENTRY entry{id, {}};
  if (H_NVRAM_bGetItemByID(&entry)) H_DATABASE_bUpdateValue(id, entry.data, P_NORMAL);
}

BOOLEAN H_NVRAM_bScratchNVR(U32 u32Code1, U32 u32Code2) {
  if (u32Code1 != NVRAM_SCRATCH_CODE1 || u32Code2 != NVRAM_SCRATCH_CODE2) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  for (int n = 0; n < nfNUM_FILES; ++n) PLAT_unlink(sPath(static_cast<NVRAM_FILENAMES_ED>(n)).c_str());
  vMakeDirectories();
  return TRUE;
}

void H_NVRAM_vCloseAll() {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  for (int& fd : s_anHandles) {
    if (fd > 0) close(fd);
    fd = -1;
  }
  std::memset(fcid_statbits, 0, sizeof fcid_statbits);
  s_u32Cursor = 0;
}
