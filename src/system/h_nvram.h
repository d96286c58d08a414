// Settings files of the data directory: "nvr_entries.dat" (one 32-bit value per settings
// slot), "nvr_statbit.dat" (bitmap of the slots that hold a value), "sonar.dat" (factory-test
// block) and "personal.dat" (owner text), plus the unit header.
#pragma once

#include <string>

#include "system/h_database.h"
#include "system/fourcharid.h"
#include "system/types.h"

// Index of a file in the module's table of names and handles.
typedef enum tag_NVRAM_FILENAMES_ED {
  nfSONAR_DATA = 0,
  nfPERSONAL_DATA = 1,
  nfFCID_STATBIT = 2,
  nfFCID_ENTRIES = 3,
  nfNUM_FILES = 4
} NVRAM_FILENAMES_ED;

// Result of H_NVRAM_eInit.
typedef enum tag_NVR_STATE { STATE_ACTIVE = 1, STATE_HARDWARE_FAILURE = 2, STATE_VIRGIN = 3 } NVR_STATE;

// The unit of every read and write.
typedef struct tag_NVR_ENTRY {
  FOURCHARID id;
  DB_DATA_TYPE data;
} NVR_ENTRY;

// Factory-test parameter block, read and written whole (508 bytes).
typedef struct tag_SONAR_DATA_BLOCK {
  U16 data[254];
} SONAR_DATA_BLOCK;

// Owner text: up to four lines separated by 0x03, ended by a zero byte (252 bytes).
typedef struct tag_PERSONALIZATION_DATA_BLOCK {
  U16 data[126];
} PERSONALIZATION_DATA_BLOCK;

// A row of the unit header; empty rows hold NVRAM_HEADER_EMPTY.
typedef struct tag_UNIT_HEADER_CONTROL {
  const FOURCHARID id;
  BOOLEAN bRegistered;
} UNIT_HEADER_CONTROL;

inline constexpr U32 NVRAM_HEADER_ROWS = 20;
inline constexpr FOURCHARID NVRAM_HEADER_EMPTY = 0xFFFFFFF0u;
inline constexpr U32 NVRAM_VERSION = 0xFFFFFFF8u;         // NVER of this file format
inline constexpr U32 NVRAM_SLOT_NVER = 46656;
inline constexpr U32 NVRAM_SLOT_CREV = 46657;
inline constexpr U32 NVRAM_STATBIT_WORDS = 1459;
inline constexpr U32 NVRAM_STATBIT_BYTES = NVRAM_STATBIT_WORDS * 4;  // 5,836
inline constexpr U32 NVRAM_NO_SLOT = 0xFFFFFFFFu;
// Guard codes of H_NVRAM_bScratchNVR.
inline constexpr U32 NVRAM_SCRATCH_CODE1 = 0x5C7A7C11u;
inline constexpr U32 NVRAM_SCRATCH_CODE2 = 0xE7A5E5E7u;

// The unit header, shared with the settings task (which keeps the bRegistered flags).
extern UNIT_HEADER_CONTROL s_4chHeader[NVRAM_HEADER_ROWS];

// The unit's identity (the unit-header items but NVER) is kept a second time in
// "unit_identity.dat" of the data directory, written with the settings whenever one of its
// values changes. Loading the slot files puts every identity item they lack back from it, so
// a damaged or lost settings file keeps the model and serial number; the erase leaves it.
inline constexpr const char* NVRAM_IDENTITY_FILE = "unit_identity.dat";

// Creates the data directory and "/tmp/tessil" and loads the slot files.
// STATE_HARDWARE_FAILURE when the data directory cannot be queried or is no directory, or
// the slot files cannot be read: the settings then live in memory only and the files are
// left as they are (H_NVRAM_nFault tells why). STATE_VIRGIN when no setting is stored (no
// bitmap, an empty one, or a damaged pair of files that was moved aside as "*.bad"; identity
// items restored do not count), else STATE_ACTIVE.
NVR_STATE H_NVRAM_eInit();

// errno of the last failure to read or write the settings files (EIO for damaged content),
// 0 while they are in order; and a line saying what failed.
int H_NVRAM_nFault();
std::string H_NVRAM_sFaultText();

// Slot of an id: S ids by their three base-36 characters, NVER and CREV fixed;
// NVRAM_NO_SLOT for any other id.
U32 H_NVRAM_u32XlatID(FOURCHARID id);

// Id of a slot (the reverse), 0xFFFFFFFF for a slot without one.
FOURCHARID H_NVRAM_fcidXlatNumber(U32 u32Slot);

// TRUE when the id is a row of the unit header.
BOOLEAN H_NVRAM_bIsHeaderId(FOURCHARID id);

// Writes data into the id's slot and sets its bit, in memory: the files follow at the next
// H_NVRAM_bFlashWriteBack. FALSE for an id without a slot.
BOOLEAN H_NVRAM_bWriteFCID(NVR_ENTRY* pEntry);

// Reads the id's slot when its bit is set (S ids and header ids only). On FALSE for an
// accepted id, id and data are set to 0xFFFFFFFF; other ids leave the entry unchanged.
BOOLEAN H_NVRAM_bGetItemByID(NVR_ENTRY* pEntry);

// Reads header row u32Index: FALSE for index 20 and above, and for an empty row (id set to
// 0xFFFFFFFF); else H_NVRAM_bGetItemByID.
BOOLEAN H_NVRAM_bReadUnitHeaderEntry(U32 u32Index, NVR_ENTRY* pEntry);

// Reads a slot by number when its bit is set; the id is left to the caller.
BOOLEAN H_NVRAM_bGetItemByNumber(U32 u32Slot, NVR_ENTRY* pEntry);

// Walks the settings slots that hold a value: index 0 restarts; each call gives the next
// one with its id and value; FALSE when the settings words are exhausted.
BOOLEAN H_NVRAM_bReadSEntry(U32 u32Index, NVR_ENTRY* pEntry);

// The same over the fixed slots (NVER, CREV).
BOOLEAN H_NVRAM_bReadFEntry(U32 u32Index, NVR_ENTRY* pEntry);

// Whole-block reads and writes of "sonar.dat" and "personal.dat". A read is TRUE only for
// a file of exactly the block's size; a write replaces the file whole and is TRUE only when
// the new file is in place and flushed.
BOOLEAN H_NVRAM_bReadSonarData(SONAR_DATA_BLOCK* pData);
BOOLEAN H_NVRAM_bWriteSonarData(SONAR_DATA_BLOCK* pData);
BOOLEAN H_NVRAM_bReadPersonalizationData(PERSONALIZATION_DATA_BLOCK* pData);
BOOLEAN H_NVRAM_bWritePersonalizationData(PERSONALIZATION_DATA_BLOCK* pData);

// The general form of the block operations for any file of the table, at offset 0.
BOOLEAN H_NVRAM_bReadBlock(NVRAM_FILENAMES_ED eFile, void* pBuffer, U32 u32Size);
BOOLEAN H_NVRAM_bWriteBlock(NVRAM_FILENAMES_ED eFile, const void* pBuffer, U32 u32Size);

// Writes the changed slots out: "nvr_entries.dat" then "nvr_statbit.dat", each replaced
// whole (temporary file, flush, rename, folder flush), then the identity file when an
// identity value changed (a failure there is logged and tried again at the next write-back,
// and does not fail this one). TRUE when nothing was pending or both
// files are in place; FALSE (errno set, H_NVRAM_nFault) when a write failed, the changes
// then stay pending in memory. Nothing is written while the files could not be read, nor
// after H_NVRAM_bScratchNVR until H_NVRAM_vCloseAll.
BOOLEAN H_NVRAM_bFlashWriteBack();
void H_NVRAM_vFlashWriteBack();

// When the id's slot holds a value, writes it into the data store at priority 2.
void H_NVRAM_vVersionChangeFindAndSave(FOURCHARID id);

// With both guard codes: deletes the four files and recreates the directories; TRUE.
// The settings in memory stay as they were, and nothing reaches the files again until
// H_NVRAM_vCloseAll. Wrong codes: FALSE, nothing done.
BOOLEAN H_NVRAM_bScratchNVR(U32 u32Code1, U32 u32Code2);

// Writes pending changes out, then forgets the settings in memory, so that the next access
// loads the files afresh.
void H_NVRAM_vCloseAll();
