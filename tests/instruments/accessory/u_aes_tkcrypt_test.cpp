// AES against the published known answers (FIPS-197, SP 800-38A), the chaining, the
// authentication key from the key file, and the enciphering wrapper's hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "instruments/accessory/u_aes.h"
#include "instruments/accessory/u_authentication.h"
#include "instruments/accessory/u_tkcrypt.h"
#include "platform/plat_fs.h"
#include "platform/host_root.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"

namespace {

// Reads two characters per byte, so "0a1f" gives 0A 1F. The loop runs only while a full pair is
// left, so an odd last character is dropped. std::stoi throws when a pair does not start with a
// hexadecimal digit.
std::vector<U8> hex(const std::string& s) {
  std::vector<U8> v;
  for (size_t i = 0; i + 1 < s.size(); i += 2) v.push_back(static_cast<U8>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return v;
}

// Bytes 00, 01, 02 and so on. The cast wraps at 256, so counting(1000) has 00 again at index 256.
// The tests use it both as key material and as payload.
std::vector<U8> counting(int n) {
  std::vector<U8> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<U8>(i);
  return v;
}

TEST(Aes, TablesHoldTheStandardValues) {
  EXPECT_EQ(Te0[0], 0xC66363A5u);
  EXPECT_EQ(Te0[255], 0x2C16163Au);
  EXPECT_EQ(Te1[0], 0xA5C66363u);
  EXPECT_EQ(Te4[0x53], 0xEDEDEDEDu);  // FIPS-197 5.1.1 example: S(53) = ED
  EXPECT_EQ(Td0[0], 0x51F4A750u);
  EXPECT_EQ(Td4[0], 0x52525252u);
  EXPECT_EQ(rcon[0], 0x01000000u);
  EXPECT_EQ(rcon[9], 0x36000000u);
  // Te4 and Td4 hold one substitution byte repeated four times, and the mask picks the lowest
  // copy. Going through both must give the start value back, as in 53 to ED to 53. Since the loop
  // covers the whole byte range, this also shows that Te4 maps no two bytes to the same value.
  for (int x = 0; x < 256; ++x) ASSERT_EQ(Td4[Te4[static_cast<size_t>(x)] & 0xFF] & 0xFF, static_cast<U32>(x));
}

// FIPS-197 appendix C (all three key sizes) and appendix B, enciphered and deciphered, into
// another buffer and in place.
TEST(Aes, KnownAnswersForEveryKeySize) {
  struct Case {
    int keybits;
    std::string key, plain, cipher;
    int rounds;
  };
  const Case cases[] = {
      {128, "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
      {192, "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
      {256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", 14},
      {128, "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Enciphering and deciphering use separate schedules, so each direction is set up from the
    // same key. The 256-bit case needs the most room: 14 rounds take 15 round keys of four words,
    // 60 words in all.
    U32 enc[U_AES_MAX_SCHEDULE_WORDS], dec[U_AES_MAX_SCHEDULE_WORDS];
    const auto key = hex(c.key), plain = hex(c.plain), cipher = hex(c.cipher);
    // Setup returns the number of rounds, which the caller must hand to the block functions along
    // with the schedule. A wrong count would make them use the wrong round keys, so the test stops
    // here on a mismatch.
    ASSERT_EQ(U_AES_nSetupEncrypt(enc, key.data(), c.keybits), c.rounds);
    ASSERT_EQ(U_AES_nSetupDecrypt(dec, key.data(), c.keybits), c.rounds);
    U8 out[16];
    U_AES_vEncrypt(enc, c.rounds, plain.data(), out);
    EXPECT_EQ(std::vector<U8>(out, out + 16), cipher);
    U_AES_vDecrypt(dec, c.rounds, cipher.data(), out);
    EXPECT_EQ(std::vector<U8>(out, out + 16), plain);
    // Input and output are the same pointer here. A block function that stored output words before
    // it had read the whole input would pass the two checks above and fail these.
    std::vector<U8> inPlace = plain;
    U_AES_vEncrypt(enc, c.rounds, inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, cipher);
    U_AES_vDecrypt(dec, c.rounds, inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, plain);
  }
}

TEST(Aes, LastRoundKeyOfTheExpansion) {
  // FIPS-197 appendix A.1: w[40..43] of key 2b7e1516...
  U32 rk[U_AES_MAX_SCHEDULE_WORDS];
  // The temporary vector lives until the whole expression is done, so the pointer from data() is
  // valid for as long as setup reads the key.
  ASSERT_EQ(U_AES_nSetupEncrypt(rk, hex("2b7e151628aed2a6abf7158809cf4f3c").data(), 128), 10);
  // Ten rounds use 4 * 11 = 44 words, so words 40 to 43 are the last round key. Each word depends
  // on earlier ones, so a mistake earlier in the expansion is likely to show here.
  EXPECT_EQ(rk[40], 0xD014F9A8u);
  EXPECT_EQ(rk[43], 0xB6630CA6u);
  // A.3: the last words of the 256-bit expansion of 603deb10...
  ASSERT_EQ(U_AES_nSetupEncrypt(rk, hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4").data(), 256),
            14);
  // Index 59 is the last of the 60 words for 14 rounds.
  EXPECT_EQ(rk[59], 0x706C631Eu);
}

TEST(Aes, OtherKeySizesAreRefused) {
  U32 rk[U_AES_MAX_SCHEDULE_WORDS] = {};
  const auto key = counting(32);
  // 0 is never a valid round count, so it can stand for refusal. The key buffer has only 32 bytes:
  // for 512 bits the size must be refused before the key is read, or setup would run past its end.
  for (int bits : {0, 100, 127, 160, 512, -128}) {
    EXPECT_EQ(U_AES_nSetupEncrypt(rk, key.data(), bits), 0) << bits;
    EXPECT_EQ(U_AES_nSetupDecrypt(rk, key.data(), bits), 0) << bits;
  }
}

// SP 800-38A F.2.1 (CBC-AES128): the chaining starts from a zero vector, so the first block
// of the published example is given with its initial vector already folded in.
TEST(TkCrypt, ChainingMatchesThePublishedCbcExample) {
  U32 enc[44], dec[44];
  const auto key = hex("2b7e151628aed2a6abf7158809cf4f3c");
  ASSERT_EQ(U_AES_nSetupEncrypt(enc, key.data(), 128), 10);
  ASSERT_EQ(U_AES_nSetupDecrypt(dec, key.data(), 128), 10);
  std::vector<U8> data = hex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const auto iv = counting(16);
  // CBC enciphers P1 XOR IV as its first block. With a zero start vector the chain enciphers the
  // first block as given, so the XOR is done here: the second byte, C1, becomes C1 XOR 01 = C0.
  // Later blocks chain on ciphertext and need no change.
  for (size_t i = 0; i < 16; ++i) data[i] ^= iv[i];
  // Deciphering gives back the folded first block and not the published plaintext, because the
  // chaining functions are never told the vector.
  const std::vector<U8> folded = data;
  U_TKCRYPT_vChainEncrypt(data.data(), 64, enc, 10);
  EXPECT_EQ(data, hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                      "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"));
  U_TKCRYPT_vChainDecrypt(data.data(), 64, dec, 10);
  EXPECT_EQ(data, folded);
}

TEST(TkCrypt, ChainingRoundTripsAndRefusesPartBlocks) {
  U32 enc[44], dec[44];
  const auto key = counting(16);
  U_AES_nSetupEncrypt(enc, key.data(), 128);
  U_AES_nSetupDecrypt(dec, key.data(), 128);
  // Length 0 counts as whole blocks: it is accepted and must leave the empty buffer alone. The
  // checks below are guarded by length, since comparing two blocks needs 32 bytes and two empty
  // vectors are always equal.
  for (int len : {0, 16, 48, 256}) {
    std::vector<U8> data = counting(len);
    // Equal blocks must encipher differently once chained.
    std::vector<U8> same(static_cast<size_t>(len), 0xA5);
    U_TKCRYPT_vChainEncrypt(data.data(), static_cast<U32>(len), enc, 10);
    U_TKCRYPT_vChainEncrypt(same.data(), static_cast<U32>(len), enc, 10);
    if (len >= 32) {
      EXPECT_NE(std::memcmp(same.data(), same.data() + 16, 16), 0);
    }
    if (len > 0) {
      EXPECT_NE(data, counting(len));
    }
    U_TKCRYPT_vChainDecrypt(data.data(), static_cast<U32>(len), dec, 10);
    EXPECT_EQ(data, counting(len)) << len;
  }
  // The buffer stays at 48 bytes whatever length is passed, so even rounding 47 up to 48 would
  // stay inside it. The whole buffer must come back unchanged: for 17 or 47 the leading whole
  // blocks are not processed either.
  for (int len : {1, 15, 17, 47}) {
    std::vector<U8> data = counting(48);
    testing::internal::CaptureStdout();
    U_TKCRYPT_vChainEncrypt(data.data(), static_cast<U32>(len), enc, 10);
    U_TKCRYPT_vChainDecrypt(data.data(), static_cast<U32>(len), dec, 10);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not whole blocks"), std::string::npos);
    EXPECT_EQ(data, counting(48)) << len;
  }
}

// ---- authentication key ----

class TkCryptKeys : public ::testing::Test {
 protected:
  void SetUp() override { TEST_sUseFreshRoot(); }

  // A key file holding the test pairs and the given authentication lines (TEST VALUES ONLY).
  static std::string keyFile(const std::string& authLines) {
    std::ifstream pairs(UNIT_TEST_DATA "/accessory/accessory_test.keys");
    // The extra parentheses around the first iterator keep this a variable; without them the line
    // would declare a function.
    std::string text((std::istreambuf_iterator<char>(pairs)), std::istreambuf_iterator<char>());
    const std::string path = TEST_sMakeTempDir("tkkeys-") + "/accessory.keys";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path) << text << authLines;
    return path;
  }
};

// Initialiser 00 01 .. 1F; the steps XOR byte 1 into byte 0 and byte 2 into byte 1 (position
// 33 is taken modulo 32), giving 01 03 02 03 .. 1F.
const std::string s_authLines =
    "# TEST VALUES ONLY\n"
    "trovik-auth-init 000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F\n"
    "trovik-auth-xor 0 1\n"
    "trovik-auth-xor 33 2\n";

TEST_F(TkCryptKeys, AuthenticationKeyComesFromTheKeyFile) {
  const std::string path = keyFile(s_authLines);
  ASSERT_TRUE(U_AUTHENTICATION_bLoadKeys(path.c_str()));  // the pairs are still read
  testing::internal::CaptureStdout();
  // Both loaders read the same file, so each has to accept the other's lines. A successful load of
  // the authentication key writes nothing to the log.
  ASSERT_TRUE(U_TKCRYPT_bInitFromFile(path.c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(U_TKCRYPT_bAuthKeyReady());

  // The steps apply in file order. Byte 0 takes byte 1 while that is still 01, giving 00 XOR 01 =
  // 01; then byte 1 becomes 01 XOR 02 = 03. In the opposite order byte 0 would end as 03.
  std::vector<U8> key = counting(32);
  key[0] = 0x01;
  key[1] = 0x03;
  U32 enc[60];
  ASSERT_EQ(U_AES_nSetupEncrypt(enc, key.data(), 256), 14);
  TKCRYPT_AUTH rec;
  const auto plain = counting(48);
  std::memcpy(&rec, plain.data(), sizeof rec);
  static_assert(sizeof(TKCRYPT_AUTH) == 48);
  U_TKCRYPT_vEncryptAuth(&rec);
  std::vector<U8> expected = plain;
  // The expected record comes from the chaining function and a schedule built in the test, so this
  // pins the record format: 48 bytes, three whole blocks, chained from zero under the 256-bit key
  // with 14 rounds.
  U_TKCRYPT_vChainEncrypt(expected.data(), 48, enc, 14);
  EXPECT_EQ(std::memcmp(&rec, expected.data(), 48), 0);
  U_TKCRYPT_vDecryptAuth(&rec);
  EXPECT_EQ(std::memcmp(&rec, plain.data(), 48), 0);
}

TEST_F(TkCryptKeys, DefaultKeyFileIsTheDataDirectorysOne) {
  // Set before the path is resolved, so that the file written here and the one U_TKCRYPT_vInit
  // opens are the same.
  setenv("TESSIL_CWD", TEST_sMakeTempDir("tkdata-").c_str(), 1);
  const std::string path = PLAT_sResolve(U_AUTHENTICATION_sDefaultKeyFile().c_str());
  PLAT_vMakeParents(path);
  // This file has authentication lines only, without any pairs, so the authentication key can be
  // read without them.
  std::ofstream(path) << s_authLines;
  U_TKCRYPT_vInit();
  EXPECT_TRUE(U_TKCRYPT_bAuthKeyReady());
}

TEST_F(TkCryptKeys, UnusableAuthenticationLinesLeaveNoKey) {
  // A valid initialiser line, so that cases built on it fail only because of what is added to it
  // or placed before it.
  const std::string init = "trovik-auth-init 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n";
  const std::pair<const char*, std::string> cases[] = {
      {"no initialiser", "trovik-auth-xor 0 1\n"},
      {"step before the initialiser", "trovik-auth-xor 0 1\n" + init},
      {"initialiser twice", init + init},
      {"short initialiser", "trovik-auth-init 000102\n"},
      {"not hexadecimal", "trovik-auth-init 0g0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n"},
      {"negative position", init + "trovik-auth-xor -1 2\n"},
      {"one position", init + "trovik-auth-xor 1\n"},
      {"extra field", init + "trovik-auth-xor 1 2 3\n"},
  };
  for (const auto& [what, lines] : cases) {
    // A good key is loaded before each bad file. The check after the refusal therefore shows that
    // a failed load drops the key held so far, and not merely that none was ever set.
    ASSERT_TRUE(U_TKCRYPT_bInitFromFile(keyFile(s_authLines).c_str()));
    const std::string path = keyFile(lines);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(U_TKCRYPT_bInitFromFile(path.c_str())) << what;
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(U_TKCRYPT_bAuthKeyReady()) << what;
    EXPECT_NE(log.find(path), std::string::npos) << what << log;
    // These digits are a run from inside the initialiser. The log has to name the file but must
    // not repeat key material.
    EXPECT_EQ(log.find("0405060708"), std::string::npos) << what << log;
  }
  testing::internal::CaptureStdout();
  EXPECT_FALSE(U_TKCRYPT_bInitFromFile("/nonexistent/accessory.keys"));
  testing::internal::GetCapturedStdout();

  // Without a key the record is cleared, never sent as it is.
  TKCRYPT_AUTH rec;
  // A non-zero fill makes the clearing visible: a record left untouched would still hold 5A bytes.
  std::memset(&rec, 0x5A, sizeof rec);
  testing::internal::CaptureStdout();
  U_TKCRYPT_vEncryptAuth(&rec);
  testing::internal::GetCapturedStdout();
  const TKCRYPT_AUTH zero{};
  EXPECT_EQ(std::memcmp(&rec, &zero, sizeof rec), 0);
}

// ---- data key, responses and the enciphering wrapper ----

// A payload type of raw bytes.
struct Bytes {
  std::vector<U8> data;
  int failWith = 0;  // a negative result of the serialiser
};

int bytesLength(void* pv, const G_DATA_TYPE*) { return static_cast<int>(static_cast<Bytes*>(pv)->data.size()); }
// Writes into the room at *ppv without ever allocating, adds its length to *pnSize and returns
// that length. The forced failure is tested before the room, so a test that sets it sees its own
// code and not -7.
int bytesSerialize(void* pv, void** ppv, int* pnRemaining, int* pnSize, const G_DATA_TYPE*) {
  auto* b = static_cast<Bytes*>(pv);
  if (b->failWith < 0) return b->failWith;
  if (*pnRemaining < static_cast<int>(b->data.size())) return -7;
  if (!b->data.empty()) std::memcpy(*ppv, b->data.data(), b->data.size());
  *pnSize += static_cast<int>(b->data.size());
  return static_cast<int>(b->data.size());
}
// Takes all of *pnRemaining as payload. The wrapper must therefore pass the exact payload length
// from the record, or the filler bytes would end up in the data.
int bytesDeserialize(void** ppv, void* pvSerialized, int* pnRemaining, int*, const G_DATA_TYPE*) {
  auto* b = static_cast<Bytes*>(*ppv);
  const auto* p = static_cast<const U8*>(pvSerialized);
  b->data.assign(p, p + *pnRemaining);
  return *pnRemaining;
}
int g_nDeallocated = 0;
// The two results differ so that a test can tell whether the flag was passed through. The counter
// is shared by the whole process.
int bytesDeallocate(void*, BOOLEAN bTypeAllocated, const G_DATA_TYPE*) {
  ++g_nDeallocated;
  return bTypeAllocated ? 5 : 4;
}

const G_DATA_TYPE s_bytesType = {"bytes", G_DATA_FORMAT_BINARY, G_DATA_UNIT_NONE, 1, nullptr, nullptr, 0, 1,
                                 bytesSerialize, bytesDeserialize, bytesLength, bytesDeallocate, nullptr,
                                 nullptr, nullptr, nullptr, nullptr};
// The wrapper type points to its payload type through this list, which ends with a null pointer.
const G_DATA_TYPE* const s_members[] = {&s_bytesType, nullptr};
const G_DATA_TYPE s_cryptType = {"tkcrypt", G_DATA_FORMAT_BINARY, G_DATA_UNIT_NONE, 1, nullptr, nullptr, 0, 1,
                                 U_TKCRYPT_nGmsgSerializer, U_TKCRYPT_nGmsgDeserializer, U_TKCRYPT_nGmsgLength,
                                 U_TKCRYPT_nGmsgDeallocator, U_TKCRYPT_nGmsgAlignment, nullptr, nullptr, nullptr,
                                 s_members};

class TkCryptRecords : public ::testing::Test {
 protected:
  // The data key and the start vector are module state, and the vector changes with every record
  // made. Setting both before each test keeps the expected bytes independent of the test order.
  // The vector begins with four FF bytes so that the first increase has to carry.
  void SetUp() override {
    InitTaskLayer();
    key = counting(16);
    U_TKCRYPT_vSetDataKey(key.data());
    iv = hex("ffffffff0102030405060708090a0b0c");
    U_TKCRYPT_vSetIVector(iv.data());
    U_AES_nSetupDecrypt(dec, key.data(), 128);
  }
  // Serialises into a caller's buffer of the given size.
  int serialize(Bytes& b, std::vector<U8>& out, int size) {
    out.assign(static_cast<size_t>(size), 0);
    // A non-null pointer tells the serialiser to use the caller's buffer; with a null one it
    // allocates the record itself.
    void* pv = out.data();
    int remaining = size, written = 0;
    const int r = U_TKCRYPT_nGmsgSerializer(&b, &pv, &remaining, &written, &s_cryptType);
    // Only a successful call cuts the buffer down to the record. After a refusal it keeps the full
    // requested size, which SerialiserRefusals relies on.
    if (r > 0) {
      EXPECT_EQ(written, r);
      out.resize(static_cast<size_t>(r));
    }
    return r;
  }
  // Works on a copy, so the caller's record stays enciphered and can still be compared afterwards.
  std::vector<U8> plain(std::vector<U8> record) {
    U_TKCRYPT_vChainDecrypt(record.data(), static_cast<U32>(record.size()), dec, 10);
    return record;
  }
  std::vector<U8> key, iv;
  U32 dec[44];
};

TEST_F(TkCryptRecords, RecordLengthIsWholeBlocksAroundTheHeader) {
  // A record is a 16-byte start vector, a 2-byte length and the payload, rounded up to 16. For 14
  // bytes that is exactly 32; for 15 it is 33, which rounds up to 48. The pairs sit on either side
  // of those steps.
  for (const auto& [n, expected] : std::vector<std::pair<int, int>>{{0, 32}, {14, 32}, {15, 48}, {30, 48}, {31, 64}}) {
    Bytes b{counting(n)};
    std::vector<U8> rec;
    EXPECT_EQ(serialize(b, rec, 256), expected) << n;
    EXPECT_EQ(U_TKCRYPT_nGmsgLength(&b, &s_cryptType), -1);
  }
  EXPECT_EQ(U_TKCRYPT_nGmsgAlignment(ALIGN_TYPE_NATURAL, &s_cryptType), -1);
}

TEST_F(TkCryptRecords, RecordLayoutAndTheStartVectorsAdvance) {
  Bytes b{hex("a1a2a3a4a5")};
  std::vector<U8> rec;
  ASSERT_EQ(serialize(b, rec, 64), 32);
  const auto p = plain(rec);
  // FF FF FF FF + 11 carries across all four bytes, little-endian.
  EXPECT_EQ(std::vector<U8>(p.begin(), p.begin() + 16), hex("0a0000000102030405060708090a0b0c"));
  // The length field follows the start vector, low byte first. It counts the payload alone,
  // without header or filler.
  EXPECT_EQ(p[16], 5);
  EXPECT_EQ(p[17], 0);
  EXPECT_EQ(std::vector<U8>(p.begin() + 18, p.begin() + 23), b.data);
  // Filler: the tail of the start vector as it was before the increase.
  EXPECT_EQ(std::vector<U8>(p.begin() + 23, p.end()), std::vector<U8>(iv.begin() + 7, iv.end()));

  std::vector<U8> second;
  ASSERT_EQ(serialize(b, second, 64), 32);
  // 0A from the first record plus 11 is 15 hexadecimal, so the increased vector is kept between
  // calls.
  EXPECT_EQ(plain(second)[0], 0x15);  // advanced once more
  // The payload is the same both times. The first block differs through the start vector, and
  // chaining carries that difference into the second.
  for (int blk = 0; blk < 2; ++blk) {
    EXPECT_NE(std::memcmp(rec.data() + 16 * blk, second.data() + 16 * blk, 16), 0) << "block " << blk;
  }
}

TEST_F(TkCryptRecords, RoundTripThroughAnAllocatedRecord) {
  for (int n : {0, 1, 14, 15, 100, 1000}) {
    Bytes b{counting(n)};
    // A null pointer with no room asks for an allocated record. The size starts at -1 and must end
    // equal to the result, so on this path it is set and not added to.
    void* pv = nullptr;
    int remaining = 0, size = -1;
    const int r = U_TKCRYPT_nGmsgSerializer(&b, &pv, &remaining, &size, &s_cryptType);
    // Adding 15 to the 18 header bytes gives the 33 that rounds up: n = 14 gives 47 / 16 * 16 =
    // 32, and n = 1000 gives 1024.
    ASSERT_EQ(r, (n + 33) / 16 * 16);
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(remaining, r);
    EXPECT_EQ(size, r);
    Bytes back;
    void* pBack = &back;
    int len = r, used = 0;
    // The result is the payload length and not the length of the record.
    EXPECT_EQ(U_TKCRYPT_nGmsgDeserializer(&pBack, pv, &len, &used, &s_cryptType), n);
    EXPECT_EQ(back.data, b.data);
    // An allocated record belongs to the caller, who returns it to the task layer's memory and not
    // to free().
    H_MEMORY_vFree(pv);
  }
  Bytes b;
  EXPECT_EQ(U_TKCRYPT_nGmsgDeallocator(&b, TRUE, &s_cryptType), 5);
  EXPECT_EQ(U_TKCRYPT_nGmsgDeallocator(&b, FALSE, &s_cryptType), 4);
  EXPECT_EQ(g_nDeallocated, 2);
}

TEST_F(TkCryptRecords, SerialiserRefusals) {
  Bytes b{counting(15)};
  std::vector<U8> rec;
  // Fifteen bytes need a 48-byte record, so this buffer is one byte short.
  EXPECT_EQ(serialize(b, rec, 47), U_TKCRYPT_ERR_BUFFER);
  b.failWith = -9;
  // A negative result of the payload's serialiser is passed on unchanged.
  EXPECT_EQ(serialize(b, rec, 48), -9);
  void* pv = nullptr;
  int remaining = 0, size = 0;
  EXPECT_EQ(U_TKCRYPT_nGmsgSerializer(&b, &pv, &remaining, &size, &s_cryptType), -9);
  EXPECT_EQ(pv, nullptr);  // the record it allocated went back
  // One more than 65535, the largest value the length field can hold. The record would need 65568
  // bytes and the buffer has 70000, so the refusal cannot come from lack of room.
  Bytes big{std::vector<U8>(65536, 1)};
  EXPECT_EQ(serialize(big, rec, 70000), -1);  // longer than the 16-bit length field
  const G_DATA_TYPE noPayload = {"empty", G_DATA_FORMAT_BINARY, G_DATA_UNIT_NONE, 1, nullptr, nullptr, 0, 1,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  Bytes ok{counting(3)};
  // The buffer still has its 70000 bytes because the call above was refused, so the 48 given next
  // is really there.
  pv = rec.data();
  remaining = 48;
  EXPECT_EQ(U_TKCRYPT_nGmsgSerializer(&ok, &pv, &remaining, &size, &noPayload), -1);
  EXPECT_EQ(U_TKCRYPT_nGmsgDeallocator(&ok, FALSE, &noPayload), -1);
}

TEST_F(TkCryptRecords, DeserialiserRefusesBadRecords) {
  Bytes back;
  void* pBack = &back;
  int size = 0;
  // The smallest record is two blocks. 0 and 16 are whole blocks but too short; 31, 33 and 47 are
  // not whole blocks. The 64-byte buffer keeps any read inside bounds.
  for (int len : {0, 16, 31, 33, 47}) {
    std::vector<U8> rec(64, 0);
    int n = len;
    EXPECT_EQ(U_TKCRYPT_nGmsgDeserializer(&pBack, rec.data(), &n, &size, &s_cryptType), -1) << len;
  }
  // A length field beyond the record: 14 fits 32 bytes, 15 does not.
  U32 enc[44];
  U_AES_nSetupEncrypt(enc, key.data(), 128);
  // Of 32 bytes, 18 are header, which leaves 14 for payload. The record is enciphered with the
  // data key so that the chosen length is what the deserialiser finds after deciphering.
  for (const auto& [field, expected] : std::vector<std::pair<int, int>>{{14, 14}, {15, -1}, {0xFFFF, -1}}) {
    std::vector<U8> rec(32, 0);
    rec[16] = static_cast<U8>(field);
    rec[17] = static_cast<U8>(field >> 8);
    U_TKCRYPT_vChainEncrypt(rec.data(), 32, enc, 10);
    int n = 32;
    EXPECT_EQ(U_TKCRYPT_nGmsgDeserializer(&pBack, rec.data(), &n, &size, &s_cryptType), expected) << field;
  }
}

TEST_F(TkCryptRecords, ResponseIsTheChallengeUnderTheDataKey) {
  auto chal = hex("00112233445566778899aabbccddeeff");
  U8 resp[16];
  // The data key is 00 to 0F, so this is the 128-bit case from FIPS-197 appendix C. The match
  // shows one plain block operation, with no start vector mixed in.
  U_TKCRYPT_vCalculateResponse(resp, chal.data());
  EXPECT_EQ(std::vector<U8>(resp, resp + 16), hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
}

}  // namespace
