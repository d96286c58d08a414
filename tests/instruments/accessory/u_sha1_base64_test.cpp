// SHA-1 against the FIPS 180 examples and Python's hashlib; Base64 against the RFC 4648
// examples, Python's base64, and malformed and truncated texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "instruments/accessory/base64.h"
#include "instruments/accessory/oracle.h"
#include "instruments/accessory/u_sha1.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"

namespace {

std::string hexDigest(const SHA1_CTX& ctx) {
  U8 digest[20];
  U_SHA1_vDigestBytes(&ctx, digest);
  std::string out;
  char ac[3];
  for (U8 b : digest) {
    std::snprintf(ac, sizeof ac, "%02x", b);
    out += ac;
  }
  return out;
}

// The digest of the message fed in chunks of at most `chunk` bytes.
std::string sha1(const std::string& message, size_t chunk = 0) {
  SHA1_CTX ctx;
  U_SHA1_vReset(&ctx);
  // A chunk of 0 means the whole message at once. The added 1 keeps the loop's step above zero for
  // an empty message, which goes from reset to the final step without any input call.
  if (chunk == 0) chunk = message.size() + 1;
  for (size_t i = 0; i < message.size(); i += chunk) {
    U_SHA1_vInput(&ctx, message.data() + i, static_cast<U32>(std::min(chunk, message.size() - i)));
  }
  EXPECT_FALSE(U_SHA1_bFinal(&ctx));
  return hexDigest(ctx);
}

TEST(Sha1, Fips180Examples) {
  struct {
    std::string message;
    const char* digest;
  } const cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
       "nopqrstu",
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sha1(c.message), c.digest) << c.message.size() << " bytes";
    EXPECT_EQ(sha1(c.message, 1), c.digest) << c.message.size() << " bytes, byte by byte";
    // 63 is one less than the block size, so the second chunk completes the first block with one
    // byte and leaves 62 in the next.
    EXPECT_EQ(sha1(c.message, 63), c.digest) << c.message.size() << " bytes, 63 at a time";
  }
}

// Every length around the block and padding boundaries (55, 56, 63, 64 ... bytes), in one
// chunk and in chunks of 7, against hashlib.
TEST(Sha1, AgreesWithHashlibAcrossBlockBoundaries) {
  int status = -1;
  const std::string expected = ORACLE_sRun(
      "import hashlib\n"
      "for n in range(0, 200):\n"
      "    print(hashlib.sha1(bytes((i * 7 + 3) & 0xFF for i in range(n))).hexdigest())\n",
      "", &status);
  ASSERT_EQ(status, 0);
  std::istringstream lines(expected);
  for (int n = 0; n < 200; ++n) {
    std::string message;
    // This formula must stay equal to the one in the script. As 7 is odd, values repeat only after
    // 256 bytes, so all bytes of a message differ and a misplaced one changes the digest.
    for (int i = 0; i < n; ++i) message += static_cast<char>((i * 7 + 3) & 0xFF);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(sha1(message), line) << n;
    EXPECT_EQ(sha1(message, 7), line) << n;
  }
}

TEST(Sha1, ErrorStates) {
  SHA1_CTX ctx;
  U_SHA1_vReset(&ctx);
  U_SHA1_vInput(&ctx, "abc", 3);
  EXPECT_FALSE(U_SHA1_bFinal(&ctx));
  const std::string first = hexDigest(ctx);
  EXPECT_FALSE(U_SHA1_bFinal(&ctx));  // a second final step changes nothing
  EXPECT_EQ(hexDigest(ctx), first);
  // Late input marks the context as corrupted and the final step then reports an error, but the
  // digest already computed stays readable. Only a reset makes the context usable again.
  U_SHA1_vInput(&ctx, "d", 1);  // input after the final step
  EXPECT_TRUE(ctx.bCorrupted);
  EXPECT_TRUE(U_SHA1_bFinal(&ctx));
  EXPECT_EQ(hexDigest(ctx), first);
  U_SHA1_vReset(&ctx);
  EXPECT_FALSE(U_SHA1_bFinal(&ctx));
  EXPECT_EQ(hexDigest(ctx), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

  // A message that would reach 2^64 bits: one more byte still fits, two do not.
  U_SHA1_vReset(&ctx);
  // The length is counted in bits over two words, set here directly to avoid feeding a huge
  // message. One byte adds 8, giving 0xFFFFFFF8 in the low word; the next would overflow both
  // words.
  ctx.u32LengthHigh = 0xFFFFFFFFu;
  ctx.u32LengthLow = 0xFFFFFFF0u;
  U_SHA1_vInput(&ctx, "x", 1);
  EXPECT_FALSE(ctx.bCorrupted);
  EXPECT_EQ(ctx.u32LengthLow, 0xFFFFFFF8u);
  U_SHA1_vInput(&ctx, "yz", 2);
  EXPECT_TRUE(ctx.bCorrupted);
  EXPECT_TRUE(U_SHA1_bFinal(&ctx));
  U_SHA1_vInput(&ctx, "w", 1);  // a corrupted context takes nothing
  // Only "x" was stored, so the index is still 1 after the refused inputs.
  EXPECT_EQ(ctx.nIndex, 1);
}

// The codec's results come from the task layer's memory, so that layer is set up first. The caller
// owns each result and must free it with H_MEMORY_vFree, which the helpers do after copying.
class Base64 : public ::testing::Test {
 protected:
  void SetUp() override { InitTaskLayer(); }

  static std::string encode(const std::string& bytes) {
    char* pc = BASE64_pcEncode(reinterpret_cast<const U8*>(bytes.data()), static_cast<int>(bytes.size()));
    if (pc == nullptr) return "<none>";
    std::string text(pc);
    H_MEMORY_vFree(pc);
    return text;
  }

  // The decoded bytes, or "<none>" (and then the count must be 0).
  static std::string decode(const char* text) {
    int n = -1;
    U8* pu8 = BASE64_pu8Decode(text, &n);
    if (pu8 == nullptr) {
      EXPECT_EQ(n, 0) << text;
      return "<none>";
    }
    // The count is passed because decoded bytes may include NUL.
    std::string bytes(reinterpret_cast<char*>(pu8), static_cast<size_t>(n));
    H_MEMORY_vFree(pu8);
    return bytes;
  }
};

TEST_F(Base64, Rfc4648Examples) {
  const std::pair<const char*, const char*> cases[] = {
      {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {"abc", "YWJj"}, {"ab", "YWI="},  {"a", "YQ=="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode(bytes), text);
    EXPECT_EQ(decode(text), bytes);
  }
  // Empty input is not symmetric: encoding it gives no buffer, while decoding an empty text
  // succeeds with zero bytes.
  EXPECT_EQ(encode(""), "<none>");
  EXPECT_EQ(BASE64_pcEncode(nullptr, 3), nullptr);
  EXPECT_EQ(decode(""), "");
  // These bytes split into the six-bit values 0, 15, 63 and 62, which reaches both symbols at the
  // end of the alphabet, / and +.
  EXPECT_EQ(encode(std::string("\x00\xff\xfe", 3)), "AP/+");
  EXPECT_EQ(decode("AP/+"), std::string("\x00\xff\xfe", 3));
}

TEST_F(Base64, UnpaddedLastGroups) {
  // Two characters carry 12 bits, enough for one byte, and three carry 18, enough for two; the
  // spare bits are dropped.
  EXPECT_EQ(decode("QQ"), "A");
  EXPECT_EQ(decode("YWI"), "ab");
  EXPECT_EQ(decode("Zm9vYmE"), "fooba");
}

TEST_F(Base64, MalformedAndTruncatedTexts) {
  const char* cases[] = {
      "Q",        // a lone character holds no byte
      "Zm9vY",    // nor does a lone last one
      "YQ=",      // padding that does not fill the group
      "YQ===",    // too much padding
      "Zg==Zg==", // padding before the end
      "=AAA", "QQ=Q", "YQ?=", "YW I=", "YWJj\n", "YWJj=", "Zm9v\xC3\xA9", "-_8=",
  };
  for (const char* c : cases) EXPECT_EQ(decode(c), "<none>") << c;
  EXPECT_EQ(decode(nullptr), "<none>");
}

// The check and the decoder follow different rules: "QQ" fails here yet decodes to "A", and "QQ=Q"
// passes here yet is refused by the decoder.
TEST_F(Base64, Check) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},      {"YQ==", true},  {"QQ=Q", true},  {"Zm9vYmFy", true}, {"YQ=", false},
      {"QQ", false},   {"=AAA", false}, {"YQ?=", false}, {"YW I", false},    {"Zg==Zg==", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(BASE64_bIsBase64(text) != FALSE, ok) << text;
}

// Random buffers of every length up to 100 against Python's base64, both ways.
TEST_F(Base64, AgreesWithPython) {
  // The fixed seed gives the same buffers on every run, so a failure can be repeated.
  std::mt19937 rng(60);
  std::vector<std::string> buffers;
  std::string input;
  for (int n = 1; n <= 100; ++n) {
    std::string b;
    for (int i = 0; i < n; ++i) b += static_cast<char>(rng() & 0xFF);
    buffers.push_back(b);
    input += encode(b) + "\n";
  }
  int status = -1;
  const std::string out = ORACLE_sRun(
      "import base64, sys\n"
      "for line in sys.stdin.read().split():\n"
      "    raw = base64.b64decode(line, validate=True)\n"
      "    print(raw.hex(), base64.b64encode(raw).decode())\n",
      input, &status);
  ASSERT_EQ(status, 0);
  std::istringstream lines(out);
  for (const auto& b : buffers) {
    std::string hex, text;
    ASSERT_TRUE(lines >> hex >> text);
    std::string ours;
    char ac[3];
    for (char c : b) {
      // Without the cast a negative char would be widened with its sign and print as ffffff..
      // instead of its own two digits.
      std::snprintf(ac, sizeof ac, "%02x", static_cast<U8>(c));
      ours += ac;
    }
    EXPECT_EQ(hex, ours);
    EXPECT_EQ(decode(text.c_str()), b);
  }
}

TEST_F(Base64, TextBeyondTheLargestPartitionIsRefused) {
  // Every 3 bytes become 4 characters, and one place is kept for the NUL. With a limit of 100, 99
  // / 4 * 3 gives 72 bytes, whose text needs 97; three bytes more would need 101 and be refused.
  const size_t fits = (H_MEMORY_MAX_REQUEST - 1) / 4 * 3;
  std::vector<U8> buffer(fits + 3, 0x5A);
  char* pc = BASE64_pcEncode(buffer.data(), static_cast<int>(fits));
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(std::string(pc).size(), fits / 3 * 4);
  H_MEMORY_vFree(pc);
  EXPECT_EQ(BASE64_pcEncode(buffer.data(), static_cast<int>(fits + 3)), nullptr);
}

}  // namespace
