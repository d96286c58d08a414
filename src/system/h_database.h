// The data store: the system's main bus of values keyed by four-character ids.
//
// Writers publish values with a writer priority (smaller is stronger); a stronger writer's
// value holds until it goes stale (its time-out in seconds has passed). Readers fetch a
// value with a validity flag. Mailboxes subscribe to ids and receive a MESSAGE_NEW_DATA
// when the value changes, is rewritten or goes stale. Every call is thread-safe: changes
// take resource 1 (RES_DATABASE, on task threads) and the table's own lock, fetches the
// table lock alone, and notices are posted while they are held (lock order: resource 1, the
// table lock, then a mailbox lock).
#pragma once

#include <cstdint>

#include "system/data_types.h"
#include "system/fourcharid.h"
#include "system/message.h"
#include "system/types.h"

// A data-store value: 32 bits on the board. On the host it is pointer-wide so that it can
// hold a pointer; the typed writes zero the unused bytes, so build a generic value with
// {} (which clears uHostWord) before setting one member. Files keep 4 bytes (RawData).
typedef union tag_DB_DATA_TYPE {
  uintptr_t uHostWord;  // the whole value; first, so that {} clears every byte
  U32 RawData;
  U32 u32Val;
  S32 s32Val;
  float fVal;
  void* vpPointer;
} DB_DATA_TYPE;

// The attributes of an item.
typedef struct tag_DB_ATTRIBUTES {
  DATA_TYPE DataType;
  const char* const* ppcText;  // language message naming the item, or nullptr
  U32 u32TimeOut;              // seconds; DB_NEVER_STALE for never
} DB_ATTRIBUTES;

// Time-out of an item that never goes stale.
inline constexpr U32 DB_NEVER_STALE = 0xFFFFFFFFu;

// The events of an item, and the events a subscriber wants.
typedef struct tag_DB_CONDITION_FLAGS {
  BOOLEAN bChanged;
  BOOLEAN bUpdated;
  BOOLEAN bInvalid;
} DB_CONDITION_FLAGS;

// Writer priorities, smaller is stronger.
typedef enum tag_ITEM_PRIORITY {
  P_HIGHEST = 0,
  P_TESTMODE = 1,
  P_NORMAL = 2,
  P_SELECTED_GPS_OVERRIDE = 3,
  P_NETWORK_GPS = 4,
  P_GATEWAY_ATTACHED_GPS = 5,
  P_EXTERNAL_GPS = 6,
  P_INTERNAL_GPS = 7,
  P_REMOTE_EXTERNAL_GPS = 8,
  P_REMOTE_INTERNAL_GPS = 9,
  P_TROVIK_GPS = 10,
  P_NMEA2K_GPS = 11,
  P_EXTERNAL_AIS = 12,
  P_EXTERNAL_AIS2 = 13,
  P_NVR = 14,
  P_DEFAULT_SETTING = 15,
  P_UNOWNED = 16,
} ITEM_PRIORITY;

// The change notice (CMD_ID_NEW_DATA), posted at message priority 3 without acknowledgement.
// The receiver frees it with H_MEMORY_vDumpMail.
typedef struct tag_MESSAGE_NEW_DATA {
  GENERIC_MESSAGE Header;
  FOURCHARID FourCharId;
  DB_DATA_TYPE dbValue;
  BOOLEAN bValid;  // the item was not marked invalid when the notice was sent
} MESSAGE_NEW_DATA;

// The caller's state of a walk over the items of one first letter.
typedef struct tag_MULTI_FETCH_CONTROL_STRUCTURE {
  FOURCHARID id;         // out
  DB_DATA_TYPE data;     // out
  DB_ATTRIBUTES extras;  // out
  BOOLEAN bValid;        // out
  BYTE cMatch;           // in: the first letter wanted, upper-case A..Z
  BOOLEAN __bNotFirst;   // FALSE before the first call
  U32 __index;           // the bucket of the walk
  void* __pItem;         // the item returned last
  BYTE __cMatch;         // the letter in use
} MULTI_FETCH_CONTROL_STRUCTURE;

// ---- Writes. Each returns TRUE when, after the call, the stored value differs from the
// value passed (the write did not take), FALSE when it equals it. This is the reverse of
// the system's usual BOOLEAN convention.

// Writes the value at the writer priority, by the write rule, and sends the notices.
BOOLEAN H_DATABASE_bUpdateValue(FOURCHARID id, DB_DATA_TYPE value, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueU32(FOURCHARID id, U32 u32Value, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueS32(FOURCHARID id, S32 s32Value, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueFloat(FOURCHARID id, float fValue, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueVoidPointer(FOURCHARID id, void* pValue, U32 u32Priority);
BOOLEAN H_DATABASE_bUpdateValueBoolean(FOURCHARID id, BOOLEAN bValue, U32 u32Priority);

// As H_DATABASE_bUpdateValue, but sends no notice to mboxExcept.
BOOLEAN H_DATABASE_bUpdateValueU32Except(FOURCHARID id, U32 u32Value, U32 u32Priority, MBOX mboxExcept);

// As H_DATABASE_bUpdateValue, carrying attributes: an accepted write replaces the kind and
// the text, and the time-out unless the new one is 0; a refused write attaches them only
// to an item that has none.
BOOLEAN H_DATABASE_bUpdateEverything(FOURCHARID id, DB_DATA_TYPE value, U32 u32Priority, DATA_TYPE DataType,
                                     const char* const* ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingU32(FOURCHARID id, U32 u32Value, U32 u32Priority, DATA_TYPE DataType,
                                        const char* const* ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingS32(FOURCHARID id, S32 s32Value, U32 u32Priority, DATA_TYPE DataType,
                                        const char* const* ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingFloat(FOURCHARID id, float fValue, U32 u32Priority, DATA_TYPE DataType,
                                          const char* const* ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingVoidPointer(FOURCHARID id, void* pValue, U32 u32Priority, DATA_TYPE DataType,
                                                const char* const* ppcText, U32 u32TimeOut);
BOOLEAN H_DATABASE_bUpdateEverythingBoolean(FOURCHARID id, BOOLEAN bValue, U32 u32Priority, DATA_TYPE DataType,
                                            const char* const* ppcText, U32 u32TimeOut);

// ---- Reads. TRUE when the item exists and has been written (and not deleted); then each
// output given (nullptr to skip) is filled: the value, valid = never stale or younger than
// its time-out, the attributes. FALSE otherwise, with valid = FALSE when given.
BOOLEAN H_DATABASE_bFetch(FOURCHARID id, DB_DATA_TYPE* pValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);
BOOLEAN H_DATABASE_bFetchU32(FOURCHARID id, U32* pu32Value, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);
BOOLEAN H_DATABASE_bFetchS32(FOURCHARID id, S32* ps32Value, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);
BOOLEAN H_DATABASE_bFetchFloat(FOURCHARID id, float* pfValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);
BOOLEAN H_DATABASE_bFetchVoidPointer(FOURCHARID id, void** ppValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);
// Stores only the value's low byte.
BOOLEAN H_DATABASE_bFetchBoolean(FOURCHARID id, BOOLEAN* pbValue, BOOLEAN* pbValid, DB_ATTRIBUTES* pAttributes);

// Waits until the item exists (has been written and not deleted), woken by its first write,
// at most u32MaxTicks of the task layer's clock: TRUE when it exists. A task asked to stop
// ends in the wait (L_TASK_Terminate). For a task whose start needs another task's item.
BOOLEAN H_DATABASE_bWaitForItem(FOURCHARID id, TICKS u32MaxTicks);
// The same without a limit.
void H_DATABASE_vWaitForItem(FOURCHARID id);

// ---- Reads of a setting: the item's value when it exists and has been written (stale or
// not), else the default given; unlike H_DATABASE_vReadOrSetDefault they never write it.
U32 H_DATABASE_u32FetchOr(FOURCHARID id, U32 u32Default);
S32 H_DATABASE_s32FetchOr(FOURCHARID id, S32 s32Default);
float H_DATABASE_fFetchOr(FOURCHARID id, float fDefault);
// The value's low byte, as H_DATABASE_bFetchBoolean reads it.
BOOLEAN H_DATABASE_bFetchBooleanOr(FOURCHARID id, BOOLEAN bDefault);

// ---- Subscriptions and events.

// Subscribes the mailbox to the id's events (note the order: changed, invalid, updated);
// a second call for the same mailbox replaces its wanted events. Makes the item's node
// when missing (it stays unwritten). Returns TRUE.
BOOLEAN H_DATABASE_bRegisterForDataWithConditions(FOURCHARID id, MBOX mbox, BOOLEAN bChanged, BOOLEAN bInvalid,
                                                  BOOLEAN bUpdated);

// Removes every subscription of the mailbox to a written item.
void H_DATABASE_vUnregisterMailbox(FOURCHARID id, MBOX mbox);

// The stale sweep: marks every written item whose time-out has passed invalid and notifies
// its subscribers (changes, updates and invalidity all count). Called every 2 s.
void H_DATABASE_vSendAllInvalidData(void);

// Marks the item invalid and ownerless (priority 16, so any writer wins) and notifies its
// subscribers. An id that is absent or deleted is fatal ("Requested ID not found").
void H_DATABASE_vRelinquishOwnership(FOURCHARID id);

// Marks the item unwritten: fetches and walks skip it; value, attributes and subscribers
// stay, and the next accepted write re-creates it.
void H_DATABASE_vDeleteEntry(FOURCHARID id);

// How many new items the store still makes: it makes a bounded number, so that stored or
// imported ids cannot take the memory the tasks' mail comes from. A loader of many items
// keeps some of them for the program.
U32 H_DATABASE_u32RoomForItems(void);

// Empties the table. Called first by Main, before any other data-store call.
void H_DATABASE_vInit(void);

// ---- Walks, replays, defaults and units.

// The next written item whose id begins with pControl->cMatch (bucket order, then chain
// order): fills id, data, extras and bValid and returns TRUE; FALSE at the end. The first
// call (__bNotFirst FALSE) returns FALSE at once unless cMatch is an upper-case letter.
BOOLEAN H_DATABASE_bFetchNextBeginningWith(MULTI_FETCH_CONTROL_STRUCTURE* pControl);

// Sends the mailbox one notice for every written item it subscribes to, whatever events
// it wants. Tasks call it after subscribing, to learn the current values.
void H_DATABASE_vSendMailboxAllRegisteredItems(MBOX mbox);

// Sends the mailbox one notice for every written item whose first character is cLetter
// (every written item when cLetter is 0), subscribed or not.
void H_DATABASE_vSendMailboxAllItemsBeginningWith(BYTE cLetter, MBOX mbox);

// For a written item: replaces all its attributes (the time-out too) with *pAttributes and
// returns its value in *pValue. Otherwise makes the item with the attributes and writes
// *pValue at the priority by the write rule. Sends no notice in either case.
void H_DATABASE_vReadOrSetDefault(FOURCHARID id, DB_DATA_TYPE* pValue, U32 u32Priority,
                                  const DB_ATTRIBUTES* pAttributes);

// The format of a value kind; a kind without one is fatal ("Invalid data type").
DATA_FORMAT H_DATABASE_DataType(DATA_TYPE DataType);

// The display unit chosen for a value kind (the value of its unit setting); U_NONE for
// kinds without a unit setting or when the setting is absent.
UNIT_TYPE H_DATABASE_CurrentUnits(DATA_TYPE DataType);

// The text of a unit in a language (0..26); the empty text for units shown without one.
// U_MINUTES and units from 37 up are fatal ("Unknown units").
const char* H_DATABASE_pcUnitsString(UNIT_TYPE Units, U32 u32Language);

// On domestic models only: when the unit setting's value is not one of the u32Count
// allowed units, writes eDefault to it at priority 2 (with notices).
void H_DATABASE_vCheckForValidUnits(FOURCHARID id, const UNIT_TYPE* pAllowed, U32 u32Count, UNIT_TYPE eDefault);

// For tests: replaces the calendar clock (seconds) that stamps writes and ages items;
// nullptr restores time(). Call before other threads use the store.
void H_DATABASE_vSetClock(U32 (*pfnNowSeconds)(void));
