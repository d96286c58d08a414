// AIS collision limits page: the value texts a store gives, digit stepping and the cursor's
// walk over the digits, the check-key saves, the "Save Changes?" question and the Save row.
#include "nav_edit_fixture.h"

#include <cmath>

namespace {

class AisLimits : public NavEditTest {
 protected:
  static KeyResult Check() { return Key(kCheckKey); }
  static float CPA() {
    float f = -1.0f;
    BOOLEAN bValid = FALSE;
    return H_DATABASE_bFetchFloat(FCID_SCPA, &f, &bValid, nullptr) ? f : -1.0f;
  }
};

TEST_F(AisLimits, FreshUnitOpensWithZeroesAndWritesNothingUnchanged) {
  T_NAV_EDIT_vAisLimitsSetUp();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_AIS_CPA_LIMIT);
  EXPECT_EQ(Requests(), kOpenRequests);
  // Check key on an unchanged CPA: nothing written, but the TCPA row is next.
  EXPECT_TRUE(Right().good);
  KeyResult r = Check();
  EXPECT_TRUE(r.consumed && r.good);
  EXPECT_EQ(CPA(), -1.0f);
  // On the TCPA row now: down goes to Save, where down is refused.
  EXPECT_TRUE(Down().good);
  EXPECT_TRUE(Down().bad);
  // Nothing changed: EXIT closes at once.
  EXPECT_TRUE(Exit().good);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_FALSE(ConfirmationShown());
  EXPECT_EQ(U32Item(FCID_STCP), 0xDEADBEEFu);
}

TEST_F(AisLimits, CpaDigitsWrapAndRightPastTheLastDigitSelectsTcpa) {
  H_DATABASE_bUpdateValueFloat(FCID_SCPA, 0.5f, P_NORMAL);  // 00.50NM
  T_NAV_EDIT_vAisLimitsSetUp();
  Right();                   // edit CPA, first digit
  EXPECT_TRUE(Down().good);  // 0 -> 9: 90.50
  Right();                   // second digit
  Right();                   // over the point: first decimal
  Up();                      // 5 -> 6: 90.60
  Right();                   // last digit
  EXPECT_TRUE(Check().good);
  EXPECT_FLOAT_EQ(CPA(), 90.6f);
  // Back into the editor: right from the last digit leaves it without saving.
  Up();
  Right();
  for (int i = 0; i < 3; ++i) Right();
  Up();  // 90.61
  Right();
  EXPECT_FLOAT_EQ(CPA(), 90.6f);
  // On the TCPA row: EXIT after changes asks, and Yes writes the changed CPA.
  EXPECT_TRUE(Exit().good);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_AIS_CPA_LIMIT);
  EXPECT_TRUE(ConfirmationShown());
  T_NAV_vAisLimitsSave();
  EXPECT_FLOAT_EQ(CPA(), 90.61f);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
}

TEST_F(AisLimits, TcpaMinutesStepToNinetyNineAndLeftLeavesTheEditor) {
  H_DATABASE_bUpdateValueU32(FCID_STCP, 90, P_NORMAL);  // 01:30
  T_NAV_EDIT_vAisLimitsSetUp();
  Down();
  Right();  // edit TCPA: 0|1:30
  EXPECT_TRUE(Left().good);  // before the first digit: back to the TCPA row
  Right();
  Right();
  Right();  // over the colon: minutes tens
  for (int i = 0; i < 6; ++i) Up();  // 3 -> 9
  Right();
  for (int i = 0; i < 9; ++i) Up();  // 0 -> 9: 01:99
  // A held key steps on every event but clicks only on the first.
  KeyResult r = Cursor(CURSOR_NORTH, 2);
  EXPECT_TRUE(r.consumed && !r.good);  // 01:90
  Down();  // 01:99
  EXPECT_TRUE(Check().good);
  EXPECT_EQ(U32Item(FCID_STCP), 60u + 99u);
  // After a check-key save EXIT still asks; No leaves the stored value.
  Exit();
  EXPECT_TRUE(ConfirmationShown());
  T_NAV_vAisLimitsCancel();
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
  EXPECT_EQ(U32Item(FCID_STCP), 159u);
}

// The PC link can write any value: out-of-range limits open clamped to the editor's range.
TEST_F(AisLimits, OutOfRangeStoredValuesAreClampedToTheEditor) {
  H_DATABASE_bUpdateValueFloat(FCID_SCPA, 1234.5f, P_NORMAL);
  H_DATABASE_bUpdateValueU32(FCID_STCP, 7000, P_NORMAL);
  T_NAV_EDIT_vAisLimitsSetUp();
  Right();
  Up();  // first digit 9 -> 0: 09.99
  Check();
  EXPECT_FLOAT_EQ(CPA(), 9.99f);
  Right();
  Up();  // 99:59 -> 09:59
  Check();
  EXPECT_EQ(U32Item(FCID_STCP), 599u);
}

TEST_F(AisLimits, SaveRowAsksAndOtherKeysAreNotTaken) {
  T_NAV_EDIT_vAisLimitsSetUp();
  EXPECT_FALSE(Key(KEY_BIT_MENU).consumed);
  Down();
  Down();
  EXPECT_TRUE(Right().good);
  EXPECT_TRUE(ConfirmationShown());
  T_NAV_vAisLimitsSave();  // nothing changed: nothing written
  EXPECT_EQ(CPA(), -1.0f);
  EXPECT_EQ(T_NAV_EDIT_eGetState(), NAV_EDIT_NONE);
}

}  // namespace
