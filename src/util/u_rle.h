// Run-length codecs. In both codes the least frequent symbol of the data is the marker: it
// introduces runs and escapes itself. The nibble code packs 4-bit values two per byte
// (high nibble first) and is decoded value by value while palette icons are drawn; the
// byte code packs 8-bit values. Every routine runs on the caller's thread; the decoder
// state lives in the caller's record.
#pragma once

#include "system/types.h"

// State of a nibble-stream decoder; owned by the caller.
typedef struct tag_NIBBLE_RLE_STATE {
  const U8* pu8Data;     // the byte holding the next symbol
  BOOLEAN bHighNibble;   // TRUE when the next symbol is that byte's high nibble
  U8 u8Marker;           // the marker symbol M
  U8 u8Nibble;           // the last value returned
  int nRepeat;           // further returns of u8Nibble before the stream is read again
} NIBBLE_RLE_STATE;

// Starts decoding the nibble stream at pu8Data: the marker is the high nibble of byte 0,
// the data begin with its low nibble.
void U_RLE_NIBBLE_vInit(NIBBLE_RLE_STATE* pState, const U8* pu8Data);

// Returns the next decoded 4-bit value. The stream has no end mark: the caller knows how
// many values it needs and never asks for more.
U8 U_RLE_NIBBLE_u8GetNext(NIBBLE_RLE_STATE* pState);

// Takes the next run of equal values, at most nMax of them (nMax >= 1): stores the value in
// *pu8Value and returns how many were taken. The same values as that many calls of
// U_RLE_NIBBLE_u8GetNext, without a call per value.
int U_RLE_NIBBLE_nGetRun(NIBBLE_RLE_STATE* pState, U8* pu8Value, int nMax);

// Decodes nLength bytes into pu8Long, each the next value * 16 + the value after it.
// Nothing for nLength <= 0.
void U_RLE_NIBBLE_vDecompress(U8* pu8Long, const U8* pu8Short, int nLength);

// Decodes 2 * nLength values from pu8Short and compares them with the nibbles of the
// nLength bytes of pu8Long; TRUE when all match.
BOOLEAN U_RLE_NIBBLE_bVerify(const U8* pu8Long, const U8* pu8Short, int nLength);

// Encodes the 2 * nLength nibbles of pu8Long into pu8Short (which needs nLength bytes) and
// returns the encoded length in bytes, or -1 when the encoding would not be shorter.
int U_RLE_NIBBLE_nCompress(const U8* pu8Long, U8* pu8Short, int nLength);

// Encodes insize bytes into out and returns the encoded length (0 for empty input). out
// needs insize + 1 bytes plus one for each byte equal to the marker.
U32 U_RLE_Compress(const U8* in, U8* out, U32 insize);

// Decodes the insize-byte stream `in` into out, which the caller sizes for the decoded
// length. Stops at a token cut off by the end of the stream.
void U_RLE_Uncompress(const U8* in, U8* out, U32 insize);
