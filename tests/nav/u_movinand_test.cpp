// Tests of the base-map state (signature file, cache, texts) and of the instruction-file
// parser of the service update.
#include <gtest/gtest.h>

#include <string>

#include "nav/u_movinand.h"
#include "nav_store_fixture.h"
#include "tasklayer/h_memory.h"

namespace {

class MoviNand : public NavStore {
 protected:
  void writeText(const std::string& unitPath, const std::string& text) {
    writeFile(unitPath, std::vector<U8>(text.begin(), text.end()));
  }
};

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
  EXPECT_STREQ(U_MOVINAND_pcGetMovinandStateText(0), "MoviNAND Blank");
  EXPECT_STREQ(U_MOVINAND_pcGetMovinandStateText(6), "MoviNAND Blank");
}

TEST_F(MoviNand, StateIsCachedForTheRun) {
  writeText("/usr/tessil/data1/movinand.sig", "MOVINAND_SIGNATURE_TERLIN");
  EXPECT_EQ(U_MOVINAND_eGetMovinandState(0), MOVINAND_STATE_BLANK);
  EXPECT_EQ(U_MOVINAND_eGetMovinandState(1), MOVINAND_STATE_BLANK);
  writeText("/usr/tessil/movinand.sig", "MOVINAND_SIGNATURE_TERLIN");
  EXPECT_EQ(U_MOVINAND_eGetMovinandState(0), MOVINAND_STATE_BLANK);
}

TEST_F(MoviNand, InstructionLinesAndFile) {
  struct Line {
    const char* pcLine;
    const char* pcKey;
    const char* pcValue;  // nullptr: no value
  };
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
      H_MEMORY_vFree(pc);
    }
  }

  const std::string path = "/mnt/mmc0/movinand.inf";
  MOVINAND_INF_DATA inf{};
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
  EXPECT_EQ(inf.pFileName, nullptr);
  writeText(path, "FILE = f\nSIGNATURE = s\nMETHOD = MOVE\n");
  EXPECT_FALSE(U_MOVINAND_bParseMovinandInf(path.c_str(), &inf));
  EXPECT_EQ(inf.pSignature, nullptr);
  EXPECT_FALSE(U_MOVINAND_bParseMovinandInf("/mnt/mmc0/none.inf", &inf));
}

TEST(MoviNandNames, OnlyPlainNamesMayBeJoinedToTheCard) {
  EXPECT_TRUE(U_MOVINAND_bIsPlainFileName("basemap.img"));
  EXPECT_TRUE(U_MOVINAND_bIsPlainFileName("a..b"));
  for (const char* pc : {"", ".", "..", "../x", "dir/file", "/abs", "a\\b"}) EXPECT_FALSE(U_MOVINAND_bIsPlainFileName(pc)) << pc;
  EXPECT_FALSE(U_MOVINAND_bIsPlainFileName(nullptr));
}

}  // namespace
