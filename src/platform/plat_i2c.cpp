// Host I2C bus model: chips with register banks read from the bus's description file at open.
// Each open device keeps its own bus state under its own lock; used on the caller's thread.
#include "platform/plat_i2c.h"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_dev.h"
#include "platform/plat_fs.h"

namespace {

// Turns a text description into chips held in memory, then answers ioctl, read and write calls
// from them. Each transfer first goes through pAnswering, which picks the chip or sets errno, and
// then through vRead or vWrite, which move bytes at the chip's register pointer. That pointer
// stays with the chip between messages and calls, so a one-byte write chooses where the next read
// starts. Plain read and write need a successful I2C_SLAVE first, while I2C_RDWR takes the address
// from each message. Written registers live only in this open device and are not saved to the
// description.
constexpr unsigned long s_kMaxAddress = 0x7F;

struct Chip {
  std::vector<uint8_t> registers;
  uint8_t u8Pointer = 0;
  unsigned long nNaks = 0;  // transfers still refused
};

struct Bus {
  std::map<unsigned long, Chip> chips;
  std::set<unsigned long> busy;
};

bool s_bNumber(const std::string& word, int base, unsigned long* pValue) {
  char* pEnd = nullptr;
  errno = 0;
  *pValue = std::strtoul(word.c_str(), &pEnd, base);
  // strtoul reports overflow only through errno, hence the reset above; the pointer checks reject
  // an empty word and trailing characters such as "12x".
  return errno == 0 && pEnd != word.c_str() && *pEnd == '\0';
}

Bus s_parse(std::istream& in) {
  Bus bus;
  std::string line;
  while (std::getline(in, line)) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string keyword, word;
    unsigned long address = 0;
    // A malformed line is skipped and does not fail the open. Base 0 reads 0x11, 17 and 021 as the
    // same address.
    if (!(words >> keyword >> word) || !s_bNumber(word, 0, &address) || address > s_kMaxAddress) continue;
    if (keyword == "chip") {
      // A second chip line for the same address appends: three bytes, then two more, give
      // registers 0 to 4.
      Chip& chip = bus.chips[address];
      unsigned long value = 0;
      while (words >> word && s_bNumber(word, 16, &value) && value <= 0xFF) {
        chip.registers.push_back(static_cast<uint8_t>(value));
      }
    } else if (keyword == "busy") {
      bus.busy.insert(address);
    } else if (keyword == "nak") {
      unsigned long n = 0;
      // This may precede the chip line; an entry left without registers counts as absent in
      // pAnswering.
      if (words >> word && s_bNumber(word, 0, &n)) bus.chips[address].nNaks = n;
    }
  }
  return bus;
}

class I2cDevice : public PlatDevice {
 public:
  explicit I2cDevice(Bus bus) : m_bus(std::move(bus)) {}

  int ioctl(int, unsigned long request, void* pArg) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (request) {
      case I2C_SLAVE: {
        const auto address = reinterpret_cast<uintptr_t>(pArg);
        if (address > s_kMaxAddress) return s_iFail(EINVAL);
        // A refused selection keeps the earlier address. Whether a chip exists there shows only at
        // the first transfer.
        if (m_bus.busy.count(address) != 0) return s_iFail(EBUSY);
        m_address = address;
        m_bSelected = true;
        return 0;
      }
      case I2C_RDWR: return iTransfer(static_cast<i2c_rdwr_ioctl_data*>(pArg));
      default: return s_iFail(ENOTTY);
    }
  }

  ssize_t read(int, void* pBuf, size_t n) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    Chip* pChip = pSelected();
    if (pChip == nullptr) return -1;
    vRead(pChip, static_cast<uint8_t*>(pBuf), n);
    return static_cast<ssize_t>(n);
  }

  ssize_t write(int, const void* pBuf, size_t n) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    Chip* pChip = pSelected();
    if (pChip == nullptr) return -1;
    vWrite(pChip, static_cast<const uint8_t*>(pBuf), n);
    return static_cast<ssize_t>(n);
  }

 private:
  static int s_iFail(int error) {
    errno = error;
    return -1;
  }

  // The chip that answers a transfer to the address, or none (errno set); a sleeping chip
  // refuses this transfer.
  Chip* pAnswering(unsigned long address) {
    auto it = m_bus.chips.find(address);
    if (it == m_bus.chips.end() || it->second.registers.empty()) {
      s_iFail(ENXIO);
      return nullptr;
    }
    if (it->second.nNaks > 0) {
      // With a count of 2, two transfers fail and the third succeeds. Each I2C_RDWR message counts
      // as one transfer.
      --it->second.nNaks;
      s_iFail(EREMOTEIO);
      return nullptr;
    }
    return &it->second;
  }

  Chip* pSelected() {
    if (!m_bSelected) {
      s_iFail(EINVAL);
      return nullptr;
    }
    return pAnswering(m_address);
  }

  static void vRead(Chip* pChip, uint8_t* pu8, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      // With 3 registers and the pointer at 2, a 3-byte read gives register 2, 0xFF, 0xFF and
      // leaves the pointer at 5. The 8-bit pointer wraps from 255 to 0.
      pu8[i] = pChip->u8Pointer < pChip->registers.size() ? pChip->registers[pChip->u8Pointer] : 0xFF;
      ++pChip->u8Pointer;
    }
  }

  // The first byte sets the register pointer; further bytes are written from it.
  static void vWrite(Chip* pChip, const uint8_t* pu8, size_t n) {
    if (n == 0) return;
    pChip->u8Pointer = pu8[0];
    for (size_t i = 1; i < n; ++i) {
      if (pChip->u8Pointer < pChip->registers.size()) pChip->registers[pChip->u8Pointer] = pu8[i];
      ++pChip->u8Pointer;
    }
  }

  int iTransfer(i2c_rdwr_ioctl_data* pData) {
    if (pData == nullptr || pData->msgs == nullptr) return s_iFail(EFAULT);
    if (pData->nmsgs == 0 || pData->nmsgs > I2C_RDWR_IOCTL_MAX_MSGS) return s_iFail(EINVAL);
    for (__u32 i = 0; i < pData->nmsgs; ++i) {
      const i2c_msg& msg = pData->msgs[i];
      if (msg.len > 0 && msg.buf == nullptr) return s_iFail(EFAULT);
      Chip* pChip = pAnswering(msg.addr);
      // Messages already carried out keep their effect when a later one fails.
      if (pChip == nullptr) return -1;
      if ((msg.flags & I2C_M_RD) != 0) {
        vRead(pChip, msg.buf, msg.len);
      } else {
        vWrite(pChip, msg.buf, msg.len);
      }
    }
    return static_cast<int>(pData->nmsgs);
  }

  std::mutex m_mutex;
  Bus m_bus;
  unsigned long m_address = 0;
  bool m_bSelected = false;
};

}  // namespace

int PLAT_I2C_iOpen(const char* pcPath, int) {
  std::ifstream description(PLAT_sResolve(pcPath));
  if (!description) {
    errno = ENOENT;
    return -1;
  }
  return PLAT_devAttach(std::make_shared<I2cDevice>(s_parse(description)));
}
