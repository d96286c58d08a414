// The navigation task's host table: the key chain in its order up to the first handler
// that consumes the key, and a table left empty (nothing registered) opening nothing.
#include <gtest/gtest.h>

#include <vector>

#include "chart/t_nav_host.h"

namespace {

std::vector<int> s_calls;
BOOLEAN s_bFirst(const MSG_KEY_CHANGE*) { return s_calls.push_back(1), FALSE; }
BOOLEAN s_bSecond(const MSG_KEY_CHANGE* pKey) { return s_calls.push_back(2), pKey->key == 7 ? TRUE : FALSE; }
BOOLEAN s_bThird(const MSG_KEY_CHANGE*) { return s_calls.push_back(3), TRUE; }
BOOLEAN s_bOpen(U16) { return TRUE; }

class NavHost : public ::testing::Test {
 protected:
  void SetUp() override { s_calls.clear(); }
  void TearDown() override { T_NAV_HOST_vRegister(nullptr); }
};

TEST_F(NavHost, KeysGoDownTheChainUntilOneConsumesThem) {
  NAV_HOST host{};
  host.apfKeys[0] = s_bFirst;
  host.apfKeys[1] = s_bSecond;
  host.apfKeys[3] = s_bThird;  // after a gap: never reached
  T_NAV_HOST_vRegister(&host);
  MSG_KEY_CHANGE key{};
  key.key = 7;
  EXPECT_TRUE(T_NAV_HOST_bHandleKeys(&key));
  EXPECT_EQ(s_calls, (std::vector<int>{1, 2}));
  s_calls.clear();
  key.key = 8;
  EXPECT_FALSE(T_NAV_HOST_bHandleKeys(&key));
  EXPECT_EQ(s_calls, (std::vector<int>{1, 2}));
}

TEST_F(NavHost, AnEmptyTableTakesNoKeyAndOpensNoPage) {
  NAV_HOST host{};
  host.pfEditWaypoint = s_bOpen;
  T_NAV_HOST_vRegister(&host);
  EXPECT_TRUE(T_NAV_HOST_bEditWaypoint(3));
  EXPECT_FALSE(T_NAV_HOST_bEditRoute(3)) << "an entry left empty opens nothing";
  T_NAV_HOST_vRegister(nullptr);
  MSG_KEY_CHANGE key{};
  EXPECT_FALSE(T_NAV_HOST_bHandleKeys(&key));
  EXPECT_FALSE(T_NAV_HOST_bEditWaypoint(3));
  EXPECT_FALSE(T_NAV_HOST_bSelectWaypoint(nullptr, nullptr, nullptr, TRUE));
  EXPECT_FALSE(T_NAV_HOST_bAisTargetList());
  T_NAV_HOST_vReset(0);  // notices go nowhere
  T_NAV_HOST_vSecondTick();
}

}  // namespace
