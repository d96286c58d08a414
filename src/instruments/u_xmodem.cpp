// XMODEM-1K transfers on a serial port's queues, run on the caller's thread (the PC-link task).
// The waits are task-layer queue waits with a limit, so a transfer sleeps while the line is
// quiet and wakes at the next byte. Every limit is in ticks (ms) of the task layer's clock.
//
// A receiver whose sender is gone gives up within seconds: a CAN followed by a silent second
// ends it as two CANs do, and on the PC link's line a "#" where a header belongs is the PC
// talking commands again (no XMODEM frame begins with it): the receive ends and the "#" is
// handed back to the link (U_XMODEM_bTakeCommandStart) for the command it begins.
//
// The receiver is stricter than the classic one in four places: it only reports success for
// an end that the sender confirmed (a lone EOT may be line noise in the middle of a stream); it
// drains the remains of a bad block until the line is quiet before it asks again, so the
// remains are not read as headers; it acknowledges a repeated block (its ACK was lost) without
// storing it, as senders expect; and it leaves unanswered the copies of the first block that a
// late sender sends for the other "C"s it found waiting (see s_bReceiveBlocks).
#include "instruments/u_xmodem.h"

#include <array>

#include "system/lm_log.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_tables.h"
#include "util/u_crc.h"

namespace {

// Lines a PC can trigger at will: each kind written at most once a minute.
LOG_LIMIT s_logNotAcked, s_logBlockOneAgain, s_logBadBlock, s_logNeverAsked, s_logStopped, s_logEot, s_logReceiveFailed;

constexpr TICKS ONE_SECOND = 1000;
constexpr TICKS START_LIMIT = 120000;      // the sender's wait for "C", the receiver's start phase
constexpr TICKS BETWEEN_BLOCKS = 5000;     // receiver's silence limit once a block was taken
// The wait for the first reply to EOT. Common receivers (lrzsz's rx among them) take an EOT as
// the end only after a second of silence behind it, so their ACK comes just after one second.
constexpr TICKS EOT_REPLY_WAIT = 3000;
constexpr TICKS RETRY_PAUSE = 100;         // sender's pause after a failed attempt
constexpr int SEND_ATTEMPTS = 10;          // per block
constexpr int REPLY_READS = 10;            // reads of one second for a reply
constexpr int RECEIVE_ERROR_LIMIT = 10;    // bad blocks in a row before the receiver gives up
constexpr int CAN_BURST = 8;
constexpr U32 SHORT_BLOCK_BYTES = 128;
constexpr U16 CAN_ELEMENT = XMODEM_CAN;    // a receive-queue element: status 0, byte CAN

// Queues per port: {transmit, receive}.
constexpr std::array<std::array<QUEUE, 2>, 3> s_queues = {{{Q_TRANSMIT_UART0, Q_RECEIVE_UART0},
                                                           {Q_TRANSMIT_UART1, Q_RECEIVE_UART1},
                                                           {Q_TRANSMIT_UART2, Q_RECEIVE_UART2}}};

// State of the running transfer (valid under RES_XMODEM).
U8 s_u8Port = 0;
U8 s_u8LastHeard = 0;                       // the last byte U_XMODEM_eRxFirstChar read
U8* s_pu8Buffer = nullptr;                  // where the next block goes (receiver) or comes from
S32 s_s32BytesRemainingInBuffer = 0;        // receiver: room left; sender: bytes left to send
TRANSMIT_BLOCK_FUNCTION s_pfnTransmitBlock = nullptr;
RECEIVE_BLOCK_FUNCTION s_pfnReceiveBlock = nullptr;
void* s_pParam = nullptr;
std::array<U8, XMODEM_BLOCK_BYTES> s_au8Discard;  // a repeated block's data
bool s_bBlockTaken = false;                 // receiver: a block has been accepted
bool s_bCommandStart = false;               // a receive ended on a "#", which it has read

QUEUE s_txQueue() { return s_queues[s_u8Port][0]; }
QUEUE s_rxQueue() { return s_queues[s_u8Port][1]; }

// Holds RES_XMODEM for one transfer.
class TransferLock {
 public:
  TransferLock() { L_MUTEX_LockWait(RES_XMODEM); }
  ~TransferLock() { L_MUTEX_Unlock(RES_XMODEM); }
  TransferLock(const TransferLock&) = delete;
  TransferLock& operator=(const TransferLock&) = delete;
};

TICKS s_now() { return static_cast<TICKS>(L_CLOCK_qwGetTimeInTicks()); }

U16 s_u16Crc(const U8* pu8Data, U32 u32Count) {
  U16 u16Crc = 0;
  for (U32 i = 0; i < u32Count; ++i) u16Crc = U_CRC16_u16CrcByte(pu8Data[i], u16Crc);
  u16Crc = U_CRC16_u16CrcByte(0, u16Crc);
  return U_CRC16_u16CrcByte(0, u16Crc);
}

// Reads characters until the line has been quiet for a second. XMODEM_ABORT for two CANs in a
// row (the sender cancelled), else XMODEM_OK.
XMODEM_STAT s_eDrainUntilQuiet() {
  bool bLastCan = false;
  U8 u8Char = 0;
  while (U_XMODEM_eReceiveCharacter(&u8Char, ONE_SECOND) == XMODEM_OK) {
    if (u8Char == XMODEM_CAN && bLastCan) return XMODEM_ABORT;
    bLastCan = u8Char == XMODEM_CAN;
  }
  return XMODEM_OK;
}

// ---- Sender.

// Waits for the receiver's "C", discarding everything else; FALSE after 120 s of silence.
bool s_bWaitForCrcRequest() {
  U8 u8Char = 0;
  while (U_XMODEM_eReceiveCharacter(&u8Char, START_LIMIT) == XMODEM_OK) {
    if (u8Char == XMODEM_CRC_REQUEST) return true;
  }
  return false;
}

// Sends one block with its attempts: XMODEM_OK once acknowledged, XMODEM_ABORT on a CAN, or
// XMODEM_RETRY when every attempt failed.
XMODEM_STAT s_eSendBlockWithRetries(U8 u8Block, const U8* pu8Data, U32 u32Count) {
  for (int nAttempt = 0; nAttempt < SEND_ATTEMPTS; ++nAttempt) {
    if (U_XMODEM_eFlushRX() == XMODEM_ABORT) return XMODEM_ABORT;
    if (U_XMODEM_eTransmitBlock(u8Block, pu8Data, u32Count) == XMODEM_OK) {
      // A NAK asks for the block again at once; other bytes are noise.
      for (int nRead = 0; nRead < REPLY_READS; ++nRead) {
        U8 u8Reply = 0;
        if (U_XMODEM_eReceiveCharacter(&u8Reply, ONE_SECOND) != XMODEM_OK) continue;
        if (u8Reply == XMODEM_ACK) return XMODEM_OK;
        if (u8Reply == XMODEM_CAN) return XMODEM_ABORT;
        if (u8Reply == XMODEM_NAK) break;
      }
    }
    log_me_limited(&s_logNotAcked, "XMODEM: block %u not acknowledged", static_cast<unsigned>(u8Block));
    L_CLOCK_Sleep(RETRY_PAUSE);
  }
  return XMODEM_RETRY;
}

bool s_bSendStream() {
  U8 u8Block = 1;
  while (true) {
    U32 u32Count = 0;
    if (s_pfnTransmitBlock != nullptr) {
      u32Count = s_pfnTransmitBlock(s_pu8Buffer, s_pParam);
      if (u32Count == 0) return true;
      if (u32Count > XMODEM_BLOCK_BYTES) u32Count = XMODEM_BLOCK_BYTES;
    } else {
      const S32 s32Left = s_s32BytesRemainingInBuffer;
      u32Count = s32Left <= 0 ? 0 : static_cast<U32>(s32Left);
      if (u32Count > XMODEM_BLOCK_BYTES) u32Count = XMODEM_BLOCK_BYTES;
    }
    if (s_eSendBlockWithRetries(u8Block, s_pu8Buffer, u32Count) != XMODEM_OK) return false;
    if (s_pfnTransmitBlock == nullptr) {
      s_pu8Buffer += u32Count;
      s_s32BytesRemainingInBuffer -= static_cast<S32>(XMODEM_BLOCK_BYTES);
      if (s_s32BytesRemainingInBuffer <= 0) return true;
    }
    u8Block = static_cast<U8>(u8Block + 1);
  }
}

// ---- Receiver.

// Outcome of the start phase: a header (and its block size) or the end of the transfer.
struct StartResult {
  bool bHeader = false;
  bool bResult = false;
  U32 u32Size = 0;
  int nRequests = 0;  // the "C"s sent
};

// What the byte that should start a block or end the transfer turned out to be.
enum class Heard { HEADER, END, CANCELLED, COMMAND, SILENCE, OTHER };

constexpr U8 COMMAND_START = '#';  // the first character of every PC-link command line

// The "#" just read begins a command: kept for the caller.
Heard s_eCommand() {
  s_bCommandStart = true;
  return Heard::COMMAND;
}

// Reads that byte, waiting at most timeout for it and for the second CAN of a cancel. A header
// or an end fills *pResult (an end is confirmed with the sender first).
Heard s_eHearHeader(TICKS timeout, StartResult* pResult) {
  switch (U_XMODEM_eRxFirstChar(timeout)) {
    case XMODEM_SOH_HEADER:
      pResult->bHeader = true;
      pResult->u32Size = SHORT_BLOCK_BYTES;
      return Heard::HEADER;
    case XMODEM_STX_HEADER:
      pResult->bHeader = true;
      pResult->u32Size = XMODEM_BLOCK_BYTES;
      return Heard::HEADER;
    case XMODEM_EOT:
      pResult->bResult = U_XMODEM_vAckEot() == XMODEM_OK;
      return Heard::END;
    case XMODEM_TIMEOUT:
      return Heard::SILENCE;
    case XMODEM_ABORT: {
      // A second CAN, or silence: the sender cancelled and is gone (so it is when a command
      // follows at once).
      U8 u8Next = 0;
      if (U_XMODEM_eReceiveCharacter(&u8Next, timeout) != XMODEM_OK) return Heard::CANCELLED;
      if (u8Next == COMMAND_START) return s_eCommand();
      return u8Next == XMODEM_CAN ? Heard::CANCELLED : Heard::OTHER;
    }
    case XMODEM_RETRY:
      // Any other byte is the remains of something else, unless it begins a command.
      return s_u8LastHeard == COMMAND_START ? s_eCommand() : Heard::OTHER;
    default:
      return Heard::OTHER;
  }
}

// Asks for a CRC transfer each second until a header or an end arrives, the sender cancels, or
// the start phase's limit has passed.
StartResult s_StartPhase() {
  StartResult result;
  const TICKS start = s_now();
  while (true) {
    if (U_XMODEM_eTransmitCharacter(XMODEM_CRC_REQUEST, ONE_SECOND) != XMODEM_OK) return result;
    ++result.nRequests;
    const Heard eHeard = s_eHearHeader(ONE_SECOND, &result);
    if (eHeard != Heard::SILENCE && eHeard != Heard::OTHER) return result;
    if (s_now() - start > START_LIMIT - 1) return result;
  }
}

// Waits for the next block's header once a block has been seen. bHeader with the size, or the
// end of the transfer with its result (a silent line or a cancel ends it unsuccessfully).
StartResult s_NextHeader() {
  StartResult result;
  while (s_eHearHeader(BETWEEN_BLOCKS, &result) == Heard::OTHER) {
  }
  return result;
}

// Receives blocks from the first header on; returns the transfer's result. *pu32Received: the
// bytes stored (buffer) or the last block's size (block function).
//
// nRequests is the number of "C"s the start phase sent. A sender started after more than one
// of them reached its line reads each waiting "C" as a request for block 1 and sends block 1
// that often, before it reads the ACK; it then takes every reply that follows as the reply to
// the block it sent last. Up to nRequests - 1 copies of block 1 before block 2 are therefore
// taken without a reply: an ACK to each would put the sender one reply ahead for the rest of
// the transfer, and it would take a late ACK for its end of transmission and leave with the end
// unconfirmed.
bool s_bReceiveBlocks(U32 u32Size, int nRequests, U32* pu32Received) {
  U8 u8Expected = 1;
  int nErrors = 0;
  int nEchoes = nRequests - 1;
  while (true) {
    // A block that does not fit the room left cannot be taken.
    if (static_cast<S32>(u32Size) > s_s32BytesRemainingInBuffer) {
      U_XMODEM_vAbortReceive();
      return false;
    }
    const XMODEM_STAT eBlock = U_XMODEM_eReceiveBlock(u8Expected, u32Size, s_pu8Buffer);
    if (eBlock == XMODEM_ABORT) return false;
    if (eBlock == XMODEM_RETRY && u8Expected == 2 && nEchoes > 0) {
      --nEchoes;
      log_me_limited(&s_logBlockOneAgain, "XMODEM: block 1 again for a later \"C\", not answered");
    } else if (eBlock == XMODEM_OK) {
      u8Expected = static_cast<U8>(u8Expected + 1);
      if (u8Expected != 2) nEchoes = 0;  // the copies come before block 2 (numbers wrap)
      s_bBlockTaken = true;
      if (s_pfnReceiveBlock != nullptr) {
        s_pfnReceiveBlock(u32Size, s_pu8Buffer, s_pParam);
        *pu32Received = u32Size;
      } else {
        s_pu8Buffer += u32Size;
        s_s32BytesRemainingInBuffer -= static_cast<S32>(u32Size);
        *pu32Received += u32Size;
      }
      nErrors = 0;
      if (U_XMODEM_eTransmitCharacter(XMODEM_ACK, ONE_SECOND) != XMODEM_OK) return false;
    } else {
      // A repeated block is acknowledged (its first ACK was lost) but counts towards the limit
      // like a bad one, so a sender stuck on one block still ends the transfer.
      log_me_limited(&s_logBadBlock, "XMODEM: block %u %s", static_cast<unsigned>(u8Expected), eBlock == XMODEM_RETRY ? "repeated" : "bad");
      if (++nErrors > RECEIVE_ERROR_LIMIT) {
        U_XMODEM_vAbortReceive();
        return false;
      }
      const U8 u8Reply = eBlock == XMODEM_RETRY ? XMODEM_ACK : XMODEM_NAK;
      if (U_XMODEM_eTransmitCharacter(u8Reply, ONE_SECOND) != XMODEM_OK) return false;
    }
    const StartResult next = s_NextHeader();
    if (!next.bHeader) return next.bResult;
    u32Size = next.u32Size;
  }
}

}  // namespace

XMODEM_STAT U_XMODEM_eReceiveCharacter(U8* pu8Character, TICKS timeout) {
  U16 u16Element = 0;
  if (L_QUEUE_GetWaitTicks(s_rxQueue(), &u16Element, timeout) != 0) return XMODEM_TIMEOUT;
  if (pu8Character != nullptr) *pu8Character = static_cast<U8>(u16Element & 0xFF);
  return XMODEM_OK;
}

XMODEM_STAT U_XMODEM_eTransmitCharacter(U8 u8Character, TICKS timeout) {
  if (L_QUEUE_Put(s_txQueue(), &u8Character) == 0) return XMODEM_OK;
  return L_QUEUE_PutWaitTicks(s_txQueue(), &u8Character, timeout) == 0 ? XMODEM_OK : XMODEM_TIMEOUT;
}

XMODEM_STAT U_XMODEM_eFlushRX(void) {
  U16 u16Element = 0;
  bool bCan = false;
  while (L_QUEUE_Get(s_rxQueue(), &u16Element) == 0) bCan |= u16Element == CAN_ELEMENT;
  return bCan ? XMODEM_ABORT : XMODEM_OK;
}

XMODEM_STAT U_XMODEM_eRxFirstChar(TICKS timeout) {
  U8 u8Char = 0;
  if (U_XMODEM_eReceiveCharacter(&u8Char, timeout) != XMODEM_OK) return XMODEM_TIMEOUT;
  s_u8LastHeard = u8Char;
  switch (u8Char) {
    case XMODEM_STX:
      return XMODEM_STX_HEADER;
    case XMODEM_SOH:
      return XMODEM_SOH_HEADER;
    case XMODEM_EOT_CHAR:
      return XMODEM_EOT;
    case XMODEM_CAN:
      return XMODEM_ABORT;
    default:
      return XMODEM_RETRY;
  }
}

XMODEM_STAT U_XMODEM_eTransmitBlock(U8 u8Block, const U8* pu8Data, U32 u32Count) {
  if (u32Count > XMODEM_BLOCK_BYTES) u32Count = XMODEM_BLOCK_BYTES;
  std::array<U8, 3 + XMODEM_BLOCK_BYTES + 2> au8Frame;
  au8Frame[0] = XMODEM_STX;
  au8Frame[1] = u8Block;
  au8Frame[2] = static_cast<U8>(255 - u8Block);
  U8* pu8Body = au8Frame.data() + 3;
  for (U32 i = 0; i < XMODEM_BLOCK_BYTES; ++i) pu8Body[i] = i < u32Count ? pu8Data[i] : XMODEM_PAD;
  const U16 u16Crc = s_u16Crc(pu8Body, XMODEM_BLOCK_BYTES);
  au8Frame[3 + XMODEM_BLOCK_BYTES] = static_cast<U8>(u16Crc >> 8);
  au8Frame[4 + XMODEM_BLOCK_BYTES] = static_cast<U8>(u16Crc & 0xFF);
  for (U8 u8Byte : au8Frame) {
    if (U_XMODEM_eTransmitCharacter(u8Byte, ONE_SECOND) != XMODEM_OK) return XMODEM_TIMEOUT;
  }
  return XMODEM_OK;
}

XMODEM_STAT U_XMODEM_eReceiveBlock(U8 u8Block, U32 u32Length, U8* pu8Buffer) {
  U8 u8Number = 0;
  U8 u8Complement = 0;
  bool bGood = U_XMODEM_eReceiveCharacter(&u8Number, ONE_SECOND) == XMODEM_OK &&
               U_XMODEM_eReceiveCharacter(&u8Complement, ONE_SECOND) == XMODEM_OK &&
               u8Complement == static_cast<U8>(255 - u8Number);
  // The block before the expected one is a repeat: read it, but store it nowhere.
  const bool bRepeat = bGood && s_bBlockTaken && u8Number == static_cast<U8>(u8Block - 1);
  bGood = bGood && (u8Number == u8Block || bRepeat);
  if (bGood) {
    U8* pu8Target = bRepeat ? s_au8Discard.data() : pu8Buffer;
    U16 u16Crc = 0;
    for (U32 i = 0; i < u32Length && bGood; ++i) {
      bGood = U_XMODEM_eReceiveCharacter(&pu8Target[i], ONE_SECOND) == XMODEM_OK;
      if (bGood) u16Crc = U_CRC16_u16CrcByte(pu8Target[i], u16Crc);
    }
    U8 u8High = 0;
    U8 u8Low = 0;
    bGood = bGood && U_XMODEM_eReceiveCharacter(&u8High, ONE_SECOND) == XMODEM_OK &&
            U_XMODEM_eReceiveCharacter(&u8Low, ONE_SECOND) == XMODEM_OK;
    if (bGood) {
      u16Crc = U_CRC16_u16CrcByte(0, u16Crc);
      u16Crc = U_CRC16_u16CrcByte(0, u16Crc);
      bGood = u16Crc == static_cast<U16>((u8High << 8) | u8Low);
    }
    if (bGood) return bRepeat ? XMODEM_RETRY : XMODEM_OK;
  }
  // Whatever is left of the bad block would otherwise be read as headers.
  if (s_eDrainUntilQuiet() == XMODEM_ABORT) return XMODEM_ABORT;
  return XMODEM_CRC_ERROR;
}

XMODEM_STAT U_XMODEM_eCompleteTx(void) {
  if (U_XMODEM_eFlushRX() == XMODEM_ABORT) return XMODEM_ABORT;
  if (U_XMODEM_eTransmitCharacter(XMODEM_EOT_CHAR, ONE_SECOND) != XMODEM_OK) return XMODEM_TIMEOUT;
  U8 u8Reply = 0;
  if (U_XMODEM_eReceiveCharacter(&u8Reply, EOT_REPLY_WAIT) != XMODEM_OK) return XMODEM_TIMEOUT;
  if (u8Reply == XMODEM_ACK) return XMODEM_OK;
  if (u8Reply != XMODEM_NAK) return XMODEM_ABORT;
  if (U_XMODEM_eFlushRX() == XMODEM_ABORT) return XMODEM_ABORT;
  if (U_XMODEM_eTransmitCharacter(XMODEM_EOT_CHAR, ONE_SECOND) != XMODEM_OK) return XMODEM_TIMEOUT;
  for (int nRead = 0; nRead < REPLY_READS; ++nRead) {
    if (U_XMODEM_eReceiveCharacter(&u8Reply, ONE_SECOND) != XMODEM_OK) continue;
    if (u8Reply == XMODEM_ACK) return XMODEM_OK;
    if (u8Reply == XMODEM_CAN) return XMODEM_ABORT;
  }
  return XMODEM_TIMEOUT;
}

XMODEM_STAT U_XMODEM_vAckEot(void) {
  // The NAK is repeated after each silent second in case it was lost.
  for (int nRead = 0; nRead < REPLY_READS; ++nRead) {
    if (U_XMODEM_eTransmitCharacter(XMODEM_NAK, ONE_SECOND) != XMODEM_OK) return XMODEM_TIMEOUT;
    U8 u8Char = 0;
    if (U_XMODEM_eReceiveCharacter(&u8Char, ONE_SECOND) != XMODEM_OK) continue;
    if (u8Char == XMODEM_EOT_CHAR) {
      return U_XMODEM_eTransmitCharacter(XMODEM_ACK, ONE_SECOND) == XMODEM_OK ? XMODEM_OK : XMODEM_TIMEOUT;
    }
    if (u8Char == XMODEM_CAN) break;
  }
  U_XMODEM_vAbortReceive();
  return XMODEM_ABORT;
}

void U_XMODEM_vAbortReceive(void) {
  for (int i = 0; i < CAN_BURST; ++i) U_XMODEM_eTransmitCharacter(XMODEM_CAN, ONE_SECOND);
}

BOOLEAN U_XMODEM_bTransmit(U8 u8Port, BYTE* pcBuffer, S32 s32SizeOfBufferBytes, TRANSMIT_BLOCK_FUNCTION pfnBlock,
                           void* pParam) {
  if (u8Port >= s_queues.size() || pcBuffer == nullptr) return FALSE;
  TransferLock lock;
  s_u8Port = u8Port;
  s_pu8Buffer = pcBuffer;
  s_s32BytesRemainingInBuffer = s32SizeOfBufferBytes;
  s_pfnTransmitBlock = pfnBlock;
  s_pfnReceiveBlock = nullptr;
  s_pParam = pParam;
  if (!s_bWaitForCrcRequest()) {
    log_me_limited(&s_logNeverAsked, "XMODEM: the receiver never asked for the transfer");
    return FALSE;
  }
  if (!s_bSendStream()) {
    log_me_limited(&s_logStopped, "XMODEM: transfer stopped (receiver cancelled or blocks not acknowledged)");
    return FALSE;
  }
  const XMODEM_STAT eEnd = U_XMODEM_eCompleteTx();
  if (eEnd != XMODEM_OK) log_me_limited(&s_logEot, "XMODEM: end of transmission not acknowledged (%d)", static_cast<int>(eEnd));
  return eEnd == XMODEM_OK ? TRUE : FALSE;
}

BOOLEAN U_XMODEM_bReceive(U8 u8Port, BYTE* pcBuffer, S32* ps32SizeOfBufferBytes, RECEIVE_BLOCK_FUNCTION pfnBlock,
                          void* pParam) {
  if (u8Port >= s_queues.size() || pcBuffer == nullptr || ps32SizeOfBufferBytes == nullptr) return FALSE;
  TransferLock lock;
  s_u8Port = u8Port;
  s_pu8Buffer = pcBuffer;
  s_s32BytesRemainingInBuffer = *ps32SizeOfBufferBytes;
  s_pfnReceiveBlock = pfnBlock;
  s_pfnTransmitBlock = nullptr;
  s_pParam = pParam;
  s_bBlockTaken = false;
  s_bCommandStart = false;
  U32 u32Received = 0;
  bool bResult = false;
  const StartResult start = s_StartPhase();
  if (start.bHeader) {
    bResult = s_bReceiveBlocks(start.u32Size, start.nRequests, &u32Received);
  } else {
    bResult = start.bResult;
  }
  *ps32SizeOfBufferBytes = static_cast<S32>(u32Received);
  if (!bResult) {
    log_me_limited(&s_logReceiveFailed, "XMODEM: receive failed after %u bytes%s", static_cast<unsigned>(u32Received),
           s_bCommandStart ? " (a command came instead)" : "");
  }
  if (pfnBlock != nullptr) pfnBlock(0, nullptr, pParam);
  return bResult ? TRUE : FALSE;
}

BOOLEAN U_XMODEM_bTakeCommandStart(void) {
  const bool bTaken = s_bCommandStart;
  s_bCommandStart = false;
  return bTaken ? TRUE : FALSE;
}
