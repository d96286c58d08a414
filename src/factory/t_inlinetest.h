// Factory test task (task 27, mailbox 26, item TTST): a test station on the production line
// claims the external serial port (port 2) with a line beginning "?", and then drives the
// unit with "#" + letter [+ data] + CR or LF commands. Each command is answered with
// "Command received--processing" and one reply line, each ending CR LF.
#pragma once

#include "system/types.h"

// Command handler: gets the command's data field (an empty string for commands without
// data) in a buffer of INLINETEST_BUFFER_SIZE bytes, may overwrite it with its reply and
// returns TRUE to go on serving the port.
typedef BOOLEAN (*TEST_FUNCTION)(U8* pu8Buffer);

// Row of the command table; the row index is the command's number.
typedef struct tag_INLINETEST_COMMAND {
  TEST_FUNCTION pFunction;
  U8 u8FunctionCode;  // the command letter (case-sensitive)
  BOOLEAN bHasData;   // a data field follows the letter, up to CR or LF
} INLINETEST_COMMAND;

inline constexpr U8 INLINETEST_COMMAND_COUNT = 15;
inline constexpr U8 INLINETEST_COMMAND_NOT_FOUND = 15;
// Command buffer: at most 511 data characters and their terminating zero.
inline constexpr U32 INLINETEST_BUFFER_SIZE = 512;
inline constexpr U32 INLINETEST_MAX_DATA = INLINETEST_BUFFER_SIZE - 1;

// States of the receive framer.
typedef enum tag_RX_STATE {
  RX_WAIT_PREFIX = 1,   // dropping characters until "#"
  RX_WAIT_COMMAND = 2,  // the letter after "#"
  RX_WAIT_DATA = 3,     // data characters up to CR or LF
  RX_WAIT_CR = 4,       // a command without data: only CR or LF may follow
} RX_STATE;

// The framer of the command stream: one per port reader. Call T_INLINETEST_vRxReset before
// the first character.
typedef struct tag_INLINETEST_RX {
  RX_STATE state;
  U8 command;  // row of the command being received
  U32 u32Length;
  U8 au8Buffer[INLINETEST_BUFFER_SIZE];
} INLINETEST_RX;

// Task body of task 27; never returns.
void T_INLINETEST_vMain(void);

// Puts the text and then CR LF into port 2's transmit queue, waiting while it is full. An
// empty text sends CR LF alone. Any thread (the test screen sends its key prompts).
void T_INLINETEST_vSendString(const char* pcString);
// T_INLINETEST_vSendString("#ACK").
void T_INLINETEST_vSendAck(void);

// The row of a command letter, INLINETEST_COMMAND_NOT_FOUND when no row has it.
U8 T_INLINETEST_u8FetchCommand(U8 u8Command);
// Whether the command of a row takes a data field (FALSE for a row out of range).
BOOLEAN T_INLINETEST_bCommandHasData(U8 u8Row);

// Framer: back to waiting for "#".
void T_INLINETEST_vRxReset(INLINETEST_RX* pRx);
// Feeds one received character. TRUE when it completes a command: pRx->command holds its
// row and pRx->au8Buffer its zero-terminated data (empty for commands without data); the
// caller runs it and then calls T_INLINETEST_vRxReset. A letter not in the table, or any
// character but CR or LF after a command without data, abandons the frame silently. Data
// beyond 511 characters: the first surplus character (not CR or LF) is dropped and completes
// the command. Pure: touches nothing but *pRx.
BOOLEAN T_INLINETEST_bRxCharacter(INLINETEST_RX* pRx, U8 u8Character);

// Sends "Command received--processing", ends any display pattern, runs the row's handler on
// the buffer and returns its result.
BOOLEAN T_INLINETEST_bProcessCommand(U8 u8Command, U8* pu8Buffer);

// Takes every character waiting in port 2's receive queue through the framer, runs each
// completed command and sends its reply line. FALSE when a handler returned FALSE.
BOOLEAN T_INLINETEST_bHandleRX(void);

// The connect sequence, on a "?" line: acknowledges, enters the in-line test state, stops the
// sonar and chart tasks, takes the keys and the screen and the port. A second call does
// nothing.
void T_INLINETEST_vInitPCTest(void);

// Start or stop reading port 2 in the task loop (slot 5 of the wait list).
void T_INLINETEST_vGrabRecieveQueue(void);
void T_INLINETEST_vReleaseRecieveQueue(void);

// Command handlers, rows 0 to 14 of the command table ('t' is in t_inlinetest_hw.h).
BOOLEAN T_INLINETEST_bWriteDatabaseItem(U8* pu8Buffer);     // w: "#ACK" or "#NAK"
BOOLEAN T_INLINETEST_bReadDatabaseItem(U8* pu8Buffer);      // r: "%d" or "#NAK"
BOOLEAN T_INLINETEST_bClearUserInfo(U8* pu8Buffer);         // c: "#ACK" ("#NAK" out of factory mode)
BOOLEAN T_INLINETEST_bReturnSoftwareVersion(U8* pu8Buffer); // v: versions
BOOLEAN T_INLINETEST_bResetGps(U8* pu8Buffer);              // g: "GPS Reset"
BOOLEAN T_INLINETEST_bHandleScratchNVR(U8* pu8Buffer);      // e: settings erase
BOOLEAN T_INLINETEST_bStopPing(U8* pu8Buffer);              // S: stops the test tick
BOOLEAN T_INLINETEST_bExitTest(U8* pu8Buffer);              // x: "#ACK", power-off
BOOLEAN T_INLINETEST_bDisplayMsg(U8* pu8Buffer);            // d: the screen's status text
BOOLEAN T_INLINETEST_bChecksumMaps(U8* pu8Buffer);          // m: chart checksums
BOOLEAN T_INLINETEST_bLinuxCommand(U8* pu8Buffer);          // l: shell command (factory mode)
BOOLEAN T_INLINETEST_bLinuxGPUCheck(U8* pu8Buffer);         // p: "GPU present" / "No GPU"
BOOLEAN T_INLINETEST_bCustomScreen(U8* pu8Buffer);          // i: echo
BOOLEAN T_INLINETEST_bReadEfuse(U8* pu8Buffer);             // f: echo
