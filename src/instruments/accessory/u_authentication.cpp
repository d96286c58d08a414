// Accessory challenge-response: key pairs from the key file, random challenge values, and the
// enciphering and deciphering of challenge arrays. Runs on the caller's thread.
#include "instruments/accessory/u_authentication.h"

#include <sys/random.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "instruments/accessory/u_modularmath.h"
#include "platform/plat_fs.h"
#include "system/l_utils.h"
#include "system/lm_log.h"

namespace {

struct KeyTables {
  std::array<RSA_PublicKey, U_AUTHENTICATION_KEY_COUNT> pub{};
  std::array<RSA_PrivateKey, U_AUTHENTICATION_KEY_COUNT> priv{};
};

std::mutex s_keyLock;  // guards the three below
KeyTables s_keys;
bool s_bLoaded = false;
bool s_bDefaultTried = false;  // the default file is tried once until keys are forgotten

// TRUE when the pair enciphers and deciphers probe values back to themselves.
bool s_bPairWorks(const RSA_PrivateKey& k) {
  const U64 probes[] = {2, 3, k.n / 2 + 1, k.n - 2};
  for (U64 x : probes) {
    const U64 c = U_MODULARMATH_ullFastModularExponentiate(x, k.e, k.n);
    if (U_MODULARMATH_ullFastModularExponentiate(c, k.d, k.n) != x) return false;
  }
  return true;
}

// Reads one "k e n d" line; FALSE when it is not four decimal numbers or the pair is unusable.
bool s_bParseLine(const std::string& line, int* pnIndex, RSA_PrivateKey* pKey) {
  std::istringstream in(line);
  long long k = -1;
  unsigned long long e = 0, n = 0, d = 0;
  std::string rest;
  if (!(in >> k >> e >> n >> d) || (in >> rest)) return false;
  if (k < 0 || k >= U_AUTHENTICATION_KEY_COUNT) return false;
  if (n < 3 || n > 0xFFFFFFFFull || e == 0 || d == 0) return false;
  *pnIndex = static_cast<int>(k);
  *pKey = RSA_PrivateKey{e, n, d};
  return s_bPairWorks(*pKey);
}

bool s_bLoadLocked(const char* pcPath) {
  FILE* f = PLAT_fopen(pcPath, "r");
  if (f == nullptr) {
    log_me("accessory keys: cannot read %s", pcPath);
    return false;
  }
  KeyTables keys;
  std::array<bool, U_AUTHENTICATION_KEY_COUNT> seen{};
  bool bOk = true;
  char acLine[256];
  int nLine = 0;
  while (bOk && std::fgets(acLine, sizeof acLine, f) != nullptr) {
    ++nLine;
    std::string line(acLine);
    if (line.find('\n') == std::string::npos && !std::feof(f)) {
      log_me("accessory keys: %s line %d is too long", pcPath, nLine);
      bOk = false;
      break;
    }
    const size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || line[first] == '#') continue;
    // Lines starting with a keyword hold other key material of the file (the payload
    // cipher's): not ours to read.
    if (std::isalpha(static_cast<unsigned char>(line[first]))) continue;
    int k = 0;
    RSA_PrivateKey key{};
    if (!s_bParseLine(line, &k, &key) || seen[static_cast<size_t>(k)]) {
      log_me("accessory keys: %s line %d is not a usable key pair", pcPath, nLine);
      bOk = false;
      break;
    }
    seen[static_cast<size_t>(k)] = true;
    keys.priv[static_cast<size_t>(k)] = key;
    keys.pub[static_cast<size_t>(k)] = RSA_PublicKey{key.e, key.n};
  }
  std::fclose(f);
  if (bOk) {
    for (bool b : seen) bOk = bOk && b;
    if (!bOk) log_me("accessory keys: %s lacks some of the %d pairs", pcPath, U_AUTHENTICATION_KEY_COUNT);
  }
  if (!bOk) return false;
  s_keys = keys;
  s_bLoaded = true;
  return true;
}

// Copies pair key out of the tables, loading the default key file first when nothing is
// loaded. FALSE for a bad index or when no pairs can be had.
bool s_bGetPair(int key, RSA_PrivateKey* pKey) {
  if (key < 0 || key >= U_AUTHENTICATION_KEY_COUNT) return false;
  std::lock_guard<std::mutex> lock(s_keyLock);
  if (!s_bLoaded && !s_bDefaultTried) {
    s_bDefaultTried = true;
    s_bLoadLocked(U_AUTHENTICATION_sDefaultKeyFile().c_str());
  }
  if (!s_bLoaded) return false;
  *pKey = s_keys.priv[static_cast<size_t>(key)];
  return true;
}

U64* s_pAllocate(int size) {
  if (size < 1) return nullptr;
  return static_cast<U64*>(std::malloc(static_cast<size_t>(size) * sizeof(U64)));
}

// Fills the buffer from the kernel's random source; FALSE when it fails.
bool s_bRandomBytes(void* pv, size_t len) {
  auto* p = static_cast<unsigned char*>(pv);
  while (len > 0) {
    const ssize_t got = getrandom(p, len, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += got;
    len -= static_cast<size_t>(got);
  }
  return true;
}

// One value uniform below n (n >= 1), by rejecting draws from the incomplete top range.
bool s_bUniformBelow(U64 n, U64* pValue) {
  const U64 limit = UINT64_MAX - (UINT64_MAX % n + 1) % n;  // largest multiple of n, minus 1
  for (;;) {
    U64 r = 0;
    if (!s_bRandomBytes(&r, sizeof r)) return false;
    if (r <= limit) {
      *pValue = r % n;
      return true;
    }
  }
}

// Raises each element to exponent e (or d) modulo the pair's modulus.
U64* s_pConvert(int key, int size, const U64* pIn, bool bPrivate) {
  RSA_PrivateKey k{};
  if (pIn == nullptr || size < 1 || !s_bGetPair(key, &k)) return nullptr;
  U64* pOut = s_pAllocate(size);
  if (pOut == nullptr) return nullptr;
  const U64 exponent = bPrivate ? k.d : k.e;
  for (int i = 0; i < size; ++i) pOut[i] = U_MODULARMATH_ullFastModularExponentiate(pIn[i], exponent, k.n);
  return pOut;
}

}  // namespace

std::string U_AUTHENTICATION_sDefaultKeyFile() {
  return std::string(L_UTILS_cpGetPathnamePtr()) + "/accessory.keys";
}

BOOLEAN U_AUTHENTICATION_bLoadKeys(const char* pcPath) {
  if (pcPath == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(s_keyLock);
  return s_bLoadLocked(pcPath) ? TRUE : FALSE;
}

void U_AUTHENTICATION_vForgetKeys() {
  std::lock_guard<std::mutex> lock(s_keyLock);
  s_keys = KeyTables{};
  s_bLoaded = false;
  s_bDefaultTried = false;
}

U64* U_AUTHENTICATION_ullGetRandomPlaintext(int key, int size) {
  RSA_PrivateKey k{};
  if (size < 1 || !s_bGetPair(key, &k)) return nullptr;
  U64* pOut = s_pAllocate(size);
  if (pOut == nullptr) return nullptr;
  for (int i = 0; i < size; ++i) {
    if (!s_bUniformBelow(k.n, &pOut[i])) {
      std::free(pOut);
      return nullptr;
    }
  }
  return pOut;
}

U64* U_AUTHENTICATION_ullConvertToCiphertext(int key, int size, const U64* plaintext) {
  return s_pConvert(key, size, plaintext, false);
}

U64* U_AUTHENTICATION_ullConvertToPlaintext(int key, int size, const U64* ciphertext) {
  return s_pConvert(key, size, ciphertext, true);
}
