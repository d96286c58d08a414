// Payload cipher of the remote link: key set-up from the accessory key file, chaining, the
// authentication record and the enciphering wrapper's hooks. Runs on the caller's task; the
// module state has no lock (one task owns key changes and serialising).
#include "instruments/accessory/u_tkcrypt.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "instruments/accessory/u_aes.h"
#include "instruments/accessory/u_authentication.h"
#include "platform/plat_fs.h"
#include "system/lm_log.h"
#include "tasklayer/h_memory.h"

namespace {

constexpr int AUTH_KEY_BYTES = 32;
constexpr int DATA_KEY_BITS = 128;
constexpr int AUTH_KEY_BITS = 256;
constexpr int RECORD_HEADER = 18;  // start vector and the 16-bit payload length
constexpr U32 IV_STEP = 11;        // advance of the start vector per record
constexpr int MAX_PAYLOAD = 0xFFFF;

U32 s_au32AuthEncryptRkey[U_AES_MAX_SCHEDULE_WORDS];
U32 s_au32AuthDecryptRkey[U_AES_MAX_SCHEDULE_WORDS];
// Zero doubles as the "no key" mark that U_TKCRYPT_bAuthKeyReady and both record functions test,
// so it may be non-zero only while both schedules above hold a complete key.
int s_nAuthRounds = 0;  // 14 once the key is set up
U32 s_au32DataEncryptRkey[44];
U32 s_au32DataDecryptRkey[44];
int s_nDataRounds = 0;  // 10 once a data key is set
U8 s_au8IVector[U_TKCRYPT_BLOCK];

// Overwrites key material so that the compiler cannot drop the stores.
void s_vWipe(void* pv, size_t n) {
  volatile U8* p = static_cast<volatile U8*>(pv);
  while (n-- > 0) *p++ = 0;
}

int s_nHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A position of an XOR step: a decimal number without sign.
bool s_bPosition(const std::string& field, unsigned* pu) {
  // At most nine digits keep the value at or below 999,999,999, so the sum below cannot overflow
  // 32 bits.
  if (field.empty() || field.size() > 9) return false;
  unsigned v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  *pu = v;
  return true;
}

// Reads the initialiser and applies the XOR steps below it in file order. Pair lines and
// comments belong to the challenge-response and are skipped.
bool s_bDeriveAuthKey(const char* pcPath, U8 au8Key[AUTH_KEY_BYTES]) {
  FILE* f = PLAT_fopen(pcPath, "r");
  if (f == nullptr) {
    log_me("accessory keys: cannot read %s", pcPath);
    return false;
  }
  bool bOk = true;
  bool bInit = false;
  char acLine[256];
  int nLine = 0;
  while (bOk && std::fgets(acLine, sizeof acLine, f) != nullptr) {
    ++nLine;
    std::string line(acLine);
    // A line longer than 255 characters arrives in pieces; only a piece with its newline, or the
    // last line of the file, counts as whole.
    const bool bWhole = line.find('\n') != std::string::npos || std::feof(f);
    std::istringstream in(line);
    std::string keyword;
    in >> keyword;
    if (keyword != "trovik-auth-init" && keyword != "trovik-auth-xor") {
      // Other lines (pairs, comments) are read by their own module; skip the rest of a long one.
      while (!bWhole && std::fgets(acLine, sizeof acLine, f) != nullptr && std::strchr(acLine, '\n') == nullptr) {
      }
      continue;
    }
    std::string a, b, rest;
    in >> a >> b >> rest;
    // A cut authentication line fails the whole file, since its fields may be incomplete.
    if (!bWhole) {
      bOk = false;
    } else if (keyword == "trovik-auth-init") {
      // A second initialiser is refused too, as it would discard the steps already applied. The
      // size test also keeps the index 2 * i + 1 (63 at most) inside a.
      bOk = !bInit && a.size() == 2 * AUTH_KEY_BYTES && b.empty();
      for (int i = 0; bOk && i < AUTH_KEY_BYTES; ++i) {
        const int hi = s_nHexDigit(a[static_cast<size_t>(2 * i)]);
        const int lo = s_nHexDigit(a[static_cast<size_t>(2 * i + 1)]);
        bOk = hi >= 0 && lo >= 0;
        if (bOk) au8Key[i] = static_cast<U8>(hi << 4 | lo);
      }
      bInit = bOk;
    } else {
      // A step needs the initialiser above it.
      unsigned into = 0, from = 0;
      bOk = bInit && s_bPosition(a, &into) && s_bPosition(b, &from) && rest.empty();
      // Positions wrap at 32: the step "33 2" XORs key[2] into key[1]. Each step sees the bytes as
      // the steps above left them, so reordering the lines of the file can change the key.
      if (bOk) au8Key[into % AUTH_KEY_BYTES] ^= au8Key[from % AUTH_KEY_BYTES];
    }
    s_vWipe(acLine, sizeof acLine);
    s_vWipe(line.data(), line.size());
    s_vWipe(a.data(), a.size());
    if (!bOk) log_me("accessory keys: %s line %d is not a usable authentication line", pcPath, nLine);
  }
  std::fclose(f);
  // A file with no authentication line at all passes the loop without an error, so the missing
  // initialiser has to be caught here.
  if (bOk && !bInit) {
    log_me("accessory keys: %s has no authentication initialiser", pcPath);
    bOk = false;
  }
  return bOk;
}

void s_vXorBlock(U8* pDst, const U8* pSrc) {
  for (int i = 0; i < U_TKCRYPT_BLOCK; ++i) pDst[i] ^= pSrc[i];
}

// Length 0 passes, and the chaining loops then do nothing. 40 bytes are refused, since 40 % 16 is
// 8.
bool s_bWholeBlocks(U32 u32DataLen, const char* pcWhat) {
  if (u32DataLen % U_TKCRYPT_BLOCK == 0) return true;
  log_me("tkcrypt: %s of %u bytes refused: not whole blocks", pcWhat, static_cast<unsigned>(u32DataLen));
  return false;
}

// The wrapper type carries its payload type as the first entry of DataTypes. Null comes back for a
// missing wrapper, list or entry, so the hooks need one test for all three.
const G_DATA_TYPE* s_pPayloadType(const G_DATA_TYPE* pDataType) {
  if (pDataType == nullptr || pDataType->DataTypes == nullptr) return nullptr;
  return pDataType->DataTypes[0];
}

void s_vPutU16(U8* p, U32 v) {
  p[0] = static_cast<U8>(v);
  p[1] = static_cast<U8>(v >> 8);
}

// The first 32-bit word of the start vector, little-endian, advanced by the record step.
void s_vAdvanceIVector() {
  // The sum wraps at 2^32 and does not carry into byte 4: FA 00 00 00 becomes 05 01 00 00, and FF
  // FF FF FF becomes 0A 00 00 00.
  U32 w = static_cast<U32>(s_au8IVector[0]) | static_cast<U32>(s_au8IVector[1]) << 8 |
          static_cast<U32>(s_au8IVector[2]) << 16 | static_cast<U32>(s_au8IVector[3]) << 24;
  w += IV_STEP;
  for (int i = 0; i < 4; ++i) s_au8IVector[i] = static_cast<U8>(w >> (8 * i));
}

}  // namespace

BOOLEAN U_TKCRYPT_bInitFromFile(const char* pcPath) {
  // The old key goes first, so a failure below leaves no key rather than the earlier one.
  s_vWipe(s_au32AuthEncryptRkey, sizeof s_au32AuthEncryptRkey);
  s_vWipe(s_au32AuthDecryptRkey, sizeof s_au32AuthDecryptRkey);
  s_nAuthRounds = 0;
  if (pcPath == nullptr) return FALSE;
  U8 au8Key[AUTH_KEY_BYTES] = {};
  const bool bOk = s_bDeriveAuthKey(pcPath, au8Key);
  if (bOk) {
    U_AES_nSetupEncrypt(s_au32AuthEncryptRkey, au8Key, AUTH_KEY_BITS);
    // Storing the round count is what makes the key usable, so it is taken from the second set-up
    // call, when both schedules are written.
    s_nAuthRounds = U_AES_nSetupDecrypt(s_au32AuthDecryptRkey, au8Key, AUTH_KEY_BITS);
  }
  s_vWipe(au8Key, sizeof au8Key);
  return bOk ? TRUE : FALSE;
}

void U_TKCRYPT_vInit() { U_TKCRYPT_bInitFromFile(U_AUTHENTICATION_sDefaultKeyFile().c_str()); }

BOOLEAN U_TKCRYPT_bAuthKeyReady() { return s_nAuthRounds != 0 ? TRUE : FALSE; }

void U_TKCRYPT_vSetDataKey(U8* au8DataKey) {
  if (au8DataKey == nullptr) return;
  U_AES_nSetupEncrypt(s_au32DataEncryptRkey, au8DataKey, DATA_KEY_BITS);
  s_nDataRounds = U_AES_nSetupDecrypt(s_au32DataDecryptRkey, au8DataKey, DATA_KEY_BITS);
}

void U_TKCRYPT_vSetIVector(U8* pIVector) {
  if (pIVector != nullptr) std::memcpy(s_au8IVector, pIVector, sizeof s_au8IVector);
}

void U_TKCRYPT_vChainEncrypt(void* pvData, U32 u32DataLen, U32* pu32RoundKey, int nRounds) {
  if (pvData == nullptr || pu32RoundKey == nullptr || !s_bWholeBlocks(u32DataLen, "chaining")) return;
  auto* p = static_cast<U8*>(pvData);
  const U32 nBlocks = u32DataLen / U_TKCRYPT_BLOCK;
  for (U32 i = 0; i < nBlocks; ++i) {
    U8* block = p + i * U_TKCRYPT_BLOCK;
    // The block before is already enciphered in place, which is what chaining needs, so this loop
    // must run upwards. Block 0 has no XOR because its predecessor counts as all zeros.
    if (i > 0) s_vXorBlock(block, block - U_TKCRYPT_BLOCK);
    U_AES_vEncrypt(pu32RoundKey, nRounds, block, block);
  }
}

void U_TKCRYPT_vChainDecrypt(void* pvData, U32 u32DataLen, U32* pu32RoundKey, int nRounds) {
  if (pvData == nullptr || pu32RoundKey == nullptr || !s_bWholeBlocks(u32DataLen, "unchaining")) return;
  auto* p = static_cast<U8*>(pvData);
  // From the last block down, so that the block before is still enciphered.
  for (U32 i = u32DataLen / U_TKCRYPT_BLOCK; i-- > 0;) {
    U8* block = p + i * U_TKCRYPT_BLOCK;
    U_AES_vDecrypt(pu32RoundKey, nRounds, block, block);
    if (i > 0) s_vXorBlock(block, block - U_TKCRYPT_BLOCK);
  }
}

void U_TKCRYPT_vEncryptAuth(TKCRYPT_AUTH* pChal) {
  if (pChal == nullptr) return;
  if (s_nAuthRounds == 0) {
    log_me("tkcrypt: no authentication key; the record is cleared");
    s_vWipe(pChal, sizeof *pChal);
    return;
  }
  U_TKCRYPT_vChainEncrypt(pChal, sizeof *pChal, s_au32AuthEncryptRkey, s_nAuthRounds);
}

void U_TKCRYPT_vDecryptAuth(TKCRYPT_AUTH* pChal) {
  if (pChal == nullptr) return;
  if (s_nAuthRounds == 0) {
    log_me("tkcrypt: no authentication key; the record is cleared");
    s_vWipe(pChal, sizeof *pChal);
    return;
  }
  U_TKCRYPT_vChainDecrypt(pChal, sizeof *pChal, s_au32AuthDecryptRkey, s_nAuthRounds);
}

void U_TKCRYPT_vCalculateResponse(U8* pu8Resp, U8* pu8Chal) {
  if (pu8Resp == nullptr || pu8Chal == nullptr) return;
  if (s_nDataRounds == 0) {
    log_me("tkcrypt: no data key; the response is cleared");
    s_vWipe(pu8Resp, U_TKCRYPT_BLOCK);
    return;
  }
  U_AES_vEncrypt(s_au32DataEncryptRkey, s_nDataRounds, pu8Chal, pu8Resp);
}

int U_TKCRYPT_nGmsgSerializer(void* pvStruct, void** ppvSerialized, int* pnRemaining, int* pnSize,
                              const G_DATA_TYPE* pDataType) {
  const G_DATA_TYPE* pPayload = s_pPayloadType(pDataType);
  if (pPayload == nullptr || pPayload->pfLength == nullptr || pPayload->pfSerialize == nullptr ||
      ppvSerialized == nullptr || pnRemaining == nullptr || pnSize == nullptr || s_nDataRounds == 0) {
    return U_TKCRYPT_ERR_RECORD;
  }
  // The record cannot be sized without this length. A payload type whose length hook gives a
  // negative value, as U_TKCRYPT_nGmsgLength does, cannot be wrapped, and that value goes back to
  // the caller.
  const int n = pPayload->pfLength(pvStruct, pPayload);
  if (n < 0) return n;
  if (n > MAX_PAYLOAD) return U_TKCRYPT_ERR_RECORD;  // the length field has 16 bits
  // Header plus payload, rounded up to whole blocks (18 + n + 15): n = 0 and n = 14 give 32, n =
  // 15 gives 48.
  const int nRecord = (n + 33) / U_TKCRYPT_BLOCK * U_TKCRYPT_BLOCK;

  // Only a block allocated here is released when the payload hook fails; a buffer passed in stays
  // with the caller.
  bool bAllocated = false;
  if (*ppvSerialized != nullptr) {
    if (*pnRemaining < nRecord) return U_TKCRYPT_ERR_BUFFER;
  } else {
    void* pv = H_MEMORY_pvMallocNoWait(static_cast<size_t>(nRecord));
    if (pv == nullptr) return U_TKCRYPT_ERR_NO_MEMORY;
    std::memset(pv, 0, static_cast<size_t>(nRecord));
    *ppvSerialized = pv;
    *pnRemaining = nRecord;
    *pnSize = 0;
    bAllocated = true;
  }
  auto* pRecord = static_cast<U8*>(*ppvSerialized);
  // The filler is laid down before the payload, which then overwrites its start. Behind n payload
  // bytes at most 15 bytes are left, so one block of filler covers them. It is the start vector as
  // it was before the advance below.
  std::memcpy(pRecord + nRecord - U_TKCRYPT_BLOCK, s_au8IVector, U_TKCRYPT_BLOCK);

  void* pvPayload = pRecord + RECORD_HEADER;
  int nRemaining = n;
  int nSize = 0;
  // pvPayload points into the record, so the payload is written in place, with room for exactly n
  // bytes. The local counters keep the caller's own counts untouched by the payload hook.
  const int nWritten = pPayload->pfSerialize(pvStruct, &pvPayload, &nRemaining, &nSize, pPayload);
  if (nWritten < 0 || nWritten > n) {
    if (bAllocated) {
      H_MEMORY_vFree(*ppvSerialized);
      *ppvSerialized = nullptr;
      *pnRemaining = 0;
    }
    return nWritten < 0 ? nWritten : U_TKCRYPT_ERR_RECORD;
  }
  // Advanced only after the payload hook has succeeded, so a failed call uses up no start vector.
  // The new value fills the first block, and chaining carries its change into the blocks after it.
  s_vAdvanceIVector();
  std::memcpy(pRecord, s_au8IVector, U_TKCRYPT_BLOCK);
  s_vPutU16(pRecord + U_TKCRYPT_BLOCK, static_cast<U32>(nWritten));
  U_TKCRYPT_vChainEncrypt(pRecord, static_cast<U32>(nRecord), s_au32DataEncryptRkey, s_nDataRounds);
  *pnSize = nRecord;
  return nRecord;
}

int U_TKCRYPT_nGmsgDeserializer(void** ppvStruct, void* pvSerialized, int* pnRemaining, int* pnSize,
                                const G_DATA_TYPE* pDataType) {
  const G_DATA_TYPE* pPayload = s_pPayloadType(pDataType);
  if (pPayload == nullptr || pPayload->pfDeserialize == nullptr || pvSerialized == nullptr ||
      pnRemaining == nullptr || s_nDataRounds == 0) {
    return U_TKCRYPT_ERR_RECORD;
  }
  const int nRecord = *pnRemaining;
  // 32 is the smallest record the serialiser makes. The test also refuses a negative length before
  // the cast to U32 below.
  if (nRecord < 2 * U_TKCRYPT_BLOCK || nRecord % U_TKCRYPT_BLOCK != 0) return U_TKCRYPT_ERR_RECORD;
  auto* pRecord = static_cast<U8*>(pvSerialized);
  // Deciphering overwrites the caller's buffer even when the length test below then fails, so the
  // same buffer cannot be passed in a second time.
  U_TKCRYPT_vChainDecrypt(pRecord, static_cast<U32>(nRecord), s_au32DataDecryptRkey, s_nDataRounds);
  const int nLength = pRecord[U_TKCRYPT_BLOCK] | pRecord[U_TKCRYPT_BLOCK + 1] << 8;
  // A 32-byte record may claim up to 14 payload bytes; 15 is refused, so the payload's
  // deserialiser is not told of bytes beyond the record.
  if (nLength > nRecord - RECORD_HEADER) return U_TKCRYPT_ERR_RECORD;
  *pnRemaining = nLength;
  return pPayload->pfDeserialize(ppvStruct, pRecord + RECORD_HEADER, pnRemaining, pnSize, pPayload);
}

int U_TKCRYPT_nGmsgDeallocator(void* pvStruct, BOOLEAN bTypeAllocated, const G_DATA_TYPE* pDataType) {
  const G_DATA_TYPE* pPayload = s_pPayloadType(pDataType);
  if (pPayload == nullptr || pPayload->pfDeallocate == nullptr) return -1;
  return pPayload->pfDeallocate(pvStruct, bTypeAllocated, pPayload);
}

int U_TKCRYPT_nGmsgLength(void*, const G_DATA_TYPE*) { return -1; }

int U_TKCRYPT_nGmsgAlignment(ALIGN_TYPE, const G_DATA_TYPE*) { return -1; }
