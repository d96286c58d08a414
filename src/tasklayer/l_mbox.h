// Mailboxes: 81 priority-ordered lists of messages. A message is never copied: the mailbox owns
// it from the send until it is received. The wake-up semaphore bound to a mailbox is signalled
// only when a message arrives in an empty mailbox, so a woken task drains the mailbox.
#pragma once

#include "system/message.h"
#include "system/types.h"
#include "tasklayer/l_tables.h"

// Creates the 81 empty mailboxes with no semaphore bound. Called once by main. Returns 0.
ERC MBOX_Init(void);

// Posts msg with a priority (smaller first; equal priorities keep sending order) and an
// acknowledgement semaphore (0 none). Stamps the header. 0; -28 for a mailbox outside 1..81.
ERC L_MBOX_Send(MBOX mbox, void *msg, PRIORITY priority, SEMA ack);

// Sends with ack as acknowledgement semaphore (its pending signal withdrawn first) and waits
// for the receiver's acknowledgement without limit. Returns the send error or the wait result
// (0). Afterwards the record is the sender's again, answer written; the sender frees it.
ERC L_MBOX_SendWait(MBOX mbox, void *msg, PRIORITY priority, SEMA ack);

// As L_MBOX_SendWait with a limit; -1 after it (the receiver may still hold the message).
ERC L_MBOX_SendWaitTicks(MBOX mbox, void *msg, PRIORITY priority, SEMA ack, TICKS ticks);
ERC L_MBOX_SendWaitSeconds(MBOX mbox, void *msg, PRIORITY priority, SEMA ack, U32 seconds);

// Takes the first message without waiting; none for an empty or invalid mailbox.
void *L_MBOX_Receive(MBOX mbox);

// Takes the first message, blocking until there is one; none only for an invalid mailbox.
void *L_MBOX_ReceiveWait(MBOX mbox);

// As L_MBOX_ReceiveWait with a limit; none after it.
void *L_MBOX_ReceiveWaitTicks(MBOX mbox, TICKS ticks);
void *L_MBOX_ReceiveWaitSeconds(MBOX mbox, U32 seconds);

// Signals the acknowledgement semaphore of a received message (nothing when it has none).
// An acknowledgement is given once: the field is cleared as it is signalled.
ERC L_MBOX_AckMessage(void *msg);

// As L_MBOX_AckMessage: TRUE when the message wanted an acknowledgement (given now; the record
// is its sender's again), FALSE when it wants none (the receiver disposes of it).
BOOLEAN L_MBOX_bAcknowledge(void *msg);

// For a sender that stopped waiting: takes back the acknowledgement a message still wants, so
// that a late one can never be taken for another message's on the same semaphore. TRUE when
// it was still wanted (the receiver now disposes of the record), FALSE when it was given
// already (the record is the sender's).
BOOLEAN L_MBOX_bWithdrawAck(void *msg);

// Binds the wake-up semaphore of a mailbox (0 unbinds). 0; -28 invalid mailbox; -2 for a
// semaphore outside 0..317.
ERC L_MBOX_DefineSema(MBOX mbox, SEMA sema);

// Mailbox part of the state dump, written through log_me: each mailbox and its messages.
void L_MBOX_Debug(void);
