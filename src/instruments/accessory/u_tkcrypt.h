// Payload cipher of the link to the maker's trolling-motor remote: a 256-bit authentication
// key and a 128-bit data key, cipher-block chaining over whole blocks, the 48-byte
// authentication record, challenge responses, and the hooks of an enciphering wrapper type of
// the generic message layer.
//
// The authentication key is derived from an initialiser by a sequence of byte XOR steps; both
// are key material shared with the peer and come from the accessory key file ("accessory.keys"
// in the data directory, the file of the challenge-response pairs), never from the program:
//   trovik-auth-init <64 hexadecimal digits>     the 32-byte initialiser, once
//   trovik-auth-xor <into> <from>                key[into % 32] ^= key[from % 32], in order
// Nothing read from the file, no key, challenge or response is ever logged.
//
// The chaining is CBC with an all-zero initial vector, as the peer speaks it. The module state
// has no lock: key changes and serialising belong to one task (or to a lock of the caller's).
#pragma once

#include "instruments/accessory/g_datatype.h"
#include "system/types.h"

// The authentication record, enciphered as three chained blocks.
typedef struct _TKCRYPT_AUTH {
  U8 au8Random[16];  // a random block
  U8 au8Key[16];     // a key
  U8 au8Chal[16];    // a challenge
} TKCRYPT_AUTH;

inline constexpr int U_TKCRYPT_BLOCK = 16;

// Error values of the serialising hooks.
inline constexpr int U_TKCRYPT_ERR_RECORD = -1;     // not whole blocks, too short, bad length field
inline constexpr int U_TKCRYPT_ERR_NO_MEMORY = -3;  // no block for the record
inline constexpr int U_TKCRYPT_ERR_BUFFER = -10;    // the caller's buffer is smaller than the record

// Builds the authentication key from the default key file and sets up its two AES-256
// schedules. Without a usable initialiser in the file the key stays unset (logged).
void U_TKCRYPT_vInit();

// As U_TKCRYPT_vInit from the given key file; FALSE (and the key unset) when the file cannot be
// read or its authentication lines are missing or malformed. The log names the file and line.
BOOLEAN U_TKCRYPT_bInitFromFile(const char* pcPath);

// TRUE once an authentication key is set up.
BOOLEAN U_TKCRYPT_bAuthKeyReady();

// Sets the 16-byte data key (both AES-128 schedules).
void U_TKCRYPT_vSetDataKey(U8* au8DataKey);

// Copies 16 bytes into the start vector of the enciphered records.
void U_TKCRYPT_vSetIVector(U8* pIVector);

// Enciphers / deciphers u32DataLen bytes in place by cipher-block chaining with the schedule
// given (all-zero initial vector). The length must be a multiple of 16: any other length is
// refused (logged) and the buffer left as it is.
void U_TKCRYPT_vChainEncrypt(void* pvData, U32 u32DataLen, U32* pu32RoundKey, int nRounds);
void U_TKCRYPT_vChainDecrypt(void* pvData, U32 u32DataLen, U32* pu32RoundKey, int nRounds);

// Chains the 48-byte record in place with the authentication key. With no key set up, the
// record is zeroed (so nothing of it goes out in the clear) and the fault logged.
void U_TKCRYPT_vEncryptAuth(TKCRYPT_AUTH* pChal);
void U_TKCRYPT_vDecryptAuth(TKCRYPT_AUTH* pChal);

// The 16-byte response to a 16-byte challenge: the challenge enciphered with the data key.
// With no data key set the response is zeroed and the fault logged.
void U_TKCRYPT_vCalculateResponse(U8* pu8Resp, U8* pu8Chal);

// Serialising hook of the wrapper type: the enciphered record of the payload (16-byte start
// vector advanced by 11 in its first little-endian word, 16-bit little-endian payload length,
// payload, start-vector filler up to a whole number of blocks). Returns the record length, or
// U_TKCRYPT_ERR_BUFFER, U_TKCRYPT_ERR_NO_MEMORY, a payload hook's negative result, or -1 for a
// payload longer than 65,535 bytes, a payload hook writing more than its length, no data key
// or no payload type. With *ppvSerialized none the record comes from the memory partitions.
int U_TKCRYPT_nGmsgSerializer(void* pvStruct, void** ppvSerialized, int* pnRemaining, int* pnSize,
                              const G_DATA_TYPE* pDataType);

// Deserialising hook: *pnRemaining is the record length (a multiple of 16, at least 32). The
// record is deciphered in place and the payload handed to the payload type's deserialiser,
// whose result is returned; -1 for a bad record, no data key or no payload type.
int U_TKCRYPT_nGmsgDeserializer(void** ppvStruct, void* pvSerialized, int* pnRemaining, int* pnSize,
                                const G_DATA_TYPE* pDataType);

// The payload type's pfDeallocate with the same arguments; -1 without a payload type.
int U_TKCRYPT_nGmsgDeallocator(void* pvStruct, BOOLEAN bTypeAllocated, const G_DATA_TYPE* pDataType);

// -1: the enciphered length is known only by serialising.
int U_TKCRYPT_nGmsgLength(void* pvStruct, const G_DATA_TYPE* pDataType);

// -1: the record has no alignment of its own.
int U_TKCRYPT_nGmsgAlignment(ALIGN_TYPE eAlignType, const G_DATA_TYPE* pDataType);
