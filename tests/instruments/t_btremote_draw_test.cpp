// The remote's drawings and the accessory inventory view: reference pictures, the blinking of
// invalid readouts, the battery gauge's levels, the box width, and the inventory's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/g_color.h"
#include "graphics/g_string.h"
#include "graphics/text_fixture.h"
#include "instruments/t_acc.h"
#include "instruments/t_btremote_internal.h"
#include "lang_messages.h"
#include "system/h_database.h"
#include "system/system_state.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_tables.h"
#include "ui/reference_picture.h"
#include "ui/t_menunav.h"
#include "ui/u_menu.h"

namespace {

// The store's calendar clock, so that items go stale when a test says.
U32 g_u32StoreNow = 1000;
U32 StoreNow() { return g_u32StoreNow; }
void MakeStale(FOURCHARID id, float fValue, DATA_TYPE type) {
  H_DATABASE_vSetClock(StoreNow);
  H_DATABASE_bUpdateEverythingFloat(id, fValue, P_NORMAL, type, nullptr, 5);
  g_u32StoreNow += 60;
}

class RemoteDraw : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    T_BTREMOTE_vResetState();
    T_MENU_vSetActiveMenu(NO_MENU);  // the statement must not come from an earlier test's menu
    H_DATABASE_bUpdateValueU32(FCID_SUDP, U_METRES, P_NORMAL);
    H_DATABASE_bUpdateValueU32(FCID_SUSP, U_KNOTS, P_NORMAL);
  }
  void TearDown() override { TextSetLanguage(LANGUAGE_ENGLISH); }  // as an empty store has it
  static void box(FOURCHARID box, FOURCHARID item) {
    H_DATABASE_bUpdateEverythingU32(box, item, P_NORMAL, D_FCID, nullptr, DB_NEVER_STALE);
  }
  static void readouts() {
    box(FCID_BDEP, FCID_IDEP);
    box(FCID_BSPD, FCID_ISPD);
    box(FCID_BHDG, FCID_IHDG);
    box(FCID_BVLT, FCID_IVLT);
    H_DATABASE_bUpdateEverythingFloat(FCID_IDEP, 12.3f, P_NORMAL, D_DEPTH, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_ISPD, 4.6f, P_NORMAL, D_SPEED, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_IHDG, 231.0f, P_NORMAL, D_HEADING, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingFloat(FCID_IVLT, 12.6f, P_NORMAL, D_VOLTAGE, nullptr, DB_NEVER_STALE);
  }
  static void drawBar(TestBitmap& t) { T_BTREMOTE_vDrawRemoteInfoLayer(t.p, nullptr); }
  // A box as a menu-key press leaves it, with its statement.
  static CONF_MSG_BOX* confirmation(MENU_TEXT title, const char* pcStatement) {
    auto* p = static_cast<CONF_MSG_BOX*>(H_MEMORY_pvCalloc(1, sizeof(CONF_MSG_BOX)));
    p->pTitle = title;
    std::strncpy(p->cStatement, pcStatement, sizeof p->cStatement - 1);
    g_sBtRemote.pMessageBoxString = title;
    g_sBtRemote.pMessageBox = p;
    return p;
  }
};

TEST_F(RemoteDraw, ReferencePictureOfTheDataBar) {
  readouts();
  g_sBtRemote.u32BatteryStatus = 55;
  TestBitmap t(800, 480);
  drawBar(t);
  CompareWithReference(t, "remote_data_bar", "instruments");
}

TEST_F(RemoteDraw, InvalidReadoutsBlinkAndEmptySlotsStayEmpty) {
  readouts();
  MakeStale(FCID_ISPD, 4.6f, D_SPEED);
  TestBitmap a(800, 480), b(800, 480), none(800, 480);
  drawBar(a);
  drawBar(b);
  // Slot 1 (upper right) differs between the two phases; slot 0 shows in both.
  auto slotDiffers = [&](S32 x0, S32 y0) {
    for (S32 y = y0; y < y0 + 200; ++y)
      for (S32 x = x0; x < x0 + 370; ++x)
        if (a.at(x, y) != b.at(x, y)) return true;
    return false;
  };
  EXPECT_TRUE(slotDiffers(410, 260));
  EXPECT_FALSE(slotDiffers(15, 260));
  // A readout without a value text draws nothing, no label either.
  H_DATABASE_vDeleteEntry(FCID_IDEP);
  H_DATABASE_vDeleteEntry(FCID_ISPD);
  H_DATABASE_vDeleteEntry(FCID_IHDG);
  H_DATABASE_vDeleteEntry(FCID_IVLT);
  drawBar(none);
  const COLOR text = gCOLOR_pcolColorTable[35];
  for (S32 y = 300; y < 470; ++y)
    for (S32 x = 13; x < 390; ++x) ASSERT_NE(none.at(x, y), text) << x << "," << y;
}

// In a Unicode language the readouts are wide texts in the Unicode faces: each slot still
// shows its label, value and unit.
TEST_F(RemoteDraw, TheDataBarInAUnicodeLanguage) {
  readouts();
  TextSetLanguage(LANGUAGE_JAPANESE);
  TestBitmap t(800, 480);
  drawBar(t);
  const COLOR text = gCOLOR_pcolColorTable[35];
  auto textIn = [&](S32 x0, S32 y0, S32 x1, S32 y1) {
    for (S32 y = y0; y < y1; ++y)
      for (S32 x = x0; x < x1; ++x)
        if (t.at(x, y) == text) return true;
    return false;
  };
  EXPECT_TRUE(textIn(13, 260, 390, 330)) << "depth value";
  EXPECT_TRUE(textIn(13, 420, 330, 475)) << "depth label";
  EXPECT_TRUE(textIn(412, 20, 790, 90)) << "course value";
}

TEST_F(RemoteDraw, BatteryGaugeLevels) {
  struct Case {
    U32 u32Battery;
    U32 u32Height;
    COLOR middle;
  };
  for (const Case& c : {Case{1, 5, 0xF800}, Case{20, 11, 0xF800}, Case{21, 17, 0x3DA9}, Case{100, 59, 0x3DA9}}) {
    SCOPED_TRACE(c.u32Battery);
    g_sBtRemote.u32BatteryStatus = c.u32Battery;
    TestBitmap t(800, 480);
    drawBar(t);
    // Sample the middle column's right part, clear of the battery pictogram.
    EXPECT_EQ(t.at(787, 416), c.middle);
    EXPECT_EQ(t.at(787, 416 + c.u32Height - 1), c.middle);
    EXPECT_NE(t.at(787, 416 + c.u32Height), c.middle);
  }
}

TEST_F(RemoteDraw, ReferencePicturesOfTheConfirmationBoxes) {
  confirmation(Sonar_Colors, "Palette 7");
  TestBitmap t(800, 480);
  T_BTREMOTE_vRenderMessageBox(t.p, nullptr);
  CompareWithReference(t, "remote_confirmation", "instruments");
  g_sBtRemote.bSyncComplete = true;
  TestBitmap done(800, 480);
  T_BTREMOTE_vRenderMessageBox(done.p, nullptr);
  CompareWithReference(done, "remote_sync_complete", "instruments");
  TestBitmap sync(800, 480);
  T_BTREMOTE_vRenderSyncMessage(sync.p, nullptr);
  CompareWithReference(sync, "remote_sync_instructions", "instruments");
  H_MEMORY_vFree(g_sBtRemote.pMessageBox.load());
}

TEST_F(RemoteDraw, ALongStatementWidensTheBox) {
  auto width = [](const char* pcStatement) {
    CONF_MSG_BOX* p = confirmation(Sonar, pcStatement);
    TestBitmap t(800, 480);
    T_BTREMOTE_vRenderMessageBox(t.p, nullptr);
    H_MEMORY_vFree(p);
    S32 left = 800, right = -1;
    for (S32 x = 0; x < 800; ++x) {
      if (t.at(x, 240) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_NEAR((left + right) / 2.0, 400.0, 1.0) << "centred";
    return right - left + 1;
  };
  const S32 nShort = width("On");
  const S32 nLong = width("A much longer statement");
  EXPECT_GT(nLong, nShort);
  // The frame's bevel lies a pixel inside the box on each side.
  EXPECT_NEAR(nLong, static_cast<S32>(G_STRING_u32GetWidth(myriad_pro_bold_size44_font_def_ptr,
                                                           "A much longer statement")) + 66, 2);
}

// The statement is the shown menu's value text, which may be longer than the box's 48-byte
// statement: it is cut to 46 characters and its terminator (room for a wide one).
TEST_F(RemoteDraw, TheStatementIsBoundedByItsBuffer) {
  H_DATABASE_bUpdateEverythingU32(FCID_TMNU, M_MENU, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  static const MENU_TEXT s_aChoices[] = {Sync_Instruction_1};
  static const U32 s_aValues[] = {0};
  H_DATABASE_bUpdateValueU32(FCID_SSEN, 0, P_NORMAL);
  ASSERT_TRUE(U_MENU_bRegisterSingleCenteredMenuSelectorMenu(Sonar, FCID_SSEN, 1, s_aChoices, s_aValues, FALSE, TRUE));
  auto* pAdd = static_cast<MSG_ADD_SINGLE_CENTERED_MENU_ITEM*>(L_MBOX_Receive(M_MENU));
  ASSERT_NE(pAdd, nullptr);
  T_MENU_vRegisterSingleCenteredItem(pAdd);  // as the menu task would
  H_MEMORY_vFree(pAdd);
  CONF_MSG_BOX* p = confirmation(Sonar, "");
  TestBitmap t(800, 480);
  T_BTREMOTE_vRenderMessageBox(t.p, nullptr);
  EXPECT_EQ(std::string(p->cStatement), std::string(Sync_Instruction_1[0]).substr(0, 46));
  H_MEMORY_vFree(p);
}

// ---- Inventory view.

class Inventory : public TextTest {
 protected:
  static std::vector<std::string> rows() {
    std::vector<std::string> out;
    T_ACC_vLockList();
    T_ACC_vUpdateConnectionStatus(T_ACC_pGetAccoryList());
    for (const SUPPORTED_ACCESSORY* p = T_ACC_pGetAccoryList(); p != nullptr; p = p->next) {
      out.push_back(std::string(p->pAccessoryName[0]) + (p->bConnected ? "+" : "-"));
    }
    T_ACC_vUnlockList();
    return out;
  }
};

TEST_F(Inventory, TheListIsSortedAndJudgedFromTheDataItems) {
  T_ACC_vInitSupportedAccessories();
  EXPECT_EQ(rows(), (std::vector<std::string>{"GPS-", "Remote-", "Remote Dongle-", "Speed-", "Temperature-"}));
  H_DATABASE_bUpdateEverythingU32(FCID_IBTD, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_IBTR, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ITMP, 0.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ISTW, 3.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FCID_IPFI, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(rows(), (std::vector<std::string>{"GPS+", "Remote-", "Remote Dongle+", "Speed+", "Temperature+"}));
  // A speed of 0 keeps "Speed" connected; a stale speed item does not.
  H_DATABASE_bUpdateEverythingFloat(FCID_ISTW, 0.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(rows()[3], "Speed+");
  MakeStale(FCID_ISTW, 0.0f, D_UNKNOWN);
  EXPECT_EQ(rows()[3], "Speed-");
  // A GPS with heading sensor, and back.
  H_DATABASE_bUpdateEverythingU32(FCID_GPSC, 5, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(rows()[0], "GPS + Heading Sensor+");
  H_DATABASE_bUpdateEverythingU32(FCID_GPSC, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  EXPECT_EQ(rows()[0], "GPS+");
}

TEST_F(Inventory, SelfAnnouncingAccessoriesNeedAUnitOfTheTable) {
  T_ACC_vInitSupportedAccessories();
  // Names are language messages; take two existing ones.
  H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("XA07"), 1, P_NORMAL, D_UNKNOWN, Accessories, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("XA99"), 1, P_NORMAL, D_UNKNOWN, Zoom, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingU32(FOURCHARID_MAKE("XNNN"), 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  T_ACC_vFindAllSupportedAccessories();
  std::vector<std::string> r = rows();
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0], "Accessories-");
  EXPECT_EQ(r[6], "Zoom-");
  T_ACC_vSetUnitStatus(7, CONNECT_ONLINE);
  T_ACC_vSetUnitStatus(99, CONNECT_ONLINE);  // no such entry: ignored
  r = rows();
  EXPECT_EQ(r[0], "Accessories+");
  EXPECT_EQ(r[6], "Zoom-") << "unit 99 has no entry of the table";
  // The shop demo shows every announced unit connected, but never one outside the table.
  H_DATABASE_bUpdateValueU32(FCID_CCST, STATE_POINT_OF_SALE, P_NORMAL);
  T_ACC_vSetUnitStatus(7, CONNECT_OFFLINE);
  r = rows();
  EXPECT_EQ(r[0], "Accessories+");
  EXPECT_EQ(r[6], "Zoom-");
}

// In ice mode the remote and its receiver have no rows: three leader lines, not five.
TEST_F(Inventory, IceModeLeavesOutTheRemoteRows) {
  T_ACC_vInitSupportedAccessories();
  auto rowsDrawn = [] {
    TestBitmap t(800, 480);
    T_ACC_vDrawInventoryView(t.p, nullptr);
    int n = 0;
    for (S32 y = 411; y > 0; y -= 38) n += t.at(40, y) == gCOLOR_pcolColorTable[236];
    return n;
  };
  EXPECT_EQ(rowsDrawn(), 5);
  H_DATABASE_bUpdateValueBoolean(FCID_SICE, TRUE, P_NORMAL);
  EXPECT_EQ(rowsDrawn(), 3);
}

TEST_F(Inventory, ReferencePictureInEnglishWithoutGps) {
  T_ACC_vInitSupportedAccessories();
  H_DATABASE_bUpdateEverythingU32(FCID_IBTD, 1, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  H_DATABASE_bUpdateEverythingFloat(FCID_ITMP, 18.0f, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
  TestBitmap t(800, 480);
  T_ACC_vDrawInventoryView(t.p, nullptr);
  CompareWithReference(t, "accessory_inventory", "instruments");
}

}  // namespace
