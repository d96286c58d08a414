// Tests of the base-map state (signature file, cache, texts) and of the instruction-file
// parser of the service update.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "nav/u_movinand.h"
#include "nav_store_fixture.h"
#include "tasklayer/h_memory.h"

namespace {

// Fixture for the tests that touch the flash or the card. A signature file a test writes counts
// only if it exists before the first state query, since later queries repeat the first answer.
class MoviNand : public NavStore {
 protected:
  // The flash's state is read once per run: each test starts before that first read.
  void SetUp() override {
    NavStore::SetUp();
    U_MOVINAND_vForgetStateForTests();
  }
  // Writes the characters alone, without a terminating zero, so a 24-character text makes a
  // 24-byte file. The case of the signature that is one character short depends on this.
  void writeText(const std::string& unitPath, const std::string& text) {
    writeFile(unitPath, std::vector<U8>(text.begin(), text.end()));
  }
};

// Each known signature is exactly 25 characters, so text after it is ignored, while NVBMA with its
// 24 is incomplete. A missing file means blank, but an empty one means incomplete.
TEST_F(MoviNand, StateComesFromTheFirst25BytesOfTheSignature) {
  struct Case {
    const char* pcContent;  // nullptr: no file
    MOVINAND_STATE eState;
    const char* pcText;
  };
  const Case cases[] = {
      {nullptr, MOVINAND_STATE_BLANK, "MoviNAND Blank"},
      {"MOVINAND_SIGNATURE_TERLIN", MOVINAND_STATE_TERROLIN, "Terrolin Complete"},
      {"MOVINAND_SIGNATURE_BHYMAP and more", MOVINAND_STATE_BATHYRA, "Bathyra Complete"},
      {"MOVINAND_SIGNATURE_NVBMAP\n", MOVINAND_STATE_ZID, "ZID Complete"},
      {"MOVINAND_SIGNATURE_NVBMA", MOVINAND_STATE_INCOMPLETE, "MoviNAND Incomplete"},
      {"", MOVINAND_STATE_INCOMPLETE, "MoviNAND Incomplete"},
  };
  // In this style gtest starts the test binary anew for each EXPECT_EXIT, and the child runs only
  // that one statement after the fixture's set-up. The parent never runs the statement, so a wrong
  // state or text reaches it only as exit code 1.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcContent ? c.pcContent : "(none)");
    // The state is read once per run: read each case in a fresh process image.
    EXPECT_EXIT(
        {
          if (c.pcContent != nullptr) writeText("/usr/tessil/movinand.sig", c.pcContent);
          const MOVINAND_STATE e = U_MOVINAND_eGetMovinandState(0);
          const bool bOk = e == c.eState && std::string(U_MOVINAND_pcGetMovinandStateText(e)) == c.pcText;
          std::exit(bOk ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
  // Numbers 0 and 6 must also yield a printable text, the blank one, rather than a null pointer.
  EXPECT_STREQ(U_MOVINAND_pcGetMovinandStateText(0), "MoviNAND Blank");
  EXPECT_STREQ(U_MOVINAND_pcGetMovinandStateText(6), "MoviNAND Blank");
}

TEST_F(MoviNand, StateIsCachedForTheRun) {
  // A signature one directory too deep must not count, so the first query settles on blank.
  writeText("/usr/tessil/data1/movinand.sig", "MOVINAND_SIGNATURE_TERLIN");
  EXPECT_EQ(U_MOVINAND_eGetMovinandState(0), MOVINAND_STATE_BLANK);
  EXPECT_EQ(U_MOVINAND_eGetMovinandState(1), MOVINAND_STATE_BLANK);
  // This is the path and content that gives Terrolin on a fresh start. The answer stays blank
  // because the earlier query has already fixed it.
  writeText("/usr/tessil/movinand.sig", "MOVINAND_SIGNATURE_TERLIN");
  EXPECT_EQ(U_MOVINAND_eGetMovinandState(0), MOVINAND_STATE_BLANK);
}

TEST_F(MoviNand, InstructionLinesAndFile) {
  struct Line {
    const char* pcLine;
    const char* pcKey;
    const char* pcValue;  // nullptr: no value
  };
  // The key must match in case and stand as a whole word at the start of the line, after blanks at
  // most. The value starts after the first equals sign, so "a=b" survives whole, and it is trimmed
  // at both ends. A missing equals sign or an empty value gives null.
  const Line lines[] = {
      {"  FILE =  chart.img  ", "FILE", "chart.img"},
      {"FILE=a=b", "FILE", "a=b"},
      {"file = chart.img", "FILE", nullptr},
      {"FILE =   ", "FILE", nullptr},
      {"FILE chart.img", "FILE", nullptr},
      {"MYFILE = x", "FILE", nullptr},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.pcLine);
    char* pc = U_MOVINAND_psParseMovinandInfLine(l.pcLine, l.pcKey);
    if (l.pcValue == nullptr) {
      EXPECT_EQ(pc, nullptr);
    } else {
      ASSERT_NE(pc, nullptr);
      EXPECT_STREQ(pc, l.pcValue);
      // The value is a fresh allocation that the caller has to release through H_MEMORY_vFree.
      H_MEMORY_vFree(pc);
    }
  }

  const std::string path = "/mnt/mmc0/movinand.inf";
  MOVINAND_INF_DATA inf{};
  // CR LF, a lone CR and a lone LF each end a line, and the empty line does no harm. The
  // lower-case "method" key is passed over, yet the value "compare" is accepted in lower case. Of
  // the two FILE lines the first wins, giving set1.
  writeText(path, "FILE = set1\r\n\r\nmethod = copy\nMETHOD = compare\rSIGNATURE = SIG\nFILE = other\n");
  ASSERT_TRUE(U_MOVINAND_bParseMovinandInf(path.c_str(), &inf));
  EXPECT_STREQ(inf.pFileName, "set1");
  EXPECT_STREQ(inf.pSignature, "SIG");
  EXPECT_EQ(inf.eMethod, MOVINAND_METHOD_COMPARE);
  H_MEMORY_vFree(inf.pFileName);
  H_MEMORY_vFree(inf.pSignature);

  // Only ten lines are read; an unknown method fails with the strings freed.
  std::string eleven;
  for (int i = 0; i < 10; ++i) eleven += i == 0 ? "FILE = f\n" : (i == 1 ? "SIGNATURE = s\n" : "X = y\n");
  writeText(path, eleven + "METHOD = IMAGE\n");
  EXPECT_FALSE(U_MOVINAND_bParseMovinandInf(path.c_str(), &inf));
  // Until this parse, inf held the pointers freed above. Null shows that a failed parse leaves
  // nothing a caller could free a second time.
  EXPECT_EQ(inf.pFileName, nullptr);
  writeText(path, "FILE = f\nSIGNATURE = s\nMETHOD = MOVE\n");
  EXPECT_FALSE(U_MOVINAND_bParseMovinandInf(path.c_str(), &inf));
  EXPECT_EQ(inf.pSignature, nullptr);
  EXPECT_FALSE(U_MOVINAND_bParseMovinandInf("/mnt/mmc0/none.inf", &inf));
}

// The service update between card 0 and the flash's stand-in.
class MoviNandUpdate : public MoviNand {
 protected:
  // Replaces the card's instruction file. The default signature SIG is the one the tests put on
  // the flash when the set should count as already installed.
  void instruct(const std::string& file, const std::string& method, const std::string& signature = "SIG") {
    writeText("/mnt/mmc0/movinand.inf", "FILE = " + file + "\nMETHOD = " + method + "\nSIGNATURE = " + signature + "\n");
  }
  // The generator is seeded, so a given size and seed give the same bytes on every run and a
  // failure can be repeated.
  static std::vector<U8> bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<U8> v(n);
    for (U8& b : v) b = static_cast<U8>(rng());
    return v;
  }
  // Runs the update's steps as its instruction file says; the result text.
  static std::string carryOut(bool bExpectOk) {
    // The check fills inf with allocated strings, the update works from them, and they are freed
    // only afterwards, whether or not the update succeeded. The result text is returned as a copy,
    // so a later run cannot change it.
    MOVINAND_INF_DATA inf{};
    EXPECT_TRUE(U_MOVINAND_bCheckUpdate(0, &inf));
    EXPECT_EQ(U_MOVINAND_bCarryOutUpdate(0, &inf), bExpectOk ? TRUE : FALSE);
    U_MOVINAND_vFreeInfData(&inf);
    return U_MOVINAND_pcGetResultText();
  }
};

// COPY acts when the flash's signature is absent or differs from the set's; COMPARE and IMAGE act
// only when the two are equal. The last four refusals that name a path or ".." would pass that
// rule or fail it regardless of the name check, so both conditions are needed.
TEST_F(MoviNandUpdate, ActsOnlyWhenTheMethodFitsTheFlashsSet) {
  struct Case {
    const char* pcFile;
    const char* pcMethod;
    const char* pcFlashSignature;  // nullptr: no signature file
    bool bActs;
  };
  const Case cases[] = {
      {"set.img", "copy", nullptr, true},      {"set.img", "COPY", "OTHER", true},
      {"set.img", "COPY", "SIG", false},       {"set.img", "COMPARE", "SIG", true},
      {"set.img", "compare", "OTHER", false},  {"set.img", "IMAGE", "SIG", true},
      {"set.img", "IMAGE", nullptr, false},    {"../usr/tessil", "COPY", nullptr, false},
      {"sub/set.img", "COPY", nullptr, false}, {"..", "COMPARE", "SIG", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pcFile) + " " + c.pcMethod);
    // Clears the previous case's signature. Otherwise a case with nullptr would still find one and
    // test the wrong branch.
    PLAT_unlink("/usr/tessil/movinand.sig");
    if (c.pcFlashSignature != nullptr) writeText("/usr/tessil/movinand.sig", c.pcFlashSignature);
    instruct(c.pcFile, c.pcMethod);
    MOVINAND_INF_DATA inf{};
    EXPECT_EQ(U_MOVINAND_bCheckUpdate(0, &inf), c.bActs ? TRUE : FALSE);
    if (c.bActs) {
      EXPECT_STREQ(inf.pFileName, c.pcFile);
    } else {
      // A refusal must leave no file name behind, because inf goes to U_MOVINAND_vFreeInfData
      // below in either case.
      EXPECT_EQ(inf.pFileName, nullptr);
      EXPECT_FALSE(U_MOVINAND_bUpdateMoviNAND(0));
    }
    U_MOVINAND_vFreeInfData(&inf);
  }
  PLAT_unlink("/mnt/mmc0/movinand.inf");
  EXPECT_FALSE(U_MOVINAND_bUpdateMoviNAND(0));
  EXPECT_FALSE(U_MOVINAND_bUpdateMoviNAND(10));
}

TEST_F(MoviNandUpdate, AnImageIsCopiedToTheFlashAndComparedWithIt) {
  // Two MiB plus 12345 bytes, so the copy has to handle an end that falls on no round block size.
  const std::vector<U8> image = bytes(2 * 1048576 + 12345, 1);
  writeFile("/mnt/mmc0/set.img", image);
  instruct("set.img", "COPY");
  EXPECT_EQ(carryOut(true), "Image set.img was copied successfully");
  EXPECT_EQ(readFile("/dev/movinand"), image);

  // COPY ran because the flash had no signature, but COMPARE needs an equal one. Without this file
  // the check inside carryOut would already refuse.
  writeText("/usr/tessil/movinand.sig", "SIG");
  instruct("set.img", "COMPARE");
  EXPECT_EQ(carryOut(true), "Image set.img was compared successfully");
  std::vector<U8> changed = image;
  // Flips a single bit at offset 1048583, in the second MiB, so comparing only the first MiB would
  // not notice it.
  changed[1048576 + 7] ^= 1;
  writeFile("/dev/movinand", changed);
  EXPECT_EQ(carryOut(false), "File data mismatch on compare image set.img");
  writeFile("/dev/movinand", std::vector<U8>(image.begin(), image.end() - 1));  // a shorter flash
  EXPECT_EQ(carryOut(false), "File data mismatch on compare image set.img");
  // The check accepts the instruction without looking for the image; its absence shows up only
  // when the update is carried out.
  instruct("none.img", "COMPARE");
  EXPECT_EQ(carryOut(false), "Couldn't find image/directory /mnt/mmc0/none.img for compare");
}

TEST_F(MoviNandUpdate, ImagingEndsAfterTheUnitThatStartsWithTheSetsSignature) {
  writeText("/usr/tessil/movinand.sig", "MOVINAND_SIGNATURE_TERLIN");
  std::vector<U8> flash = bytes(3 * 1048576, 2);
  // The mark sits at 1048576 + 32768 = 1081344, which is 66 times 16384 and so the start of a
  // unit. The decoy at 1048676 is 100 bytes into its unit and must not end the image.
  const size_t nMark = 1048576 + 2 * 16384;
  const std::string mark = "MOVINAND_SIGNATURE_TERLIN";
  std::copy(mark.begin(), mark.end(), flash.begin() + 1048576 + 100);  // not at a unit start
  std::copy(mark.begin(), mark.end(), flash.begin() + nMark);
  writeFile("/dev/movinand", flash);
  instruct("copy.img", "IMAGE", "MOVINAND_SIGNATURE_TERLIN");
  EXPECT_EQ(carryOut(true), "Image copy.img was created successfully");
  // The marked unit itself belongs to the image, which is 1081344 + 16384 = 1097728 bytes long, or
  // 67 units. The rest of the 3 MiB flash is left out.
  EXPECT_EQ(readFile("/mnt/mmc0/copy.img"), std::vector<U8>(flash.begin(), flash.begin() + nMark + 16384));
}

TEST_F(MoviNandUpdate, ADirectorySetIsCopiedIntoTheFlashsFilesAndCompared) {
  const std::vector<U8> a = bytes(1048576 + 3, 3), b = bytes(100, 4);
  writeFile("/mnt/mmc0/set/a.bin", a);
  writeFile("/mnt/mmc0/set/sub/b.bin", b);
  // The set carries its own signature file. Copying it to the flash is what lets the COMPARE
  // instruction below pass its check.
  writeText("/mnt/mmc0/set/movinand.sig", "SIG");
  instruct("set", "COPY");
  EXPECT_EQ(carryOut(true), "Directory set was copied successfully");
  EXPECT_EQ(readFile("/usr/tessil/a.bin"), a);
  EXPECT_EQ(readFile("/usr/tessil/sub/b.bin"), b);

  instruct("set", "COMPARE");
  EXPECT_EQ(carryOut(true), "Directory set was compared successfully");
  struct Case {
    std::vector<U8> flashB;  // empty: removed
    const char* pcResult;
  };
  std::vector<U8> changed = b;
  changed[50] ^= 0x80;
  const Case cases[] = {
      {changed, "File data mismatch on compare b.bin"},
      {std::vector<U8>(b.begin(), b.end() - 1), "File size mismatch on compare b.bin"},
      {{}, "Open file failed on compare b.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcResult);
    // Removing the file first makes the empty case a missing file, since nothing is written back
    // for it.
    PLAT_unlink("/usr/tessil/sub/b.bin");
    if (!c.flashB.empty()) writeFile("/usr/tessil/sub/b.bin", c.flashB);
    EXPECT_EQ(carryOut(false), c.pcResult);
  }
  // Restores the matching content, so that the signature is the only thing left to differ.
  writeFile("/usr/tessil/sub/b.bin", b);
  // Files that match under another set's signature.
  char acFile[] = "set", acSignature[] = "OTHER";
  // Goes straight to the carrying out, as the check would refuse COMPARE for a foreign signature.
  // The strings are local arrays, so this struct is not passed to U_MOVINAND_vFreeInfData.
  const MOVINAND_INF_DATA other = {acFile, acSignature, MOVINAND_METHOD_COMPARE};
  EXPECT_FALSE(U_MOVINAND_bCarryOutUpdate(0, &other));
  EXPECT_STREQ(U_MOVINAND_pcGetResultText(), "Signature mismatch");
  EXPECT_FALSE(U_MOVINAND_bCompareDirectory("/mnt/mmc0/none", "/usr/tessil"));
  EXPECT_STREQ(U_MOVINAND_pcGetResultText(), "Couldn't find directories /mnt/mmc0/none/ /usr/tessil/");
}

// Dots inside a name are fine. The names "." and "..", the empty name, null and any name with a
// slash or backslash are refused, as they could lead away from the card's top directory.
TEST(MoviNandNames, OnlyPlainNamesMayBeJoinedToTheCard) {
  EXPECT_TRUE(U_MOVINAND_bIsPlainFileName("basemap.img"));
  EXPECT_TRUE(U_MOVINAND_bIsPlainFileName("a..b"));
  for (const char* pc : {"", ".", "..", "../x", "dir/file", "/abs", "a\\b"}) EXPECT_FALSE(U_MOVINAND_bIsPlainFileName(pc)) << pc;
  EXPECT_FALSE(U_MOVINAND_bIsPlainFileName(nullptr));
}

}  // namespace
