// Internal interface of the NMEA task module, shared by its files (t_nmea*.cpp) and its tests:
// port records, framing state, the task's own state, and the handlers each file provides.
// Everything here runs on the NMEA task's thread unless said otherwise.
#pragma once

#include "instruments/t_nmea.h"
#include "nav/nv_math.h"
#include "screen/t_view.h"
#include "system/fourcharid.h"
#include "system/h_database.h"
#include "system/layer_id.h"
#include "system/types.h"

// ---- Port records.

typedef enum tag_NMEA_STATE {
  NMEA_STATE_OFFLINE = 0,
  NMEA_STATE_SCAN = 1,
  NMEA_STATE_DETECT = 2,
  NMEA_STATE_IDENT = 3,
  NMEA_STATE_INIT = 4,
  NMEA_STATE_RESET = 5,
  NMEA_STATE_BAUDRATE = 6,
  NMEA_STATE_NAVMAN_SBAS_1 = 7,
  NMEA_STATE_NAVMAN_SBAS_2 = 8,
  NMEA_STATE_NAVMAN_SBAS_3 = 9,
  NMEA_STATE_ONLINE = 10,
} NMEA_STATE;

typedef enum tag_GPS_TYPE {
  GPS_TYPE_DISCONNECTED = 0,
  GPS_TYPE_LEGACY = 1,  // talks NMEA, not identified
  GPS_TYPE_UBLOX = 2,
  GPS_TYPE_NAVMAN = 3,
  GPS_TYPE_TESEOII = 4,
  GPS_TYPE_COMPASS = 5,  // the maker's heading sensor
} GPS_TYPE;

typedef enum tag_NMEA_PORT_TYPE {
  NMEA_PORT_TYPE_SERIAL = 0,
  NMEA_PORT_TYPE_NETWORK = 1,
  NMEA_PORT_TYPE_GATEWAY = 2,
  NMEA_PORT_TYPE_NMEA2K = 3,
} NMEA_PORT_TYPE;

typedef enum tag_NMEA_SENTENCE_RATE {
  NMEA_SENTENCE_RATE_UNKNOWN = 0,
  NMEA_SENTENCE_RATE_DIAG = 1,
  NMEA_SENTENCE_RATE_TEST = 2,
  NMEA_SENTENCE_RATE_CHART = 3,
} NMEA_SENTENCE_RATE;

typedef enum tag_PORT_INDEX {
  PORT_INDEX_INVALID = -1,
  PORT_INDEX_NETWORK_GPS = 0,
  PORT_INDEX_GATEWAY_GPS = 1,
  PORT_INDEX_EXTERNAL_GPS = 2,
  PORT_INDEX_INTERNAL_GPS = 3,
  PORT_INDEX_REMOTE_EXTERNAL_GPS = 4,
  PORT_INDEX_REMOTE_INTERNAL_GPS = 5,
  PORT_INDEX_EXTERNAL_AIS = 6,
  PORT_INDEX_EXTERNAL_AIS2 = 7,
  PORT_INDEX_MAX = 8,
} PORT_INDEX;

typedef enum tag_NMEA_RECEIVE_STATE {
  WAITING_DOLLAR = 0,     // hunting for "$" or "!"
  WAITING_STAR = 1,       // collecting the body
  WAITING_CHECKSUM1 = 2,  // first checksum character expected
  WAITING_CHECKSUM2 = 3,  // second checksum character expected
} NMEA_RECEIVE_STATE;

// Size of a port's sentence buffer: a body of 146 characters, "*", two checksum characters and
// the NUL; or a body of 149 characters ended by CR, and the NUL.
inline constexpr int NMEA_SENTENCE_BUFFER = 150;
// Sentences with checksum one receive call takes at most.
inline constexpr int NMEA_SENTENCES_PER_CALL = 12;

// Framing state of one port; survives between receive calls.
typedef struct tag_RX_PARSE_INFO {
  NMEA_RECEIVE_STATE eReceiveState;
  int nCharCount;  // characters stored in sSentence
  char sSentence[NMEA_SENTENCE_BUFFER];  // after the start character, up to the checksum; NUL-terminated
  U8 cGivenChecksum;
  U8 cRunningChecksum;
} RX_PARSE_INFO;

typedef struct tag_NMEA_SERIAL_INFO {
  U8 u8Port;              // UART number
  U8 u8BaudRateIndex;     // next entry of the scan list
  U8 u8BaudShiftCounter;  // ticks left at the current scan rate
  int nBaudRate;          // rate the UART is set to
  int nNewBaudRate;       // rate wanted; differs from nBaudRate while a change is pending
  QUEUE RxDataQueue;      // 16-bit elements
  QUEUE TxDataQueue;      // 0 none
} NMEA_SERIAL_INFO;

typedef struct tag_NMEA_PORT_INFO {
  NMEA_STATE eState;
  GPS_TYPE eGPSType;
  NMEA_PORT_TYPE ePortType;
  NMEA_SENTENCE_RATE eSentenceRate;
  GPS_SOURCE_ID eSourceID;
  ITEM_PRIORITY GPSWritePriority;  // of every item written from this port
  BOOLEAN bDataReceived;           // set by each receive pass
  BOOLEAN bSentenceReceived;       // set for each sentence taken; cleared by the supervision
  BOOLEAN bBinaryMsgReceived;
  BOOLEAN bConfiguredNavmanSBAS;
  BOOLEAN bChannelIsAIS;  // GPS sentences from this port are not parsed
  BOOLEAN bCalculateCOG;
  BOOLEAN bReceivedVELNED;
  float fLastCOG;
  FOURCHARID fcidGPSStatus;  // 0 none
  int nDataTimeout;          // 500 ms ticks since the last sentence
  int nStateTimeout;
  int nWarmStarts;
  U32 u32PFI;            // last fix indicator from GGA
  float fPositionError;  // metres, HDOP x 5.3
  int* pnSatsInUse;
  NMEA_SERIAL_INFO* pSerialInfo;  // serial ports only
  RX_PARSE_INFO* pRxParseInfo;    // serial ports only
  double RMC_Lat, RMC_Lon, RMC_pre_Lat, RMC_pre_Lon;  // degrees
} NMEA_PORT_INFO;

typedef enum tag_NMEA_TALKER_ID_TYPE {
  NMEA_TALKER_ID_IN = 0,
  NMEA_TALKER_ID_GP = 1,
} NMEA_TALKER_ID_TYPE;

// The task's state (NMEA task thread only).
typedef struct tag_NMEA_TASK_STATE {
  U32 u32SystemState;  // copy of CCST
  BOOLEAN bIgnoreInput;
  BOOLEAN bNmeaOutOn;
  NMEA_TALKER_ID_TYPE eNmeaTalkerId;
  U32 eDataBoxOption;
  S8 s8AcquisitionPeriod;
  S8 timerCtr;
  int nTimeDivider;
  BOOLEAN bGPSDetected;  // the GPS diagnostic layers are registered
  BOOLEAN bAisMenuSetup;
  BOOLEAN bcompassIdentified, bCompassMenusOn, balready_disconnected;
  // The silent external line was given back to the UART task (until a "$" or "!" line claims
  // it again): its rate is no longer ours to change.
  BOOLEAN bExternalReleased;
} NMEA_TASK_STATE;

extern NMEA_TASK_STATE g_sNmea;

// Slot of a source; PORT_INDEX_INVALID for one without.
PORT_INDEX T_NMEA_eGetPortIndex(GPS_SOURCE_ID eSourceID);
// The record of a source's slot, or none.
NMEA_PORT_INFO* T_NMEA_pGetPortInfo(GPS_SOURCE_ID eSourceID);
// Creates the source's port record, or resets it in place; none without a row or a slot.
NMEA_PORT_INFO* T_NMEA_pInitPortInfo(GPS_SOURCE_ID eSourceID);
void T_NMEA_vSetDefaultSettings(BOOLEAN bForceFactoryDefaults);
// Registers the GPS diagnostic view and its information layer, once in the program's life;
// ppcPOSString is the view's text in the shop demo (none outside it).
void T_NMEA_vRegisterDiagnosticLayers(const char* const* ppcPOSString);
// Takes the external port's receive-queue semaphore out of the task's wait list until the
// UART task hands the port over again.
void T_NMEA_vRemoveReceiveSemaphores(void);
// Sends a completed sentence (its length by strlen) on the port's UART.
void T_NMEA_vTransmitConfigString(const NMEA_PORT_INFO* pNMEAPortInfo, const char* pcText);
// The UART is free, the NMEA task's or the caller's: no other task (a PC link, a test station)
// holds it. Every
// byte the NMEA module sends, every rate change and every purge of a UART's queues asks this
// first, so a line in another task's hands hears nothing from here. Any thread.
BOOLEAN T_NMEA_bUartIsOurs(U8 u8Port);
// U_UART_bTransmitData, U_UART_bChangeBaudRate and a purge of the UART's queues, each only while
// the UART is ours (nothing happens otherwise).
void T_NMEA_vTransmit(U8 u8Port, const char* pcData, int nSize);
void T_NMEA_vChangeUartRate(U8 u8Port, U32 u32BaudRate);
void T_NMEA_vPurgeQueue(U8 u8Port, QUEUE queue);

// ---- Reception and framing (t_nmea_receive.cpp).
void T_NMEA_vHandleReceive(BOOLEAN bIgnoreInput, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseSentence(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);

// ---- GPS position, motion and time (t_nmea_gps.cpp).
BOOLEAN T_NMEA_bParseLatLon(char** ppSentence, ITEM_PRIORITY GPSSourceWritePriority, double* pf_ParsedLat,
                            double* pf_ParsedLon);
BOOLEAN T_NMEA_bUpdateLatLon(POSITION* NewPos, U32 TimeOfPos, ITEM_PRIORITY DBWritePriority);
float T_NMEA_fUpdateHeading(BOOLEAN bCOGValid, float fCourseOvrGnd, float fSpeedOvrGnd,
                            ITEM_PRIORITY GPSSourceWritePriority);
void T_NMEA_vParseGGA(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseRMC(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
// Receiver-specific sentences: TXT/PEMT (restart), PUBX (u-blox), PSRF (SiRF).
void T_NMEA_vParseReceiverRestart(NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseUBlox(NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseSiRF(NMEA_PORT_INFO* pNMEAPortInfo);
// The receiver has lost its fix (or its port is started afresh): the next valid date sets the
// system clock again.
void T_NMEA_vFixLost(void);
// Clears the smoothing sets and the clock-setting memory (for tests; the task never calls it).
void T_NMEA_vResetGpsState(void);
// Puts the task's state record back as the program loads it (for tests, which run one after
// another in one process; the task never calls it).
void T_NMEA_vResetTaskStateForTests(void);
// The clock setter the RMC handler uses (seconds since 1970 UTC). Tests may replace it.
typedef void (*NMEA_CLOCK_SETTER)(U32 u32Seconds);
void T_NMEA_vSetClockSetter(NMEA_CLOCK_SETTER pfn);

// ---- Receiver identification and set-up (t_nmea_receiver.cpp).
typedef enum tag_NMEA_RESET {
  NMEA_RESET_NONE = 0,
  NMEA_RESET_COLD = 1,
  NMEA_RESET_HOT = 2,
  NMEA_RESET_FACTORY = 3,
} NMEA_RESET;
void T_NMEA_vGPSDetected(NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vInitializeGPS(NMEA_RESET eNMEAReset, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vIdentifyGPS(NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vSetupSentences(NMEA_PORT_INFO* pNMEAPortInfo, LAYER_ID eView);
void T_NMEA_vChangeBaudRate(NMEA_PORT_INFO* pNMEAPortInfo, int nBaudRate, GPS_TYPE eGPSType);
void T_NMEA_vNavmanSwitchToNMEA(U8 u8Port);
// GLONASS reception of the u-blox receivers on or off: bOn is the new SGSC value.
void T_NMEA_vGlonassOnOff(BOOLEAN bOn);
void T_NMEA_vLockBaud(U8 u8Port);
void T_NMEA_vClearScanStatus(U8 u8Port);
BOOLEAN T_NMEA_bIsBaudLocked(U8 u8Port);
// Rate sentences of a sentence set (NMEA_SENTENCE_RATE) for u-blox ("$PUBX,40") and SiRF
// ("$PSRF103") receivers, 10 ms apart.
void T_NMEA_vSetupUBloxSentences(int nSet, const NMEA_SERIAL_INFO* pSerial);
void T_NMEA_vSetupNavmanSentences(int nSet, const NMEA_SERIAL_INFO* pSerial);
// The identification probes: u-blox time-of-day poll, SiRF hot start.
void T_NMEA_vIdentifyUBloxGPS(const NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vIdentifyNavmanGPS(const NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vTransmitUBloxInitialization(NMEA_RESET eNMEAReset, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vTransmitNavmanInitialization(NMEA_RESET eNMEAReset, NMEA_PORT_INFO* pNMEAPortInfo);
// SiRF: the serial port to SiRF binary at 38400 baud; the SBAS source frame.
void T_NMEA_vNavmanSwitchToBinary(NMEA_SERIAL_INFO* pSerial);
void T_NMEA_vNavmanEnableSBAS(NMEA_PORT_INFO* pNMEAPortInfo);
// Frame checksums: UBX (Fletcher over class..payload, after the payload) and SiRF binary
// (payload sum modulo 0x8000, high byte first, after the payload).
void T_NMEA_vAppendUBloxChecksum(U8* pu8Frame);
void T_NMEA_vAppendNavmanChecksum(U8* pu8Frame);

// ---- Receiver detection and port supervision (t_nmea_supervision.cpp).
void T_NMEA_vHandleTimer(void);
// One tick of one port's states.
void T_NMEA_vHandlePortStateMachine(NMEA_PORT_INFO* pNMEAPortInfo);
// One step of the rate scan: each rate of 38400, 9600, 4800 in turn, held nMinShift to
// nMaxShift - 1 ticks (nMinShift when they are equal).
void T_NMEA_vHandleScanBaudRate(GPS_SOURCE_ID eSourceID, NMEA_SERIAL_INFO* pSerial, int nMinShift, int nMaxShift);
// Counts a warm start; TRUE when the port must be started afresh (the third in a row).
BOOLEAN T_NMEA_bColdStart(NMEA_PORT_INFO* pNMEAPortInfo);
// Sends the AIS receiver query, unless a sentence came or the unit is in a quiet state.
BOOLEAN T_NMEA_bPollForAisReceiver(NMEA_PORT_INFO* pNMEAPortInfo);

// ---- Heading, attitude, proprietary, remote and AIS sentences (t_nmea_heading.cpp).
void T_NMEA_vParseHDG(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseHDT(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseHDM(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseROT(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
// The heading sensor's PKVX151 and PKVX160: pSentence is the address cut at its comma, the
// fields follow its NUL.
BOOLEAN T_NMEA_bParseQuorProprietary(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
// The remote receiver's sentence; iMsgId is the number after "PKVX" minus 100.
void T_NMEA_vParseBluetoothRemote(int iMsgId, char* pSentence);
// A VDM sentence for the AIS decoder (from the talker on, with "*" and the checksum).
void T_NMEA_vHandleAisVDM(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
// Heading-sensor messages (CMD_ID_COMPASS_*) and the CHDR notice.
void T_NMEA_vHandleCompassMessage(CMD_ID eCmd, S32 s32CompassCmd);
void T_NMEA_vSetQuorHDGRate(S32 s32Rate);
// Heading-sensor commands (the values of COMPASS_MSG).
typedef enum tag_COMPASS_MODE {
  COMPASS_TEST_MODE = 1,
  COMPASS_NORMAL_MODE = 2,
  COMPASS_DIAG_MODE = 3,
  COMPASS_ALL_MSG_MODE = 4,
} COMPASS_MODE;
typedef enum tag_COMPASS_TEST {
  TEST_SEND_VERSION = 1,
  TEST_RUN_ZERO_TILT_CAL = 2,
  TEST_RUN_HARD_IRON_CAL = 3,
  TEST_STOP_HARD_IRON_CAL = 4,
  TEST_SEND_CAL_DATA = 5,
} COMPASS_TEST;
typedef enum tag_COMPASS_BAUD {
  COMPASS_BAUD_4800 = 4800,
  COMPASS_BAUD_9600 = 9600,
  COMPASS_BAUD_38400 = 38400,
} COMPASS_BAUD;
typedef enum tag_COMPASS_MSG_TYPE {
  HDG_MSG = 1,  // heading sentence
  PNR_MSG = 2,  // pitch-and-roll sentence
} COMPASS_MSG_TYPE;
// Posting helpers (any task): a COMPASS_MSG to the NMEA task.
void T_NMEA_vSetCompassMode(COMPASS_MODE eMode);
void T_NMEA_vSetCompassBaudRate(S32 s32Baud);
void T_NMEA_vSetCompassMsgRate(COMPASS_MSG_TYPE eType, S32 s32Rate);
void T_NMEA_vRunCompassTest(COMPASS_TEST eTest);
// Menu actions (menu task): hard-iron calibration of the heading sensor.
void T_NMEA_vCompassCalibrationStart(void);
void T_NMEA_vCompassCalibrationStop(void);
// Offers or withdraws the heading menus and data boxes as the sensor is known.
void T_NMEA_vUpdateNavCompassMenus(void);
// The heading sensor's port is set up again: a compass-GPS fix announced before is lost.
void T_NMEA_vTransmitCompassInitialization(void);
// Clears the heading smoothing and the deviation (tests).
void T_NMEA_vResetHeadingState(void);

// ---- Satellites (t_nmea_satellites.cpp).
void T_NMEA_vParseGNGSA(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseGPGSA(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseGLGSV(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
void T_NMEA_vParseGPGSV(char* pSentence, NMEA_PORT_INFO* pNMEAPortInfo);
// One satellite block of a GSV sentence into slot nChannel (1..20) of GPS or GLONASS.
void T_NMEA_vParseSatelliteDetails(char** ppSentence, int nChannel, NMEA_PORT_INFO* pNMEAPortInfo, BOOLEAN bGlonass);
// Frees the constellations and restarts the GNGSA pairing (for tests).
void T_NMEA_vResetSatelliteState(void);

// The deviation and its direction letter ('E' or 'W') from the last HDG sentence; the letter
// is NUL before any deviation was received.
void T_NMEA_vGetMagDeviation(float* pfDeviation, char* pcDirection);

// ---- Output (t_nmea_output.cpp).
// One output cycle, once a second.
void T_NMEA_vHandleTransmit(void);
// Position text "ddmm.mmmm,N,dddmm.mmmm,E," (25 characters and the NUL).
void T_NMEA_vPrintPosition(POSITION pos, char* string);
// Queues the text for the external port.
void T_NMEA_vTransmitString(const char* s);
// Where completed output sentences go instead of the external port (tests); none restores it.
typedef void (*NMEA_OUTPUT_SINK)(const char* pcSentence);
void T_NMEA_vSetOutputSink(NMEA_OUTPUT_SINK pfnSink);
// Puts the rotation back to its first step (tests).
void T_NMEA_vResetOutputState(void);

// ---- GPS diagnostic view (t_nmea_diagnostic.cpp); view task.
void T_NMEA_vDrawDiagnosticView(BITMAP* pBitmap, WINDOW_SPECIFICATION_POINTER pWindowSpec);
// The two position rows, at the pane's left edge pt.x.
void T_NMEA_vDrawDiagnosticLatLon(BITMAP* pBitmap, POINT pt, BOOLEAN bBlinkStateOn, U32 nLang);
// The source row at pt.y.
void T_NMEA_vDrawGPSSource(BITMAP* pBitmap, POINT pt, BOOLEAN bBlinkStateOn);
// The language message naming a GPS_SOURCE_ID.
const char* const* T_NMEA_pGetGPSSourceText(U32 GPSSource);
// One satellite of the sky chart.
typedef struct tag_NMEA_SKY_SATELLITE {
  U8 u8Prn;
  U8 u8Elevation;
  S16 s16Azimuth;
  U8 u8Cno;
  U8 u8Used;
  U16 u16Angle;  // where its label sits on the label circle, degrees clockwise from north
} NMEA_SKY_SATELLITE;
inline constexpr int NMEA_SKY_SATELLITES = 20;
// The satellites in view from the data store (at most NMEA_SKY_SATELLITES, sorted by
// azimuth, labels placed) and the two averages; returns how many.
int T_NMEA_nSkyChartLayout(NMEA_SKY_SATELLITE* pList, U32* pAvgCNO, U32* pAvgTop4);
// The sky chart around its centre; hands back the average C/N0 and the top-four average.
void T_NMEA_vDrawSkyChart(BITMAP* pBitmap, S32 nCenterX, S32 nCenterY, U32 nLang, U32* pAvgCNO, U32* pAvgTop4);
typedef enum tag_GPSFixType {
  GPS_FIXTYPE_UNKNOWN = 0,
  GPS_FIXTYPE_NONE = 1,
  GPS_FIXTYPE_2D = 2,
  GPS_FIXTYPE_3D = 3,
  GPS_FIXTYPE_ENHANCED = 4,
  GPS_FIXTYPE_FIX = 5,
} GPSFixType;
// The fix-type text of the view, and the same decision as an enumeration and its text.
const char* const* T_NMEA_pFixType(void);
GPSFixType T_NMEA_pFixTypeEnum(void);
const char* const* T_NMEA_pFixTypeFromEnum(GPSFixType fixEnum);
// Nearest label angles counter-clockwise and clockwise of a label at angle a (0..359) where
// another 87 x 25 label fits beside it on the sky chart's label circle.
U16 T_NMEA_u16LabelLowerLimit(U32 a);
U16 T_NMEA_u16LabelUpperLimit(U32 a);

