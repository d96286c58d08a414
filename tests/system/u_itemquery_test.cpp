// The answer about one data-store item that tools/unitctl item prints: kind, format, value,
// validity, and the answers for an absent item and a malformed id.
#include <gtest/gtest.h>

#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "system/u_itemquery.h"

namespace {

// Time moves only when the test changes this value, so items go stale without any waiting.
U32 s_u32Now = 1000;
U32 s_u32Clock(void) { return s_u32Now; }

TEST(ItemQuery, DescribesKindValueAndValidity) {
  InitTaskLayerAndDatabase();
  // Installed before the updates, so that the items' ages are measured on the test clock.
  H_DATABASE_vSetClock(s_u32Clock);
  H_DATABASE_bUpdateEverythingS32(FCID_ILAT, -5456789, P_EXTERNAL_GPS, D_POSITION_LAT_MM, nullptr, 4);
  // The nearest float to 48.1173 prints as 48.1172981 with nine significant digits, which is the
  // text expected below.
  H_DATABASE_bUpdateEverythingFloat(FCID_ILTD, 48.1173f, P_EXTERNAL_GPS, D_POSITION_LAT, nullptr, 4);
  H_DATABASE_bUpdateEverythingU32(FCID_IDTM, 1778762119u, P_EXTERNAL_GPS, D_DATETIME, nullptr, 4);
  H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("IXYZ"), 7, P_NORMAL, D_UNSIGNED32, nullptr, DB_NEVER_STALE);
  struct Case {
    const char* pcId;
    const char* pcAnswer;
  };
  // ISOG is a well-formed id that was not stored, hence absent; ids that are too short, too long
  // or contain a space are refused as bad.
  for (const Case& c : {Case{"ILAT", "ILAT 21 s32 -5456789 valid"}, Case{"ILTD", "ILTD 19 float 48.1172981 valid"},
                        Case{"IDTM", "IDTM 8 u32 1778762119 valid"}, Case{"IXYZ", "IXYZ 30 u32 7 valid"},
                        Case{"ISOG", "ISOG absent"}, Case{"IL", "bad id"}, Case{"IL T", "bad id"},
                        Case{"ILTDX", "bad id"}}) {
    EXPECT_EQ(U_ITEMQUERY_sDescribe(c.pcId), c.pcAnswer);
  }
  // Ten units exceed the lifetime of 4 given to ILAT, while IXYZ was stored as never stale. A
  // stale item still shows its last value.
  s_u32Now += 10;
  H_DATABASE_vSendAllInvalidData();
  EXPECT_EQ(U_ITEMQUERY_sDescribe("ILAT"), "ILAT 21 s32 -5456789 stale");
  EXPECT_EQ(U_ITEMQUERY_sDescribe("IXYZ"), "IXYZ 30 u32 7 valid");
  H_DATABASE_vSetClock(nullptr);
}

}  // namespace
