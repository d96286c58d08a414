// Host sonar coprocessor device model: takes the 247-byte transmit command and answers
// reads with one return block per ping of the command. Used on the ping task's thread;
// s_mutex guards the water-column model and the command count, each open device keeps its
// own command under its own lock.
#include "platform/plat_coproc.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/plat_dev.h"

namespace {

constexpr size_t s_kSamplesAt = 33;  // offsets inside a sequence
constexpr size_t s_kNoiseAt = 35;
constexpr size_t s_kCountAt = 246;   // offset of the number of sequences in the command
constexpr uint8_t s_kMaxSequences = 6;

std::mutex s_mutex;
PLAT_COPROC_WATER_COLUMN s_waterColumn;
uint32_t s_u32Commands = 0;

uint16_t s_u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void s_quietColumn(const uint8_t*, uint8_t* pFrames, uint16_t u16Noise, uint16_t u16Samples) {
  std::memset(pFrames, PLAT_COPROC_NOISE_FLOOR, 3 * (static_cast<size_t>(u16Noise) + u16Samples));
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
    std::vector<uint8_t> block(PLAT_COPROC_HEADER_BYTES + PLAT_COPROC_SEQUENCE_BYTES +
                               3 * (static_cast<size_t>(noise) + samples));
    uint32_t u32Block = m_u32Blocks++;
    for (size_t i = 0; i < PLAT_COPROC_HEADER_BYTES; ++i) block[i] = (u32Block >> (8 * i)) & 0xff;
    uint8_t* pEcho = &block[PLAT_COPROC_HEADER_BYTES];
    std::memcpy(pEcho, pSequence, PLAT_COPROC_SEQUENCE_BYTES);
    pEcho[PLAT_COPROC_SEQUENCE_BYTES - 1] = 0;  // transmitting did not fail
    uint8_t* pFrames = pEcho + PLAT_COPROC_SEQUENCE_BYTES;
    PLAT_COPROC_WATER_COLUMN model;
    {
      std::lock_guard<std::mutex> modelLock(s_mutex);
      model = s_waterColumn;
    }
    if (model) {
      model(pEcho, pFrames, noise, samples);
    } else {
      s_quietColumn(pEcho, pFrames, noise, samples);
    }
    size_t size = std::min(n, block.size());
    std::memcpy(pBuf, block.data(), size);
    return static_cast<ssize_t>(size);
  }

 private:
  std::mutex m_mutex;
  std::array<uint8_t, PLAT_COPROC_COMMAND_BYTES> m_aCommand{};
  bool m_bHaveCommand = false;
  size_t m_next = 0;  // sequence answered by the next read
  uint32_t m_u32Blocks = 0;
};

}  // namespace

int PLAT_COPROC_iOpen(const char*, int) { return PLAT_devAttach(std::make_shared<CoprocDevice>()); }

void PLAT_COPROC_vSetWaterColumn(PLAT_COPROC_WATER_COLUMN model) {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_waterColumn = std::move(model);
}

uint32_t PLAT_COPROC_u32CommandCount() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_u32Commands;
}
