// The shared AIS receiver log and gpsd's reading of it, for the tests that feed the log to the
// unit and compare the target pool with gpsdecode's positions.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "system/types.h"

// The !AIVDM lines of the shared receiver log, each ended by CR LF.
inline std::string AisReference_LogVdm() {
  std::ifstream in(std::string(UNIT_TEST_DATA) + "/nmea/ais-1.log");
  std::string all, line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.rfind("!AIVDM", 0) == 0) all += line + "\r\n";
  }
  return all;
}

struct AisWhere {
  double lat = 0, lon = 0, tolerance = 0;
};

// The last position gpsdecode gives each MMSI (long-range reports to a tenth of a degree).
inline std::map<U32, AisWhere> AisReference_Gpsdecode(const std::string& lines) {
  char tmpl[] = "/tmp/ais_reference_XXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) return {};
  std::ofstream(tmpl) << lines;
  close(fd);
  std::map<U32, AisWhere> result;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((std::string("gpsdecode < ") + tmpl).c_str(), "r"), pclose);
  char buf[4096];
  auto field = [](const std::string& j, const std::string& key, double* pd) {
    const size_t p = j.find("\"" + key + "\":");
    if (p == std::string::npos) return false;
    *pd = std::strtod(j.c_str() + p + key.size() + 3, nullptr);
    return true;
  };
  while (pipe && std::fgets(buf, sizeof buf, pipe.get()) != nullptr) {
    const std::string j = buf;
    double type = 0, mmsi = 0, lat = 0, lon = 0;
    if (!field(j, "type", &type) || !field(j, "mmsi", &mmsi) || !field(j, "lat", &lat) || !field(j, "lon", &lon)) continue;
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180) continue;
    result[static_cast<U32>(mmsi)] = {lat, lon, type == 27 ? 0.05 + 1e-9 : 1e-6};
  }
  pipe.reset();
  std::remove(tmpl);
  return result;
}
