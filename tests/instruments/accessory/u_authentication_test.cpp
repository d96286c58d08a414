// Challenge-response: the modular helpers, the key file (the checked-in test pairs and
// unusable files), and an encipher-then-decipher round trip for every pair.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "instruments/accessory/oracle.h"
#include "instruments/accessory/u_authentication.h"
#include "instruments/accessory/u_modularmath.h"
#include "platform/host_root.h"

namespace {

const std::string s_testKeys = UNIT_TEST_DATA "/accessory/accessory_test.keys";

TEST(ModularMath, KnownValues) {
  // 4^13 is 67108864, and 67108864 - 135027 * 497 = 445. Both exponentiation functions must agree
  // with it.
  EXPECT_EQ(U_MODULARMATH_ullFastModularExponentiate(4, 13, 497), 445u);
  EXPECT_EQ(U_MODULARMATH_ullModularExponentiate(4, 13, 497), 445u);
  for (U64 b : {0ull, 5ull, 123456789ull}) {
    // An exponent of 0 gives 1 even for modulus 1, where the true remainder is 0. The reference
    // function below gives 0 there, so the random comparison starts at modulus 2.
    EXPECT_EQ(U_MODULARMATH_ullFastModularExponentiate(b, 0, 1), 1u);
    EXPECT_EQ(U_MODULARMATH_ullModularExponentiate(b, 0, 1), 1u);
    EXPECT_EQ(U_MODULARMATH_ullFastModularExponentiate(b, 3, 0), 0u);  // no modulus: no division
    EXPECT_EQ(U_MODULARMATH_ullModularExponentiate(b, 3, 0), 0u);
  }
  // 3 * 5 = 15 = 2 * 7 + 1.
  EXPECT_EQ(U_MODULARMATH_ullModuloInverse(3, 7), 5u);
  EXPECT_EQ(U_MODULARMATH_ullModuloInverse(1, 7), 1u);
  EXPECT_EQ(U_MODULARMATH_ullModuloInverse(0, 7), 0u);
  // 65537 leaves 17 modulo 3120, and 17 * 2753 = 46801 = 15 * 3120 + 1.
  EXPECT_EQ(U_MODULARMATH_ullModuloInverse(65537, 3120), 2753u);
  EXPECT_EQ(U_MODULARMATH_ullModuloInverse(4, 6) * 4 % 6, 2u);  // not coprime: the gcd's coefficient
  EXPECT_EQ(U_MODULARMATH_ullGCD(12, 18), 6u);
  EXPECT_EQ(U_MODULARMATH_ullGCD(18, 12), 6u);
  EXPECT_EQ(U_MODULARMATH_ullGCD(7, 7), 7u);
  EXPECT_EQ(U_MODULARMATH_ullGCD(0, 5), 5u);
  EXPECT_EQ(U_MODULARMATH_ullGCD(5, 0), 5u);
  EXPECT_EQ(U_MODULARMATH_ullLCM(4, 6), 12u);
  EXPECT_EQ(U_MODULARMATH_ullLCM(0, 6), 0u);
  // Extreme signed operands must not trap.
  U_MODULARMATH_ullModuloInverse(INT64_MIN, -1);
  // INT64_MIN / -1 does not fit a signed 64-bit value, and dividing them directly can stop the
  // process. Only the return from the call matters here, so the results are not compared.
  U_MODULARMATH_ullModuloInverse(-1, INT64_MIN);
}

// Exact b^e mod m by 128-bit products, as a reference.
U64 exactPow(U64 b, U64 e, U64 m) {
  // Both values stay below m, so their product fits 128 bits for any 64-bit modulus. m must not be
  // 0.
  unsigned __int128 r = 1 % m, x = b % m;
  // Takes the exponent bit by bit from the low end while x is squared each time. For e = 13,
  // binary 1101, the result collects b^1, b^4 and b^8.
  for (; e != 0; e >>= 1) {
    if (e & 1) r = r * x % m;
    x = x * x % m;
  }
  return static_cast<U64>(r);
}

TEST(ModularMath, ExponentiationIsExactBelowTwoToThe32) {
  // The fixed seed gives the same cases on every run, so a failure can be repeated.
  std::mt19937_64 rng(60);
  for (int i = 0; i < 2000; ++i) {
    // Gives 2 to 0xFFFFFFFF. Remainders below such a modulus have a product that still fits 64
    // bits.
    const U64 m = 2 + rng() % 0xFFFFFFFEull;
    const U64 b = rng() % m;
    const U64 e = rng();
    ASSERT_EQ(U_MODULARMATH_ullFastModularExponentiate(b, e, m), exactPow(b, e, m)) << b << "^" << e << " mod " << m;
    const U64 small = rng() % 300;
    ASSERT_EQ(U_MODULARMATH_ullModularExponentiate(b, small, m), exactPow(b, small, m));
    // Never 0, so the gcd is at least 1 and the divisions by it below are defined.
    const U64 a = 1 + rng() % 0xFFFFFFFFull;
    const U64 g = U_MODULARMATH_ullGCD(a, m);
    ASSERT_EQ(a % g, 0u);
    ASSERT_EQ(m % g, 0u);
    // Dividing both numbers by g must leave nothing in common. Together with the two checks above,
    // this makes g the greatest common divisor and not just some common one.
    ASSERT_EQ(U_MODULARMATH_ullGCD(a / g, m / g), 1u);
    // An inverse exists only for coprime numbers. The product is formed in 128 bits so that it
    // cannot wrap before the remainder is taken.
    if (g == 1) {
      const unsigned __int128 product = static_cast<unsigned __int128>(a) * U_MODULARMATH_ullModuloInverse(a, m);
      ASSERT_EQ(static_cast<U64>(product % m), 1u);
    }
  }
}

class Authentication : public ::testing::Test {
 protected:
  // Loaded pairs outlive a test, so they are forgotten before and after each one; otherwise a test
  // could pass on pairs left by another.
  void SetUp() override {
    TEST_sUseFreshRoot();
    U_AUTHENTICATION_vForgetKeys();
  }
  void TearDown() override { U_AUTHENTICATION_vForgetKeys(); }

  // The pairs of the test key file, by index.
  static std::vector<RSA_PrivateKey> testPairs() {
    std::vector<RSA_PrivateKey> pairs(U_AUTHENTICATION_KEY_COUNT);
    std::ifstream in(s_testKeys);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      int k;
      RSA_PrivateKey p{};
      // Field order in the file: index, public exponent, modulus, private exponent. The index
      // decides the place in the vector, and at() throws if it is out of range.
      fields >> k >> p.e >> p.n >> p.d;
      pairs.at(static_cast<size_t>(k)) = p;
    }
    return pairs;
  }

  static std::string writeKeyFile(const std::string& text) {
    const std::string path = TEST_sMakeTempDir("acckeys-") + "/keys";
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(Authentication, EveryPairDeciphersWhatItEnciphers) {
  ASSERT_TRUE(U_AUTHENTICATION_bLoadKeys(s_testKeys.c_str()));
  const auto pairs = testPairs();
  for (int k = 0; k < U_AUTHENTICATION_KEY_COUNT; ++k) {
    const U64 n = pairs[static_cast<size_t>(k)].n;
    ASSERT_GT(n, 2u);
    ASSERT_LT(n, 1ull << 32);
    const int count = 64;
    U64* plain = U_AUTHENTICATION_ullGetRandomPlaintext(k, count);
    ASSERT_NE(plain, nullptr);
    // The edge values replace three random ones. 0 and 1 encipher to themselves and n - 1 is the
    // largest value allowed; n > 2 keeps it apart from the other two.
    plain[0] = 0;
    plain[1] = 1;
    plain[2] = n - 1;
    U64* cipher = U_AUTHENTICATION_ullConvertToCiphertext(k, count, plain);
    U64* back = U_AUTHENTICATION_ullConvertToPlaintext(k, count, cipher);
    ASSERT_NE(cipher, nullptr);
    ASSERT_NE(back, nullptr);
    std::set<U64> distinct;
    for (int i = 0; i < count; ++i) {
      EXPECT_LT(plain[i], n);
      // The ciphertext is checked against the separate reference as well. A round trip alone would
      // also pass if both directions did nothing.
      EXPECT_EQ(cipher[i], exactPow(plain[i], pairs[static_cast<size_t>(k)].e, n));
      EXPECT_EQ(back[i], plain[i]) << "pair " << k << " value " << i;
      distinct.insert(plain[i]);
    }
    // At least 61 of the 64 values must differ, which leaves room for three chance repeats.
    EXPECT_GT(distinct.size(), 60u);  // random values below a modulus of ~2^31 rarely repeat
    // The three arrays belong to the caller and are released with std::free.
    std::free(plain);
    std::free(cipher);
    std::free(back);
  }
}

TEST_F(Authentication, TwoDrawsInOneSecondDiffer) {
  ASSERT_TRUE(U_AUTHENTICATION_bLoadKeys(s_testKeys.c_str()));
  // Two calls this close usually fall within the same second, so a generator seeded only from the
  // time in seconds would give the same values twice.
  U64* a = U_AUTHENTICATION_ullGetRandomPlaintext(3, 8);
  U64* b = U_AUTHENTICATION_ullGetRandomPlaintext(3, 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(std::vector<U64>(a, a + 8), std::vector<U64>(b, b + 8));
  std::free(a);
  std::free(b);
  // The process-wide generator is left alone.
  std::srand(5);
  const int expected = std::rand();
  std::srand(5);
  // Runs between the reseeding and the next std::rand(). Had the draw called std::rand or
  // std::srand, the value after it would not be the first one for seed 5.
  std::free(U_AUTHENTICATION_ullGetRandomPlaintext(0, 4));
  EXPECT_EQ(std::rand(), expected);
}

TEST_F(Authentication, BadArgumentsGiveNothing) {
  ASSERT_TRUE(U_AUTHENTICATION_bLoadKeys(s_testKeys.c_str()));
  const U64 v[1] = {5};
  EXPECT_EQ(U_AUTHENTICATION_ullGetRandomPlaintext(-1, 1), nullptr);
  EXPECT_EQ(U_AUTHENTICATION_ullGetRandomPlaintext(10, 1), nullptr);
  EXPECT_EQ(U_AUTHENTICATION_ullGetRandomPlaintext(0, 0), nullptr);
  EXPECT_EQ(U_AUTHENTICATION_ullConvertToCiphertext(10, 1, v), nullptr);
  EXPECT_EQ(U_AUTHENTICATION_ullConvertToPlaintext(0, -1, v), nullptr);
  EXPECT_EQ(U_AUTHENTICATION_ullConvertToPlaintext(0, 1, nullptr), nullptr);
}

// Without a loaded pair the default key file in the data directory is read at first use.
TEST_F(Authentication, DefaultKeyFileIsReadAtFirstUse) {
  setenv("TESSIL_CWD", TEST_sMakeTempDir("accdata-").c_str(), 1);
  const U64 v[1] = {5};
  EXPECT_EQ(U_AUTHENTICATION_ullConvertToPlaintext(0, 1, v), nullptr);  // no key file yet
  const std::string path = U_AUTHENTICATION_sDefaultKeyFile();
  PLAT_vMakeParents(PLAT_sResolve(path.c_str()));
  std::ifstream in(s_testKeys);
  std::ofstream(PLAT_sResolve(path.c_str())) << in.rdbuf();
  // The file exists now, but the failed attempt above is remembered, so it is not looked for
  // again. Forgetting the keys also clears that memory, and the next call reads the file.
  EXPECT_EQ(U_AUTHENTICATION_ullConvertToPlaintext(0, 1, v), nullptr);  // tried once per start
  U_AUTHENTICATION_vForgetKeys();
  U64* p = U_AUTHENTICATION_ullConvertToPlaintext(0, 1, v);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], exactPow(5, testPairs()[0].d, testPairs()[0].n));
  std::free(p);
}

// An unusable key file is refused whole, the pairs loaded before stay, and the log names the
// file and the line but no value.
TEST_F(Authentication, UnusableKeyFilesAreRefused) {
  std::ifstream in(s_testKeys);
  std::stringstream good;
  good << in.rdbuf();
  const std::string text = good.str();
  const std::string line0 = "0 65537 2518137571 121373873\n";
  // The cases are made by replacing this exact line. If the key file no longer held it, find()
  // would give npos and replace() would throw, so the test stops here first.
  ASSERT_NE(text.find(line0), std::string::npos);
  auto replaced = [&](const std::string& with) {
    std::string t = text;
    return t.replace(t.find(line0), line0.size(), with);
  };
  // Each case but the last changes only the line of pair 0 and keeps the rest valid. "Index twice"
  // puts a line for pair 1 there, so 1 occurs twice and 0 is missing. The wrong private exponent
  // is well formed and off by two, so loading has to check that the exponents belong together.
  // 4294967297 is 2^32 + 1.
  const std::pair<const char*, std::string> cases[] = {
      {"pair 0 missing", replaced("")},
      {"index twice", replaced("1 65537 3333350863 78172361\n")},
      {"index out of range", replaced("10 65537 2518137571 121373873\n")},
      {"wrong private exponent", replaced("0 65537 2518137571 121373875\n")},
      {"modulus of 2^32 or more", replaced("0 65537 4294967297 121373873\n")},
      {"not a number", replaced("0 65537 2518137571 12137387x\n")},
      {"extra field", replaced("0 65537 2518137571 121373873 9\n")},
      {"too few fields", replaced("0 65537 2518137571\n")},
      {"overlong line", replaced("0 65537 2518137571 121373873" + std::string(400, ' ') + "\n")},
      {"empty file", ""},
  };
  // Loaded once and not again inside the loop, so the check at the end shows that the pairs
  // survived every refusal.
  ASSERT_TRUE(U_AUTHENTICATION_bLoadKeys(s_testKeys.c_str()));
  for (const auto& [what, content] : cases) {
    const std::string path = writeKeyFile(content);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(U_AUTHENTICATION_bLoadKeys(path.c_str())) << what;
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(path), std::string::npos) << what;
    // The modulus and private exponent of pair 0, and the private exponent of pair 1 from the
    // "index twice" case.
    for (const char* secret : {"121373873", "2518137571", "78172361"}) EXPECT_EQ(log.find(secret), std::string::npos) << what;
  }
  EXPECT_FALSE(U_AUTHENTICATION_bLoadKeys("/nonexistent/keys"));
  U64 one[1] = {2};
  U64* p = U_AUTHENTICATION_ullConvertToCiphertext(0, 1, one);  // the good pairs are still there
  ASSERT_NE(p, nullptr);
  // The modulus is the one from line0, so the result can only come from the good pair 0.
  EXPECT_EQ(p[0], exactPow(2, 65537, 2518137571ull));
  std::free(p);
}

// The test pairs are what the checked-in script makes.
TEST(AuthenticationKeys, TestPairsComeFromTheScript) {
  const std::string out = TEST_sMakeTempDir("acckeys-") + "/keys";
  // Starts as a failure, so the test cannot pass on a status that was never set.
  int status = -1;
  // The inner script runs the generator with the same Python interpreter and exits with its
  // result, so a failing generator shows in status. The output path goes into a single-quoted
  // Python string and must not contain a quote.
  ORACLE_sRun("import subprocess, sys\n"
              "sys.exit(subprocess.call([sys.executable, '" UNIT_TEST_DATA "/../../tools/gen_accessory_test_keys.py', '" +
                  out + "']))\n",
              "", &status);
  ASSERT_EQ(status, 0);
  std::ifstream a(out), b(s_testKeys);
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  // The comparison covers the whole text, comments included, so the generator must give the same
  // output on every run. A change to either the script or the key file needs the matching change
  // in the other.
  EXPECT_EQ(sa.str(), sb.str());
  EXPECT_NE(sb.str().find("TEST VALUES ONLY"), std::string::npos);
}

}  // namespace
