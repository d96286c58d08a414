// Software update over the PC link ("B" and "d"): port 2 goes to 115200 baud, the image arrives
// by XMODEM-1K into "/tmp/tessil_update.bin", loses the pad of its last block, and is checked
// (model and version in its trailer, the last 512 bytes). An accepted image is named in the
// hand-over file "/tmp/up_fname.txt", the settings are wiped for the new program, the other
// tasks are stopped and the process ends with status 30; whatever starts the program installs
// the image. This program never runs it. Runs on the PC-link task.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "drivers/h_backlight.h"
#include "instruments/t_pcc.h"
#include "instruments/t_pcc_internal.h"
#include "instruments/u_uart.h"
#include "instruments/u_xmodem.h"
#include "platform/plat_fs.h"
#include "services/t_mmc.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "system/u_shutdown.h"
#include "system/version.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_keyboard.h"

namespace {

constexpr U32 FAST_RATE = 115200;
constexpr size_t TRAILER_BYTES = 512;
constexpr size_t PAD_SCAN_BYTES = 1024;  // the last block, which the sender padded
constexpr int HANDOVER_STATUS = 30;
constexpr U32 WRITER_PRIORITY = 2;

bool s_bWriteAll(int fd, const U8* p, size_t n) {
  while (n > 0) {
    const ssize_t nDone = write(fd, p, n);
    if (nDone < 0 && errno == EINTR) continue;
    if (nDone <= 0) return false;
    p += nDone;
    n -= static_cast<size_t>(nDone);
  }
  return true;
}

// Cuts the pad of the last block: a run of 0x1A or 0xFF at the end of the file, at most one
// block long. A file shorter than a block is scanned whole.
void s_vTrimPad(int fd) {
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size <= 0) return;
  const size_t nScan = static_cast<size_t>(size) < PAD_SCAN_BYTES ? static_cast<size_t>(size) : PAD_SCAN_BYTES;
  std::array<U8, PAD_SCAN_BYTES> au8Last{};
  if (pread(fd, au8Last.data(), nScan, size - static_cast<off_t>(nScan)) != static_cast<ssize_t>(nScan)) return;
  const U8 u8Pad = au8Last[nScan - 1];
  if (u8Pad != XMODEM_PAD && u8Pad != 0xFF) return;
  size_t nRun = 0;
  while (nRun < nScan && au8Last[nScan - 1 - nRun] == u8Pad) ++nRun;
  if (ftruncate(fd, size - static_cast<off_t>(nRun)) != 0) log_me("update: cannot trim the image");
}

// The running version x 1000, from its text ("2.000" is 2000).
U32 s_u32RunningVersion() {
  const VERSION_INFO* pVersion = VERSION_pversion_infoGetCurrentVersion();
  char acText[sizeof pVersion->version + 1] = {};
  std::memcpy(acText, pVersion->version, sizeof pVersion->version);
  unsigned uMajor = 0;
  unsigned uMinor = 0;
  if (std::sscanf(acText, "%u.%u", &uMajor, &uMinor) < 1) return 0;
  return uMajor * 1000 + uMinor;
}

// Hand-over: the screen shows the new version, the hand-over file names the image, the other
// tasks stop (the screen's tasks spared, so the message stays) and the process ends.
[[noreturn]] void s_vReFlash() {
  g_ePccUpdateState = PCC_UPDATE_REFLASH;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  T_PCC_vWriteHandOverFile();
  H_BACKLIGHT_vChangeIntensity(DISPLAY_BACKLIGHT_MAX);
  L_CLOCK_Sleep(1000);  // the update message is seen
  static constexpr std::array<FOURCHARID, 4> s_aNoKill = {FCID_TMMC, FCID_TVUE, FCID_TDSP, 0};
  U_SHUTDOWN_vShutdown(s_aNoKill.data());
  lm_exit(__FILE_NAME__, __LINE__, HANDOVER_STATUS);
}

// A refused image or a failed download: the reason shows on the PC-connect screen, then the
// screen returns to "PC Connect". The link's next commands wait meanwhile (the PC is told
// nothing after the transfer in any case).
void s_vShowRefusal(PCC_REFUSAL eReason) {
  g_ePccRefusal = eReason;
  g_ePccUpdateState = PCC_UPDATE_REFUSED;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
  L_CLOCK_Sleep(PCC_REFUSAL_NOTICE_MS);
  g_ePccUpdateState = PCC_UPDATE_NONE;
  g_ePccRefusal = PCC_REFUSAL_NONE;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);
}

}  // namespace

int T_PCC_nCreateFresh(const char* pcUnitPath, int nAccess) {
  const std::string path = PLAT_sResolve(pcUnitPath);
  PLAT_vMakeParents(path);
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  return open(path.c_str(), nAccess | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

void T_PCC_vSaveXmodemBlock(U32 u32Count, U8* pu8Buffer, void* pParam) {
  auto* pImage = static_cast<PCC_IMAGE_FILE*>(pParam);
  if (pImage == nullptr) return;
  if (u32Count == 0) {
    s_vTrimPad(pImage->fd);
    return;
  }
  if (pImage->bTooLarge || pImage->bWriteFailed || pu8Buffer == nullptr) return;
  if (pImage->u64Size + u32Count > PCC_UPDATE_IMAGE_LIMIT) {
    // Refused: the sender is told at once, and the image is never checked.
    pImage->bTooLarge = TRUE;
    U_XMODEM_vAbortReceive();
    return;
  }
  if (!s_bWriteAll(pImage->fd, pu8Buffer, u32Count)) {
    pImage->bWriteFailed = TRUE;
    U_XMODEM_vAbortReceive();
    return;
  }
  pImage->u64Size += u32Count;
}

BOOLEAN T_PCC_bCheckImage(int fd, U32* pu32Version, PCC_REFUSAL* peReason) {
  PCC_REFUSAL eIgnored = PCC_REFUSAL_NONE;
  PCC_REFUSAL& eReason = peReason != nullptr ? *peReason : eIgnored;
  eReason = PCC_REFUSAL_IMAGE;
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size < static_cast<off_t>(TRAILER_BYTES)) {
    log_me("update: the image is too short for its trailer");
    return FALSE;
  }
  std::array<char, TRAILER_BYTES> acTrailer{};
  if (pread(fd, acTrailer.data(), TRAILER_BYTES, size - static_cast<off_t>(TRAILER_BYTES)) !=
      static_cast<ssize_t>(TRAILER_BYTES)) {
    log_me("update: the image's trailer cannot be read");
    return FALSE;
  }
  if (!T_MMC_bVerifyNewCodeModel(acTrailer.data())) {
    log_me("update: the image is for another model");
    eReason = PCC_REFUSAL_MODEL;
    return FALSE;
  }
  const U32 u32Version = T_MMC_u32FetchNewCodeVersion(acTrailer.data());
  if (pu32Version != nullptr) *pu32Version = u32Version;
  if (u32Version == 0 || u32Version == s_u32RunningVersion()) {
    log_me("update: the image's version %u is not new", static_cast<unsigned>(u32Version));
    eReason = PCC_REFUSAL_VERSION;
    return FALSE;
  }
  eReason = PCC_REFUSAL_NONE;
  return TRUE;
}

void T_PCC_vWriteHandOverFile(void) {
  const int fd = T_PCC_nCreateFresh(PCC_UPDATE_HANDOVER_PATH, O_WRONLY);
  if (fd < 0) {
    perror("fopen failed:");
    return;
  }
  // The unit's path, as whatever installs the image looks for it.
  const size_t nPath = std::strlen(PCC_UPDATE_IMAGE_PATH);
  if (!s_bWriteAll(fd, reinterpret_cast<const U8*>(PCC_UPDATE_IMAGE_PATH), nPath)) perror("fprintf failed:");
  if (fsync(fd) != 0) perror("fflush failed:");
  if (close(fd) != 0) perror("fclose failed:");
}

BOOLEAN T_PCC_bStartReFlash(U8* pu8NotUsed) {
  if (pu8NotUsed != nullptr) return TRUE;
  PCC_IMAGE_FILE image{};
  image.fd = T_PCC_nCreateFresh(PCC_UPDATE_IMAGE_PATH, O_RDWR);
  if (image.fd < 0) {
    log_me("update: cannot create %s", PCC_UPDATE_IMAGE_PATH);
    return TRUE;
  }
  T_PCC_vShiftBaudrate(FAST_RATE);
  T_PCC_vSendText("#ACK\n\r");
  g_ePccUpdateState = PCC_UPDATE_DOWNLOAD;
  L_SEMA_Signal(SEMA_VIEW_UPDATE);

  std::array<U8, XMODEM_BLOCK_BYTES> au8Buffer{};
  S32 s32Size = static_cast<S32>(au8Buffer.size());
  const BOOLEAN bReceived =
      U_XMODEM_bReceive(UART_EXTERNAL_PORT, au8Buffer.data(), &s32Size, T_PCC_vSaveXmodemBlock, &image);
  U32 u32Version = 0;
  PCC_REFUSAL eReason = PCC_REFUSAL_TRANSFER;
  if (image.bTooLarge) {
    eReason = PCC_REFUSAL_IMAGE;
  } else if (bReceived && !image.bWriteFailed) {
    T_PCC_bCheckImage(image.fd, &u32Version, &eReason);
  }
  close(image.fd);
  if (eReason != PCC_REFUSAL_NONE) {
    log_me("update: image refused (transfer %s, %llu bytes%s)", bReceived ? "complete" : "failed",
           static_cast<unsigned long long>(image.u64Size), image.bTooLarge ? ", too large" : "");
    s_vShowRefusal(eReason);
    return TRUE;
  }
  g_u32PccNewVersion = u32Version;
  // Only an accepted image wipes the settings: the new program starts from factory defaults,
  // and the start-up repeats the restore because SSRD is set.
  H_DATABASE_bUpdateValueBoolean(FCID_SSRD, TRUE, WRITER_PRIORITY);
  T_KEYBOARD_vRestoreFactoryDefaults();
  s_vReFlash();
}
