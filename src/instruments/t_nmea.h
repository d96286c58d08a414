// NMEA task (task 20, mailbox 19, item TNME): brings position, motion and time from the NMEA
// 0183 instruments on the external serial port into the data store. What the rest of the
// system calls.
#pragma once

#include "system/layer_id.h"
#include "system/message.h"
#include "system/types.h"

// Position sources. Every port writes its items at its own writer priority (ITEM_PRIORITY of
// the same number), so the strongest fresh source holds an item.
typedef enum tag_GPS_SOURCE_ID : S32 {
  ID_INVALID = 0,
  ID_NETWORK_GPS = 4,
  ID_GATEWAY_ATTACHED_GPS = 5,
  ID_EXTERNAL_GPS = 6,
  ID_INTERNAL_GPS = 7,
  ID_REMOTE_EXTERNAL_GPS = 8,
  ID_REMOTE_INTERNAL_GPS = 9,
  ID_TROVIK_GPS = 10,
  ID_NMEA2K_GPS = 11,
  ID_EXTERNAL_AIS = 12,
  ID_EXTERNAL_AIS2 = 13,
  ID_AUTO_SELECT = 14,
} GPS_SOURCE_ID;

// Messages to the NMEA task (mailbox 19).
typedef struct tag_GPS_DETECT_MSG {  // CMD_ID_NMEA_GPS_DETECT
  GENERIC_MESSAGE Header;
  GPS_SOURCE_ID eSourceID;
} GPS_DETECT_MSG;

typedef struct tag_GPS_RATE_MSG {  // CMD_ID_NMEA_GPS_RATE; eView -3 = the view now shown
  GENERIC_MESSAGE Header;
  LAYER_ID eView;
} GPS_RATE_MSG;

typedef struct tag_GPS_RESET_MSG {  // CMD_ID_NMEA_GPS_RESET; eNMEAReset: 0 none, 1 cold, 2 hot, 3 factory
  GENERIC_MESSAGE Header;
  GPS_SOURCE_ID eSourceID;
  S32 eNMEAReset;
} GPS_RESET_MSG;

typedef struct tag_COMPASS_MSG {  // CMD_ID_COMPASS_HDG_RATE .. CMD_ID_COMPASS_MODE_CMD
  GENERIC_MESSAGE Header;
  S32 s32CompassCmd;
} COMPASS_MSG;

// The remote's receiver is reached through the NMEA task: requests of the remote task
// (CMD_ID_BLUETOOTH_REMOTE_TX) become sentences on the external port; the receiver's
// sentences come back as CMD_ID_BLUETOOTH_REMOTE_RX messages to mailbox M_BT_REMOTE.
typedef enum tag_REMOTE_MSG_TYPE : S32 {
  BLUETOOTH_TYPE_NONE = 0,
  BLUETOOTH_TYPE_BUTTON = 1,
  BLUETOOTH_TYPE_STATUS = 2,
  BLUETOOTH_TYPE_ACK = 3,
  BLUETOOTH_TYPE_HB = 4,
  BLUETOOTH_TYPE_HELLO = 5,
  BLUETOOTH_TYPE_SET_MODE = 6,
  BLUETOOTH_TYPE_BAUDRATE = 7,
  BLUETOOTH_TYPE_POLLINGRATE = 8,
  BLUETOOTH_TYPE_CHECKSUM = 9,  // from the NMEA task: checksum of the request just sent
} REMOTE_MSG_TYPE;

typedef struct tag_MSG_BLUETOOTH_REMOTE_GENERIC {
  GENERIC_MESSAGE header;
  REMOTE_MSG_TYPE eMsgtype;
  U8 u8Value;
} MSG_BLUETOOTH_REMOTE_GENERIC;

// Task body of NMEATASK; never returns.
void T_NMEA_vMain(void);

// Completes a sentence in place: the text holds a '$' and after it a '*'; the XOR of the
// characters between them is written after the '*' as two upper-case hex digits, then CR, LF
// and NUL (overwriting "XX\r\n" where the text has it). The buffer must have room for five
// characters after the '*'. A text without '$' or a '*' after it is left as it is.
void T_NMEA_vAppendChecksum(char* pcSentence);

// The language text naming the source in CGPS ("External GPS", "Internal GPS", "Auto");
// none when CGPS is absent. Any thread.
const char* T_NMEA_pGPSSource(void);

// Readings of the port records without a lock (any thread); 0 when the slot is empty.
U32 T_NMEA_u32GetInternalIPFI(void);
U32 T_NMEA_u32GetExternalIPFI(void);
U32 T_NMEA_u32GetGPSType(BOOLEAN ext_flag);
U32 T_NMEA_u32GetExternalDataTimeout(void);

// Posting helpers (any task): a sentence arrived from the source; set the receivers' sentences
// up for a view; reset a source's receiver.
void T_NMEA_vGPSDetectedByID(GPS_SOURCE_ID eSourceID);
void T_NMEA_vConfigureGPS(LAYER_ID eView);
void T_NMEA_vResetGPS(S32 eNMEAReset, GPS_SOURCE_ID eSourceID);

// The remote's keys as the receiver reports them (key code 0x3A + key).
typedef enum tag_REMOTE_KEY : S32 {
  REMOTE_KEY_NONE = -2,
  REMOTE_KEY_WAITING_FOR_RELEASE = -1,  // a hold was acted on; its release does nothing more
  REMOTE_KEY_MARK = 0,
  REMOTE_KEY_MINUS = 1,
  REMOTE_KEY_PLUS = 2,
  REMOTE_KEY_MENU = 3,
  REMOTE_KEY_DATA_BOX = 4,
  REMOTE_KEY_VIEW1 = 5,
  REMOTE_KEY_VIEW2 = 6,
  REMOTE_KEY_COUNT = 7,
} REMOTE_KEY;

typedef enum tag_REMOTE_KEY_STATE : U32 {
  REMOTE_KEY_RELEASE = 0,
  REMOTE_KEY_PRESS = 1,  // anything else counts as a release
} REMOTE_KEY_STATE;

typedef enum tag_REMOTE_STATUS_TYPE : U32 {
  REMOTE_STATUS_TYPE_NONE = 0,
  REMOTE_STATUS_TYPE_OP_MODE = 1,
  REMOTE_STATUS_TYPE_BATTERY = 2,
  REMOTE_STATUS_TYPE_ID_PAIRED = 3,
  REMOTE_STATUS_TYPE_DONGLE_VERSION = 4,
  REMOTE_STATUS_TYPE_REMOTE_VERSION = 5,
  REMOTE_STATUS_TYPE_DONGLE_SERIAL = 6,
  REMOTE_STATUS_TYPE_REMOTE_SERIAL = 7,
} REMOTE_STATUS_TYPE;

// CMD_ID_BLUETOOTH_REMOTE_RX, BLUETOOTH_TYPE_BUTTON: a key of the remote pressed or released.
// u32Timestamp is the unit's free-running millisecond clock when the sentence arrived.
typedef struct tag_MSG_BLUETOOTH_REMOTE_BUTTON {
  GENERIC_MESSAGE header;
  REMOTE_MSG_TYPE eMsgtype;
  REMOTE_KEY eRemoteKey;
  REMOTE_KEY_STATE eRemoteKeyState;
  U32 u32Timestamp;
} MSG_BLUETOOTH_REMOTE_BUTTON;

// CMD_ID_BLUETOOTH_REMOTE_RX, BLUETOOTH_TYPE_STATUS: a status report; au8Status is the text as
// received (ASCII, not terminated when eight characters long).
typedef struct tag_MSG_BLUETOOTH_REMOTE_STATUS {
  GENERIC_MESSAGE header;
  REMOTE_MSG_TYPE eMsgtype;
  REMOTE_STATUS_TYPE eStatusType;
  U8 au8Status[8];
} MSG_BLUETOOTH_REMOTE_STATUS;
