// AES block cipher (FIPS-197) in its table-driven form, for 128-, 192- and 256-bit keys.
// A key schedule is 4 x (rounds + 1) U32 round-key words (44, 52 or 60), key bytes read
// most significant byte first; enciphering and deciphering need schedules of their own.
// No state of its own: callable from any thread.
#pragma once

#include <array>

#include "system/types.h"

// Round-key words a schedule of the largest key needs.
inline constexpr int U_AES_MAX_SCHEDULE_WORDS = 60;

// The lookup tables: round functions combining the S-box and MixColumns (Te0..Te3), their
// inverses (Td0..Td3), the S-box and its inverse in every byte (Te4, Td4), round constants.
// Each byte of a word is one row of the state column, the first row in the top byte.
extern const std::array<U32, 256> Te0, Te1, Te2, Te3, Te4;
extern const std::array<U32, 256> Td0, Td1, Td2, Td3, Td4;
extern const std::array<U32, 10> rcon;

// Expands the key into the encryption schedule rk and returns the number of rounds: 10, 12
// or 14 for keybits 128, 192 or 256. Any other keybits returns 0 and leaves rk unusable.
int U_AES_nSetupEncrypt(U32* rk, const U8* key, int keybits);

// Builds the decryption schedule of the equivalent inverse cipher (round keys reversed, the
// inner ones passed through InvMixColumns); returns the number of rounds, or 0 as above.
int U_AES_nSetupDecrypt(U32* rk, const U8* key, int keybits);

// Enciphers / deciphers one 16-byte block. Input and output may be the same buffer.
void U_AES_vEncrypt(const U32* rk, int nrounds, const U8* plaintext, U8* ciphertext);
void U_AES_vDecrypt(const U32* rk, int nrounds, const U8* ciphertext, U8* plaintext);
