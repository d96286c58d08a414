// Host tool for sonar simulator recordings.
//   sonrec make DIR [--name NAME] [--ice] [--cycles N] [--step TENTHS] [--samples N] [--seed N]
//       renders the simulated water column into DIR/NAME.SON and DIR/NAME.IDX (NAME PVREV2, or
//       2D_ICE with --ice)
//   sonrec dump FILE.SON [FILE.IDX]
//       lists the records of a recording
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sonar/s_sonrec.h"

namespace {

// Returns 2 so that callers can write return Usage(), which keeps a bad command line distinct from
// the exit status 1 of a file that fails.
int Usage() {
  std::fprintf(stderr,
               "usage: sonrec make DIR [--name NAME] [--ice] [--cycles N] [--step TENTHS] [--samples N] [--seed N]\n"
               "       sonrec dump FILE.SON [FILE.IDX]\n");
  return 2;
}

int Make(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string dir = argv[2];
  bool bIce = false;
  std::string name;
  // --ice is looked for in a pass of its own because it selects the default plan, which must exist
  // before the second pass overwrites its fields. The flag therefore works in any position.
  for (int i = 3; i < argc; ++i)
    if (std::strcmp(argv[i], "--ice") == 0) bIce = true;
  SONREC_PLAN plan = S_SONREC_DefaultPlan(bIce ? TRUE : FALSE);
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--ice") continue;
    // Every option other than --ice takes a value, so one left at the end of the line gets the
    // usage text.
    if (i + 1 >= argc) return Usage();
    const char* pcValue = argv[++i];
    // Base 0 lets the prefix choose the radix: 16 and 0x10 both give 16, while 010 gives 8. For
    // --name the number is ignored.
    const unsigned long ulValue = std::strtoul(pcValue, nullptr, 0);
    if (arg == "--name") name = pcValue;
    else if (arg == "--cycles") plan.u32Cycles = static_cast<U32>(ulValue);
    else if (arg == "--step") plan.u32CountStep = static_cast<U32>(ulValue);
    else if (arg == "--samples") plan.u32MaxSamples = static_cast<U32>(ulValue);
    else if (arg == "--seed") plan.u32Seed = static_cast<U32>(ulValue);
    else return Usage();
  }
  if (name.empty()) name = bIce ? "2D_ICE" : "PVREV2";
  const std::string son = dir + "/" + name + ".SON", idx = dir + "/" + name + ".IDX";
  FILE* pSon = std::fopen(son.c_str(), "wb");
  FILE* pIdx = std::fopen(idx.c_str(), "wb");
  if (pSon == nullptr || pIdx == nullptr) {
    std::fprintf(stderr, "sonrec: cannot write %s\n", (pSon == nullptr ? son : idx).c_str());
    return 1;
  }
  // The closes count towards success because buffered data may reach the disk only then, so a full
  // disk can first show up here.
  const bool bOk = S_SONREC_bWrite(&plan, pSon, pIdx) && std::fclose(pSon) == 0 && std::fclose(pIdx) == 0;
  if (!bOk) {
    std::fprintf(stderr, "sonrec: writing %s failed\n", son.c_str());
    return 1;
  }
  return 0;
}

int Dump(int argc, char** argv) {
  if (argc < 3) return Usage();
  FILE* pSon = std::fopen(argv[2], "rb");
  if (pSon == nullptr) {
    std::fprintf(stderr, "sonrec: cannot read %s\n", argv[2]);
    return 1;
  }
  FILE* pIdx = nullptr;
  // The index is optional: without a fourth argument nothing is opened and S_SONREC_bDump gets a
  // null pIdx.
  if (argc > 3 && (pIdx = std::fopen(argv[3], "rb")) == nullptr) {
    std::fprintf(stderr, "sonrec: cannot read %s\n", argv[3]);
    return 1;
  }
  const bool bOk = S_SONREC_bDump(pSon, pIdx, stdout);
  std::fclose(pSon);
  if (pIdx != nullptr) std::fclose(pIdx);
  return bOk ? 0 : 1;
}

}  // namespace

// Both commands receive argv unshifted, so their first operand is argv[2].
int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "make") == 0) return Make(argc, argv);
  if (std::strcmp(argv[1], "dump") == 0) return Dump(argc, argv);
  return Usage();
}
