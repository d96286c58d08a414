// Fixture of the navigation edit page tests: the task layer and data store, an empty started
// navigation store, the text engine, and mailboxes standing for the key task and the view
// task, so that the pages' key and layer requests can be read back. Keys are given to the
// pages in-process, as the navigation task gives them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/g_truetype.h"
#include "graphics/raster_fixture.h"
#include "graphics/text_fixture.h"
#include "lang_messages.h"
#include "nav/t_nav_nvram_movinand.h"
#include "nav/t_nav_twr.h"
#include "nav/t_nav_twr_partition.h"
#include "nav/t_nav_twr_route.h"
#include "nav/nav_store_edit.h"
#include "platform/host_root.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_sema.h"
#include "tasklayer/l_tables.h"
#include "ui/t_messagebox.h"
#include "screen/u_keyboard.h"
#include "wptmgr/t_nav_edit.h"
#include "wptmgr/t_wptmgr.h"

// Stand for the key task and the view task: their requests arrive here.
inline constexpr MBOX kKeyTaskMbox = 2;
inline constexpr MBOX kViewTaskMbox = 3;
// The remote's CHECK key: no page of these tests takes it.
inline constexpr U32 kCheckKey = 0x200;

// One request to the key task or the view task.
struct Request {
  CMD_ID cmd;
  U32 value;  // key bits, or the layer
  S32 usage;
  S32 cursorMode;
  bool operator==(const Request&) const = default;
};

// What a key did.
struct KeyResult {
  bool consumed;
  bool good;
  bool bad;
  bool redraw;
};

class NavEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    T_WPTMGR_vRegister();
    H_DATABASE_bUpdateValueU32(FCID_CCST, 3, 1);
    T_NAV_vInitTracksWaypointsRoutes();
    // The pages work on the tables alone: the root group of start-up is taken out again.
    for (U16 u16Slot : {0, 1, 2999}) {
      ClearWaypointEntry(u16Slot);
      T_NAV_NVRAM_vDeleteWaypoint(u16Slot, TRUE);
    }
    Settle();
    ASSERT_TRUE(G_TRUETYPE_bInit());
    G_TRUETYPE_vSelectFontSet(0);
    TextSetLanguage(LANGUAGE_ENGLISH);
    // Nor any message box that tests of other fixtures left queued, however many.
    T_MESSAGEBOX_vForgetAllForTests();
    H_DATABASE_bUpdateEverythingU32(FCID_TKBD, kKeyTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
    H_DATABASE_bUpdateEverythingU32(FCID_TVUE, kViewTaskMbox, P_NORMAL, D_MAILBOX, nullptr, DB_NEVER_STALE);
  }

  // The pages and the message boxes are process-wide: leave none open for the next case
  // when the cases share a process.
  void TearDown() override {
    T_NAV_EDIT_vResetState();
    for (int i = 0; i < 10 && ConfirmationShown(); ++i) T_MESSAGEBOX_vResetConfState();
    Requests();
  }

  // Recounts the slots and the tables' bounds after records were placed.
  static void Settle() {
    T_NAV_TWR_vHashWaypoints();
    T_NAV_TWR_vStatisticWaypointStore(TRUE);
    T_NAV_TWR_vStatisticRouteStore(TRUE);
  }

  // Puts a waypoint straight into a slot.
  static void Place(U16 u16Slot, const char* pcName, U32 u32Time = 1700000000, U8 u8Icon = 7, S32 x = 1000,
                    S32 y = 6000000) {
    WAYPOINT wp = {};
    wp.u8Status = WPT_STATUS_WAYPOINT;
    wp.u8Icon = u8Icon;
    wp.u32DateTime = u32Time;
    wp.pt = {x, y};
    std::memcpy(wp.sName, pcName, std::min(std::strlen(pcName), sizeof wp.sName));
    PutWaypoint(u16Slot, wp);
  }

  // n waypoints "WP00".."WPnn" in slots 10.., named so that name order is slot order.
  static void PlaceWaypoints(int n) {
    for (int i = 0; i < n; ++i) {
      char ac[16];
      std::snprintf(ac, sizeof ac, "WP%02d", i % 100);
      Place(static_cast<U16>(10 + i), ac, 1700000000 + static_cast<U32>(i));
    }
    Settle();
  }

  // Gives the open page one key message and reports what it did.
  static KeyResult Key(U32 u32Key, CURSOR_POSITION cursor = CURSOR_UP, U32 u32Count = 1) {
    for (SEMA s : {SEMA_KEYCLICK_GOOD, SEMA_KEYCLICK_BAD, SEMA_VIEW_UPDATE}) L_SEMA_SetPending(s);
    MSG_KEY_CHANGE msg = {};
    msg.Header.Cmd = CMD_ID_KEY_CHANGE;
    msg.key = u32Key;
    msg.state = KEY_DOWN;
    msg.count = u32Count;
    msg.cursor = cursor;
    KeyResult r{};
    r.consumed = T_NAV_EDIT_bHandleKeys(&msg) != FALSE;
    r.good = L_SEMA_WaitTicks(SEMA_KEYCLICK_GOOD, 0) == 0;
    r.bad = L_SEMA_WaitTicks(SEMA_KEYCLICK_BAD, 0) == 0;
    r.redraw = L_SEMA_WaitTicks(SEMA_VIEW_UPDATE, 0) == 0;
    return r;
  }
  static KeyResult Cursor(CURSOR_POSITION c, U32 u32Count = 1) { return Key(KEY_BIT_CURSOR, c, u32Count); }
  static KeyResult Up() { return Cursor(CURSOR_NORTH); }
  static KeyResult Down() { return Cursor(CURSOR_SOUTH); }
  static KeyResult Left() { return Cursor(CURSOR_WEST); }
  static KeyResult Right() { return Cursor(CURSOR_EAST); }
  static KeyResult Exit() { return Key(KEY_BIT_EXIT); }

  // The key and layer requests posted since the last call, key requests first.
  static std::vector<Request> Requests() {
    std::vector<Request> out;
    while (void* pv = L_MBOX_Receive(kKeyTaskMbox)) {
      const auto* pHeader = static_cast<GENERIC_MESSAGE*>(pv);
      if (pHeader->Cmd == CMD_ID_REGISTER_FOR_KEYS) {
        const auto* p = static_cast<MSG_REGISTER_FOR_KEYS*>(pv);
        out.push_back({CMD_ID_REGISTER_FOR_KEYS, p->keys, p->usage, p->cursor_mode});
      } else {
        out.push_back({pHeader->Cmd, static_cast<MSG_UNREGISTER_FOR_KEYS*>(pv)->keys, 0, 0});
      }
      H_MEMORY_vFree(pv);
    }
    while (void* pv = L_MBOX_Receive(kViewTaskMbox)) {
      const auto* pHeader = static_cast<GENERIC_MESSAGE*>(pv);
      const U32 u32Layer = pHeader->Cmd == CMD_ID_REGISTER_LAYER
                               ? static_cast<U32>(static_cast<MSG_REGISTER_LAYER*>(pv)->layer)
                               : static_cast<U32>(static_cast<MSG_UNREGISTER_LAYER*>(pv)->layer);
      out.push_back({pHeader->Cmd, u32Layer, 0, 0});
      H_MEMORY_vFree(pv);
    }
    return out;
  }

  // Pixels a draw of the message-box layer changes: a confirmation box is queued.
  static bool ConfirmationShown() {
    TestBitmap t(800, 480, 0x1234);
    WINDOW_SPECIFICATION spec{};
    T_MESSAGEBOX_vDrawMessageBoxLayer(t.p, &spec);
    return !t.changed(0x1234).empty();
  }

  static U32 U32Item(FOURCHARID id, U32 u32Absent = 0xDEADBEEF) { return H_DATABASE_u32FetchOr(id, u32Absent); }

  std::string root;
};

// The page opened and the requests of an opening and of a close.
inline const std::vector<Request> kOpenRequests = {
    {CMD_ID_REGISTER_FOR_KEYS, 0xFFEF, REGISTER_DIALOG_BOX, NOT_CURSOR_KEY},
    {CMD_ID_REGISTER_FOR_KEYS, 0x10, REGISTER_DIALOG_BOX, CURSOR_4},
    {CMD_ID_REGISTER_LAYER, 304, 0, 0}};
inline const std::vector<Request> kCloseRequests = {{CMD_ID_UNREGISTER_FOR_KEYS, 0xFFFE, 0, 0},
                                                    {CMD_ID_UNREGISTER_LAYER, 304, 0, 0}};
