// Time helpers: the arithmetic's carries and borrows, midnight of a date, and the clock
// setters, which check the time server's name and on the host only record the request.
#include "chart/gtime.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host_root.h"
#include "platform/plat_fs.h"

namespace {

TEST(GTime, ArithmeticCarriesAndBorrows) {
  struct Case {
    GTIME a, b, sum, diff;
  } cases[] = {
      {{0, 400000000}, {0, 600000000}, {1, 0}, {0, -200000000}},
      {{1, 200}, {2, 100}, {3, 300}, {0, 100 - 1000000000}},
      {{5, 100}, {2, 200}, {7, 300}, {2, 999999900}},
      {{2, 0}, {2, 0}, {4, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    GTIME r = {};
    GTIME_bAddTime(&c.a, &c.b, &r);
    EXPECT_EQ(r.tv_sec, c.sum.tv_sec);
    EXPECT_EQ(r.tv_nsec, c.sum.tv_nsec);
    GTIME_bSubTime(&c.a, &c.b, &r);
    EXPECT_EQ(r.tv_sec, c.diff.tv_sec) << c.a.tv_sec << "." << c.a.tv_nsec;
    EXPECT_EQ(r.tv_nsec, c.diff.tv_nsec) << c.a.tv_sec << "." << c.a.tv_nsec;
    EXPECT_EQ(GTIME_nCompareTime(&c.a, &c.a), 0);
    EXPECT_EQ(GTIME_nCompareTime(&c.a, &c.b), -GTIME_nCompareTime(&c.b, &c.a));
  }
  GTIME t = {-3, -5};
  GTIME_bAbsTime(&t);
  EXPECT_EQ(t.tv_sec, 3);
  EXPECT_EQ(t.tv_nsec, 5);
  GTIME_bMakeTime(&t, 1, 2, 3, 4567);
  EXPECT_EQ(t.tv_sec, 3600 + 120 + 3 + 4);
  EXPECT_EQ(t.tv_nsec, 567000000);
  GTIME_bInitTime(&t, 1250);
  EXPECT_EQ(t.tv_sec, 1);
  EXPECT_EQ(t.tv_nsec, 250000000);
  EXPECT_EQ(GTIME_nCompareTime(&gGTIME_tInfinite, &gGTIME_tZero), 1);
}

TEST(GTime, MidnightOfADateInUniversalTime) {
  GTIME t = {7, 7};
  ASSERT_TRUE(GTIME_bMakeDate(&t, 2000, 1, 1, TRUE));
  EXPECT_EQ(t.tv_sec, 946684800);
  EXPECT_EQ(t.tv_nsec, 0);
  ASSERT_TRUE(GTIME_bMakeDate(&t, 2024, 2, 29, TRUE));
  EXPECT_EQ(t.tv_sec, 1709164800);
}

TEST(GTime, ClockSettersRecordOnTheHostAndRefuseBadServerNames) {
  TEST_sUseFreshRoot();
  ASSERT_TRUE(PLAT_bIsHost());
  GTIME_vForgetClockRequest();
  const GTIME t = {946684800, 0};
  EXPECT_TRUE(GTIME_bSetTime(&t));
  EXPECT_EQ(GTIME_sLastClockRequest(), "date Sat Jan  1 00:00:00 2000");

  for (const char* ok : {"pool.ntp.org", "192.168.1.10", "fe80::1", "time-a.example"}) {
    EXPECT_TRUE(GTIME_bSetTimeWithNtpServer(ok)) << ok;
    EXPECT_EQ(GTIME_sLastClockRequest(), std::string("ntp ") + ok);
  }
  GTIME_vForgetClockRequest();
  const std::string tooLong(254, 'a');
  for (const char* bad : {"", "pool.ntp.org; reboot", "a b", "$(id)", "-o.example", "x>&y", tooLong.c_str()}) {
    EXPECT_FALSE(GTIME_bSetTimeWithNtpServer(bad)) << bad;
  }
  EXPECT_FALSE(GTIME_bSetTimeWithNtpServer(nullptr));
  EXPECT_EQ(GTIME_sLastClockRequest(), "") << "nothing refused reaches the clock";
  EXPECT_TRUE(GTIME_bSetTimeWithNtpServer(std::string(253, 'a').c_str())) << "253 characters are allowed";
}

}  // namespace
