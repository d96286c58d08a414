// Host sonar coprocessor device model: takes the 247-byte transmit command and answers
// reads with one return block per ping of the command, drawn from the simulated water
// column. Used on the ping task's thread (and the start-up task's for the detection);
// s_mutex guards the model, the scene and the settings, each open device keeps its own
// command under its own lock (taken first).
#include "platform/plat_coproc.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_dev.h"
#include "platform/plat_fs.h"

namespace {

constexpr size_t s_kSamplesAt = 33;  // offsets inside a sequence
constexpr size_t s_kNoiseAt = 35;
constexpr size_t s_kRxEnableAt = 39;
constexpr size_t s_kCountAt = 246;   // offset of the number of sequences in the command
constexpr uint8_t s_kMaxSequences = 6;
constexpr uint32_t s_kSamplePeriodUs = 26;
// Ring-down of the transducer after the pulse: samples past the pulse's own length, and
// the raw level it starts from.
constexpr uint32_t s_kRingDownSamples = 12;
constexpr int s_kRingDownLevel = 250;
constexpr uint32_t s_kDefaultSeed = 0x5EED1234u;
// The scene repeats after 7,200 tenths of a second.
constexpr double s_kSceneCounts = 7200.0;

std::mutex s_mutex;
PLAT_COPROC_WATER_COLUMN s_waterColumn;
PLAT_COPROC_SCENE s_pfScene = nullptr;
uint32_t s_u32Commands = 0;
bool s_bTransducer = true;
uint8_t s_u8Transducer = PLAT_COPROC_DEFAULT_TRANSDUCER;
PLAT_COPROC_BEAMS s_pfBeams = nullptr;
// The plug file's last content taken, and when it is looked at next.
std::string s_plugFile;
std::chrono::steady_clock::time_point s_nextPlugCheck{};
bool s_bPaced = true;
bool s_bEnvironmentRead = false;
// The scene's time in tenths of a second, and the random state of the column.
double s_dSceneCount = 0.0;
uint32_t s_u32Random = s_kDefaultSeed;

uint16_t s_u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint8_t s_u8Noise(uint32_t* pu32Random) {
  uint32_t x = *pu32Random != 0 ? *pu32Random : s_kDefaultSeed;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  *pu32Random = x;
  return static_cast<uint8_t>(PLAT_COPROC_NOISE_FLOOR + x % PLAT_COPROC_NOISE_SPREAD);
}

// Reads the environment once (under s_mutex).
void s_vReadEnvironment() {
  if (s_bEnvironmentRead) return;
  s_bEnvironmentRead = true;
  if (const char* pc = std::getenv("UNIT_TRANSDUCER"); pc != nullptr && *pc != '\0') {
    const int nTransducer = PLAT_COPROC_iParseTransducer(pc);
    if (nTransducer > 0) s_u8Transducer = static_cast<uint8_t>(nTransducer);
    s_bTransducer = nTransducer != 0;
  }
  if (const char* pc = std::getenv("UNIT_SONAR_PACING"); pc != nullptr && std::string(pc) == "off") s_bPaced = false;
  if (const char* pc = std::getenv("UNIT_SONAR_SEED"); pc != nullptr) {
    const uint32_t u32Seed = static_cast<uint32_t>(std::strtoul(pc, nullptr, 0));
    s_u32Random = u32Seed != 0 ? u32Seed : s_kDefaultSeed;
  }
}

// The plug file's first line; empty when there is none.
std::string s_sPlugFile() {
  FILE* pFile = std::fopen((PLAT_sRoot() + PLAT_COPROC_TRANSDUCER_FILE).c_str(), "r");
  if (pFile == nullptr) return "";
  char ac[32] = "";
  const bool bRead = std::fgets(ac, sizeof ac, pFile) != nullptr;
  std::fclose(pFile);
  return bRead ? ac : "";
}

// Takes a change of the plug file (under s_mutex), at most every quarter of a second. A
// transducer set by a call stands until the file changes again.
void s_vCheckPlugFile() {
  const auto now = std::chrono::steady_clock::now();
  if (now < s_nextPlugCheck) return;
  s_nextPlugCheck = now + std::chrono::milliseconds(250);
  const std::string text = s_sPlugFile();
  if (text.empty() || s_plugFile == text) return;
  s_plugFile = text;
  const char* ac = text.c_str();
  const int nTransducer = PLAT_COPROC_iParseTransducer(ac);
  if (nTransducer < 0) return;
  if (nTransducer > 0) s_u8Transducer = static_cast<uint8_t>(nTransducer);
  s_bTransducer = nTransducer != 0;
}

// Beam bits of the elements (see sonar/s_transducer.h).
constexpr uint32_t s_kLowBeams = (1u << 1) | (1u << 2) | (1u << 16);  // 83, 50 kHz, 3-D
constexpr uint32_t s_k200Beams = 1u << 0;                             // 200 kHz
// Down-looking imaging elements: 455 kHz 2-D, plumbview (and its chirp), 3-D, rotating.
constexpr uint32_t s_kDownImagingBeams = (1u << 3) | (0xFu << 20) | (3u << 29) | (1u << 16) | (3u << 24);
// Side-looking elements: four-beam, wide, flankview (and its chirp), 3-D, rotating.
constexpr uint32_t s_kSideBeams = (0x7Fu << 8) | (7u << 26) | (1u << 16) | (3u << 24);
constexpr uint8_t s_kRxEnableSecond = 0x04;  // receive enable bit of the second imaging receiver

// What each receive channel of a ping hears: a beam of the scene, or noise only (255). A
// ping drives one element of the transducer plugged in, and all three receivers hear it: the
// engine reads one, or three returns of the one beam. Which element an imaging ping reaches
// follows its receive enable: with the second receiver on, the down imaging element (beam
// 4) of a transducer that has one, else the right side (3); without it the 455 kHz down
// beam (0) of a down imaging transducer, else the left side (2). A transducer with down and
// side imaging elements hears its sides on receivers 1 and 2 while its down element pings,
// so one imaging ping feeds all its imaging views. Pings of elements the transducer lacks
// hear water noise only.
std::array<uint8_t, 3> s_aChannelBeams(uint16_t u16FrequencykHz, uint8_t u8RxEnable) {
  const uint32_t u32Beams = s_pfBeams != nullptr ? s_pfBeams(s_u8Transducer) : 0xFFFFFFFFu;
  constexpr uint8_t s_kNone = 255;
  auto all = [](uint8_t u8Beam) { return std::array<uint8_t, 3>{u8Beam, u8Beam, u8Beam}; };
  if (u16FrequencykHz == 0) return all(s_kNone);
  // The wide-band 2-D element sweeps 140-240 kHz: it counts as the 200 kHz beam.
  if (u16FrequencykHz < 140) return all((u32Beams & s_kLowBeams) != 0 ? 0 : s_kNone);
  if (u16FrequencykHz < 300) return all((u32Beams & s_k200Beams) != 0 ? 1 : s_kNone);
  const bool bDown = (u32Beams & s_kDownImagingBeams) != 0;
  const bool bSide = (u32Beams & s_kSideBeams) != 0;
  if ((u8RxEnable & s_kRxEnableSecond) == 0) return all(bDown ? 0 : bSide ? 2 : s_kNone);
  if (!bDown) return all(bSide ? 3 : s_kNone);
  return bSide ? std::array<uint8_t, 3>{4, 2, 3} : all(4);
}

// One beam's rendered samples, kept between pings (under s_mutex).
std::vector<uint8_t> s_raw;

// The simulated water column of one ping into its frames (under s_mutex).
void s_vSimulatedColumn(const uint8_t* pSequence, uint8_t* pFrames, uint16_t u16Noise, uint16_t u16Samples) {
  const size_t nFrames = static_cast<size_t>(u16Noise) + u16Samples;
  for (size_t i = 0; i < 3 * nFrames; ++i) pFrames[i] = s_u8Noise(&s_u32Random);
  const uint16_t u16kHz = s_u16At(pSequence);
  const uint8_t u8Cycles = pSequence[2];
  const uint32_t u32Count = static_cast<uint32_t>(s_dSceneCount);
  // The scene moves on by the time the ping takes.
  s_dSceneCount += static_cast<double>(nFrames) * s_kSamplePeriodUs / 100000.0;
  if (s_dSceneCount >= s_kSceneCounts) s_dSceneCount -= s_kSceneCounts;
  if (!s_bTransducer || u16Samples == 0) return;
  const std::array<uint8_t, 3> aBeams = s_aChannelBeams(u16kHz, pSequence[s_kRxEnableAt]);
  std::vector<uint8_t>& raw = s_raw;
  raw.resize(u16Samples);
  for (size_t c = 0; c < 3; ++c) {
    if (aBeams[c] == 255) continue;
    // Receivers that hear the beam of the receiver before take its samples: one rendering
    // per element and ping.
    if (c == 0 || aBeams[c] != aBeams[c - 1]) {
      PLAT_COPROC_vRenderBeam(aBeams[c], u16kHz * 1000u, u8Cycles, u32Count, u16Samples, raw.data(), &s_u32Random);
    }
    uint8_t* pSample = pFrames + 3 * static_cast<size_t>(u16Noise) + c;
    for (size_t i = 0; i < u16Samples; ++i) pSample[3 * i] = raw[i];
  }
}

class CoprocDevice : public PlatDevice {
 public:
  ssize_t write(int, const void* pBuf, size_t n) override {
    if (pBuf == nullptr || n != PLAT_COPROC_COMMAND_BYTES) {
      errno = EINVAL;
      return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(m_aCommand.data(), pBuf, n);
    m_bHaveCommand = true;
    m_next = 0;
    std::lock_guard<std::mutex> countLock(s_mutex);
    ++s_u32Commands;
    return static_cast<ssize_t>(n);
  }

  ssize_t read(int, void* pBuf, size_t n) override {
    if (pBuf == nullptr) {
      errno = EFAULT;
      return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    uint8_t count = std::min(m_aCommand[s_kCountAt], s_kMaxSequences);
    if (!m_bHaveCommand || count == 0) return 0;
    const uint8_t* pSequence = &m_aCommand[PLAT_COPROC_SEQUENCE_BYTES * m_next];
    m_next = (m_next + 1) % count;
    uint16_t noise = s_u16At(pSequence + s_kNoiseAt);
    uint16_t samples = s_u16At(pSequence + s_kSamplesAt);
    std::vector<uint8_t>& block = m_block;
    block.assign(PLAT_COPROC_HEADER_BYTES + PLAT_COPROC_SEQUENCE_BYTES + 3 * (static_cast<size_t>(noise) + samples), 0);
    uint32_t u32Block = m_u32Blocks++;
    for (size_t i = 0; i < PLAT_COPROC_HEADER_BYTES; ++i) block[i] = (u32Block >> (8 * i)) & 0xff;
    uint8_t* pEcho = &block[PLAT_COPROC_HEADER_BYTES];
    std::memcpy(pEcho, pSequence, PLAT_COPROC_SEQUENCE_BYTES);
    pEcho[PLAT_COPROC_SEQUENCE_BYTES - 1] = 0;  // transmitting did not fail
    uint8_t* pFrames = pEcho + PLAT_COPROC_SEQUENCE_BYTES;
    bool bPaced;
    {
      std::lock_guard<std::mutex> modelLock(s_mutex);
      s_vReadEnvironment();
      s_vCheckPlugFile();
      bPaced = s_bPaced;
      if (s_waterColumn) {
        s_waterColumn(pEcho, pFrames, noise, samples);
      } else {
        s_vSimulatedColumn(pEcho, pFrames, noise, samples);
      }
    }
    if (bPaced) vPace(static_cast<size_t>(noise) + samples);
    size_t size = std::min(n, block.size());
    std::memcpy(pBuf, block.data(), size);
    return static_cast<ssize_t>(size);
  }

 private:
  // The return is complete one ping's listening time after the previous one.
  void vPace(size_t nFrames) {
    const auto now = std::chrono::steady_clock::now();
    const auto start = std::max(now, m_lastReturn);
    m_lastReturn = start + std::chrono::microseconds(nFrames * s_kSamplePeriodUs);
    std::this_thread::sleep_until(m_lastReturn);
  }

  std::mutex m_mutex;
  std::array<uint8_t, PLAT_COPROC_COMMAND_BYTES> m_aCommand{};
  bool m_bHaveCommand = false;
  size_t m_next = 0;  // sequence answered by the next read
  uint32_t m_u32Blocks = 0;
  std::chrono::steady_clock::time_point m_lastReturn{};
  std::vector<uint8_t> m_block;  // the block answered, kept between reads (under m_mutex)
};

}  // namespace

int PLAT_COPROC_iOpen(const char*, int) { return PLAT_devAttach(std::make_shared<CoprocDevice>()); }

void PLAT_COPROC_vSetWaterColumn(PLAT_COPROC_WATER_COLUMN model) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_waterColumn = std::move(model);
}

void PLAT_COPROC_vSetScene(PLAT_COPROC_SCENE pfScene) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_pfScene = pfScene;
}

void PLAT_COPROC_vSetTransducer(bool bConnected) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_vReadEnvironment();
  s_plugFile = s_sPlugFile();
  s_bTransducer = bConnected;
}

void PLAT_COPROC_vSetTransducerTable(PLAT_COPROC_BEAMS pfBeams) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_pfBeams = pfBeams;
}

void PLAT_COPROC_vPlugTransducer(uint8_t u8Transducer) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_vReadEnvironment();
  s_plugFile = s_sPlugFile();
  if (u8Transducer != 0) s_u8Transducer = u8Transducer;
  s_bTransducer = u8Transducer != 0;
}

uint8_t PLAT_COPROC_u8Transducer() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_vReadEnvironment();
  return s_bTransducer ? s_u8Transducer : 0;
}

int PLAT_COPROC_iParseTransducer(const char* pcText) {
  std::string text = pcText != nullptr ? pcText : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  if (text == "none") return 0;
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int n = std::stoi(text);
  return n >= 1 && n <= 255 ? n : -1;
}

void PLAT_COPROC_vSetPaced(bool bPaced) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_vReadEnvironment();
  s_bPaced = bPaced;
}

void PLAT_COPROC_vRestartScene(uint32_t u32Seed) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_vReadEnvironment();
  s_dSceneCount = 0.0;
  s_u32Random = u32Seed != 0 ? u32Seed : s_kDefaultSeed;
}

void PLAT_COPROC_vRenderBeam(uint8_t u8Beam, uint32_t u32FrequencyHertz, uint8_t u8Cycles, uint32_t u32SceneCount,
                             uint32_t u32Samples, uint8_t* pu8Raw, uint32_t* pu32Random) {
  std::memset(pu8Raw, 0, u32Samples);
  if (s_pfScene != nullptr) s_pfScene(u8Beam, u32FrequencyHertz, u32SceneCount, u32Samples, pu8Raw, pu32Random);
  // The transducer rings after the pulse: strong at first, fading over a few samples.
  const uint32_t u32PulseSamples =
      u32FrequencyHertz != 0 ? static_cast<uint32_t>(u8Cycles * 1000000ull / u32FrequencyHertz / s_kSamplePeriodUs) : 0;
  const uint32_t u32Ring = std::min(u32PulseSamples + s_kRingDownSamples, u32Samples);
  for (uint32_t i = 0; i < u32Ring; ++i) {
    const int nLevel = s_kRingDownLevel - static_cast<int>(150 * i / std::max<uint32_t>(u32Ring, 1));
    pu8Raw[i] = std::max<uint8_t>(pu8Raw[i], static_cast<uint8_t>(nLevel));
  }
  for (uint32_t i = 0; i < u32Samples; ++i) pu8Raw[i] = std::max(pu8Raw[i], s_u8Noise(pu32Random));
}

void PLAT_COPROC_vResetForTests() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_waterColumn = nullptr;
  s_pfScene = nullptr;
  s_u32Commands = 0;
  s_bTransducer = true;
  s_u8Transducer = PLAT_COPROC_DEFAULT_TRANSDUCER;
  s_pfBeams = nullptr;
  s_plugFile.clear();
  s_nextPlugCheck = {};
  s_bPaced = true;
  s_bEnvironmentRead = false;
  s_dSceneCount = 0.0;
  s_u32Random = s_kDefaultSeed;
}

uint32_t PLAT_COPROC_u32CommandCount() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_u32Commands;
}
