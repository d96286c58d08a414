// UART task (task 2, mailbox 2, item TURT): pumps the three serial ports between the driver and
// their task-layer queues and hands a free port to the task whose registered character starts
// a line. Other tasks reach it through u_uart.h and the port's queues:
//   port 0: transmit Q_TRANSMIT_UART0 (128 x 1 byte), receive Q_RECEIVE_UART0 (1,050 x 2 bytes)
//   port 1: transmit Q_TRANSMIT_UART1 (256 x 1 byte), receive Q_RECEIVE_UART1 (1,024 x 2 bytes)
//   port 2: transmit Q_TRANSMIT_UART2 (128 x 1 byte), receive Q_RECEIVE_UART2 (256 x 2 bytes)
// A receive-queue element is 16 bits: the byte in the low 8 bits, status (always 0) above. The
// receive queue's not-empty condition signals SEMA_QUEUE_RX0/1/2, so an owner can wait on it.
//
// Rules of a port:
// - For 800 ms after the task starts every received character is dropped.
// - After start and after a release the rest of the current line is dropped (up to CR or LF).
// - A free port hands itself to the newest registration whose character is the first one after
//   a CR or LF: its semaphore is signalled, it becomes the owner, and that character and all
//   that follow go to the receive queue. Anything else on a free port is dropped.
// - A plain capture is granted on a free port, or to the owner of a port without registrations;
//   a forced capture always. A captured port passes every following character at once.
// - A release returns the port to 4800 baud or its initial rate (4800, 38400, 38400).
#pragma once

#include "system/types.h"

// The port's transmit queue number (bTxNotRx TRUE) or receive queue number; -1 above port 2.
// Any thread.
S32 T_UART_nGetQueue(U8 u8Channel, BOOLEAN bTxNotRx);

// TRUE when the port has an owner; FALSE above port 2. Any thread.
BOOLEAN T_UART_bChannelIsOwned(U8 u8Channel);

// The task that owns the port; 0 when it is free or above port 2. Any thread.
TASK T_UART_taskGetOwner(U8 u8Channel);

// Transmit pump of a port: moves its transmit queue into the driver (after shutdown: purges
// both queues). Runs on the caller's thread; only the UART task calls it.
void T_UART_vHandleTransmit(U8 u8Port);

// Receive pump of a port: moves the driver's received characters by the rules above. UART task.
void T_UART_vHandleReceive(U8 u8Port);

// Line turn-around check of a half-duplex port (none of the three is): back to receive once
// the transmitter is empty, else re-arms the port's fine timer. UART task.
void T_UART_vHandleLineTurnAround(U8 u8Port);

// Task body: never returns.
void T_UART_vMain(void);

// Tests: every port back to its load state (free, nothing registered) once the task has ended,
// so that a later test of the process that does not run the task finds the ports free.
void T_UART_vResetForTests(void);
