// Bluetooth remote task (task 63, mailbox 71, item TBTR): follows the remote's receiver on the
// external serial port through the NMEA task, turns the remote's seven keys into view, menu
// and setting actions by user-assigned tables, shows its data bar and confirmation boxes and
// pairs new remotes. What the rest of the system calls.
#pragma once

#include "graphics/g_bitmap.h"
#include "instruments/t_nmea.h"
#include "screen/t_view.h"
#include "system/types.h"

// The receiver's operating mode as it reports it.
typedef enum tag_BT_OP_MODE : S32 {
  BT_OP_MODE_NOT_PRESENT = -1,
  BT_OP_MODE_FACTORY = 0,
  BT_OP_MODE_DEBUG = 1,
  BT_OP_MODE_PAIRING = 2,
  BT_OP_MODE_NOT_PAIRED = 3,
  BT_OP_MODE_SCANNING = 4,
  BT_OP_MODE_NORMAL = 5,
  BT_OP_MODE_IDLE = 6,
} BT_OP_MODE;

// Modes the unit may set on the receiver (only pairing is sent).
typedef enum tag_REMOTE_SET_MODE : U8 {
  REMOTE_MODE_NONE = 0,
  REMOTE_MODE_FACTORY_TEST = 1,
  REMOTE_MODE_NORMAL_OPERATION = 2,
  REMOTE_MODE_DEBUG = 3,
  REMOTE_MODE_PAIRING = 4,
  REMOTE_MODE_RESET = 5,
  REMOTE_MODE_FACTORY_RESET = 6,
  REMOTE_MODE_REPROGRAMMING = 16,
} REMOTE_SET_MODE;

// The kind of view the remote's keys act on.
typedef enum tag_REMOTE_KEY_VIEW : S32 {
  REMOTE_VIEW_INVALID = -1,
  REMOTE_VIEW_SONAR_2D = 0,
  REMOTE_VIEW_SONAR_PV = 1,
  REMOTE_VIEW_SONAR_FV = 2,
  REMOTE_VIEW_SONAR_360 = 3,
  REMOTE_VIEW_CHART_NAV = 4,
  REMOTE_VIEW_CHART_COR = 5,
  REMOTE_VIEW_RADAR = 6,
  REMOTE_VIEW_COUNT = 7,
} REMOTE_KEY_VIEW;

// Task body of BTREMOTETASK; never returns.
void T_BTREMOTE_vMain(void);

// ---- Task operations (remote task thread).

// Starts or cancels the timer of semaphore 265..268 (other numbers do nothing). A held timer
// is not started again, except the confirmation timer, which restarts.
void T_BTREMOTE_vStartTimer(int nSema);
void T_BTREMOTE_vCancelTimer(int nSema);
// Acts on an operating mode of the receiver.
void T_BTREMOTE_vHandleBtOpMode(BT_OP_MODE eMode);
// "Sync New Remote" (any thread): has the remote task show the pairing instructions and ask
// the receiver to pair.
void T_BTREMOTE_vSyncNewRemote(void);
// Mark-hold choices: power the unit off; man overboard (signals SEMA_KEYBOARD_LONG_GOTO).
void T_BTREMOTE_vPowerOff(void);
void T_BTREMOTE_vMOB(void);

// ---- Key assignments and actions (remote task thread).

// The remote view of the current view and active pane, or REMOTE_VIEW_INVALID.
REMOTE_KEY_VIEW T_BTREMOTE_eActiveView(void);
// Copies an assignment setting (SK01, SKv2, SKv3, SKv4) into the assignment table; a value
// outside its action table is replaced by the setting's default. Other ids are ignored.
void T_BTREMOTE_vSetSelected(U32 fcid, U32 u32Value);
// The assignment of a column (0..13) of a remote view's row; 0 outside the table.
U32 T_BTREMOTE_u32Assignment(REMOTE_KEY_VIEW eView, U32 u32Column);
// The key actions: +/- (press or release of the key held), the menu key or hold with the
// chosen entry of the view's menu table, the mark hold with its chosen entry.
void T_BTREMOTE_vKeyPlusMinus(REMOTE_KEY_STATE eKeyState);
void T_BTREMOTE_vKeyMenu(REMOTE_KEY_VIEW eView, U32 u32Option);
void T_BTREMOTE_vKeyMark(U32 u32Option);
// Removes whatever confirmation is shown. Takes RES_BT_REMOTE.
void T_BTREMOTE_vClearVisualConfirmation(void);
// The +/- function of the chart views: zoom in on PLUS, out on MINUS.
void T_BTREMOTE_vChartZoom(void);

// ---- Remote menus and defaults.

// Check-box callbacks of the assignment menus (menu task thread): the mark of map row
// u32Context; choosing that row (writes its setting). Rows outside the map are refused.
BOOLEAN T_BTREMOTE_bIsSelected(U32 u32Context);
BOOLEAN T_BTREMOTE_bSelect(U32 u32Context);
// Writes the default assignments (priority 2 when bSetFactoryDefaults, else 15), sets the
// check marks and marks receiver and remote absent.
void T_BTREMOTE_vSetDefaults(BOOLEAN bSetFactoryDefaults);
// Register (TRUE) or remove (FALSE) one branch of "Wireless Remote".
void T_BTREMOTE_vSetupSonar2DMenu(BOOLEAN bEnable);
void T_BTREMOTE_vSetupSonarPVMenu(BOOLEAN bEnable);
void T_BTREMOTE_vSetupSonarFVMenu(BOOLEAN bEnable);
void T_BTREMOTE_vSetupChartVendorMenu(BOOLEAN bEnable);
void T_BTREMOTE_vSetupOptionsMenu(BOOLEAN bEnable);

// ---- Draw callbacks (view task thread).

// Layer 271: the data bar with its four readouts and the battery gauge.
void T_BTREMOTE_vDrawRemoteInfoLayer(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
// Layer 272: the confirmation box, or "Remote Syncing is Complete".
void T_BTREMOTE_vRenderMessageBox(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
// Layer 272: the pairing instructions.
void T_BTREMOTE_vRenderSyncMessage(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
