// PC-link task (task 22, mailbox 21, item TPCC): a PC on the external serial port (port 2)
// sends "#" + letter [+ data] + CR or LF; the task answers "#ACK\n\r", "#NAK\n\r" or "#" + data
// + "\r\n". The first "#" line on the free port hands the port to this task and puts the unit
// into PC-connect mode (run state 8, the "PC Connect" screen, every key but POWER taken); "Q"
// ends it and releases the port at 4800 baud. Commands read and write data-store items, report
// identity, version and storage use, store the owner text, move navigation data by XMODEM-1K,
// change the line rate, wipe stored data and receive a software update.
#pragma once

#include <cstddef>

#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/types.h"

// Handler of one command: data (zero-terminated) for commands with data, else nullptr. TRUE
// keeps PC-connect mode (only the results of commands without data count).
typedef BOOLEAN (*PC_FUNCTION)(U8* pu8Data);

typedef struct tag_PCC_COMMAND {
  PC_FUNCTION pFunction;
  U8 u8FunctionCode;  // the command letter, case-sensitive
  BOOLEAN bHasData;   // the command carries data up to the line end
} PCC_COMMAND;

// Data characters a command can carry; the rest of a longer line is scanned for a new "#".
inline constexpr size_t PCC_DATA_BYTES = 512;

// Receive state of the command parser (kept between wake-ups).
typedef struct tag_PCC_RX_STATE {
  U8 u8State;                 // 1 wait for "#", 2 the letter, 3 data, 4 the line end
  const PCC_COMMAND* pCommand;
  U8 au8Data[PCC_DATA_BYTES];  // data and its terminating zero
  size_t nData;
} PCC_RX_STATE;

typedef enum tag_PCC_RX_EVENT {
  PCC_RX_NONE = 0,     // nothing to do yet
  PCC_RX_NOT_COMMAND,  // a letter that is no command: answer "#NAK\n\r"
  PCC_RX_RUN,          // run pCommand (with au8Data when it has data)
} PCC_RX_EVENT;

// Puts the parser at its start (waiting for "#").
void T_PCC_vResetParser(PCC_RX_STATE* pState);
// Feeds one received character. A data command runs at its line end or when its data fills
// the buffer (511 characters; the character that found it full is dropped); a command without
// data runs only when CR or LF follows its letter, any other character drops it.
PCC_RX_EVENT T_PCC_eParseCharacter(PCC_RX_STATE* pState, U8 c);
// The command table's row of a letter; nullptr when the letter is no command ("#" is none).
const PCC_COMMAND* T_PCC_pFetchCommand(U8 u8Letter);

// One item text of "s": exactly 14 characters, four id characters, "0x", eight hexadecimal
// digits (most significant first). FALSE for anything else.
BOOLEAN T_PCC_bParseItemText(const U8* pu8Item, size_t nLength, FOURCHARID* pId, U32* pu32Value);
// Writes the 14-character item text of an item: its id, "0x", the value in 8 upper-case
// digits. No terminator.
void T_PCC_vFormatItemText(FOURCHARID id, U32 u32Value, U8* pu8Out);

// Writes SDBV = TRUE, sends CMD_ID_RESET_POS to every task mailbox but the key task's and
// sounds the accepted-key click. No task calls it.
void T_PCC_vRestoreFactoryDefaults(void);

// Receive block function of an update: appends each accepted block to the image file (pParam:
// a PCC_IMAGE_FILE); at the end (count 0) trims the pad of the last block. Blocks past the
// image size limit are refused: the transfer is cancelled and the image marked too large.
void T_PCC_vSaveXmodemBlock(U32 u32Count, U8* pu8Buffer, void* pParam);

// The PC-connect screen's draw routine (layer PC_CONNECT_VIEW; view task).
void T_PCC_vDrawScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// The task body; never returns.
void T_PCC_vMain(void);
