// Sonar recordings: the committed tiny pair, its listing, its playback, the writer's output
// and the default recordings of a first run.
#include "sonar/s_sonrec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_root.h"
#include "sonar/s_synthsim.h"
#include "sonar/s_tvg.h"
#include "sonar/s_water.h"
#include "system/lm_options.h"
#include "system/task_layer_env.h"

namespace {

const std::string kData = std::string(UNIT_TEST_DATA) + "/sonar/";

// Reads a whole file as raw bytes, zeros included, in blocks of up to 4096. A file that cannot be
// opened gives an empty string, not a test failure.
std::string Bytes(const std::string& path) {
  std::string s;
  FILE* p = std::fopen(path.c_str(), "rb");
  if (p == nullptr) return s;
  char ac[4096];
  size_t n;
  while ((n = std::fread(ac, 1, sizeof ac, p)) > 0) s.append(ac, n);
  std::fclose(p);
  return s;
}

// Returns void because ASSERT_NE leaves the function with a plain return. On failure only this
// helper stops; the calling test runs on.
void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* p = std::fopen(path.c_str(), "wb");
  ASSERT_NE(p, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), p);
  std::fclose(p);
}

// Lists a recording into memory and returns the text. An empty idx passes a null index, which
// makes the listing walk the records in sequence. The result of S_SONREC_bDump is ignored because
// the tests judge the text.
std::string Dump(const std::string& son, const std::string& idx) {
  FILE* pSon = std::fopen(son.c_str(), "rb");
  FILE* pIdx = idx.empty() ? nullptr : std::fopen(idx.c_str(), "rb");
  char* pcText = nullptr;
  size_t nText = 0;
  FILE* pOut = open_memstream(&pcText, &nText);
  S_SONREC_bDump(pSon, pIdx, pOut);
  // The buffer pointer and its length are only settled once the stream is flushed or closed, so
  // this comes before the text is copied. The buffer then belongs to the caller and is freed
  // below.
  std::fclose(pOut);
  std::string text(pcText, nText);
  std::free(pcText);
  if (pSon != nullptr) std::fclose(pSon);
  if (pIdx != nullptr) std::fclose(pIdx);
  return text;
}

// The scene is rendered as at load: fresh water's speed of sound and the clear gain (other
// tests of the program change both).
void SceneAsAtLoad() {
  g_u32SpeedOfSoundInWater = 1463;
  S_TVG_vSetIceMode(FALSE);
}

// The settings behind the committed pair. The writer test compares byte for byte, so changing a
// number here means the committed files must be made again.
SONREC_PLAN TinyPlan() {
  SONREC_PLAN plan = S_SONREC_DefaultPlan(FALSE);
  plan.u32Cycles = 2;
  plan.u32CountStep = 2000;
  plan.u32MaxSamples = 40;
  return plan;
}

}  // namespace

TEST(SonarRecording, TheTinyPairListsAsRecorded) {
  EXPECT_EQ(Dump(kData + "TINY.SON", kData + "TINY.IDX"), Bytes(kData + "TINY.txt"));
  // Without its index the records are walked back to back.
  EXPECT_EQ(Dump(kData + "TINY.SON", ""), Bytes(kData + "TINY.txt"));
}

TEST(SonarRecording, TheWriterStillMakesTheTinyPair) {
  char* pcSon = nullptr;
  char* pcIdx = nullptr;
  size_t nSon = 0, nIdx = 0;
  FILE* pSon = open_memstream(&pcSon, &nSon);
  FILE* pIdx = open_memstream(&pcIdx, &nIdx);
  // Must come before the write, because the rendering depends on the program-wide speed of sound
  // and gain mode.
  SceneAsAtLoad();
  const SONREC_PLAN plan = TinyPlan();
  EXPECT_TRUE(S_SONREC_bWrite(&plan, pSon, pIdx));
  std::fclose(pSon);
  std::fclose(pIdx);
  // The lengths are passed explicitly because the data is binary and may hold zero bytes.
  EXPECT_EQ(std::string(pcSon, nSon), Bytes(kData + "TINY.SON"));
  EXPECT_EQ(std::string(pcIdx, nIdx), Bytes(kData + "TINY.IDX"));
  std::free(pcSon);
  std::free(pcIdx);
}

// Damages a copy in two ways, one in the data and one in the index. The six recorded entries plus
// the added one make seven, listed as 5 records and 2 unreadable; numbering starts at 0, so the
// bad ones are #5 and #6.
TEST(SonarRecording, ADamagedRecordingListsWhatCannotBeRead) {
  const std::string root = TEST_sUseFreshRoot();
  const std::string son = root + "/CUT.SON", idx = root + "/CUT.IDX";
  std::string bytes = Bytes(kData + "TINY.SON");
  bytes.resize(bytes.size() - 10);  // the last record cut short
  WriteBytes(son, bytes);
  // The four bytes are a big-endian offset, 0x00010000 = 65536. The explicit length 4 is needed
  // because the string starts with a zero byte and would otherwise be taken as empty.
  std::string index = Bytes(kData + "TINY.IDX") + std::string("\x00\x01\x00\x00", 4);  // past the data
  WriteBytes(idx, index);
  const std::string text = Dump(son, idx);
  EXPECT_NE(text.find("#5 @315 unreadable"), std::string::npos) << text;
  EXPECT_NE(text.find("#6 @65536 unreadable"), std::string::npos) << text;
  EXPECT_NE(text.find("5 records, 2 unreadable"), std::string::npos) << text;
}

TEST(SonarRecording, TheTinyPairPlaysInTheSimulator) {
  const std::string root = TEST_sUseFreshRoot();
  InitTaskLayerAndDatabase();
  opt_noadc = TRUE;
  std::filesystem::create_directories(root + "/usr/tessil/SONARSIM");
  // The pair is copied under the name the simulator plays from, inside the fresh root, so the
  // committed files stay untouched.
  std::filesystem::copy_file(kData + "TINY.SON", root + "/usr/tessil/SONARSIM/PVREV2.SON");
  std::filesystem::copy_file(kData + "TINY.IDX", root + "/usr/tessil/SONARSIM/PVREV2.IDX");
  std::vector<U8> raw(33000);
  PING_DESCRIPTOR ping{};
  // The descriptor only points at the samples; raw owns them and must outlive the calls below.
  ping.pu8RawSonarData = raw.data();
  // Each call plays the next record. The pair holds six, beams 1, 0, 4 twice over, so the seventh
  // call shows playback starting again at the first.
  const BEAM want[] = {1, 0, 4, 1, 0, 4, 1};
  for (BEAM b : want) {
    S_SYNTHSIM_fSynthesizeReturn(&ping);
    EXPECT_EQ(ping.Beam, b);
    EXPECT_EQ(ping.u32NumberOfSamples, 40u);
    EXPECT_GE(raw[0], 240);  // the recorded ring-down
  }
  // The simulator keeps its place in the recording between calls, so it is closed here before
  // another test uses a different root.
  S_SYNTHSIM_vCloseRecording();
}

TEST(SonarRecording, DefaultRecordingsAreMadeOnceWhenMissing) {
  const std::string root = TEST_sUseFreshRoot();
  InitTaskLayerAndDatabase();
  S_SONREC_vMakeDefaultRecordings();
  const std::string dir = root + "/usr/tessil/SONARSIM/";
  const std::string open = Dump(dir + "PVREV2.SON", dir + "PVREV2.IDX");
  const std::string ice = Dump(dir + "2D_ICE.SON", dir + "2D_ICE.IDX");
  // Only the summary is searched for, as the full listing has a line for thousands of records.
  EXPECT_NE(open.find("2700 records, 0 unreadable"), std::string::npos);
  EXPECT_NE(ice.find("900 records, 0 unreadable"), std::string::npos);
  EXPECT_EQ(ice.find("beam 0"), std::string::npos);  // the ice recording is 200 kHz only
  EXPECT_FALSE(std::filesystem::exists(dir + "PVREV2.SON.tmp"));
  // Present files are kept as they are.
  TEST_vWriteFile(dir + "2D_ICE.SON", "mine");
  // The text "mine" is no valid recording, yet it survives the second call: a file's presence
  // decides, not its contents.
  S_SONREC_vMakeDefaultRecordings();
  EXPECT_EQ(Bytes(dir + "2D_ICE.SON"), "mine");
}
