// Serial port wrapper layer: port set-up with the character time, speed changes and the
// half-duplex modes over the device layer (dd_uart.h). Called from the UART task.
#pragma once

#include "system/types.h"

enum UART_MODE {
  UART_OFF = 1,
  UART_HALF_DUPLEX_RECEIVE = 2,
  UART_HALF_DUPLEX_TRANSMIT = 3,
  UART_FULL_DUPLEX = 4,
};

// Opens the port, sets the speed (baud 0 keeps it), transmit off and receive on. Returns the
// time of one 10-bit character in us (1,000,000 / (baud / 10)); 0 when baud is below 10.
U32 H_UART_u32Setup(U8 port, U32 baud, BOOLEAN bHalfDuplex);
// Changes the speed and returns the character time as above; baud 0 changes nothing, 0.
U32 H_UART_u32SetBaudRate(U8 port, U32 baud);
// Switches transmit and receive for a mode; other values do nothing.
void H_UART_vSetMode(U8 port, UART_MODE mode);
// Sends a byte (dropped while transmit is off).
void H_UART_vPutChar(U8 port, U8 c);
// Sends a run of bytes in order (dropped while transmit is off).
void H_UART_vPutChars(U8 port, const U8* pc, U32 u32Count);
// The next received byte, widened (255 when none).
U16 H_UART_u16FetchRx(U8 port);
// Closes the port.
void H_UART_vShutdown(U8 port);
