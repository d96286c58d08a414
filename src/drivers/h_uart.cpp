// Serial port wrapper layer: set-up, speed and half-duplex modes over the device layer, on
// the UART task's thread.
#include "drivers/h_uart.h"

#include "drivers/dd_uart.h"

namespace {

// Microseconds of one 10-bit character; 0 for a rate too low to give one (no division by 0).
U32 s_u32CharacterTime(U32 baud) {
  U32 charsPerSecond = baud / 10;
  return charsPerSecond == 0 ? 0 : 1000000 / charsPerSecond;
}

}  // namespace

U32 H_UART_u32Setup(U8 port, U32 baud, BOOLEAN) {
  DD_UART_vInit(port);
  if (baud != 0) DD_UART_vChangeBaudRate(port, baud);
  DD_UART_vTxRxEnable(port, FALSE, TRUE);
  return s_u32CharacterTime(baud);
}

U32 H_UART_u32SetBaudRate(U8 port, U32 baud) {
  if (baud == 0) return 0;
  DD_UART_vChangeBaudRate(port, baud);
  return s_u32CharacterTime(baud);
}

void H_UART_vSetMode(U8 port, UART_MODE mode) {
  switch (mode) {
    case UART_OFF: DD_UART_vTxRxEnable(port, FALSE, FALSE); break;
    case UART_HALF_DUPLEX_RECEIVE: DD_UART_vTxRxEnable(port, FALSE, TRUE); break;
    case UART_HALF_DUPLEX_TRANSMIT: DD_UART_vTxRxEnable(port, TRUE, FALSE); break;
    case UART_FULL_DUPLEX: DD_UART_vTxRxEnable(port, TRUE, TRUE); break;
    default: break;
  }
}

void H_UART_vPutChar(U8 port, U8 c) {
  while (!DD_UART_bTxBufferEmpty(port)) {
  }
  DD_UART_vSendByte(port, c);
}

void H_UART_vPutChars(U8 port, const U8* pc, U32 u32Count) {
  while (!DD_UART_bTxBufferEmpty(port)) {
  }
  DD_UART_vSendBytes(port, pc, u32Count);
}

U16 H_UART_u16FetchRx(U8 port) { return DD_UART_u8Getch(port); }

void H_UART_vShutdown(U8 port) { DD_UART_vKill(port); }
