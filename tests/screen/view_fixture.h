// A running view task in the test process over the host framebuffer, with helpers that
// send it messages and wait until it has handled them, and a recording test view.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "drivers/h_display.h"
#include "graphics/g_box.h"
#include "platform/host_root.h"
#include "screen/t_view.h"
#include "system/h_database.h"
#include "system/task_layer_env.h"
#include "tasklayer/h_memory.h"
#include "tasklayer/l_clock.h"
#include "tasklayer/l_mbox.h"
#include "tasklayer/l_mutex.h"
#include "tasklayer/l_task.h"

// The semaphore the test thread waits on for acknowledgements (no task of the tests uses it).
inline constexpr SEMA kTestAck = 310;

// One callback call of a recording view.
struct DrawCall {
  LAYER_ID layer;
  U32 user;
  SPLIT_WINDOW_TYPE pane;
  WINDOW_LOCATION window;
  BOOLEAN bExpedited;
  TICKS at;
};

// Never destroyed: the view task may still draw while the test process exits.
inline std::mutex& g_drawLock = *new std::mutex;
inline std::vector<DrawCall>& g_drawCalls = *new std::vector<DrawCall>;
// When set, a background callback runs this first (on the view task's thread).
inline void (*g_pfnDrawHook)(const WINDOW_SPECIFICATION*) = nullptr;

// Fills its window with the colour whose RGB565 value is the user value and records the call.
inline void TEST_vRecordingDraw(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pSpec) {
  if (g_pfnDrawHook != nullptr) g_pfnDrawHook(pSpec);
  const WINDOW_LOCATION& w = pSpec->drawWindow;
  const POINT a = {w.s32ClipLeft, w.s32ClipBottom};
  G_BOX_vDrawFilled(pBitmap, static_cast<COLOR>(pSpec->u32User), &a,
                    static_cast<U32>(w.s32ClipRight - w.s32ClipLeft + 1),
                    static_cast<U32>(w.s32ClipTop - w.s32ClipBottom + 1));
  std::lock_guard<std::mutex> lock(g_drawLock);
  g_drawCalls.push_back({pSpec->currentLayer, pSpec->u32User, pSpec->drawWindowType, w, pSpec->bExpedited,
                         TEST_ticksNow()});
}

inline std::vector<DrawCall> TEST_drawCalls() {
  std::lock_guard<std::mutex> lock(g_drawLock);
  return g_drawCalls;
}

inline size_t TEST_drawCount() { return TEST_drawCalls().size(); }

class ViewTask : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();  // ends an earlier test's view task first
    {
      std::lock_guard<std::mutex> lock(g_drawLock);
      g_drawCalls.clear();  // calls of an earlier test's views
    }
    g_pfnDrawHook = nullptr;
    H_DISPLAY_vInitScreen(0);
    ASSERT_EQ(L_TASK_Start(VIEWTASK), 0);
    ASSERT_TRUE(TEST_bWaitFor([] {
      U32 u32 = 0;
      BOOLEAN bValid = FALSE;
      return H_DATABASE_bFetchU32(FCID_TVUE, &u32, &bValid, nullptr) && bValid;
    }));
    Sync();
  }

  // Sends a message to the view task and waits until it has handled it; the record is the
  // caller's again afterwards (freed by the caller).
  static void SendWait(void* pMsg) { ASSERT_EQ(L_MBOX_SendWait(M_VIEW, pMsg, NORMAL_PRIORITY, kTestAck), 0); }

  // Waits until the view task has handled everything sent to it so far (notices included).
  static void Sync() {
    auto* pMsg = static_cast<GENERIC_MESSAGE*>(H_MEMORY_pvCalloc(1, sizeof(GENERIC_MESSAGE)));
    pMsg->Cmd = CMD_ID_INVALID_ID;
    L_MBOX_SendWait(M_VIEW, pMsg, EXTREMELY_LOW_PRIORITY, kTestAck);
    H_MEMORY_vFree(pMsg);
  }

  static BOOLEAN Register(LAYER_ID layer, LAYER_ID whereUsed, U32 user, SPLIT_WINDOW_TYPE pane = SPLIT_FULL_WINDOW,
                          FOURCHARID fcidDisplay = 0, FOURCHARID fcidSplit = 0, BOOLEAN bHorizontal = FALSE,
                          BOOLEAN bDefault = TRUE) {
    auto* pMsg = static_cast<MSG_REGISTER_LAYER*>(H_MEMORY_pvCalloc(1, sizeof(MSG_REGISTER_LAYER)));
    pMsg->Header.Cmd = CMD_ID_REGISTER_LAYER;
    pMsg->layer = layer;
    pMsg->where_used = whereUsed;
    pMsg->pDrawFunction = TEST_vRecordingDraw;
    pMsg->fcidDisplayFlag = fcidDisplay;
    pMsg->bDisplay = bDefault;
    pMsg->user = user;
    pMsg->eLocation = pane;
    pMsg->fcidSplitControl = fcidSplit;
    pMsg->bHorizontalSplit = bHorizontal;
    SendWait(pMsg);
    const BOOLEAN bTaken = pMsg->flag;
    H_MEMORY_vFree(pMsg);
    return bTaken;
  }

  static BOOLEAN Unregister(LAYER_ID layer, SPLIT_WINDOW_TYPE pane) {
    auto* pMsg = static_cast<MSG_UNREGISTER_LAYER*>(H_MEMORY_pvCalloc(1, sizeof(MSG_UNREGISTER_LAYER)));
    pMsg->Header.Cmd = CMD_ID_UNREGISTER_LAYER;
    pMsg->layer = layer;
    pMsg->eLocation = pane;
    SendWait(pMsg);
    const BOOLEAN bRemoved = pMsg->flag;
    H_MEMORY_vFree(pMsg);
    return bRemoved;
  }

  // Writes CVEW as a view switch does and waits until the view task follows it.
  static void SetView(LAYER_ID view) {
    H_DATABASE_bUpdateValueS32(FCID_CVEW, view, P_NORMAL);
    Sync();
  }

  // The list as (layer, pane kind) pairs in list order, panes of a layer after its head.
  struct Pane {
    LAYER_ID layer;
    SPLIT_WINDOW_TYPE pane;
    bool operator==(const Pane&) const = default;
  };
  static std::vector<Pane> Layers() {
    std::vector<Pane> out;
    L_MUTEX_LockWait(RES_VIEW_LIST);
    for (const LAYER_ITEM* p = T_VIEW_psFirstLayer(); p != nullptr; p = p->next) {
      for (const LAYER_ITEM* q = p; q != nullptr; q = q->pSplit) out.push_back({q->layer, q->eSplit});
    }
    L_MUTEX_Unlock(RES_VIEW_LIST);
    return out;
  }
};
