// Requests to the UART task from any task: register a line-start character for a port, capture
// or release a port, change a port's rate, and transmit bytes through a port's transmit queue.
// The four request functions post a message to the UART task's mailbox (item TURT) and return
// at once; their TRUE means "posted", not "granted". A sender that needs the outcome builds the
// message itself and sends it with an acknowledgement semaphore (L_MBOX_SendWait), then reads
// its flag.
#pragma once

#include "system/message.h"
#include "system/types.h"

// Ports: 0 and 1 internal, 2 the external port. Every request for a port above 2 is refused.
inline constexpr U8 UART_PORT_COUNT = 3;
inline constexpr U8 UART_EXTERNAL_PORT = 2;

// Semaphore values of MSG_CAPTURE_CHANNEL other than a registration's semaphore.
inline constexpr SEMA UART_PLAIN_CAPTURE = 0;    // granted on a free port (see t_uart.h)
inline constexpr SEMA UART_FORCED_CAPTURE = -1;  // always granted

// CMD_ID_CAPTURE_CHANNEL: semaphore 0 plain capture, -1 forced capture, any other value
// registers byteMatchCharacter on the port with that semaphore to be signalled when a line on
// the free port begins with it. flag is written by the UART task: TRUE granted.
typedef struct tag_MSG_CAPTURE_CHANNEL {
  GENERIC_MESSAGE Header;
  U8 uart;
  BYTE byteMatchCharacter;
  SEMA semaphore;
  BOOLEAN flag;
} MSG_CAPTURE_CHANNEL;

// CMD_ID_CHANGE_BAUD_RATE: refused (flag FALSE) when another task owns the port.
typedef struct tag_MSG_CHANGE_BAUD_RATE {
  GENERIC_MESSAGE Header;
  U32 baud_rate;
  U8 uart;
  BOOLEAN flag;
} MSG_CHANGE_BAUD_RATE;

// CMD_ID_DISCONNECT: the owner gives the port up; flag (input) TRUE returns it to 4800 baud,
// FALSE to its initial rate. Ignored when the sender does not own the port. No reply.
typedef struct tag_MSG_DISCONNECT {
  GENERIC_MESSAGE Header;
  U8 channel;
  BOOLEAN flag;
} MSG_DISCONNECT;

// Registers byteMatchChar on the port with semaphore (0: plain capture, -1: forced capture).
// FALSE, posting nothing, for a port above 2 or when TURT is absent or not valid.
BOOLEAN U_UART_bRegisterForChannel(U8 u8Port, BYTE byteMatchChar, SEMA semaphore);

// Asks for a plain capture of the port. FALSE as above.
BOOLEAN U_UART_bAllocateChannel(U8 u8Port);

// Gives the port up (the caller must own it) at 4800 baud (bForce4800) or its initial rate.
// FALSE as above.
BOOLEAN U_UART_bReleaseChannel(U8 u8Port, BOOLEAN bForce4800);

// Changes the port's rate (refused by the UART task when another task owns the port).
// FALSE as above.
BOOLEAN U_UART_bChangeBaudRate(U8 u8Port, U32 u32BaudRate);

// Puts nSize bytes into the port's transmit queue in order. Blocks while the queue is full
// (on the UART task's own thread it runs the port's transmit pump instead, to make room).
// FALSE only for a port above 2; TRUE, sending nothing, for nSize 0 or less. Any task may
// transmit on any port, owned or not.
BOOLEAN U_UART_bTransmitData(U8 u8Port, const char* pcData, int nSize);
