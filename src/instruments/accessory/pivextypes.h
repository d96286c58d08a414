// Types of the anchor-accessory protocol: peer addresses, the message and parameter records,
// the enumerations whose names travel on the wire, and the callback types of the requests.
#pragma once

#include "system/types.h"

// A Bluetooth device address; BD_ADDR0 is the least significant byte.
typedef struct _tagBD_ADDR_t {
  U8 BD_ADDR0;
  U8 BD_ADDR1;
  U8 BD_ADDR2;
  U8 BD_ADDR3;
  U8 BD_ADDR4;
  U8 BD_ADDR5;
} BD_ADDR_t;

// A peer: its device address and the link's channel. All zero marks an empty callback entry.
typedef struct _tagPivexAddress {
  BD_ADDR_t addr;
  int nChannel;
} pivexAddress;

typedef enum : int {
  pivexPeerTypeUnknown = -1,
  pivexPeerTypeClassic = 0,
  pivexPeerTypeTarno = 1,    // a display unit of the maker's main family
  pivexPeerTypeBrevo = 2,    // a display unit of the maker's other family
  pivexPeerTypeIphone = 3,
  pivexPeerTypeAndroid = 4,
  pivexPeerTypeTrovik = 5,   // the maker's trolling-motor remote
  pivexPeerTypeRemote = 6,
  pivexPeerTypeFootswitch = 7,
  pivexPeerTypeHandheld = 8,
  pivexPeerTypePivex = 9,    // an anchor
  pivexPeerTypeFactoryTest = 10,
  pivexPeerTypeCount = 11,
} pivexPeerType;

// Header members present in a message.
typedef enum : int {
  pivexHeaderMaskUnknown = 0,
  pivexHeaderMaskApiVer = 1,
  pivexHeaderMaskMsgId = 2,
  pivexHeaderMaskMsgType = 4,
  pivexHeaderMaskMethod = 8,
  pivexHeaderMaskResult = 16,
  pivexHeaderMaskInput = 32,
  pivexHeaderMaskOutput = 64,
  pivexHeaderMaskNotify = 128,
  pivexHeaderMaskCommon = 15,
  pivexHeaderMaskCmd = 47,
  pivexHeaderMaskRsp = 95,
  pivexHeaderMaskNotification = 143,
  pivexHeaderMaskNak = 15,
} pivexHeaderMask;

typedef enum : int {
  pivexMsgUnknown = -1,
  pivexMsgCmd = 0,
  pivexMsgRsp = 1,
  pivexMsgNotify = 2,
  pivexMsgNak = 3,
  pivexMsgCount = 4,
} pivexMsgType;

typedef enum : int {
  pivexMethodUnknown = -1,
  pivexMethodSetPivexMode = 0,
  pivexMethodGetPivexMode = 1,
  pivexMethodNotifyPivexMode = 2,
  pivexMethodDeployPivex = 3,
  pivexMethodRetractPivex = 4,
  pivexMethodPausePivex = 5,
  pivexMethodGetPivexState = 6,
  pivexMethodNotifyPivexState = 7,
  pivexMethodGetPivexDepth = 8,
  pivexMethodNotifyPivexDepth = 9,
  pivexMethodSetPivexLeds = 10,
  pivexMethodGetPivexLeds = 11,
  pivexMethodNotifyPivexLeds = 12,
  pivexMethodCyclePivexLeds = 13,
  pivexMethodSetAccessoryPower = 14,
  pivexMethodGetAccessoryPower = 15,
  pivexMethodNotifyAccessoryPower = 16,
  pivexMethodPairingEvent = 17,
  pivexMethodSetPivexDesignation = 18,
  pivexMethodReversePivexDesignation = 19,
  pivexMethodSetManualMode = 20,
  pivexMethodForgetDevice = 21,
  pivexMethodGetDeviceInfo = 22,
  pivexMethodStartSwUpdate = 23,
  pivexMethodQueryPort = 24,
  pivexMethodDisconnectPort = 25,
  pivexMethodAuthChallenge = 26,
  pivexMethodCount = 27,
} pivexMethod;

typedef enum : int {
  pivexResultUnknown = -1,
  pivexResultSuccess = 0,
  pivexResultNoMoreDevices = 1,
  pivexResultUpdateComplete = 2,
  pivexResultFailure = 3,
  pivexResultInvalidHeader = 4,
  pivexResultInvalidMethod = 5,
  pivexResultInvalidParameter = 6,
  pivexResultTimeout = 7,
  pivexResultCount = 8,
} pivexResultCode;

// Parameters present in a message, and the exact set each method and message type carries.
typedef enum : int {
  pivexParamMaskError = -1,
  pivexParamMaskNone = 0,
  pivexParamMaskEnable = 0x1,
  pivexParamMaskLeftDepth = 0x2,
  pivexParamMaskRightDepth = 0x4,
  pivexParamMaskAccessoryPower = 0x8,
  pivexParamMaskLeftAccessoryPower = 0x10,
  pivexParamMaskRightAccessoryPower = 0x20,
  pivexParamMaskMode = 0x40,
  pivexParamMaskTarget = 0x80,
  pivexParamMaskDesignation = 0x100,
  pivexParamMaskLeftState = 0x200,
  pivexParamMaskRightState = 0x400,
  pivexParamMaskLedType = 0x800,
  pivexParamMaskLedIntensity = 0x1000,
  pivexParamMaskPanelIntensity = 0x2000,
  pivexParamMaskMacAddress = 0x4000,
  pivexParamMaskPeerType = 0x8000,
  pivexParamMaskDeviceName = 0x10000,
  pivexParamMaskVersion = 0x20000,
  pivexParamMaskNumBytes = 0x40000,
  pivexParamMaskConnected = 0x80000,
  pivexParamMaskBattery = 0x100000,
  pivexParamMaskSerialNumber = 0x200000,
  pivexParamMaskPairingEvent = 0x400000,
  pivexParamMaskPort = 0x800000,
  pivexParamMaskAuthenticationKey = 0x1000000,
  pivexParamMaskAuthenticationData = 0x2000000,
  pivexParamMaskSetPivexModeCmd = 0x40,
  pivexParamMaskSetPivexModeRsp = 0,
  pivexParamMaskSetPivexModeNotify = -1,
  pivexParamMaskGetPivexModeCmd = 0,
  pivexParamMaskGetPivexModeRsp = 0x40,
  pivexParamMaskGetPivexModeNotify = -1,
  pivexParamMaskNotifyPivexModeCmd = 0x1,
  pivexParamMaskNotifyPivexModeRsp = 0x40,
  pivexParamMaskNotifyPivexModeNotify = 0x40,
  pivexParamMaskDeployPivexCmd = 0x80,
  pivexParamMaskDeployPivexRsp = 0,
  pivexParamMaskDeployPivexNotify = -1,
  pivexParamMaskRetractPivexCmd = 0x80,
  pivexParamMaskRetractPivexRsp = 0,
  pivexParamMaskRetractPivexNotify = -1,
  pivexParamMaskPausePivexCmd = 0x80,
  pivexParamMaskPausePivexRsp = 0,
  pivexParamMaskPausePivexNotify = -1,
  pivexParamMaskGetPivexStateCmd = 0,
  pivexParamMaskGetPivexStateRsp = 0x600,
  pivexParamMaskGetPivexStateNotify = -1,
  pivexParamMaskNotifyPivexStateCmd = 0x1,
  pivexParamMaskNotifyPivexStateRsp = 0x600,
  pivexParamMaskNotifyPivexStateNotify = 0x600,
  pivexParamMaskGetPivexDepthCmd = 0,
  pivexParamMaskGetPivexDepthRsp = 0x6,
  pivexParamMaskGetPivexDepthNotify = -1,
  pivexParamMaskNotifyPivexDepthCmd = 0x1,
  pivexParamMaskNotifyPivexDepthRsp = 0x6,
  pivexParamMaskNotifyPivexDepthNotify = 0x6,
  pivexParamMaskSetPivexLedsCmd = 0x1800,
  pivexParamMaskSetPivexLedsRsp = 0,
  pivexParamMaskSetPivexLedsNotify = -1,
  pivexParamMaskGetPivexLedsCmd = 0,
  pivexParamMaskGetPivexLedsRsp = 0x3800,
  pivexParamMaskGetPivexLedsNotify = -1,
  pivexParamMaskNotifyPivexLedsCmd = 0x1,
  pivexParamMaskNotifyPivexLedsRsp = 0x3800,
  pivexParamMaskNotifyPivexLedsNotify = 0x3800,
  pivexParamMaskCyclePivexLedsCmd = 0,
  pivexParamMaskCyclePivexLedsRsp = 0,
  pivexParamMaskCyclePivexLedsNotify = -1,
  pivexParamMaskSetAccessoryPowerCmd = 0x88,
  pivexParamMaskSetAccessoryPowerRsp = 0,
  pivexParamMaskSetAccessoryPowerNotify = -1,
  pivexParamMaskGetAccessoryPowerCmd = 0,
  pivexParamMaskGetAccessoryPowerRsp = 0x30,
  pivexParamMaskGetAccessoryPowerNotify = -1,
  pivexParamMaskNotifyAccessoryPowerCmd = 0x1,
  pivexParamMaskNotifyAccessoryPowerRsp = 0x30,
  pivexParamMaskNotifyAccessoryPowerNotify = 0x30,
  pivexParamMaskPairingEventCmd = 0x400000,
  pivexParamMaskPairingEventRsp = 0,
  pivexParamMaskPairingEventNotify = -1,
  pivexParamMaskSetPivexDesignationCmd = 0x100,
  pivexParamMaskSetPivexDesignationRsp = 0,
  pivexParamMaskSetPivexDesignationNotify = -1,
  pivexParamMaskReversePivexDesignationCmd = 0,
  pivexParamMaskReversePivexDesignationRsp = 0,
  pivexParamMaskReversePivexDesignationNotify = -1,
  pivexParamMaskSetManualModeCmd = 0x81,
  pivexParamMaskSetManualModeRsp = 0,
  pivexParamMaskSetManualModeNotify = -1,
  pivexParamMaskForgetDeviceCmd = 0x4000,
  pivexParamMaskForgetDeviceRsp = 0,
  pivexParamMaskForgetDeviceNotify = -1,
  pivexParamMaskGetDeviceInfoCmd = 0,
  pivexParamMaskGetDeviceInfoRsp = 0x3BC100,
  pivexParamMaskGetDeviceInfoNotify = -1,
  pivexParamMaskStartSwUpdateCmd = 0x40000,
  pivexParamMaskStartSwUpdateRsp = 0x40000,
  pivexParamMaskStartSwUpdateNotify = -1,
  pivexParamMaskQueryPortCmd = 0x800000,
  pivexParamMaskQueryPortRsp = 0x3BC100,
  pivexParamMaskQueryPortNotify = -1,
  pivexParamMaskDisconnectPortCmd = 0x800000,
  pivexParamMaskDisconnectPortRsp = 0x3BC100,
  pivexParamMaskDisconnectPortNotify = -1,
  pivexParamMaskAuthChallengeCmd = 0x3000000,
  pivexParamMaskAuthChallengeRsp = 0x2000000,
  pivexParamMaskAuthChallengeNotify = -1,
  pivexParamMaskNak = 0,
} pivexParamMask;

// The parameter set of a device-information answer.
inline constexpr int pivexParamMaskDeviceSet = 0x3BC100;

typedef enum : int { pivexPowerUnknown = -1, pivexPowerOff = 0, pivexPowerOn = 1, pivexPowerCount = 2 } pivexPowerType;

typedef enum : int {
  pivexModeUnknown = -1,
  pivexModeStandard = 0,
  pivexModeRoughWater = 1,
  pivexModeSoftBottom = 2,
  pivexModeCount = 3,
} pivexModeType;

typedef enum : int {
  pivexTargetUnknown = -1,
  pivexTargetLeft = 0,
  pivexTargetRight = 1,
  pivexTargetAll = 2,
  pivexTargetCount = 3,
} pivexTargetType;

typedef enum : int {
  pivexDesignationUnknown = -1,
  pivexDesignationLeft = 0,
  pivexDesignationRight = 1,
  pivexDesignationPeripheral = 2,
  pivexDesignationCount = 3,
} pivexDesignationType;

typedef enum : int {
  pivexStateUnknown = -1,
  pivexStateHome = 0,
  pivexStateDeploying = 1,
  pivexStatePausedDeploying = 2,
  pivexStateDeployed = 3,
  pivexStateRetracting = 4,
  pivexStatePausedRetracting = 5,
  pivexStateStop = 6,
  pivexStateManual = 7,
  pivexStateNotAvailable = 8,
  pivexStateCount = 9,
} pivexStateType;

typedef enum : int {
  pivexLedUnknown = -1,
  pivexLedOff = 0,
  pivexLedWork = 1,
  pivexLedAccent = 2,
  pivexLedPanel = 3,
  pivexLedCount = 4,
} pivexLedType;

typedef enum : int {
  pivexIntensityUnknown = -1,
  pivexIntensityOff = 0,
  pivexIntensityLow = 1,
  pivexIntensityMedium = 2,
  pivexIntensityHigh = 3,
  pivexIntensityCount = 4,
} pivexIntensityType;

typedef enum : int {
  pivexPairingEventUnknown = -1,
  pivexPairingEventEnter = 0,
  pivexPairingEventPairedClassic = 1,
  pivexPairingEventPairedLowEnergy = 2,
  pivexPairingEventTimeout = 3,
  pivexPairingEventCount = 4,
} pivexPairingEvent;

inline constexpr int PIVEX_DEVICE_NAME_SIZE = 33;    // 32 characters and the NUL
inline constexpr int PIVEX_SERIAL_NUMBER_SIZE = 17;  // 16 characters and the NUL

typedef struct _tagPivexParams {
  int ePivexParamMask;  // pivexParamMask bits of the parameters present
  int nLeftDepth;
  int nRightDepth;
  int nNumBytes;
  int nVersion;  // software version x 1000
  int nBattery;
  int nPort;
  int nKey;  // key index of an authentication challenge
  U64 u64AuthData;
  pivexPowerType eAccessoryPower;
  pivexPowerType eLeftAccessoryPower;
  pivexPowerType eRightAccessoryPower;
  pivexModeType eMode;
  pivexTargetType eTarget;
  pivexDesignationType eDesignation;
  pivexStateType eLeftState;
  pivexStateType eRightState;
  pivexLedType eLedType;
  pivexIntensityType eLedIntensity;
  pivexIntensityType ePanelIntensity;
  BD_ADDR_t tBdMacAddress;
  pivexPeerType ePeerType;
  pivexPairingEvent ePairingEvent;
  char cDeviceName[PIVEX_DEVICE_NAME_SIZE];
  char cSerialNumber[PIVEX_SERIAL_NUMBER_SIZE];
  BOOLEAN bEnable;
  BOOLEAN bConnected;
} pivexParams;

// Any callback, stored untyped; its real type follows from the entry's pivexCallbackType.
typedef void (*pivexAnyCallback)(void);

// One anchor-accessory message.
typedef struct _tagPivexMessage {
  pivexAddress sPivexAddress;       // the peer it comes from or goes to
  pivexPeerType ePivexPeerType;     // pivexPeerTypePivex; not on the wire
  int ePivexHeaderMask;             // pivexHeaderMask bits of the members present
  U32 u32ApiVer;                    // always 1
  U32 u32MsgId;
  pivexMsgType eMsgType;
  pivexMethod ePivexMethod;
  pivexResultCode ePivexResult;     // meaningful in responses
  pivexParams sPivexParams;
  pivexAnyCallback pfCallback;      // a built command's requester callback, for the link owner
  void* pParam;                     // and its argument
} pivexMessage;

// The unit's own identity, as it answers a device-information request.
typedef struct _tagPivexDeviceInfo {
  BD_ADDR_t tBdMacAddress;
  pivexPeerType ePeerType;
  char cDeviceName[PIVEX_DEVICE_NAME_SIZE];
  char cSerialNumber[PIVEX_SERIAL_NUMBER_SIZE];
  int nSoftwareVersion;  // version x 1000
  int nBattery;
  BOOLEAN bConnected;
  pivexDesignationType eDesignation;
} pivexDeviceInfo;

// Decides the argument list of a callback.
typedef enum : int {
  pivexCallbackTypeUnknown = -1,
  pivexCallbackTypeResult = 0,
  pivexCallbackTypeMode = 1,
  pivexCallbackTypeState = 2,
  pivexCallbackTypeDepth = 3,
  pivexCallbackTypeLeds = 4,
  pivexCallbackTypeAccessoryPower = 5,
  pivexCallbackTypeDeviceInfo = 6,
  pivexCallbackTypeSwUpdate = 7,
  pivexCallbackTypeAuthentication = 8,
} pivexCallbackType;

// A pending answer.
typedef struct _tagPivexCallbackEntry {
  pivexAddress sPivexAddress;   // all zero: the entry is empty
  U32 u32MsgId;                 // identifier of the unit's command
  pivexMethod ePivexMethod;
  pivexCallbackType eCallbackType;
  pivexAnyCallback pfCallback;
  void* pParam;
  BOOLEAN bOneTimeCallback;     // emptied by its answer
  U32 u32TimeoutTicks;          // ticks left before a time-out; 0 = none
} pivexCallbackEntry;

// Callbacks receive first the peer address that begins the answering message (or, on a
// time-out, the pending entry), then the message identifier, type, method and result, then
// the values of their type, and last the requester's argument.
typedef int (*pivexResultCallback)(const pivexAddress* pSource, U32 u32MsgId, pivexMsgType eMsgType,
                                   pivexMethod eMethod, pivexResultCode eResult, void* pParam);
typedef int (*pivexModeCallback)(const pivexAddress* pSource, U32 u32MsgId, pivexMsgType eMsgType,
                                 pivexMethod eMethod, pivexResultCode eResult, pivexModeType eMode, void* pParam);
typedef int (*pivexStateCallback)(const pivexAddress* pSource, U32 u32MsgId, pivexMsgType eMsgType,
                                  pivexMethod eMethod, pivexResultCode eResult, pivexStateType eLeftState,
                                  pivexStateType eRightState, void* pParam);
typedef int (*pivexDepthCallback)(const pivexAddress* pSource, U32 u32MsgId, pivexMsgType eMsgType,
                                  pivexMethod eMethod, pivexResultCode eResult, int nLeftDepth, int nRightDepth,
                                  void* pParam);
typedef int (*pivexLedsCallback)(const pivexAddress* pSource, U32 u32MsgId, pivexMsgType eMsgType,
                                 pivexMethod eMethod, pivexResultCode eResult, pivexLedType eLedType,
                                 pivexIntensityType eLedIntensity, pivexIntensityType ePanelIntensity, void* pParam);
typedef int (*pivexAccessoryPowerCallback)(const pivexAddress* pSource, U32 u32MsgId, pivexMsgType eMsgType,
                                           pivexMethod eMethod, pivexResultCode eResult,
                                           pivexPowerType eLeftAccessoryPower, pivexPowerType eRightAccessoryPower,
                                           void* pParam);
typedef int (*pivexDeviceInfoCallback)(const pivexAddress* pSource, U32 u32MsgId, pivexMsgType eMsgType,
                                       pivexMethod eMethod, pivexResultCode eResult, const BD_ADDR_t* pBdMacAddress,
                                       pivexPeerType ePeerType, const char* cDeviceName, const char* cSerialNumber,
                                       int nVersion, int nBattery, BOOLEAN bConnected,
                                       pivexDesignationType eDesignation, void* pParam);
typedef int (*pivexSwUpdateCallback)(const pivexAddress* pSource, U32 u32MsgId, pivexMsgType eMsgType,
                                     pivexMethod eMethod, pivexResultCode eResult, int nNumBytes, void* pParam);
typedef int (*pivexAuthenticationCallback)(const pivexAddress* pSource, U32 u32MsgId, pivexMsgType eMsgType,
                                           pivexMethod eMethod, pivexResultCode eResult, U64 u64AuthData,
                                           void* pParam);

// The outgoing-message sink of the link owner: gets every built message; its result goes back
// to the requester.
typedef int (*pivexControlMsgCallback)(pivexMessage* pPivexMsg, void* pParam);

// A handler of one method and message type.
typedef int (*pivexMethodFunc)(pivexMessage* pPivexMsg);
