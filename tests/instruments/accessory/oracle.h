// Runs a short Python program as an independent oracle for the accessory coding tests.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/host_root.h"

// The standard output of `python3 -c program` with the given standard input; the exit status
// goes to *pnStatus.
inline std::string ORACLE_sRun(const std::string& program, const std::string& input, int* pnStatus) {
  const std::string dir = TEST_sMakeTempDir("oracle-");
  const std::string script = dir + "/oracle.py";
  const std::string in = dir + "/in";
  std::ofstream(script) << program;
  std::ofstream(in, std::ios::binary) << input;
  const std::string command = std::string(UNIT_PYTHON) + " " + script + " < " + in;
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  if (p != nullptr) {
    char ac[4096];
    size_t n;
    while ((n = std::fread(ac, 1, sizeof ac, p)) > 0) out.append(ac, n);
    const int status = pclose(p);
    if (pnStatus != nullptr) *pnStatus = status;
  } else if (pnStatus != nullptr) {
    *pnStatus = -1;
  }
  return out;
}
