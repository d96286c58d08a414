// The pool of 18 ping descriptors, their hand-over to the processing task, and the ping list:
// the short cyclic list of beams that the sonar views ask the ping task to ping.
//
// Free descriptors are the pointers held by task-layer queue Q_PING (9); SEMA_PING_QNE (124)
// is signalled on every put. A descriptor is in exactly one place at a time: in the queue,
// with the ping task while a ping is under way, or with the processing task from the moment
// its message is sent until it puts the pointer back into the queue. The ping list is
// guarded by resource RES_PINGLIST (29).
#pragma once

#include "sonar/s_beam.h"
#include "sonar/s_pingdesc.h"
#include "system/message.h"
#include "system/types.h"

// Descriptors in the pool.
inline constexpr U32 PING_DESCRIPTOR_COUNT = 18;
// Bytes of one descriptor's raw and of its gain-corrected sample buffer.
inline constexpr U32 PING_SAMPLE_BUFFER_BYTES = 33000;
// Entries of the ping list.
inline constexpr U8 PING_LIST_ENTRIES = 10;

// The message that carries one filled descriptor to the processing task (mailbox M_PROCESS).
typedef struct tag_PING_MESSAGE {
  GENERIC_MESSAGE Header;  // Cmd = CMD_ID_SONAR_PROCESS_PING
  PING_DESCRIPTOR* pReturnDescriptor;
} PING_MESSAGE;

// Builds the pool once, first thing in the ping task: defines queue 9, binds semaphore 124 to
// it, takes the sample memory (three blocks of 396,000 bytes, never freed) and puts all 18
// descriptors into the queue. A second build (a new start of the task) reuses the sample memory
// of the first. A failing queue definition or put is fatal ("Couldn't define
// queue", "Queue initialization failure").
void T_N_PING_vInitDescriptorPool();

// Takes a free descriptor, blocking while all of them are with the processing task (which
// holds the ping rate down to the processing rate). Call only from the ping task.
PING_DESCRIPTOR* T_N_PING_pTakeDescriptor();

// Gives back a descriptor the ping task could not use, waiting while the queue is full.
void T_N_PING_vReturnDescriptor(PING_DESCRIPTOR* pPing);

// Hands a filled descriptor to the processing task: a PING_MESSAGE from the memory
// partitions, sent to mailbox M_PROCESS at priority 3 without acknowledgement. The
// processing task frees the message and puts the descriptor back into queue 9.
// TRUE when sent; on failure the descriptor goes back to the pool and FALSE is returned.
BOOLEAN T_N_PING_bPostDescriptor(PING_DESCRIPTOR* pPing);

// Appends Beam to the ping list and returns TRUE; FALSE, changing nothing, when all 10
// entries are in use. Callers hold resource 29 around a series of adds (the call takes it
// too, recursively). bFromNetwork has no effect.
BOOLEAN T_N_PING_bAddBeamToPingList(BEAM Beam, BOOLEAN bFromNetwork);

// Empties the ping list under resource 29. bFromNetwork has no effect.
void T_N_PING_vClearPingList(BOOLEAN bFromNetwork);
// For tests: the list as at load, empty and its index at the first entry.
void T_N_PING_vResetPingListForTests(void);

// The beam of the next ping, under resource 29: the entry at the current index, which then
// advances, restarting at entry 0 when it is at or past the list's size. An empty list gives
// BEAM_HIGH_FREQUENCY after a 100 ms pause (taken after the resource is released). When
// pu8ListSize is given it receives the size of the list seen (0: it was empty).
BEAM T_N_PING_beamNextFromPingList(U8* pu8ListSize);

// The boat position now, for a descriptor's location: valid only when both 'ILAT' and 'ILON'
// are valid.
void T_N_PINGPOOL_vFetchLocation(SONAR_PING_LOCATION* pLocation);
