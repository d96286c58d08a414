// Path and file-name helpers: the directory of a storage device, a directory joined with a
// file name, and checks and edits of file-name parts. No state; caller's thread.
#pragma once

#include "system/types.h"

// Size of the blocks the built names live in (the caller frees them with H_MEMORY_vFree).
constexpr int U_FILE_NAME_BLOCK = 127;

// The directory of a storage device with its trailing "/", in a new 127-byte block:
// "mmc" -> "/mnt/mmc<u>/"; "mvn" -> "/usr/tessil/" for unit 0, else "/usr/tessil/data<u>/";
// any other word -> "/usr/tessil/<word><u>/" (u: the character '0' + numUnit).
char* U_FILE_psCreateDeviceName(const char* psDevice, int numUnit);

// psDevice (a directory with its trailing "/") followed by psFileName, in a new 127-byte
// block; a longer result is cut to 126 characters.
char* U_FILE_psComposeFileName(const char* psDevice, const char* psFileName);

// Appends "." and the extension to the name, in place (the caller's buffer must hold it).
void U_FILE_vAddExtension(char* pcFileName, const char* pcExtension);

// TRUE when the name ends with "." and the extension, letters compared without regard to
// case; FALSE for an empty extension or a name without room for the dot.
BOOLEAN U_FILE_bCheckExtension(const char* pcFileName, const char* pcExtension);

// Copies the part after the last "/" (the whole name when there is none).
void U_FILE_vIsolateFileName(const char* pcFullName, char* pShortName);

// Cuts a full path down to its device directory, in place: a name not beginning with "/" is
// left alone; a path not under "/mnt" becomes "/"; otherwise the name is cut just after its
// first decimal digit ("/mnt/mmc1/POSDemo.txt" -> "/mnt/mmc1"), or left whole without one.
void U_FILE_vMarkDeviceName(char* pFileName);
