// AES block cipher: key expansion and one-block enciphering and deciphering through the
// round-function tables. The tables are computed at compile time from the field arithmetic of
// GF(2^8), so no hand-typed constant can be wrong. Runs on the caller's thread.
#include "instruments/accessory/u_aes.h"

namespace {

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr U8 s_u8Mul(U8 a, U8 b) {
  // Shift-and-add without carries: for each set bit of b the matching multiple of a is XORed in.
  // s_u8Mul(0x80, 2) skips bit 0, turns a into 0x1B and returns 0x1B.
  U8 r = 0;
  while (b != 0) {
    if ((b & 1) != 0) r ^= a;
    // A bit pushed out of the byte stands for x^8, which the modulus replaces with 0x1B.
    a = static_cast<U8>((a << 1) ^ ((a & 0x80) != 0 ? 0x1B : 0x00));
    b >>= 1;
  }
  return r;
}

constexpr U8 s_u8Rotl(U8 v, int n) { return static_cast<U8>((v << n) | (v >> (8 - n))); }

struct SBoxes {
  std::array<U8, 256> fwd{};
  std::array<U8, 256> inv{};
};

// The S-box: the multiplicative inverse followed by the affine map. Inverses come from the
// powers of the generator 3 (a^-1 = 3^(255 - log a)), which keeps compile-time work small.
constexpr SBoxes s_makeSBoxes() {
  // power[i] holds 3^i and log is its reverse. log[0] and power[255] stay 0 as fillers and must
  // not be used as real entries.
  std::array<U8, 256> power{}, log{};
  U8 p = 1;
  for (int i = 0; i < 255; ++i) {
    power[static_cast<size_t>(i)] = p;
    log[p] = static_cast<U8>(i);
    p = s_u8Mul(p, 3);
  }
  SBoxes s;
  for (int x = 0; x < 256; ++x) {
    // Zero has no inverse and maps to 0. The % 255 matters for x = 1: its log is 0, and index 255
    // would read the filler instead of power[0] = 1.
    const U8 b = x == 0 ? U8{0} : power[static_cast<size_t>((255 - log[static_cast<size_t>(x)]) % 255)];
    // For x = 1, b is 1 and the rotations XOR to 0x1F, so the entry becomes 0x7C; x = 0 gives
    // 0x63.
    const U8 y = static_cast<U8>(b ^ s_u8Rotl(b, 1) ^ s_u8Rotl(b, 2) ^ s_u8Rotl(b, 3) ^ s_u8Rotl(b, 4) ^ 0x63);
    s.fwd[static_cast<size_t>(x)] = y;
    s.inv[y] = static_cast<U8>(x);
  }
  return s;
}
constexpr SBoxes s_sbox = s_makeSBoxes();

constexpr U32 s_u32Word(U8 b0, U8 b1, U8 b2, U8 b3) {
  return (static_cast<U32>(b0) << 24) | (static_cast<U32>(b1) << 16) | (static_cast<U32>(b2) << 8) | b3;
}

constexpr U32 s_u32Ror8(U32 w) { return (w >> 8) | (w << 24); }

// Column multipliers: MixColumns (2 3 1 1) and InvMixColumns (14 11 13 9), first column.
constexpr std::array<U32, 256> s_makeTe0() {
  std::array<U32, 256> t{};
  for (size_t x = 0; x < 256; ++x) {
    const U8 s = s_sbox.fwd[x];
    // One lookup does SubBytes and one byte's share of MixColumns. For x = 0, s is 0x63 and the
    // word is 0xC66363A5.
    t[x] = s_u32Word(s_u8Mul(s, 2), s, s, s_u8Mul(s, 3));
  }
  return t;
}
constexpr std::array<U32, 256> s_makeTd0() {
  std::array<U32, 256> t{};
  for (size_t x = 0; x < 256; ++x) {
    const U8 s = s_sbox.inv[x];
    t[x] = s_u32Word(s_u8Mul(s, 14), s_u8Mul(s, 9), s_u8Mul(s, 13), s_u8Mul(s, 11));
  }
  return t;
}
// Table k is table 0 rotated right by 8k bits.
constexpr std::array<U32, 256> s_rotated(const std::array<U32, 256>& t0, int k) {
  // A byte in row k needs the same multipliers moved down k rows, which is what the rotation does.
  std::array<U32, 256> t{};
  for (size_t x = 0; x < 256; ++x) {
    U32 w = t0[x];
    for (int i = 0; i < k; ++i) w = s_u32Ror8(w);
    t[x] = w;
  }
  return t;
}
constexpr std::array<U32, 256> s_replicated(const std::array<U8, 256>& box) {
  // With the byte repeated, a mask alone puts the substituted value in any row, without a shift.
  std::array<U32, 256> t{};
  for (size_t x = 0; x < 256; ++x) t[x] = s_u32Word(box[x], box[x], box[x], box[x]);
  return t;
}
// Powers of 2 in the field, in the top byte: 0x01 up to 0x80, then 0x1B and 0x36 after the
// reduction. The 128-bit schedule uses all ten.
constexpr std::array<U32, 10> s_makeRcon() {
  std::array<U32, 10> r{};
  U8 c = 1;
  for (size_t i = 0; i < r.size(); ++i) {
    r[i] = static_cast<U32>(c) << 24;
    c = s_u8Mul(c, 2);
  }
  return r;
}

// The public tables are not constexpr, so the rotated ones are derived from these compile-time
// copies.
constexpr std::array<U32, 256> s_te0 = s_makeTe0();
constexpr std::array<U32, 256> s_td0 = s_makeTd0();

inline U32 s_u32Load(const U8* p) {
  return (static_cast<U32>(p[0]) << 24) | (static_cast<U32>(p[1]) << 16) | (static_cast<U32>(p[2]) << 8) | p[3];
}
inline void s_vStore(U8* p, U32 w) {
  p[0] = static_cast<U8>(w >> 24);
  p[1] = static_cast<U8>(w >> 16);
  p[2] = static_cast<U8>(w >> 8);
  p[3] = static_cast<U8>(w);
}

// Byte 0 is the most significant one: s_u32B(0x11223344, 1) is 0x22.
inline U32 s_u32B(U32 w, int byte) { return (w >> (8 * (3 - byte))) & 0xFF; }

// SubWord: the S-box on each byte.
inline U32 s_u32SubWord(U32 w) {
  return (Te4[s_u32B(w, 0)] & 0xFF000000u) ^ (Te4[s_u32B(w, 1)] & 0x00FF0000u) ^ (Te4[s_u32B(w, 2)] & 0x0000FF00u) ^
         (Te4[s_u32B(w, 3)] & 0x000000FFu);
}

int s_nRounds(int keybits) {
  switch (keybits) {
    case 128: return 10;
    case 192: return 12;
    case 256: return 14;
    default: return 0;
  }
}

}  // namespace

// constinit makes the tables ready before dynamic initialisation runs, so static constructors
// elsewhere can already use them.
constinit const std::array<U32, 256> Te0 = s_te0;
constinit const std::array<U32, 256> Te1 = s_rotated(s_te0, 1);
constinit const std::array<U32, 256> Te2 = s_rotated(s_te0, 2);
constinit const std::array<U32, 256> Te3 = s_rotated(s_te0, 3);
constinit const std::array<U32, 256> Te4 = s_replicated(s_sbox.fwd);
constinit const std::array<U32, 256> Td0 = s_td0;
constinit const std::array<U32, 256> Td1 = s_rotated(s_td0, 1);
constinit const std::array<U32, 256> Td2 = s_rotated(s_td0, 2);
constinit const std::array<U32, 256> Td3 = s_rotated(s_td0, 3);
constinit const std::array<U32, 256> Td4 = s_replicated(s_sbox.inv);
constinit const std::array<U32, 10> rcon = s_makeRcon();

int U_AES_nSetupEncrypt(U32* rk, const U8* key, int keybits) {
  const int nrounds = s_nRounds(keybits);
  // A null pointer is reported like a bad key size, and rk is left untouched.
  if (nrounds == 0 || rk == nullptr || key == nullptr) return 0;
  const int nk = keybits / 32;
  const int total = 4 * (nrounds + 1);
  for (int i = 0; i < nk; ++i) rk[i] = s_u32Load(key + 4 * i);
  for (int i = nk; i < total; ++i) {
    U32 temp = rk[i - 1];
    // The first word of each key-sized group is rotated, substituted and mixed with a round
    // constant. For 128 bits, i = 4 uses rcon[0] and i = 40 uses rcon[9].
    if (i % nk == 0) {
      temp = s_u32SubWord((temp << 8) | (temp >> 24)) ^ rcon[static_cast<size_t>(i / nk - 1)];
    } else if (nk > 6 && i % nk == 4) {
      // Reached for 256-bit keys alone, where nk is 8: an extra substitution halfway through each
      // group.
      temp = s_u32SubWord(temp);
    }
    rk[i] = rk[i - nk] ^ temp;
  }
  return nrounds;
}

int U_AES_nSetupDecrypt(U32* rk, const U8* key, int keybits) {
  const int nrounds = U_AES_nSetupEncrypt(rk, key, keybits);
  if (nrounds == 0) return 0;
  // Round keys swap places as groups of four, keeping the word order inside a group. The round
  // count is even, so the middle key stays put.
  for (int i = 0, j = 4 * nrounds; i < j; i += 4, j -= 4) {
    for (int k = 0; k < 4; ++k) {
      const U32 t = rk[i + k];
      rk[i + k] = rk[j + k];
      rk[j + k] = t;
    }
  }
  // Td0..Td3 of S[b] is InvMixColumns of b in one row.
  for (int i = 4; i < 4 * nrounds; ++i) {
    // The first and last round keys are skipped because no column mixing stands next to them.
    const U32 w = rk[i];
    // Te4 applies the S-box and Td0 to Td3 undo it, which leaves the column mixing by itself.
    rk[i] = Td0[Te4[s_u32B(w, 0)] & 0xFF] ^ Td1[Te4[s_u32B(w, 1)] & 0xFF] ^ Td2[Te4[s_u32B(w, 2)] & 0xFF] ^
            Td3[Te4[s_u32B(w, 3)] & 0xFF];
  }
  return nrounds;
}

// nrounds must be the value the setup returned for rk, since it decides how many words are read.
// The whole input is loaded before the first store, which is what permits working in place.
void U_AES_vEncrypt(const U32* rk, int nrounds, const U8* plaintext, U8* ciphertext) {
  U32 s0 = s_u32Load(plaintext) ^ rk[0];
  U32 s1 = s_u32Load(plaintext + 4) ^ rk[1];
  U32 s2 = s_u32Load(plaintext + 8) ^ rk[2];
  U32 s3 = s_u32Load(plaintext + 12) ^ rk[3];
  for (int r = 1; r < nrounds; ++r) {
    rk += 4;
    // Taking the rows from successive columns performs ShiftRows as part of the lookups.
    const U32 t0 = Te0[s0 >> 24] ^ Te1[(s1 >> 16) & 0xFF] ^ Te2[(s2 >> 8) & 0xFF] ^ Te3[s3 & 0xFF] ^ rk[0];
    const U32 t1 = Te0[s1 >> 24] ^ Te1[(s2 >> 16) & 0xFF] ^ Te2[(s3 >> 8) & 0xFF] ^ Te3[s0 & 0xFF] ^ rk[1];
    const U32 t2 = Te0[s2 >> 24] ^ Te1[(s3 >> 16) & 0xFF] ^ Te2[(s0 >> 8) & 0xFF] ^ Te3[s1 & 0xFF] ^ rk[2];
    const U32 t3 = Te0[s3 >> 24] ^ Te1[(s0 >> 16) & 0xFF] ^ Te2[(s1 >> 8) & 0xFF] ^ Te3[s2 & 0xFF] ^ rk[3];
    // The state is replaced after all four new words exist, because each of them reads all four
    // old ones.
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  // Last round: SubBytes and ShiftRows without MixColumns.
  auto last = [](U32 a, U32 b, U32 c, U32 d, U32 k) {
    return (Te4[a >> 24] & 0xFF000000u) ^ (Te4[(b >> 16) & 0xFF] & 0x00FF0000u) ^
           (Te4[(c >> 8) & 0xFF] & 0x0000FF00u) ^ (Te4[d & 0xFF] & 0x000000FFu) ^ k;
  };
  s_vStore(ciphertext, last(s0, s1, s2, s3, rk[0]));
  s_vStore(ciphertext + 4, last(s1, s2, s3, s0, rk[1]));
  s_vStore(ciphertext + 8, last(s2, s3, s0, s1, rk[2]));
  s_vStore(ciphertext + 12, last(s3, s0, s1, s2, rk[3]));
}

// Same round shape as enciphering, but rk must come from U_AES_nSetupDecrypt.
void U_AES_vDecrypt(const U32* rk, int nrounds, const U8* ciphertext, U8* plaintext) {
  U32 s0 = s_u32Load(ciphertext) ^ rk[0];
  U32 s1 = s_u32Load(ciphertext + 4) ^ rk[1];
  U32 s2 = s_u32Load(ciphertext + 8) ^ rk[2];
  U32 s3 = s_u32Load(ciphertext + 12) ^ rk[3];
  for (int r = 1; r < nrounds; ++r) {
    rk += 4;
    // The columns are taken in the opposite direction (s0, s3, s2, s1), which undoes ShiftRows.
    const U32 t0 = Td0[s0 >> 24] ^ Td1[(s3 >> 16) & 0xFF] ^ Td2[(s2 >> 8) & 0xFF] ^ Td3[s1 & 0xFF] ^ rk[0];
    const U32 t1 = Td0[s1 >> 24] ^ Td1[(s0 >> 16) & 0xFF] ^ Td2[(s3 >> 8) & 0xFF] ^ Td3[s2 & 0xFF] ^ rk[1];
    const U32 t2 = Td0[s2 >> 24] ^ Td1[(s1 >> 16) & 0xFF] ^ Td2[(s0 >> 8) & 0xFF] ^ Td3[s3 & 0xFF] ^ rk[2];
    const U32 t3 = Td0[s3 >> 24] ^ Td1[(s2 >> 16) & 0xFF] ^ Td2[(s1 >> 8) & 0xFF] ^ Td3[s0 & 0xFF] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  auto last = [](U32 a, U32 b, U32 c, U32 d, U32 k) {
    return (Td4[a >> 24] & 0xFF000000u) ^ (Td4[(b >> 16) & 0xFF] & 0x00FF0000u) ^
           (Td4[(c >> 8) & 0xFF] & 0x0000FF00u) ^ (Td4[d & 0xFF] & 0x000000FFu) ^ k;
  };
  s_vStore(plaintext, last(s0, s3, s2, s1, rk[0]));
  s_vStore(plaintext + 4, last(s1, s0, s3, s2, rk[1]));
  s_vStore(plaintext + 8, last(s2, s1, s0, s3, rk[2]));
  s_vStore(plaintext + 12, last(s3, s2, s1, s0, rk[3]));
}
