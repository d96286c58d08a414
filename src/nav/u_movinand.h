// Base-map state of the unit's internal flash: which factory base-map set it carries, read
// once from its signature file; and the parsing of the base-map instruction file of an SD
// card used by the service update.
#pragma once

#include "graphics/g_bitmap.h"
#include "screen/t_view.h"
#include "system/types.h"

typedef enum tag_MOVINAND_STATE : U32 {
  MOVINAND_STATE_BLANK = 1,
  MOVINAND_STATE_INCOMPLETE = 2,
  MOVINAND_STATE_TERROLIN = 3,
  MOVINAND_STATE_ZID = 4,
  MOVINAND_STATE_BATHYRA = 5,
} MOVINAND_STATE;

typedef enum tag_MOVINAND_METHOD : U32 {
  MOVINAND_METHOD_UNDEFINED = 0,
  MOVINAND_METHOD_COPY = 1,
  MOVINAND_METHOD_COMPARE = 2,
  MOVINAND_METHOD_IMAGE = 3,
} MOVINAND_METHOD;

// An instruction file's content; the strings are allocated (H_MEMORY) by the parser and
// freed by the user of the record.
typedef struct tag_MOVINAND_INF_DATA {
  char* pFileName;
  char* pSignature;
  MOVINAND_METHOD eMethod;
} MOVINAND_INF_DATA;

// The base-map state of flash unit u32DeviceId (callers pass 0): read from the first 25
// bytes of its "movinand.sig" on the first call (blank when there is none), then cached
// for the run whatever the argument.
MOVINAND_STATE U_MOVINAND_eGetMovinandState(U32 u32DeviceId);
// For tests: the next U_MOVINAND_eGetMovinandState reads the signature again, as the first
// call of a run does.
void U_MOVINAND_vForgetStateForTests(void);

// The plain-ASCII text of a state; states outside 2..5 give the text of state 1.
const char* U_MOVINAND_pcGetMovinandStateText(U32 eState);

// The value of "KEY = value" in the line when the trimmed text before the first "=" equals
// pKey exactly: a new text (H_MEMORY) with the trimmed value. NULL when the line does not
// hold the key or the value is empty.
char* U_MOVINAND_psParseMovinandInfLine(const char* pLine, const char* pKey);

// Reads an instruction file (its first 512 bytes, at most 10 lines; the first line that
// holds a key wins): TRUE when FILE, METHOD (COPY, COMPARE or IMAGE in any case) and
// SIGNATURE are all present; the record then holds them. FALSE otherwise, with the record's
// strings freed and NULL.
BOOLEAN U_MOVINAND_bParseMovinandInf(const char* pMovinandInf, MOVINAND_INF_DATA* pInfData);

// TRUE when the name may be joined to a card directory: not empty, no "/" and not "." or
// "..", so the joined path stays inside the card's own folder.
BOOLEAN U_MOVINAND_bIsPlainFileName(const char* pcName);

// ---- The service update of the base-map set between an SD card and the internal flash
// (whose raw content is platform/plat_movinand.h). No operation of the running system
// starts it.

// The service screen's draw callback: the whole bitmap in colour 0x2080 and the progress
// line as a centred dialog.
void U_MOVINAND_vDrawProgressScreen(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);

// Compares every file below the first directory with the file of the same relative path
// below the second, 1 MiB at a time with the progress line, sub-directories recursively
// (symbolic links are passed over). TRUE when all match; otherwise FALSE with the result
// text saying why. Files only in the second directory are not noticed.
BOOLEAN U_MOVINAND_bCompareDirectory(const char* pDirName1, const char* pDirName2);

// Steps 1 to 3 of an update: reads the instruction file of card numID and decides whether
// it acts (COPY when the flash's set differs from the card's signature, COMPARE and IMAGE
// when it is the same). An instruction whose FILE is not a plain file name is refused.
// TRUE with the record filled (the caller frees its strings with
// U_MOVINAND_vFreeInfData); FALSE with nothing held.
BOOLEAN U_MOVINAND_bCheckUpdate(int numID, MOVINAND_INF_DATA* pInfData);
void U_MOVINAND_vFreeInfData(MOVINAND_INF_DATA* pInfData);

// The compare, image or copy of an update that acts, between the card's FILE and the flash:
// TRUE on success. The result text says what was done or what failed.
BOOLEAN U_MOVINAND_bCarryOutUpdate(int numID, const MOVINAND_INF_DATA* pInfData);

// The service update from SD card unit numID: FALSE when it does not act. When it acts it
// takes the unit over (other tasks shut down, the run state 12, its own screen), carries
// the update out and shows "DONE: ..." or "ERROR: ..." for 10 s; then a copy resets the
// program, and a compare or image keeps showing the result until the unit is switched off.
BOOLEAN U_MOVINAND_bUpdateMoviNAND(int numID);

// The progress line and the result text of the service update (at most 99 characters).
const char* U_MOVINAND_pcGetProgressText(void);
const char* U_MOVINAND_pcGetResultText(void);
