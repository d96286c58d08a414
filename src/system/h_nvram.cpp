// Settings files: reads and writes the settings slots, their bitmap, the factory-test block
// and the owner text in the data directory. Every file is replaced whole, never rewritten in
// place, so a power cut or a full flash leaves each setting old or new. Called by the
// settings task (and the factory test's and PC link's erase commands on their own threads);
// a lock keeps calls whole.
#include "system/h_nvram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/plat_fs.h"
#include "system/fourcharid.h"
#include "system/l_utils.h"
#include "system/lm_log.h"
#include "util/u_crc.h"
#include "util/u_safefile.h"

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
constexpr U32 ENTRY_SLOTS = NVRAM_SLOT_CREV + 1;  // settings slots, NVER and CREV
constexpr size_t ENTRIES_BYTES = ENTRY_SLOTS * 4;

// The slot values and their bitmap live in memory, loaded once from the two files; a
// change is kept in memory until H_NVRAM_vFlashWriteBack replaces both files whole (the
// values first, then the bitmap: a cut between the two leaves each slot old or new, since
// a value only counts once its bit is set). The lock guards everything below.
std::recursive_mutex s_lock;
U32 s_au32Entries[ENTRY_SLOTS];
U32 fcid_statbits[NVRAM_STATBIT_WORDS];
bool s_bLoaded = false;
bool s_bDirty = false;
// The files cannot be read (the settings run from memory, the files are left alone so a
// later start finds them again once the fault is gone).
bool s_bReadFault = false;
// The files were erased: writes until the next close reach nothing, as on a unit whose
// files are gone until it restarts.
bool s_bDetached = false;
int s_nFault = 0;            // errno of the last failure, 0 when the files are in order
std::string s_sFaultText;    // what failed, for the log and the owner's notice
U32 s_u32Cursor = 0;  // next slot of the current walk
// No slot has held a value since the files were loaded, but the identity items restored.
bool s_bVirgin = true;

// The unit's identity (the unit-header items but NVER: model, serial number and the other
// items the factory writes) is kept a second time in its own small file, rewritten only when
// one of them changes, so that damaged settings files cannot turn the unit into a new one.
// Layout: magic, count, count pairs {id, value}, CRC of the words before it.
constexpr const char* IDENTITY_NAME = NVRAM_IDENTITY_FILE;
constexpr U32 IDENTITY_MAGIC = 0x31444955u;  // "UID1"
struct IdentityItem {
  bool bHeld = false;
  U32 u32Value = 0;
};
IdentityItem s_aIdentity[NVRAM_HEADER_ROWS];  // by header row
bool s_bIdentityLoaded = false;
bool s_bIdentityFaultLogged = false;

std::string sPath(NVRAM_FILENAMES_ED eFile) {
  return std::string(L_UTILS_cpGetPathnamePtr()) + "/" + s_apcNames[eFile];
}

void vNoteFault(int nErrno, const std::string& text) {
  s_nFault = nErrno != 0 ? nErrno : EIO;
  s_sFaultText = text;
  log_me("NVRAM - %s: %s", text.c_str(), std::strerror(s_nFault));
}

// Reads a whole regular file into a buffer. 1: read, 0: missing, -1: not readable (errno),
// -2: not a regular file (a folder or a FIFO in its place).
int nReadFile(const std::string& path, std::vector<unsigned char>* pData) {
  const int fd = PLAT_open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  struct stat st{};
  if (fstat(fd, &st) != 0) {
    const int n = errno;
    close(fd);
    errno = n;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return -2;
  }
  pData->resize(static_cast<size_t>(st.st_size));
  size_t have = 0;
  while (have < pData->size()) {
    const ssize_t n = read(fd, pData->data() + have, pData->size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      close(fd);
      errno = e;
      return -1;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  pData->resize(have);
  close(fd);
  return 1;
}

BOOLEAN bBitSet(U32 u32Slot) { return (fcid_statbits[u32Slot / 32] >> (u32Slot % 32)) & 1u; }

U32 u32HighestSetSlot() {
  for (U32 w = NVRAM_STATBIT_WORDS; w-- > 0;) {
    if (fcid_statbits[w] != 0) return w * 32 + 31 - static_cast<U32>(__builtin_clz(fcid_statbits[w]));
  }
  return NVRAM_NO_SLOT;
}

// Moves a damaged slot file aside (kept for a service engineer); the next write-back
// writes a whole new one from what could be read.
void vSetAside(NVRAM_FILENAMES_ED eFile, const std::string& cause) {
  (void)U_SAFEFILE_bSetAside(sPath(eFile).c_str(), cause.c_str());
  s_bDirty = true;
}

std::string sIdentityPath() { return std::string(L_UTILS_cpGetPathnamePtr()) + "/" + IDENTITY_NAME; }

bool bIdentityRow(U32 u32Row) {
  const FOURCHARID id = s_4chHeader[u32Row].id;
  return id != NVRAM_HEADER_EMPTY && id != FOURCHARID_MAKE("NVER");
}

// Reads the identity file once; a damaged one is moved aside and rewritten from the slots at
// the next write-back.
void vLoadIdentity() {
  if (s_bIdentityLoaded) return;
  s_bIdentityLoaded = true;
  for (IdentityItem& item : s_aIdentity) item = IdentityItem{};
  std::vector<unsigned char> data;
  const int n = nReadFile(sIdentityPath(), &data);
  if (n == 0) return;
  std::string damage;
  if (n == -1) {
    log_me("NVRAM - cannot read %s: %s", IDENTITY_NAME, std::strerror(errno));
    return;
  }
  std::vector<U32> words(data.size() / 4);
  if (!words.empty()) std::memcpy(words.data(), data.data(), words.size() * 4);
  if (n == -2) {
    damage = "not a regular file";
  } else if (data.size() % 4 != 0 || words.size() < 3 || words[0] != IDENTITY_MAGIC ||
             words[1] > NVRAM_HEADER_ROWS || words.size() != 3 + 2 * static_cast<size_t>(words[1]) ||
             U_CRCST_u32Calc(0, words.data(), static_cast<int>(words.size() - 1)) != words.back()) {
    damage = "bad layout or checksum";
  }
  if (damage.empty()) {
    for (U32 i = 0; i < words[1]; ++i) {
      const FOURCHARID id = words[2 + 2 * i];
      for (U32 r = 0; r < NVRAM_HEADER_ROWS; ++r) {
        if (bIdentityRow(r) && s_4chHeader[r].id == id) s_aIdentity[r] = IdentityItem{true, words[3 + 2 * i]};
      }
    }
    return;
  }
  (void)U_SAFEFILE_bSetAside(sIdentityPath().c_str(), (std::string(IDENTITY_NAME) + ": " + damage).c_str());
}

// Puts identity items that the slots lost back into them (and so into the next write-back).
void vRestoreIdentity() {
  vLoadIdentity();
  U32 u32Restored = 0;
  for (U32 r = 0; r < NVRAM_HEADER_ROWS; ++r) {
    if (!bIdentityRow(r) || !s_aIdentity[r].bHeld) continue;
    const U32 u32Slot = H_NVRAM_u32XlatID(s_4chHeader[r].id);
    if ((fcid_statbits[u32Slot / 32] >> (u32Slot % 32)) & 1u) continue;
    s_au32Entries[u32Slot] = s_aIdentity[r].u32Value;
    fcid_statbits[u32Slot / 32] |= 1u << (u32Slot % 32);
    s_bDirty = true;
    ++u32Restored;
  }
  if (u32Restored > 0) log_me("NVRAM - unit identity restored from %s (%u items)", IDENTITY_NAME, u32Restored);
}

// Writes the identity file when a slot holds an identity value it lacks or holds otherwise.
// Items the slots lack are kept: only a new value replaces one. FALSE (errno) when the file
// could not be written.
bool bSaveIdentity() {
  vLoadIdentity();
  bool bChanged = false;
  for (U32 r = 0; r < NVRAM_HEADER_ROWS; ++r) {
    if (!bIdentityRow(r)) continue;
    const U32 u32Slot = H_NVRAM_u32XlatID(s_4chHeader[r].id);
    if (((fcid_statbits[u32Slot / 32] >> (u32Slot % 32)) & 1u) == 0) continue;
    if (s_aIdentity[r].bHeld && s_aIdentity[r].u32Value == s_au32Entries[u32Slot]) continue;
    bChanged = true;
  }
  if (!bChanged) return true;
  IdentityItem aNew[NVRAM_HEADER_ROWS];
  std::vector<U32> words{IDENTITY_MAGIC, 0};
  for (U32 r = 0; r < NVRAM_HEADER_ROWS; ++r) {
    if (!bIdentityRow(r)) continue;
    const U32 u32Slot = H_NVRAM_u32XlatID(s_4chHeader[r].id);
    aNew[r] = s_aIdentity[r];
    if ((fcid_statbits[u32Slot / 32] >> (u32Slot % 32)) & 1u) aNew[r] = IdentityItem{true, s_au32Entries[u32Slot]};
    if (!aNew[r].bHeld) continue;
    words.push_back(s_4chHeader[r].id);
    words.push_back(aNew[r].u32Value);
    ++words[1];
  }
  words.push_back(U_CRCST_u32Calc(0, words.data(), static_cast<int>(words.size())));
  if (!U_SAFEFILE_bReplace(sIdentityPath().c_str(), words.data(), words.size() * 4)) return false;
  std::copy(std::begin(aNew), std::end(aNew), std::begin(s_aIdentity));
  return true;
}

// Removes what a save cut short (power cut, kill) left of its temporary files: the files it
// was replacing are whole, the old or the new ones. Only regular files are removed.
void vRemoveStaleTemporaries() {
  std::vector<std::string> names(std::begin(s_apcNames), std::end(s_apcNames));
  names.emplace_back(IDENTITY_NAME);
  for (const std::string& name : names) {
    const std::string temp =
        PLAT_sResolve((std::string(L_UTILS_cpGetPathnamePtr()) + "/" + name).c_str()) + U_SAFEFILE_TEMP_SUFFIX;
    struct stat st{};
    if (lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(temp.c_str()) == 0) {
      log_me("NVRAM - removed %s, left by a save that was cut short", temp.c_str());
    } else {
      log_me("NVRAM - cannot remove %s: %s", temp.c_str(), std::strerror(errno));
    }
  }
}

// Loads both slot files once. A file that cannot be read leaves the settings in memory
// only and the files as they are. A damaged file is moved aside and what it still holds
// whole is used: the bitmap words present (a torn last word dropped), the values the value
// file covers; a set bit whose value is missing is cleared, never read as zero. A folder or
// FIFO in a file's place counts as an empty, damaged file.
void vLoad() {
  if (s_bLoaded) return;
  s_bLoaded = true;
  s_bDirty = false;
  s_bVirgin = true;
  std::memset(fcid_statbits, 0, sizeof fcid_statbits);
  std::memset(s_au32Entries, 0xFF, sizeof s_au32Entries);
  vRemoveStaleTemporaries();
  std::vector<unsigned char> bits, values;
  const int nBits = nReadFile(sPath(nfFCID_STATBIT), &bits);
  if (nBits == -1) {
    s_bReadFault = true;
    vNoteFault(errno, std::string("cannot read ") + s_apcNames[nfFCID_STATBIT]);
    return;
  }
  const int nValues = nReadFile(sPath(nfFCID_ENTRIES), &values);
  if (nValues == -1) {
    s_bReadFault = true;
    vNoteFault(errno, std::string("cannot read ") + s_apcNames[nfFCID_ENTRIES]);
    return;
  }
  std::string damage;
  if (nBits == -2) {
    damage = std::string(s_apcNames[nfFCID_STATBIT]) + " is not a regular file";
    vSetAside(nfFCID_STATBIT, damage);
  } else if (!bits.empty() && bits.size() != NVRAM_STATBIT_BYTES) {
    damage = std::string(s_apcNames[nfFCID_STATBIT]) + " has " + std::to_string(bits.size()) + " bytes, not " +
             std::to_string(NVRAM_STATBIT_BYTES);
    vSetAside(nfFCID_STATBIT, damage);
  }
  const size_t nBitBytes = std::min<size_t>(bits.size() - bits.size() % 4, NVRAM_STATBIT_BYTES);
  if (nBitBytes > 0) std::memcpy(fcid_statbits, bits.data(), nBitBytes);
  const U32 u32Highest = u32HighestSetSlot();
  if (u32Highest >= ENTRY_SLOTS && u32Highest != NVRAM_NO_SLOT) {  // bits past the last slot
    for (U32 u = ENTRY_SLOTS; u < NVRAM_STATBIT_WORDS * 32; ++u) fcid_statbits[u / 32] &= ~(1u << (u % 32));
  }
  std::string valueDamage;
  if (nValues == -2) {
    valueDamage = std::string(s_apcNames[nfFCID_ENTRIES]) + " is not a regular file";
    values.clear();
  } else if (values.size() % 4 != 0 || values.size() > ENTRIES_BYTES) {
    valueDamage = std::string(s_apcNames[nfFCID_ENTRIES]) + " has " + std::to_string(values.size()) + " bytes";
  }
  const size_t nValueBytes = std::min(values.size() - values.size() % 4, ENTRIES_BYTES);
  if (nValueBytes > 0) std::memcpy(s_au32Entries, values.data(), nValueBytes);
  U32 u32Lost = 0;
  for (U32 u = static_cast<U32>(nValueBytes / 4); u < ENTRY_SLOTS; ++u) {
    if (bBitSet(u)) {
      fcid_statbits[u / 32] &= ~(1u << (u % 32));
      ++u32Lost;
    }
  }
  if (u32Lost > 0 && valueDamage.empty()) {
    valueDamage = std::string(s_apcNames[nfFCID_ENTRIES]) + " has " + std::to_string(values.size()) + " bytes, " +
                  std::to_string(u32Lost) + " settings missing";
  }
  if (!valueDamage.empty()) vSetAside(nfFCID_ENTRIES, valueDamage);
  if (!damage.empty() || !valueDamage.empty()) {
    vNoteFault(EIO, (damage.empty() ? valueDamage : damage) + ", damaged files kept aside");
  }
  s_bVirgin = u32HighestSetSlot() == NVRAM_NO_SLOT;
  vRestoreIdentity();
}

U32 u32Digit(char c) {
  c = static_cast<char>(c & 0x7F);
  if (c >= '0' && c <= '9') return static_cast<U32>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<U32>(c - 'A' + 10);
  return 0;
}

char cDigit(U32 u32) { return static_cast<char>(u32 < 10 ? '0' + u32 : 'A' + (u32 - 10)); }

// Reads a slot whose bit is set; the lock is held.
BOOLEAN bReadSlot(U32 u32Slot, NVR_ENTRY* pEntry) {
  vLoad();
  if (u32Slot >= ENTRY_SLOTS || !bBitSet(u32Slot)) return FALSE;
  pEntry->data = DB_DATA_TYPE{};
  pEntry->data.RawData = s_au32Entries[u32Slot];
  return TRUE;
}

// The walk shared by the settings and fixed-slot iterations over slots [first, end).
BOOLEAN bWalk(U32 u32Index, U32 u32First, U32 u32End, NVR_ENTRY* pEntry) {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  vLoad();
  if (u32Index == 0 || s_u32Cursor < u32First) s_u32Cursor = u32First;
  if (u32End > ENTRY_SLOTS) u32End = ENTRY_SLOTS;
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
    s_u32Cursor = u32Slot + 1;
    if (!bReadSlot(u32Slot, pEntry)) continue;
    pEntry->id = H_NVRAM_fcidXlatNumber(u32Slot);
    return TRUE;
  }
  return FALSE;
}

// Reads a whole block file of exactly u32Size bytes: a short or long file is refused.
BOOLEAN bReadBlockFile(NVRAM_FILENAMES_ED eFile, void* pBuffer, U32 u32Size) {
  std::vector<unsigned char> data;
  const int n = nReadFile(sPath(eFile), &data);
  if (n != 1) return FALSE;
  if (data.size() != u32Size) {
    if (!data.empty()) log_me("NVRAM - %s has %zu bytes, not %u: not read", s_apcNames[eFile], data.size(), u32Size);
    return FALSE;
  }
  if (u32Size > 0) std::memcpy(pBuffer, data.data(), u32Size);
  return TRUE;
}

BOOLEAN bBlock(NVRAM_FILENAMES_ED eFile, void* pRead, const void* pWrite, U32 u32Size) {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  if (eFile < nfSONAR_DATA || eFile >= nfNUM_FILES) return FALSE;
  if (pRead != nullptr) return bReadBlockFile(eFile, pRead, u32Size);
  if (U_SAFEFILE_bReplace(sPath(eFile).c_str(), pWrite, u32Size)) return TRUE;
  vNoteFault(errno, std::string("cannot write ") + s_apcNames[eFile]);
  return FALSE;
}

void vMakeDirectories() {
  PLAT_mkdir(L_UTILS_cpGetPathnamePtr(), 0777);
  PLAT_mkdir("/tmp/tessil", 0777);
}

// Replaces both slot files with the memory's content; the lock is held.
BOOLEAN bCommit() {
  if (!s_bLoaded || s_bDetached) return TRUE;
  if (!s_bDirty && s_bReadFault) return TRUE;
  if (s_bReadFault) {
    errno = s_nFault;
    return FALSE;  // never overwrite files that could not be read
  }
  if (s_bDirty) {
    if (!U_SAFEFILE_bReplace(sPath(nfFCID_ENTRIES).c_str(), s_au32Entries, ENTRIES_BYTES)) {
      vNoteFault(errno, std::string("cannot write ") + s_apcNames[nfFCID_ENTRIES]);
      return FALSE;
    }
    if (!U_SAFEFILE_bReplace(sPath(nfFCID_STATBIT).c_str(), fcid_statbits, NVRAM_STATBIT_BYTES)) {
      vNoteFault(errno, std::string("cannot write ") + s_apcNames[nfFCID_STATBIT]);
      return FALSE;
    }
    s_bDirty = false;
  }
  // The identity file is the second copy: a failure to write it is logged once and tried
  // again at the next write-back; the settings files themselves are saved.
  if (!bSaveIdentity()) {
    if (!s_bIdentityFaultLogged) log_me("NVRAM - cannot write %s: %s", IDENTITY_NAME, std::strerror(errno));
    s_bIdentityFaultLogged = true;
  } else {
    s_bIdentityFaultLogged = false;
  }
  if (s_nFault != 0 && !s_bReadFault) {
    log_me("NVRAM - settings files written again");
    s_nFault = 0;
    s_sFaultText.clear();
  }
  return TRUE;
}

}  // namespace

NVR_STATE H_NVRAM_eInit() {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  vMakeDirectories();
  if (s_bDetached) {  // the files were erased: load what is there now
    s_bLoaded = false;
    s_bDetached = false;
  }
  struct stat st{};
  if (PLAT_stat(L_UTILS_cpGetPathnamePtr(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    const int n = st.st_mode != 0 ? ENOTDIR : errno;
    s_bLoaded = true;  // nothing to load: the settings run from memory
    s_bReadFault = true;
    vNoteFault(n, std::string("data folder ") + L_UTILS_cpGetPathnamePtr() + " cannot be used");
    return STATE_HARDWARE_FAILURE;
  }
  vLoad();
  if (s_bReadFault) return STATE_HARDWARE_FAILURE;
  return s_bVirgin ? STATE_VIRGIN : STATE_ACTIVE;
}

int H_NVRAM_nFault() {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  return s_nFault;
}

std::string H_NVRAM_sFaultText() {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  return s_sFaultText;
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
  if (u32Slot == NVRAM_NO_SLOT || u32Slot >= ENTRY_SLOTS) return FALSE;
  vLoad();
  s_au32Entries[u32Slot] = pEntry->data.RawData;
  fcid_statbits[u32Slot / 32] |= 1u << (u32Slot % 32);
  s_bDirty = true;
  s_bVirgin = false;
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

BOOLEAN H_NVRAM_bFlashWriteBack() {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  return bCommit();
}

void H_NVRAM_vFlashWriteBack() { (void)H_NVRAM_bFlashWriteBack(); }

void H_NVRAM_vVersionChangeFindAndSave(FOURCHARID id) {
  NVR_ENTRY entry{id, {}};
  if (H_NVRAM_bGetItemByID(&entry)) H_DATABASE_bUpdateValue(id, entry.data, P_NORMAL);
}

BOOLEAN H_NVRAM_bScratchNVR(U32 u32Code1, U32 u32Code2) {
  if (u32Code1 != NVRAM_SCRATCH_CODE1 || u32Code2 != NVRAM_SCRATCH_CODE2) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  for (int n = 0; n < nfNUM_FILES; ++n) PLAT_unlink(sPath(static_cast<NVRAM_FILENAMES_ED>(n)).c_str());
  (void)U_SAFEFILE_bSyncFolder(sPath(nfFCID_ENTRIES).c_str());
  vMakeDirectories();
  s_bDetached = true;
  return TRUE;
}

void H_NVRAM_vCloseAll() {
  std::lock_guard<std::recursive_mutex> guard(s_lock);
  (void)bCommit();
  std::memset(fcid_statbits, 0, sizeof fcid_statbits);
  s_u32Cursor = 0;
  s_bLoaded = false;
  s_bDirty = false;
  s_bDetached = false;
  s_bReadFault = false;
  s_bIdentityLoaded = false;
  s_nFault = 0;
  s_sFaultText.clear();
}
