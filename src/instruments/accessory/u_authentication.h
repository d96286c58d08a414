// Accessory challenge-response: the unit proves it holds the private key of one of ten key
// pairs. The accessory sends a value enciphered with pair k's public key and k; the unit
// answers with the deciphered value. The pairs are key material and are never built into the
// program: they are read from a key file of their own, and neither they nor the file's lines
// are ever logged.
//
// Key file: text, one pair per line "k e n d" (decimal: index 0..9, public exponent, modulus,
// private exponent); blank lines, lines starting with "#" and lines starting with a letter
// (keyword lines of other key material, see u_tkcrypt.h) are skipped. All ten indices must
// be present once; each modulus must lie in 3..2^32-1 (so that 64-bit products stay exact) and
// the pair must encipher and decipher a few probe values back to themselves.
//
// Result arrays come from the C heap; the caller releases them with free. The operations can
// run on any thread (the key tables are guarded by a lock of this module).
#pragma once

#include <string>

#include "system/types.h"

typedef struct _RSA_PublicKey {
  U64 e;  // public exponent
  U64 n;  // modulus
} RSA_PublicKey;

typedef struct _RSA_PrivateKey {
  U64 e;  // public exponent
  U64 n;  // modulus
  U64 d;  // private exponent
} RSA_PrivateKey;

// Number of key pairs; the key index of the operations is 0 to 9.
inline constexpr int U_AUTHENTICATION_KEY_COUNT = 10;

// The key file read when no pair has been loaded yet: "accessory.keys" in the data directory.
std::string U_AUTHENTICATION_sDefaultKeyFile();

// Reads the ten pairs from the key file, replacing any loaded before. FALSE (and the pairs
// loaded before kept) when the file cannot be read or any line or pair is unusable; the log
// gets the file name and the line number, never a value.
BOOLEAN U_AUTHENTICATION_bLoadKeys(const char* pcPath);

// Forgets the loaded pairs (the next operation reads the default key file again).
void U_AUTHENTICATION_vForgetKeys();

// size random challenge values for pair key, each uniform below the pair's modulus, drawn
// from the kernel's random source. None for a key outside 0..9, a size below 1, no usable
// key file, a failing random source or no memory.
U64* U_AUTHENTICATION_ullGetRandomPlaintext(int key, int size);

// size values, element i = plaintext[i] ^ e mod n of pair key. None as above, or for a null
// input array.
U64* U_AUTHENTICATION_ullConvertToCiphertext(int key, int size, const U64* plaintext);

// size values, element i = ciphertext[i] ^ d mod n of pair key. None as above.
U64* U_AUTHENTICATION_ullConvertToPlaintext(int key, int size, const U64* ciphertext);
