// Hexadecimal text of the PC link: bytes to upper-case digit pairs and back. Pure functions,
// any thread.
#pragma once

#include "system/types.h"

// Writes 2 x u32Count characters, each input byte as two upper-case digits, high nibble first;
// no terminator.
void U_HEX_v2ASCII(const U8* u8Input, U8* u8Output, U32 u32Count);

// Reads 2 x u32Count characters and writes u32Count bytes, each from two digits, high nibble
// first: up to "9" a character counts as (character - 48), above "9" as (its upper-case form -
// 55), so "0"-"9" give 0-9 and "A"-"F" or "a"-"f" 10-15. Other characters are converted by the
// same rules without complaint: callers that need valid digits check them first.
void U_HEX_v2Hex(const U8* pInput, U8* pOutput, U32 u32Count);

// TRUE when the u32Count characters are all hexadecimal digits (either case).
BOOLEAN U_HEX_bIsHex(const U8* pInput, U32 u32Count);
