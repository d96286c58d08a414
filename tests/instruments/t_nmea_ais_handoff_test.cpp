// AIS sentences through the external port's framing into the target pool: with AIS decoding on
// (SAIS) the VDM lines of a shared receiver log reach the pool, whose targets stand where gpsd's
// gpsdecode puts them; the AIS menus are set up once and the port is taken as the AIS port;
// with decoding off the pool stays empty.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "ais_reference.h"
#include "nav/t_nmea_ais.h"
#include "nmea_fixture.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_tables.h"

namespace {

class NmeaAisHandOff : public NmeaModule {
 protected:
  void SetUp() override {
    NmeaModule::SetUp();
    T_NMEA_vAisInit();
  }
  void receiveAll(const std::string& text) {
    for (size_t at = 0; at < text.size(); at += 4096) {
      feed(text.substr(at, 4096));
      while (queued(port->pSerialInfo->RxDataQueue) > 0) receive();
    }
  }
};

TEST_F(NmeaAisHandOff, TheLogsVdmLinesReachThePoolWhereGpsdecodePutsTheTargets) {
  if (std::system("command -v gpsdecode >/dev/null 2>&1") != 0) {
    if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") FAIL() << "gpsdecode needed";
    GTEST_SKIP() << "gpsdecode not installed";
  }
  H_DATABASE_bUpdateEverythingU32(FCID_SAIS, TRUE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  const std::string lines = AisReference_LogVdm();
  receiveAll(lines);
  EXPECT_TRUE(g_sNmea.bAisMenuSetup);
  EXPECT_TRUE(port->bChannelIsAIS);
  const std::map<U32, AisWhere> expected = AisReference_Gpsdecode(lines);
  ASSERT_FALSE(expected.empty());
  L_MUTEX_LockWait(RES_AIS_DATA);
  std::map<U32, AisWhere> pool;
  ais_DeviceInfo* p = nullptr;
  for (S32 i = 0; T_NMEA_bScanAisPoints(i, &p); ++i) pool[p->aisInfo.MMSI] = {p->aisInfo.Latitude, p->aisInfo.Longitude, 0};
  L_MUTEX_Unlock(RES_AIS_DATA);
  EXPECT_EQ(pool.size(), expected.size());
  for (const auto& [mmsi, w] : expected) {
    SCOPED_TRACE(mmsi);
    ASSERT_EQ(pool.count(mmsi), 1u);
    EXPECT_NEAR(pool[mmsi].lat, w.lat, w.tolerance);
    EXPECT_NEAR(pool[mmsi].lon, w.lon, w.tolerance);
  }
}

TEST_F(NmeaAisHandOff, WithAisDecodingOffThePoolStaysEmpty) {
  H_DATABASE_bUpdateEverythingU32(FCID_SAIS, FALSE, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  receiveAll(AisReference_LogVdm());
  EXPECT_TRUE(g_sNmea.bAisMenuSetup);
  EXPECT_EQ(T_NMEA_u32GetAisNumOfTargets(), 0u);
}

}  // namespace
