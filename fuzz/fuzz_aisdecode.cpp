// Fuzz target: the chart kit's AIS decoder. The input is split into lines, each fed to the
// decoder as a VDM sentence; every line that looks like a fragment also gets a correct
// checksum, so that fragment assembly and the payload decoding are reached. The pool must
// keep its invariants: at most 150 targets in ascending MMSI order, nothing valid beyond.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/chartkit/ais_decoder.h"
#include "system/types.h"

namespace {

void s_vCheck(const AISPOOL& pool) {
  if (pool.NumOfTargets > AIS_POOL_SIZE) std::abort();
  for (U32 i = 0; i < AIS_POOL_SIZE; ++i) {
    const aisTargetINFO& t = pool.TargetStruct[i].aisInfo;
    if (i < pool.NumOfTargets) {
      if (t.validTarget == 0) std::abort();
      if (i > 0 && pool.TargetStruct[i - 1].aisInfo.MMSI >= t.MMSI) std::abort();
      if (t.Name[sizeof t.Name - 1] != 0 || t.CallSign[sizeof t.CallSign - 1] != 0) std::abort();
      if (t.validityFlag[SHIPPOS_FLAG_INDEX] && (t.Latitude > 90.0 || t.Latitude < -90.0)) std::abort();
    } else if (t.validTarget != 0) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  static std::unique_ptr<AISPOOL> s_pPool = std::make_unique<AISPOOL>();
  ais_InitStruct(s_pPool.get());
  std::string input(reinterpret_cast<const char*>(pData), size);
  size_t pos = 0;
  UT_TIMEOFS t = 0;
  while (pos < input.size()) {
    size_t end = input.find('\n', pos);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(pos, end - pos);
    pos = end + 1;
    U32 count = 0, num = 0;
    ais_DecodeVDM(s_pPool.get(), &count, &num, line.c_str(), &t);
    // The same line with its checksum made right.
    size_t star = line.find('*');
    std::string body = line.substr(line[0] == '!' ? 1 : 0, star == std::string::npos ? std::string::npos : star - (line[0] == '!' ? 1 : 0));
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char ac[4];
    std::snprintf(ac, sizeof ac, "*%02X", sum & 0xFF);
    body += ac;
    ais_DecodeVDM(s_pPool.get(), &count, &num, body.c_str(), &t);
    ++t;
    s_vCheck(*s_pPool);
  }
  return 0;
}
