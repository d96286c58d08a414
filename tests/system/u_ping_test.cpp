// Shared ping state (a sonar module, tested here from its load state: the ping task tests of
// the sonar program change it), the radar stand-ins and the live-mapping notifier.

#include "sonar/u_ping.h"

#include <gtest/gtest.h>

#include "system/task_layer_env.h"

#include <cstring>

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/u_mapgenerator.h"
#include "system/u_radar.h"

namespace {

// The first four checks hold only while nothing in the process has changed the ping state, and the
// test does not put the old values back.
TEST(PingStateTest, StartValuesAndSetters) {
  EXPECT_EQ(U_PING_beamGetBeamSelected(), 1);
  EXPECT_EQ(U_PING_layeridGetCurrentView(), -2);
  EXPECT_EQ(U_PING_eGetSystemState(), 0u);
  EXPECT_FALSE(U_PING_bGetDeepWaterMode());
  U_PING_vSetBeamSelected(4);
  U_PING_vSetCurrentView(23);
  U_PING_vSetSystemState(STATE_NORMAL_RUN);
  U_PING_vSetPlayback(TRUE);
  EXPECT_EQ(U_PING_beamGetBeamSelected(), 4);
  EXPECT_EQ(U_PING_layeridGetCurrentView(), 23);
  EXPECT_EQ(U_PING_eGetSystemState(), STATE_NORMAL_RUN);
  // Playback reads FALSE even after the setter was given TRUE.
  EXPECT_FALSE(U_PING_bGetPlayback());
  // The counter wraps at 32 bits: 0xFFFFFFFF plus 2 gives 1.
  U_PING_vSetDepthKnownCnt(0xFFFFFFFF);
  U_PING_vIncrementDepthKnownCnt(2);
  EXPECT_EQ(U_PING_u32GetDepthKnownCnt(), 1u);
}

TEST(PingStateTest, ServerTables) {
  // Every slot matches handle 0 at this point, and the search returns the lowest index. This must
  // come before handles are set.
  EXPECT_EQ(U_PING_s32GetSonarIndexFromServerMonitorHandle(0), 0);  // all handles 0
  U_PING_vSetServerMonitorHandle(9, 1);
  U_PING_vSetServerMonitorHandle(9, 3);
  U_PING_vSetServerMonitorHandle(5, 0);
  U_PING_vSetServerMonitorHandle(5, 2);
  // Handle 9 sits in slots 1 and 3, and the first match wins.
  EXPECT_EQ(U_PING_s32GetSonarIndexFromServerMonitorHandle(9), 1);
  EXPECT_EQ(U_PING_s32GetSonarIndexFromServerMonitorHandle(77), -1);
  U_PING_vSetServerMonitorHandle(1, 4);  // out of range: ignored
  EXPECT_EQ(U_PING_s32GetServerMonitorHandle(4), 0);

  GMSG_ADDRESS a{};
  a.MsgAddressType = 2;
  a.uAddr.Socket.u32Port = 8080;
  U_PING_vSetServerAddress(a, 3);
  GMSG_ADDRESS b{};
  U_PING_vGetServerAddress(&b, 3);
  EXPECT_EQ(b.uAddr.Socket.u32Port, 8080u);
  U_PING_vInitServerAddress();
  U_PING_vGetServerAddress(&b, 3);
  // b still held type 2 from the earlier read, so 0 shows that the cleared entry was copied over
  // it.
  EXPECT_EQ(b.MsgAddressType, 0u);
}

TEST(RadarTest, FixedAnswers) {
  EXPECT_EQ(U_RADAR_fConvertIdxToRange(3, 99), 0.125f);
  char ip[16], mac[18];
  // Filled with non-zero bytes so that the loops below prove both buffers are cleared to their
  // full length, even though the call answers FALSE.
  std::memset(ip, 'x', sizeof ip);
  std::memset(mac, 'x', sizeof mac);
  EXPECT_FALSE(U_RADAR_bRadarIpAndMacAddress(0, ip, mac));
  for (char c : ip) EXPECT_EQ(c, 0);
  for (char c : mac) EXPECT_EQ(c, 0);
}

TEST(MapGeneratorTest, WritesBothFlags) {
  InitTaskLayerAndDatabase();
  // FALSE here means that the write of CALL took; CACD is set as well, as the fetch confirms.
  EXPECT_FALSE(U_MAPGENERATOR_bSetCnlUpdated());
  BOOLEAN b = FALSE;
  ASSERT_TRUE(H_DATABASE_bFetchBoolean(FCID_CACD, &b, nullptr, nullptr));
  EXPECT_TRUE(b);
  // Writing CALL at the highest priority makes the notifier's own weaker write fail to take, which
  // it reports as TRUE.
  H_DATABASE_bUpdateValueBoolean(FCID_CALL, FALSE, P_HIGHEST);
  EXPECT_TRUE(U_MAPGENERATOR_bSetCnlUpdated());  // a stronger writer holds CALL
}

}  // namespace
