// Accessory register bus requests and the program download, on the calling task's thread. The
// module keeps no state: a download lives in the control block its caller holds, so several
// may run side by side with their own response codes. Only one request of a download is ever
// in flight; the communication task returns it to the host's mailbox.
#include "instruments/accessory/u_accessory.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "nav/t_nav_data.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/lm_log.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"

namespace {

constexpr TICKS kProgramModeSettleTicks = 2000;  // the accessory restarts into its loader
constexpr TICKS kResendPauseTicks = 250;
constexpr U32 kWriteHeaderBytes = sizeof(PRESET_MULTIPLE_REGISTERS_COMMAND_HEADER);
constexpr U32 kReadRequestBytes = sizeof(READ_HOLDING_REGISTER_MESSAGE);
constexpr U32 kReplyValuesAt = 3;  // address, function, byte count
constexpr U32 kMinBufferBytes = 3;
// Block 0 carries the sequence and the first word ahead of its image bytes.
constexpr int kBlockRegisters = 33;
constexpr int kBlock0ImageRegister = 3;

void s_vPutU16(U8* p, U16 u16) {
  p[0] = static_cast<U8>(u16 >> 8);
  p[1] = static_cast<U8>(u16);
}

U8* s_pu8Register(U8* pu8Buffer, int nRegisterIndex) { return pu8Buffer + kWriteHeaderBytes + 2 * nRegisterIndex; }

U32 s_u32BufferBytes(int nRegisters) { return std::max<U32>(kWriteHeaderBytes + 2u * static_cast<U32>(nRegisters), kMinBufferBytes); }

// Posts with priority 3; a message that cannot be posted would never come back, so it is
// released with its buffer.
void s_vPost(MSG_SEND_2_ACCESSORY* pMsg, MBOX mboxDestination, MBOX mboxReply) {
  pMsg->header.Cmd = CMD_ID_SEND_2_ACCESSORY;
  pMsg->replyMailbox = mboxReply;
  pMsg->error = ERROR_NO_ERROR;
  if (L_MBOX_Send(mboxDestination, pMsg, NORMAL_PRIORITY, 0) != 0) {
    log_me("[%d]%s: mailbox %d refused an accessory request", __LINE__, __func__, static_cast<int>(mboxDestination));
    H_MEMORY_vFree(pMsg->pu8Receive != nullptr ? pMsg->pu8Receive : pMsg->pu8Transmit);
    H_MEMORY_vFree(pMsg);
  }
}

MSG_SEND_2_ACCESSORY* s_pNewMessage(U8* pu8Buffer, U32 u32TxCount, U32 u32RxCount, U32 u32Response1,
                                    U32 u32Response2) {
  auto* pMsg = static_cast<MSG_SEND_2_ACCESSORY*>(H_MEMORY_pvCalloc(1, sizeof(MSG_SEND_2_ACCESSORY)));
  pMsg->pu8Transmit = pu8Buffer;
  pMsg->pu8Receive = pu8Buffer;
  pMsg->u32TxCount = u32TxCount;
  pMsg->u32RxCount = u32RxCount;
  pMsg->private1 = u32Response1;
  pMsg->private2 = u32Response2;
  return pMsg;
}

void s_vRelease(MSG_SEND_2_ACCESSORY* pMsg) {
  if (pMsg == nullptr) return;
  if (pMsg->pu8Receive != nullptr) H_MEMORY_vFree(pMsg->pu8Receive);
  H_MEMORY_vFree(pMsg);
}

// ---- Download steps ----------------------------------------------------------------------------

// A write request of nRegisters from the block register, with the sequence in register 0.
U8* s_pu8BlockRequest(const ACCESSORY_CODE_UPDATE* pCtl, int nRegisters, U16 u16Sequence) {
  U8* pu8 = U_ACCESSORY_pu8GetTxMessageBuffer(nRegisters, pCtl->u8AccessoryAddress);
  s_vPutU16(pu8 + 2, ACCESSORY_BLOCK_REGISTER);
  U_ACCESSORY_vInsertRegister(pu8, 0, u16Sequence);
  return pu8;
}

void s_vSend(const ACCESSORY_CODE_UPDATE* pCtl, U8* pu8Request) {
  U_ACCESSORY_vSendTransmitMessage(pu8Request, pCtl->u32ResponseCode1, 0, pCtl->mboxAccComm, pCtl->mboxHost);
}

}  // namespace

// Module-private steps keep the names the download's description gives them.
static void U_ACCESSORY_vSendShiftToProgramMode(ACCESSORY_CODE_UPDATE* pCtl) {
  U8* pu8 = U_ACCESSORY_pu8GetTxMessageBuffer(1, pCtl->u8AccessoryAddress);
  s_vPutU16(pu8 + 2, ACCESSORY_MODE_REGISTER);
  U_ACCESSORY_vInsertRegister(pu8, 0, ACCESSORY_PROGRAM_MODE);
  s_vSend(pCtl, pu8);
}

// Block 0, always from the start of the image.
static void U_ACCESSORY_vSendBlock0(ACCESSORY_CODE_UPDATE* pCtl) {
  pCtl->u16Sequence = 0;
  pCtl->pu8Current = pCtl->pu8CodeStart;
  pCtl->u32BytesLeft = pCtl->u32ImageSize;
  pCtl->u32LastTransmitSize = ACCESSORY_BLOCK0_BYTES;
  U8* pu8 = s_pu8BlockRequest(pCtl, kBlockRegisters, 0);
  U_ACCESSORY_vInsertRegister32(pu8, 1, pCtl->u32FirstWord);
  U_ACCESSORY_vStuffBuffer(pu8, pCtl->pu8Current, kBlock0ImageRegister, ACCESSORY_BLOCK0_BYTES / 2, pCtl->eEndian);
  s_vSend(pCtl, pu8);
}

// A data block of 64 bytes at the current position with the current sequence.
static void U_ACCESSORY_vSendCurrentBlock(ACCESSORY_CODE_UPDATE* pCtl) {
  pCtl->u32LastTransmitSize = ACCESSORY_BLOCK_BYTES;
  U8* pu8 = s_pu8BlockRequest(pCtl, kBlockRegisters, pCtl->u16Sequence);
  U_ACCESSORY_vStuffBuffer(pu8, pCtl->pu8Current, 1, ACCESSORY_BLOCK_BYTES / 2, pCtl->eEndian);
  s_vSend(pCtl, pu8);
}

// The rest of the image (64 bytes or fewer, possibly none), marked as the last block.
static void U_ACCESSORY_vSendLastBlock(ACCESSORY_CODE_UPDATE* pCtl) {
  const int nRegisters = static_cast<int>(pCtl->u32BytesLeft / 2);
  pCtl->u32LastTransmitSize = pCtl->u32BytesLeft;
  pCtl->eInternalStatus = SENDING_LAST_RECORD;
  U8* pu8 = s_pu8BlockRequest(pCtl, 1 + nRegisters, static_cast<U16>(pCtl->u16Sequence | ACCESSORY_LAST_BLOCK_MARK));
  U_ACCESSORY_vStuffBuffer(pu8, pCtl->pu8Current, 1, nRegisters, pCtl->eEndian);
  s_vSend(pCtl, pu8);
}

static void U_ACCESSORY_vSendNextBlock(ACCESSORY_CODE_UPDATE* pCtl) {
  if (pCtl->u32BytesLeft > ACCESSORY_BLOCK_BYTES) {
    U_ACCESSORY_vSendCurrentBlock(pCtl);
  } else {
    U_ACCESSORY_vSendLastBlock(pCtl);
  }
}

// The block in flight was taken: move past it.
static void s_vAdvance(ACCESSORY_CODE_UPDATE* pCtl) {
  pCtl->u32BytesLeft -= pCtl->u32LastTransmitSize;
  pCtl->pu8Current += pCtl->u32LastTransmitSize;
  pCtl->u16Sequence = static_cast<U16>(pCtl->u16Sequence + 1);
}

// Takes one resend of the step if one is left.
static bool s_bTakeRetry(ACCESSORY_CODE_UPDATE* pCtl) {
  if (pCtl->u32RetryCount == 0) return false;
  --pCtl->u32RetryCount;
  return true;
}

// ---- Mailbox, buffers, registers ---------------------------------------------------------------

MBOX U_ACCESSORY_mboxFetchAccessoryTaskMailbox(void) {
  U32 u32Mbox = 0;
  BOOLEAN bValid = FALSE;
  H_DATABASE_vWaitForItem(FCID_TACC);
  H_DATABASE_bFetchU32(FCID_TACC, &u32Mbox, &bValid, nullptr);
  return static_cast<MBOX>(u32Mbox);
}

U8* U_ACCESSORY_pu8GetTxMessageBuffer(int nWriteRegisterCount, MBOX mboxDestination) {
  if (nWriteRegisterCount < 0) return nullptr;
  auto* pu8 = static_cast<U8*>(H_MEMORY_pvCalloc(1, s_u32BufferBytes(nWriteRegisterCount)));
  pu8[0] = static_cast<U8>(mboxDestination & 0xFF);
  pu8[1] = ACCESSORY_PRESET_MULTIPLE_REGISTERS;
  s_vPutU16(pu8 + 4, static_cast<U16>(nWriteRegisterCount));
  pu8[6] = static_cast<U8>(2 * nWriteRegisterCount);
  return pu8;
}

void U_ACCESSORY_vInsertRegister(U8* pu8Buffer, int nRegisterIndex, U16 u16Value) {
  s_vPutU16(s_pu8Register(pu8Buffer, nRegisterIndex), u16Value);
}

void U_ACCESSORY_vInsertRegister32(U8* pu8Buffer, int nRegisterIndex, U32 u32Value) {
  U8* p = s_pu8Register(pu8Buffer, nRegisterIndex);
  s_vPutU16(p, static_cast<U16>(u32Value >> 16));
  s_vPutU16(p + 2, static_cast<U16>(u32Value));
}

void U_ACCESSORY_vInsertRegisterFloat(U8* pu8Buffer, int nRegisterIndex, volatile float* pfValue) {
  const float fValue = *pfValue;
  U_ACCESSORY_vInsertRegister32(pu8Buffer, nRegisterIndex, std::bit_cast<U32>(fValue));
}

void U_ACCESSORY_vStuffBuffer(U8* pu8Dest, const U8* pu8Source, int nStart, int nCount,
                              DESTINATION_ENDIAN_MODE eEndian) {
  U8* pu8 = s_pu8Register(pu8Dest, nStart);
  for (int k = 0; k < nCount; ++k) {
    const U8 u8First = pu8Source[2 * k];
    const U8 u8Second = pu8Source[2 * k + 1];
    const bool bAsIs = eEndian == DESTINATION_BIG_ENDIAN;
    pu8[2 * k] = bAsIs ? u8First : u8Second;
    pu8[2 * k + 1] = bAsIs ? u8Second : u8First;
  }
}

// ---- Exchanges ------------------------------------------------------------------------------------

void U_ACCESSORY_vSendTransmitMessage(U8* pu8Buffer, U32 u32Response1, U32 u32Response2, MBOX mboxDestination,
                                      MBOX mboxReply) {
  const U32 u32Count = kWriteHeaderBytes + pu8Buffer[6];
  s_vPost(s_pNewMessage(pu8Buffer, u32Count, u32Count, u32Response1, u32Response2), mboxDestination, mboxReply);
}

void U_ACCESSORY_vSendReceiveMessage(U32 u32Response1, U32 u32Response2, MBOX mboxDestination, MBOX mboxReply,
                                     U16 u16StartRegister, int nReadRegisterCount, U8 u8Destination) {
  // A negative count has no request; its buffer could not even hold the 6 request bytes.
  if (nReadRegisterCount < 0) {
    log_me("[%d]%s: no read of %d registers", __LINE__, __func__, nReadRegisterCount);
    return;
  }
  const U32 u32Size = s_u32BufferBytes(nReadRegisterCount);
  auto* pu8 = static_cast<U8*>(H_MEMORY_pvCalloc(1, u32Size));
  pu8[0] = u8Destination;
  pu8[1] = ACCESSORY_READ_HOLDING_REGISTERS;
  s_vPutU16(pu8 + 2, u16StartRegister);
  s_vPutU16(pu8 + 4, static_cast<U16>(nReadRegisterCount));
  s_vPost(s_pNewMessage(pu8, kReadRequestBytes, u32Size, u32Response1, u32Response2), mboxDestination, mboxReply);
}

void U_ACCESSORY_vSend2Accessory(MSG_SEND_2_ACCESSORY* pMsg, MBOX mboxDestination, MBOX mboxReply) {
  s_vPost(pMsg, mboxDestination, mboxReply);
}

BOOLEAN U_ACCESSORY_bTransmitGood(MSG_SEND_2_ACCESSORY* pMsg) {
  if (pMsg == nullptr || pMsg->error != ERROR_NO_ERROR || pMsg->pu8Receive == nullptr) return FALSE;
  return (pMsg->pu8Receive[1] & ACCESSORY_EXCEPTION_BIT) == 0 ? TRUE : FALSE;
}

U16 U_ACCESSORY_vExtractRegister(U8* pu8Buffer, int nRegisterIndex) {
  return U_ACCESSORY_vExtractBigendianU16(pu8Buffer + kReplyValuesAt + 2 * nRegisterIndex);
}

U32 U_ACCESSORY_vExtractRegister32(U8* pu8Buffer, int nRegisterIndex) {
  return U_ACCESSORY_vExtractBigendianU32(pu8Buffer + kReplyValuesAt + 2 * nRegisterIndex);
}

float U_ACCESSORY_vExtractRegisterFloat(U8* pu8Buffer, int nRegisterIndex) {
  return std::bit_cast<float>(U_ACCESSORY_vExtractRegister32(pu8Buffer, nRegisterIndex));
}

U32 U_ACCESSORY_u32CalculateLRC(U8* pu8Data, U32 u32Length) {
  U32 u32Sum = 0;
  for (U32 i = 0; i < u32Length; ++i) u32Sum += pu8Data[i];
  return 0u - u32Sum;
}

// ---- Download -------------------------------------------------------------------------------------

void* U_ACCESSORY_pvStartCodeDownload(U8 u8AccessoryAddress, U8* pu8Program, U32 u32CodeSize, MBOX mboxHost,
                                      U32 u32FirstWord, U32 u32ResponseCode1, DESTINATION_ENDIAN_MODE eEndian) {
  // Block 0 always carries 60 image bytes, blocks carry whole registers and sequence numbers
  // must stay clear of the last-block mark: other images cannot be sent whole.
  if (pu8Program == nullptr || u32CodeSize < ACCESSORY_BLOCK0_BYTES || u32CodeSize % 2 != 0 ||
      u32CodeSize > ACCESSORY_MAX_IMAGE_BYTES) {
    log_me("[%d]%s: image of %u bytes refused", __LINE__, __func__, static_cast<unsigned>(u32CodeSize));
    return nullptr;
  }
  auto* pCtl = static_cast<ACCESSORY_CODE_UPDATE*>(H_MEMORY_pvCalloc(1, sizeof(ACCESSORY_CODE_UPDATE)));
  pCtl->mboxAccComm = U_ACCESSORY_mboxFetchAccessoryTaskMailbox();
  pCtl->mboxHost = mboxHost;
  pCtl->pu8CodeStart = pu8Program;
  pCtl->pu8Current = pu8Program;
  pCtl->u32ImageSize = u32CodeSize;
  pCtl->u32BytesLeft = u32CodeSize;
  pCtl->u8AccessoryAddress = u8AccessoryAddress;
  pCtl->u32ResponseCode1 = u32ResponseCode1;
  pCtl->eEndian = eEndian;
  pCtl->u32RetryCount = ACCESSORY_RETRIES;
  pCtl->eInternalStatus = SENDING_SWITCH_TO_PROGRAM_MODE;
  pCtl->u32FirstWord = eEndian == DESTINATION_BIG_ENDIAN ? u32FirstWord : std::rotl(u32FirstWord, 16);
  U_ACCESSORY_vSendShiftToProgramMode(pCtl);
  return pCtl;
}

// A good reply moves the download on.
static E_STATUS s_eGoodReply(ACCESSORY_CODE_UPDATE* pCtl) {
  switch (pCtl->eInternalStatus) {
    case SENDING_SWITCH_TO_PROGRAM_MODE:
      L_CLOCK_Sleep(kProgramModeSettleTicks);
      pCtl->eInternalStatus = SENDING_RECORD_0;
      pCtl->u32RetryCount = ACCESSORY_RETRIES;
      U_ACCESSORY_vSendBlock0(pCtl);
      return DOWNLOAD_RUNNING;
    case SENDING_RECORD_0:
    case SENDING_DATA:
      s_vAdvance(pCtl);
      pCtl->eInternalStatus = SENDING_DATA;
      pCtl->u32RetryCount = ACCESSORY_RETRIES;
      U_ACCESSORY_vSendNextBlock(pCtl);
      return DOWNLOAD_RUNNING;
    case SENDING_LAST_RECORD: return DOWNLOAD_SUCCESS;
  }
  return DOWNLOAD_FAIL;
}

// A bad reply (transport failure or refusal alike) repeats the step while resends are left.
static E_STATUS s_eBadReply(ACCESSORY_CODE_UPDATE* pCtl) {
  switch (pCtl->eInternalStatus) {
    case SENDING_SWITCH_TO_PROGRAM_MODE:
    case SENDING_RECORD_0:
    case SENDING_DATA: {
      L_CLOCK_Sleep(kResendPauseTicks);
      if (!s_bTakeRetry(pCtl)) return DOWNLOAD_FAIL;
      if (pCtl->eInternalStatus == SENDING_SWITCH_TO_PROGRAM_MODE) {
        U_ACCESSORY_vSendShiftToProgramMode(pCtl);
      } else if (pCtl->eInternalStatus == SENDING_RECORD_0) {
        U_ACCESSORY_vSendBlock0(pCtl);
      } else {
        U_ACCESSORY_vSendCurrentBlock(pCtl);
      }
      return DOWNLOAD_RUNNING;
    }
    case SENDING_LAST_RECORD:
      if (!s_bTakeRetry(pCtl)) return DOWNLOAD_FAIL;
      L_CLOCK_Sleep(kResendPauseTicks);
      U_ACCESSORY_vSendLastBlock(pCtl);
      return DOWNLOAD_RUNNING;
  }
  return DOWNLOAD_FAIL;
}

E_STATUS U_ACCESSORY_eProcessProgramming(void* psControlIn, MSG_SEND_2_ACCESSORY* pMsg) {
  auto* pCtl = static_cast<ACCESSORY_CODE_UPDATE*>(psControlIn);
  if (pCtl == nullptr) {
    s_vRelease(pMsg);
    return DOWNLOAD_FAIL;
  }
  const bool bGood = U_ACCESSORY_bTransmitGood(pMsg) == TRUE;
  // The reply is done with before the next request goes out.
  s_vRelease(pMsg);
  const E_STATUS eStatus = bGood ? s_eGoodReply(pCtl) : s_eBadReply(pCtl);
  if (eStatus != DOWNLOAD_RUNNING) H_MEMORY_vFree(pCtl);
  return eStatus;
}
