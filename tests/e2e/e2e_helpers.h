// End-to-end helpers: the settings files (a file set written before the program starts, the
// stored value of one setting read back) and the log's clock.
#pragma once

#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "system/fourcharid.h"
#include "system/h_nvram.h"
#include "unit_process.h"

inline constexpr U32 kEntryWords = NVRAM_SLOT_CREV + 1;

// The settings files as raw words: one value per slot and the bitmap of filled slots.
struct SettingsFiles {
  std::vector<U32> entries = std::vector<U32>(kEntryWords, 0);
  std::vector<U32> bits = std::vector<U32>(NVRAM_STATBIT_WORDS, 0);

  void set(FOURCHARID id, U32 u32Value) {
    const U32 u32Slot = H_NVRAM_u32XlatID(id);
    entries[u32Slot] = u32Value;
    bits[u32Slot / 32] |= 1u << (u32Slot % 32);
  }

  // A file set of this format holding the values set.
  void write(const std::string& dir) {
    set(FOURCHARID_MAKE("NVER"), NVRAM_VERSION);
    std::ofstream(dir + "/nvr_entries.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(entries.data()), static_cast<std::streamsize>(entries.size() * 4));
    std::ofstream(dir + "/nvr_statbit.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size() * 4));
  }
};

// The stored value of a setting; FALSE when its slot holds none.
inline bool StoredValue(const UnitProcess& unit, FOURCHARID id, U32* pu32Value) {
  const std::string entries = unit.readDataFile("nvr_entries.dat");
  const std::string bits = unit.readDataFile("nvr_statbit.dat");
  const U32 u32Slot = H_NVRAM_u32XlatID(id);
  if (bits.size() < (u32Slot / 32 + 1) * 4 || entries.size() < (u32Slot + 1) * 4) return false;
  U32 u32Word = 0;
  std::memcpy(&u32Word, bits.data() + u32Slot / 32 * 4, 4);
  if (((u32Word >> (u32Slot % 32)) & 1u) == 0) return false;
  std::memcpy(pu32Value, entries.data() + u32Slot * 4, 4);
  return true;
}

// The log's clock (second column, seconds since the process started) of the first line that
// contains the text; -1 when there is none.
inline double LogTime(const UnitProcess& unit, const std::string& text) {
  static const std::regex s_time(R"(^ *[0-9]+\.[0-9]{3} +([0-9]+\.[0-9]{3}) )");
  for (const std::string& line : unit.stdoutLines()) {
    std::smatch m;
    if (line.find(text) != std::string::npos && std::regex_search(line, m, s_time)) return std::stod(m[1]);
  }
  return -1;
}

