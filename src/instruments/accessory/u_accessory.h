// Accessory register bus: requests for accessories that keep a bank of 16-bit registers behind
// a one-byte bus address (function 3 reads holding registers, function 16 presets multiple
// registers), the values in them, the frame check, and the block-by-block download of a
// program image into an accessory.
//
// The bus itself belongs to the accessory communication task (mailbox in TACC): each exchange
// is a MSG_SEND_2_ACCESSORY posted to it, which it sends back to the reply mailbox once the
// accessory answered, with the reply written over the request buffer. Everything here runs on
// the caller's thread; buffers and messages come from the memory partitions. All multi-byte
// fields on the bus are big-endian.
#pragma once

#include "system/message.h"
#include "system/types.h"

// Function codes.
inline constexpr U8 ACCESSORY_READ_HOLDING_REGISTERS = 3;
inline constexpr U8 ACCESSORY_PRESET_MULTIPLE_REGISTERS = 16;
// Bit 7 of a reply's function code: the accessory refused the request.
inline constexpr U8 ACCESSORY_EXCEPTION_BIT = 0x80;

// Offsets of a write request: address, function, start register, register count, byte count,
// then register i at offset 7 + 2i.
typedef struct tag_PRESET_MULTIPLE_REGISTERS_COMMAND_HEADER {
  U8 u8DestinationAddress;
  U8 u8Command;
  U8 au8StartRegister[2];
  U8 au8RegisterCount[2];
  U8 u8ByteCount;
} PRESET_MULTIPLE_REGISTERS_COMMAND_HEADER;

// A read request: address, function, start register, register count.
typedef struct tag_READ_HOLDING_REGISTER_MESSAGE {
  U8 u8DestinationAddress;
  U8 u8Command;
  U8 au8StartRegister[2];
  U8 au8RegisterCount[2];
} READ_HOLDING_REGISTER_MESSAGE;

static_assert(sizeof(PRESET_MULTIPLE_REGISTERS_COMMAND_HEADER) == 7);
static_assert(sizeof(READ_HOLDING_REGISTER_MESSAGE) == 6);

// Outcome of an exchange, left in the message by the communication task.
typedef enum tag_ACC_COMM_ERROR : U32 {
  ERROR_TIMEOUT = 1,
  ERROR_LRC = 2,
  ERROR_BAD_CHR = 3,
  ERROR_NO_TERMINATOR = 4,
  ERROR_OVERRUN_ON_INPUT = 5,
  ERROR_OVERRUN_ON_CONVERT = 6,
  ERROR_INTERNAL_ERROR = 7,
  ERROR_BAD_ID = 8,
  ERROR_NO_ERROR = 9,
  ERROR_NOT_SENT = 10,
} ACC_COMM_ERROR;

// How image bytes map onto registers: in their own order for a big-endian destination, with
// the two bytes of every pair exchanged for any other value.
typedef enum tag_DESTINATION_ENDIAN_MODE : U32 {
  DESTINATION_BIG_ENDIAN = 1,
  DESTINATION_LITTLE_ENDIAN = 2,
} DESTINATION_ENDIAN_MODE;

// One exchange with an accessory (CMD_ID_SEND_2_ACCESSORY).
typedef struct tag_MSG_SEND_2_ACCESSORY {
  GENERIC_MESSAGE header;
  U8* pu8Transmit;     // request bytes
  U32 u32TxCount;      // request bytes to send
  U8* pu8Receive;      // where the reply goes: the request buffer itself
  U32 u32RxCount;      // capacity of the reply buffer
  ACC_COMM_ERROR error;
  MBOX replyMailbox;   // where the communication task returns the message
  U32 private1;        // requester's codes, returned unchanged
  U32 private2;
} MSG_SEND_2_ACCESSORY;

typedef enum tag_I_STATUS : U32 {
  SENDING_SWITCH_TO_PROGRAM_MODE = 1,
  SENDING_RECORD_0 = 2,
  SENDING_DATA = 3,
  SENDING_LAST_RECORD = 4,
} I_STATUS;

typedef enum tag_E_STATUS : U32 {
  DOWNLOAD_RUNNING = 1,
  DOWNLOAD_FAIL = 2,
  DOWNLOAD_SUCCESS = 3,
} E_STATUS;

// Control block of one download; the caller holds it between the steps.
typedef struct tag_ACCESSORY_CODE_UPDATE {
  MBOX mboxAccComm;           // the communication task (TACC)
  MBOX mboxHost;              // the task running the download: every reply comes here
  U8* pu8CodeStart;           // the image (the caller's, valid until the download ends)
  U8* pu8Current;             // first image byte of the block in flight
  U32 u32FirstWord;           // sent in block 0; halves exchanged unless big-endian
  U16 u16Sequence;            // sequence number of the block in flight
  I_STATUS eInternalStatus;
  U32 u32ImageSize;
  U32 u32BytesLeft;           // from pu8Current to the end of the image
  U8 u8AccessoryAddress;
  U32 u32RetryCount;          // resends left for the step in flight
  U32 u32LastTransmitSize;    // image bytes in the block in flight
  U32 u32ResponseCode1;       // private1 of every request of the download
  DESTINATION_ENDIAN_MODE eEndian;
} ACCESSORY_CODE_UPDATE;

// Download layout: the switch to program mode writes register 5 := 2; blocks write from
// register 16: a sequence register, then block 0 the first word and 60 image bytes, data
// blocks 64 image bytes, the last block (sequence | 0x8000) the rest.
inline constexpr U16 ACCESSORY_MODE_REGISTER = 5;
inline constexpr U16 ACCESSORY_PROGRAM_MODE = 0x0002;
inline constexpr U16 ACCESSORY_BLOCK_REGISTER = 16;
inline constexpr U32 ACCESSORY_BLOCK0_BYTES = 60;
inline constexpr U32 ACCESSORY_BLOCK_BYTES = 64;
inline constexpr U16 ACCESSORY_LAST_BLOCK_MARK = 0x8000;
// Largest image: block sequence numbers must stay below the last-block mark.
inline constexpr U32 ACCESSORY_MAX_IMAGE_BYTES = ACCESSORY_BLOCK0_BYTES + 32767u * ACCESSORY_BLOCK_BYTES;
// Resends of one step after its first attempt.
inline constexpr U32 ACCESSORY_RETRIES = 2;

// Reads TACC; while it does not exist sleeps 8 ms and reads again, without limit.
MBOX U_ACCESSORY_mboxFetchAccessoryTaskMailbox(void);

// A write request for that many registers (7 + 2n bytes, at least 3) with the address (the
// low 8 bits of mboxDestination, which is the accessory's bus address), function 16, the
// register count and the byte count filled; the start register and values are the caller's.
// None for a negative count.
U8* U_ACCESSORY_pu8GetTxMessageBuffer(int nWriteRegisterCount, MBOX mboxDestination);
// Register values of a write request, big-endian from offset 7 + 2 x index; 32-bit values
// and floats (their IEEE 754 bits) take two registers, high half first.
void U_ACCESSORY_vInsertRegister(U8* pu8Buffer, int nRegisterIndex, U16 u16Value);
void U_ACCESSORY_vInsertRegister32(U8* pu8Buffer, int nRegisterIndex, U32 u32Value);
void U_ACCESSORY_vInsertRegisterFloat(U8* pu8Buffer, int nRegisterIndex, volatile float* pfValue);
// Copies nCount registers (2 x nCount source bytes) into a write request from register
// nStart: byte for byte for DESTINATION_BIG_ENDIAN, else with the bytes of each pair exchanged.
void U_ACCESSORY_vStuffBuffer(U8* pu8Dest, const U8* pu8Source, int nStart, int nCount,
                              DESTINATION_ENDIAN_MODE eEndian);

// Posts a write request (priority 3): both buffer pointers at the buffer, both counts
// 7 + its byte count, the two codes, the reply mailbox, ERROR_NO_ERROR.
void U_ACCESSORY_vSendTransmitMessage(U8* pu8Buffer, U32 u32Response1, U32 u32Response2, MBOX mboxDestination,
                                      MBOX mboxReply);
// Allocates and posts a read request for nReadRegisterCount registers of the accessory at
// u8Destination; the buffer (7 + 2n bytes, at least 3) takes the reply.
void U_ACCESSORY_vSendReceiveMessage(U32 u32Response1, U32 u32Response2, MBOX mboxDestination, MBOX mboxReply,
                                     U16 u16StartRegister, int nReadRegisterCount, U8 u8Destination);
// Posts a message the caller built or got back.
void U_ACCESSORY_vSend2Accessory(MSG_SEND_2_ACCESSORY* pMsg, MBOX mboxDestination, MBOX mboxReply);

// TRUE exactly when the exchange had no error and the reply is no exception reply.
BOOLEAN U_ACCESSORY_bTransmitGood(MSG_SEND_2_ACCESSORY* pMsg);
// Register values of a read reply (register i at offset 3 + 2i, big-endian).
U16 U_ACCESSORY_vExtractRegister(U8* pu8Buffer, int nRegisterIndex);
U32 U_ACCESSORY_vExtractRegister32(U8* pu8Buffer, int nRegisterIndex);
float U_ACCESSORY_vExtractRegisterFloat(U8* pu8Buffer, int nRegisterIndex);

// 0 minus the sum of the bytes in 32 bits; its low byte is the frame's LRC.
U32 U_ACCESSORY_u32CalculateLRC(U8* pu8Data, U32 u32Length);

// Starts a download: allocates the control block, waits for TACC, sends the switch to
// program mode and returns the block, which the caller passes to every later step. None (and
// nothing sent) for an image that the block layout cannot carry: none given, fewer than 60
// bytes, an odd size, or more than ACCESSORY_MAX_IMAGE_BYTES.
void* U_ACCESSORY_pvStartCodeDownload(U8 u8AccessoryAddress, U8* pu8Program, U32 u32CodeSize, MBOX mboxHost,
                                      U32 u32FirstWord, U32 u32ResponseCode1, DESTINATION_ENDIAN_MODE eEndian);
// One step, for each reply whose private1 is the download's code: takes and releases the
// reply, sends the next request and returns DOWNLOAD_RUNNING, or ends the download (and
// releases the control block) with DOWNLOAD_SUCCESS or DOWNLOAD_FAIL. A bad reply is resent
// at most twice per step, each after 250 ms; the switch to program mode is followed by a 2 s
// pause.
E_STATUS U_ACCESSORY_eProcessProgramming(void* psControlIn, MSG_SEND_2_ACCESSORY* pMsg);
