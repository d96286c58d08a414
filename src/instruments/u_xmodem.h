// XMODEM-1K in CRC mode over a serial port's task-layer queues: a sender and a receiver of a
// byte stream that comes from, or goes to, a plain buffer or a caller's block function. Both run
// on the caller's thread, which must own the port for the whole transfer; the UART task moves
// the bytes between the queues and the line meanwhile. RES_XMODEM is held from the start of a
// transfer to its end, so the program runs one transfer at a time.
//
// Wire format of a block: STX (SOH for a 128-byte block, accepted but never sent), the block
// number (1 first, modulo 256), 255 - number, the data (pad 0x1A up to the block size), then
// the CRC-16/XMODEM of the data, high byte first.
#pragma once

#include "system/types.h"

// Control characters of the protocol.
inline constexpr U8 XMODEM_SOH = 0x01;
inline constexpr U8 XMODEM_STX = 0x02;
inline constexpr U8 XMODEM_EOT_CHAR = 0x04;
inline constexpr U8 XMODEM_ACK = 0x06;
inline constexpr U8 XMODEM_NAK = 0x15;
inline constexpr U8 XMODEM_CAN = 0x18;
inline constexpr U8 XMODEM_CRC_REQUEST = 'C';
inline constexpr U8 XMODEM_PAD = 0x1A;
inline constexpr U32 XMODEM_BLOCK_BYTES = 1024;

// Outcome of one step of a transfer.
typedef enum tag_XMODEM_STAT {
  XMODEM_ABORT = 1,
  XMODEM_RETRY = 2,
  XMODEM_TIMEOUT = 3,
  XMODEM_STX_HEADER = 4,
  XMODEM_SOH_HEADER = 5,
  XMODEM_EOT = 6,
  XMODEM_CRC_ERROR = 7,
  XMODEM_OVERFLOW = 8,
  XMODEM_OK = 9,
} XMODEM_STAT;

// Sender's block source: places the next bytes of the stream (at most XMODEM_BLOCK_BYTES) at
// the start of pu8Buffer and returns their number; 0 ends the stream. It is not told when the
// transfer fails: its caller then owes whatever clean-up the source needs.
typedef U32 (*TRANSMIT_BLOCK_FUNCTION)(U8* pu8Buffer, void* pParam);
// Receiver's block sink: u32Count bytes of one accepted block lie at the start of pu8Buffer.
// Called a last time with count 0 and no buffer when the transfer ends, whatever its outcome.
typedef void (*RECEIVE_BLOCK_FUNCTION)(U32 u32Count, U8* pu8Buffer, void* pParam);

// Sends a stream on the port. Without a block function the stream is the buffer's
// s32SizeOfBufferBytes bytes (0 bytes go out as one block of pad); with one, the buffer
// (XMODEM_BLOCK_BYTES) is its work area and the size is ignored. Waits up to 120 s of silence
// for the receiver's "C"; each block gets 10 attempts of up to 10 one-second reads for its ACK.
// TRUE when the receiver acknowledged the end of transmission. Never sends CAN.
BOOLEAN U_XMODEM_bTransmit(U8 u8Port, BYTE* pcBuffer, S32 s32SizeOfBufferBytes, TRANSMIT_BLOCK_FUNCTION pfnBlock,
                           void* pParam);

// Receives a stream from the port. In *ps32SizeOfBufferBytes: the buffer's size; out: without a
// block function the bytes stored in the buffer, with one the size of the last accepted block
// (0 when none). Without a block function the blocks are stored one after the other; with one,
// each lands at the buffer's start and is handed to it. TRUE only for a stream whose end was
// confirmed (EOT, NAK, EOT again, ACK). FALSE after 120 s without a header, two CANs in a row
// or a CAN and a silent second, a "#" where a header belongs (see U_XMODEM_bTakeCommandStart),
// more than 10 bad blocks in a row or a block that does not fit the buffer (both answered with
// eight CANs), an end never confirmed (eight CANs), or 5 s of silence between blocks.
BOOLEAN U_XMODEM_bReceive(U8 u8Port, BYTE* pcBuffer, S32* ps32SizeOfBufferBytes, RECEIVE_BLOCK_FUNCTION pfnBlock,
                          void* pParam);

// TRUE once after a receive that ended because a "#" came where a header belonged (the PC
// talks commands again; a CAN followed by a silent second ends a receive too): the "#" has been
// read from the port and begins the next command line. Cleared by the call and by each receive.
BOOLEAN U_XMODEM_bTakeCommandStart(void);

// Sends eight CANs on the port of the running transfer, each put waited for at most 1 s.
void U_XMODEM_vAbortReceive(void);

// The steps of a transfer; each is valid only inside U_XMODEM_bTransmit or U_XMODEM_bReceive
// (they work on the running transfer's port).
// One character within the time-out (ticks), else XMODEM_TIMEOUT.
XMODEM_STAT U_XMODEM_eReceiveCharacter(U8* pu8Character, TICKS timeout);
// Puts one byte into the transmit queue, waiting at most the time-out while it is full.
XMODEM_STAT U_XMODEM_eTransmitCharacter(U8 u8Character, TICKS timeout);
// Discards the characters waiting now; XMODEM_ABORT when one of them is a CAN.
XMODEM_STAT U_XMODEM_eFlushRX(void);
// Reads one character as a block header: XMODEM_STX_HEADER, XMODEM_SOH_HEADER, XMODEM_EOT,
// XMODEM_ABORT (CAN), XMODEM_TIMEOUT, or XMODEM_RETRY for any other byte.
XMODEM_STAT U_XMODEM_eRxFirstChar(TICKS timeout);
// Sends one block: header, the u32Count data bytes (at most 1,024), pad, CRC.
XMODEM_STAT U_XMODEM_eTransmitBlock(U8 u8Block, const U8* pu8Data, U32 u32Count);
// Reads the rest of a block whose header announced u32Length data bytes into pu8Buffer:
// XMODEM_OK for the expected block, XMODEM_RETRY for a good copy of the block before it
// (stored nowhere), XMODEM_CRC_ERROR for a bad one (its remains drained until 1 s of
// silence), XMODEM_ABORT for two CANs in that drain.
XMODEM_STAT U_XMODEM_eReceiveBlock(U8 u8Block, U32 u32Length, U8* pu8Buffer);
// Sender's end: EOT until the receiver acknowledges it (XMODEM_OK).
XMODEM_STAT U_XMODEM_eCompleteTx(void);
// Receiver's answer to a first EOT: NAK, then XMODEM_OK and ACK when the sender confirms with
// a second EOT; on a CAN or ten silent or other characters eight CANs and XMODEM_ABORT.
XMODEM_STAT U_XMODEM_vAckEot(void);
