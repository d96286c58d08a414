// Power cuts during navigation-item saves: the power goes at every file operation of a run of
// waypoint and route saves; each item file is then its old or its new self, byte for byte,
// and never older than its last save reported done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav/t_nav_nvram_movinand.h"
#include "nav_store_fixture.h"
#include "platform/plat_fs.h"
#include "util/power_cut.h"

namespace {

using Bytes = std::vector<U8>;

constexpr int kWaypoints = 6;

class NavPowerCut : public NavStore {
 protected:
  static WAYPOINT Version(int slot, int v) {
    return waypoint(("W" + std::to_string(slot) + "V" + std::to_string(v)).c_str(), 100 * slot + v, -v);
  }
  static ROUTE Route(int v) {
    ROUTE r = {};
    r.nCount = 1;
    r.u32DateTime = static_cast<U32>(1000 + v);
    return r;
  }
  // Saves version v of every item; the number of saves reported done before the first failure.
  static int SaveAll(int v) {
    int nDone = 0;
    for (int slot = 0; slot < kWaypoints; ++slot) {
      const WAYPOINT wp = Version(slot, v);
      if (!T_NAV_NVRAM_bSaveWaypoint(&wp, static_cast<U16>(slot), FALSE)) return nDone;
      ++nDone;
    }
    const ROUTE r = Route(v);
    if (!T_NAV_NVRAM_bSaveRoute(&r, 2, FALSE)) return nDone;
    return nDone + 1;
  }
  std::string WaypointPath(int slot) const { return "/usr/tessil/wpts/" + std::to_string(slot); }
};

TEST_F(NavPowerCut, EveryCutLeavesEachItemOldOrNewAndKeepsEverySaveReportedDone) {
  T_NAV_NVRAM_vInit();
  const std::vector<std::string> folders = {PLAT_sResolve("/usr/tessil/wpts"), PLAT_sResolve("/usr/tessil/routes")};
  std::vector<Bytes> oldFiles, newFiles;  // waypoints, then the route
  ASSERT_EQ(SaveAll(2), kWaypoints + 1);
  for (int slot = 0; slot < kWaypoints; ++slot) newFiles.push_back(readFile(WaypointPath(slot)));
  newFiles.push_back(readFile("/usr/tessil/routes/2"));
  ASSERT_EQ(SaveAll(1), kWaypoints + 1);
  for (int slot = 0; slot < kWaypoints; ++slot) oldFiles.push_back(readFile(WaypointPath(slot)));
  oldFiles.push_back(readFile("/usr/tessil/routes/2"));
  PowerCut::Get().Arm(folders, ~0ull);  // how many operations the saves take
  ASSERT_EQ(SaveAll(2), kWaypoints + 1);
  const unsigned long long nOps = PowerCut::Get().Ops();
  PowerCut::Get().Disarm();
  ASSERT_GE(nOps, static_cast<unsigned long long>(kWaypoints + 1) * 6);
  for (unsigned long long nCut = 0; nCut <= nOps; ++nCut) {
    SCOPED_TRACE("power cut after " + std::to_string(nCut) + " of " + std::to_string(nOps) + " operations");
    ASSERT_EQ(SaveAll(1), kWaypoints + 1);
    PowerCut::Get().Arm(folders, nCut);
    const int nDone = SaveAll(2);
    PowerCut::Get().Apply();
    for (int n = 0; n <= kWaypoints; ++n) {
      const Bytes now = readFile(n < kWaypoints ? WaypointPath(n) : "/usr/tessil/routes/2");
      if (n < nDone) {
        ASSERT_EQ(now, newFiles[n]) << "item " << n << " was reported saved";
      } else {
        ASSERT_TRUE(now == oldFiles[n] || now == newFiles[n]) << "item " << n << " holds " << now.size() << " bytes";
      }
    }
  }
}

}  // namespace
