// Serial port device layer: the unit's three UARTs as raw 8N1 ttys, each read by its own
// thread into a 256-byte receive ring that the UART task drains. A port number above 2 is
// ignored by every call, which then returns its neutral value.
#pragma once

#include <atomic>
#include <pthread.h>

#include "system/types.h"

constexpr U8 DD_UART_NUM_PORTS = 3;
constexpr U32 DD_UART_RING_SIZE = 256;

typedef struct tag_UART_INFO {
  const char* dev_name;            // the device path
  int dev_handle;                  // the open device, <= 0 when closed
  SEMA receive_sema;               // signalled once per received byte
  BOOLEAN xmit_enable;             // bytes are written only while TRUE
  std::atomic<pthread_t> uart_read_thread;  // the reader, 0 when none runs
  std::atomic<U32> getidx;         // ring read index, advanced only by the consumer
  std::atomic<U32> putidx;         // ring write index, advanced only by the reader
  U8 qbuffer[DD_UART_RING_SIZE];   // empty when getidx == putidx: holds at most 255 bytes
} UART_INFO;

typedef struct tag_XLAT_BAUD {
  int baudrate;
  int baudbits;  // the termios speed constant
} XLAT_BAUD;

// Opens and configures the port (raw, 8N1, receiver on) and starts its reader thread.
void DD_UART_vInit(U8 port);
// Sets the speed of both directions for 300..115200 baud; other rates change nothing.
void DD_UART_vChangeBaudRate(U8 port, U32 baud);
// Transmit on or off; when open, the receiver on or off.
void DD_UART_vTxRxEnable(U8 port, BOOLEAN bTxEnable, BOOLEAN bRxEnable);
// Writes a byte while transmit is on and the port open; otherwise drops it.
void DD_UART_vSendByte(U8 port, U8 data);
// Writes a run of bytes with as few calls as the device takes, under the same rule.
void DD_UART_vSendBytes(U8 port, const U8* pData, U32 u32Count);
// The next received byte, or 255 when the ring is empty (ask DD_UART_bRxCharAvail first).
U8 DD_UART_u8Getch(U8 port);
// TRUE when the port is open and a byte waits in the ring.
BOOLEAN DD_UART_bRxCharAvail(U8 port);
// Bytes still in the output queue; 0 when not open.
U32 DD_UART_u32FetchTxCount(U8 port);
// TRUE when the output queue is empty or the port is not open.
BOOLEAN DD_UART_bIsTxShifterEmpty(U8 port);
BOOLEAN DD_UART_bTxComplete(U8 port);
// Fixed answers: TRUE, 0, 0, TRUE.
BOOLEAN DD_UART_bTxBufferEmpty(U8 port);
U8 DD_UART_u8GetRxStatus(void);
U32 DD_UART_u32ReadReceiveError(U8 port);
BOOLEAN DD_UART_bIsRxIntEnabled(U8 port);
// Ends the port's reader thread and closes the device; dev_handle becomes 0.
void DD_UART_vKill(U8 port);
// Reader thread body of one port (pArg: its UART_INFO).
void* DD_UART_ReadThread(void* pArg);
