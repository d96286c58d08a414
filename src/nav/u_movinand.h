// Base-map state of the unit's internal flash: which factory base-map set it carries, read
// once from its signature file; and the parsing of the base-map instruction file of an SD
// card used by the service update.
#pragma once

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

// The service update from SD card unit numID. Reads and checks the card's instruction file
// and decides whether it would act; this unit has no raw access to the flash content, so it
// never takes the unit over and always returns FALSE.
BOOLEAN U_MOVINAND_bUpdateMoviNAND(int numID);
