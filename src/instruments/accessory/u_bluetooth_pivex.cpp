// Anchor-accessory protocol: the name tables, framing, parsing with its validation, composing
// through the JSON encoder into memory, dispatch by method and message type, the table of
// pending callbacks with its time-out, the requests and the handlers. Runs on the link
// owner's task; no lock (see the header).
#include "instruments/accessory/u_bluetooth_pivex.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "instruments/accessory/u_authentication.h"
#include "instruments/accessory/u_json_decoder.h"
#include "instruments/accessory/u_json_encoder.h"

namespace {

// ---- name tables (both ways) ----

struct PivexName {
  // The number used in the records. -1 is the Unknown entry in each table: it can be looked up by
  // number, but a received Unknown name is refused.
  int value;
  const char* name;
};

// The numbers 0 to 3 are also the column order of the expected-parameter and dispatch tables and
// the index into the required-header table, so they cannot be renumbered on their own.
constexpr PivexName s_pivexMsgTable[] = {
    {-1, "pivexMsgUnknown"}, {0, "pivexMsgCmd"}, {1, "pivexMsgRsp"}, {2, "pivexMsgNotify"}, {3, "pivexMsgNak"},
};

// A name's position is its method number. The expected parameter sets, the callback types and the
// dispatch table are indexed by the same number, so a new method needs a row at the same position
// in each of them.
constexpr const char* s_apcMethodNames[pivexMethodCount] = {
    "setPivexMode",
    "getPivexMode",
    "notifyPivexMode",
    "deployPivex",
    "retractPivex",
    "pausePivex",
    "getPivexState",
    "notifyPivexState",
    "getPivexDepth",
    "notifyPivexDepth",
    "setPivexLeds",
    "getPivexLeds",
    "notifyPivexLeds",
    "cyclePivexLeds",
    "setAccessoryPower",
    "getAccessoryPower",
    "notifyAccessoryPower",
    "pairingEvent",
    "setPivexDesignation",
    "reversePivexDesignation",
    "setManualMode",
    "forgetDevice",
    "getDeviceInfo",
    "startSwUpdate",
    "queryPort",
    "disconnectPort",
    "authChallenge"
};
// Slot 0 is taken by the Unknown entry, so method i sits at index i + 1: "setPivexMode" has value
// 0 and lives in t[1]. Code that uses the table searches by value or name and does not index it.
constexpr std::array<PivexName, pivexMethodCount + 1> s_makeMethodTable() {
  std::array<PivexName, pivexMethodCount + 1> t{};
  t[0] = {-1, "pivexMethodUnknown"};
  for (int i = 0; i < pivexMethodCount; ++i) t[static_cast<size_t>(i + 1)] = {i, s_apcMethodNames[i]};
  return t;
}
constexpr auto s_pivexMethodTable = s_makeMethodTable();

// pivexResultNoMoreDevices and pivexResultUpdateComplete are more than plain outcomes:
// s_nHandleAnswer takes them as the closing part of an answer that comes in several messages.
constexpr PivexName s_pivexResultCodeTable[] = {
    {-1, "pivexResultUnknown"},        {0, "pivexResultSuccess"},          {1, "pivexResultNoMoreDevices"},
    {2, "pivexResultUpdateComplete"},  {3, "pivexResultFailure"},          {4, "pivexResultInvalidHeader"},
    {5, "pivexResultInvalidMethod"},   {6, "pivexResultInvalidParameter"}, {7, "pivexResultTimeout"},
};
// This and the following tables are tied to parameters through s_pivexParamTable. The power, state
// and intensity tables each serve more than one parameter, so a change to one of them affects all
// of its users.
constexpr PivexName s_pivexPowerTable[] = {{-1, "pivexPowerUnknown"}, {0, "pivexPowerOff"}, {1, "pivexPowerOn"}};
constexpr PivexName s_pivexModeTable[] = {
    {-1, "pivexModeUnknown"}, {0, "pivexModeStandard"}, {1, "pivexModeRoughWater"}, {2, "pivexModeSoftBottom"}};
constexpr PivexName s_pivexTargetTable[] = {
    {-1, "pivexTargetUnknown"}, {0, "pivexTargetLeft"}, {1, "pivexTargetRight"}, {2, "pivexTargetAll"}};
constexpr PivexName s_pivexDesignationTable[] = {{-1, "pivexDesignationUnknown"},
                                                 {0, "pivexDesignationLeft"},
                                                 {1, "pivexDesignationRight"},
                                                 {2, "pivexDesignationPeripheral"}};
constexpr PivexName s_pivexStateTable[] = {
    {-1, "pivexStateUnknown"},        {0, "pivexStateHome"},          {1, "pivexStateDeploying"},
    {2, "pivexStatePausedDeploying"}, {3, "pivexStateDeployed"},      {4, "pivexStateRetracting"},
    {5, "pivexStatePausedRetracting"}, {6, "pivexStateStop"},         {7, "pivexStateManual"},
    {8, "pivexStateNotAvailable"},
};
constexpr PivexName s_pivexLedTable[] = {
    {-1, "pivexLedUnknown"}, {0, "pivexLedOff"}, {1, "pivexLedWork"}, {2, "pivexLedAccent"}, {3, "pivexLedPanel"}};
constexpr PivexName s_pivexIntensityTable[] = {{-1, "pivexIntensityUnknown"},
                                               {0, "pivexIntensityOff"},
                                               {1, "pivexIntensityLow"},
                                               {2, "pivexIntensityMedium"},
                                               {3, "pivexIntensityHigh"}};
constexpr PivexName s_pivexPeerTable[] = {
    {-1, "pivexPeerTypeUnknown"}, {0, "pivexPeerTypeClassic"},   {1, "pivexPeerTypeTarno"},
    {2, "pivexPeerTypeBrevo"},    {3, "pivexPeerTypeIphone"},    {4, "pivexPeerTypeAndroid"},
    {5, "pivexPeerTypeTrovik"},   {6, "pivexPeerTypeRemote"},    {7, "pivexPeerTypeFootswitch"},
    {8, "pivexPeerTypeHandheld"}, {9, "pivexPeerTypePivex"},     {10, "pivexPeerTypeFactoryTest"},
};
constexpr PivexName s_pivexPairingEventTable[] = {{-1, "pivexPairingEventUnknown"},
                                                  {0, "pivexPairingEventEnter"},
                                                  {1, "pivexPairingEventPairedClassic"},
                                                  {2, "pivexPairingEventPairedLowEnergy"},
                                                  {3, "pivexPairingEventTimeout"}};

using NameTable = std::span<const PivexName>;

// The value of a known name other than Unknown; FALSE otherwise (compared exactly).
bool s_bFromName(NameTable table, const char* pcName, int* pnValue) {
  // A null name is treated like an unknown one, so callers can pass on what the decoder returned
  // without a test of their own.
  if (pcName == nullptr) return false;
  for (const PivexName& n : table) {
    // Skipping -1 makes the text "pivexModeUnknown" fail just like a misspelt name. Unknown
    // therefore means "not received" in a parsed record and cannot be sent in by the peer.
    if (n.value != -1 && std::strcmp(n.name, pcName) == 0) {
      *pnValue = n.value;
      return true;
    }
  }
  return false;
}

// The name of a value (-1 gives the Unknown name); none outside the table.
const char* s_pcName(NameTable table, int value) {
  // A null result is how composing notices a number that has no name; s_bWriteMessage and
  // s_bWriteParams then give up on the whole message.
  for (const PivexName& n : table) {
    if (n.value == value) return n.name;
  }
  return nullptr;
}

// ---- header and parameter tables ----

struct HeaderKey {
  // The bit added to ePivexHeaderMask once the member has been read. The finished mask is compared
  // with the set that the message type requires.
  int mask;
  const char* key;
};
// input, output and notify are three names for the parameter object. Which one is right for a
// message follows from its type and is settled by the mask comparison in s_bReadMessage.
constexpr HeaderKey s_pivexHeaderTable[] = {
    {pivexHeaderMaskApiVer, "apiver"}, {pivexHeaderMaskMsgId, "id"},         {pivexHeaderMaskMsgType, "type"},
    {pivexHeaderMaskMethod, "method"}, {pivexHeaderMaskResult, "result"},    {pivexHeaderMaskInput, "input"},
    {pivexHeaderMaskOutput, "output"}, {pivexHeaderMaskNotify, "notify"},
};

// The kind decides which JSON type is accepted, which helper finds the field in pivexParams and
// how the value is written back. A new kind needs a case in both s_bReadParam and s_bWriteParams.
enum class ParamKind { Bool, Int, Int64, Text, Named, Mac };

struct ParamKey {
  // Serves two purposes: the presence bit in ePivexParamMask and the key by which the field
  // helpers find the member of pivexParams.
  int mask;
  const char* key;
  ParamKind kind;
  NameTable names;  // named values only
};
// Reading searches this table by key and writing searches it by mask. The kind must agree with the
// field helper that knows the mask: an Int entry needs a case in s_pnIntField, whose result is
// used without a null test, and a Named entry needs one in both s_vSetNamed and s_nGetNamed.
constexpr ParamKey s_pivexParamTable[] = {
    {pivexParamMaskEnable, "enable", ParamKind::Bool, {}},
    {pivexParamMaskLeftDepth, "leftDepth", ParamKind::Int, {}},
    {pivexParamMaskRightDepth, "rightDepth", ParamKind::Int, {}},
    {pivexParamMaskAccessoryPower, "accessoryPower", ParamKind::Named, s_pivexPowerTable},
    {pivexParamMaskLeftAccessoryPower, "leftAccessoryPower", ParamKind::Named, s_pivexPowerTable},
    {pivexParamMaskRightAccessoryPower, "rightAccessoryPower", ParamKind::Named, s_pivexPowerTable},
    {pivexParamMaskMode, "mode", ParamKind::Named, s_pivexModeTable},
    {pivexParamMaskTarget, "target", ParamKind::Named, s_pivexTargetTable},
    {pivexParamMaskDesignation, "designation", ParamKind::Named, s_pivexDesignationTable},
    {pivexParamMaskLeftState, "leftState", ParamKind::Named, s_pivexStateTable},
    {pivexParamMaskRightState, "rightState", ParamKind::Named, s_pivexStateTable},
    {pivexParamMaskLedType, "ledType", ParamKind::Named, s_pivexLedTable},
    {pivexParamMaskLedIntensity, "ledIntensity", ParamKind::Named, s_pivexIntensityTable},
    {pivexParamMaskPanelIntensity, "panelIntensity", ParamKind::Named, s_pivexIntensityTable},
    {pivexParamMaskMacAddress, "macAddress", ParamKind::Mac, {}},
    {pivexParamMaskPeerType, "peerType", ParamKind::Named, s_pivexPeerTable},
    {pivexParamMaskDeviceName, "deviceName", ParamKind::Text, {}},
    {pivexParamMaskVersion, "version", ParamKind::Int, {}},
    {pivexParamMaskNumBytes, "numBytes", ParamKind::Int, {}},
    {pivexParamMaskConnected, "connected", ParamKind::Bool, {}},
    {pivexParamMaskBattery, "battery", ParamKind::Int, {}},
    {pivexParamMaskSerialNumber, "serialNumber", ParamKind::Text, {}},
    {pivexParamMaskPairingEvent, "pairingEvent", ParamKind::Named, s_pivexPairingEventTable},
    {pivexParamMaskPort, "port", ParamKind::Int, {}},
    {pivexParamMaskAuthenticationKey, "encryptionKey", ParamKind::Int, {}},
    {pivexParamMaskAuthenticationData, "data", ParamKind::Int64, {}},
};

// The order in which composing writes the parameters present.
constexpr int s_aComposeOrder[] = {
    pivexParamMaskEnable,         pivexParamMaskLeftDepth,        pivexParamMaskRightDepth,
    pivexParamMaskAccessoryPower, pivexParamMaskLeftAccessoryPower, pivexParamMaskRightAccessoryPower,
    pivexParamMaskMode,           pivexParamMaskTarget,           pivexParamMaskDesignation,
    pivexParamMaskLeftState,      pivexParamMaskRightState,       pivexParamMaskLedType,
    pivexParamMaskLedIntensity,   pivexParamMaskPanelIntensity,   pivexParamMaskMacAddress,
    pivexParamMaskPeerType,       pivexParamMaskDeviceName,       pivexParamMaskVersion,
    pivexParamMaskNumBytes,       pivexParamMaskAuthenticationKey, pivexParamMaskAuthenticationData,
    pivexParamMaskConnected,      pivexParamMaskBattery,          pivexParamMaskSerialNumber,
    pivexParamMaskPairingEvent,   pivexParamMaskPort,
};
// Stops the build when a parameter is added to one list and not to the other. It compares the
// counts alone, so a mask listed twice in place of another would still pass.
static_assert(std::size(s_aComposeOrder) == std::size(s_pivexParamTable));

// The exact parameter set of each method and message type (command, response, notification,
// negative acknowledgement); -1 for a combination that does not exist.
constexpr int s_pivexExpectedParamMask[pivexMethodCount][pivexMsgCount] = {
    {pivexParamMaskSetPivexModeCmd, pivexParamMaskSetPivexModeRsp, pivexParamMaskSetPivexModeNotify, pivexParamMaskNak},
    {pivexParamMaskGetPivexModeCmd, pivexParamMaskGetPivexModeRsp, pivexParamMaskGetPivexModeNotify, pivexParamMaskNak},
    {pivexParamMaskNotifyPivexModeCmd, pivexParamMaskNotifyPivexModeRsp, pivexParamMaskNotifyPivexModeNotify, pivexParamMaskNak},
    {pivexParamMaskDeployPivexCmd, pivexParamMaskDeployPivexRsp, pivexParamMaskDeployPivexNotify, pivexParamMaskNak},
    {pivexParamMaskRetractPivexCmd, pivexParamMaskRetractPivexRsp, pivexParamMaskRetractPivexNotify, pivexParamMaskNak},
    {pivexParamMaskPausePivexCmd, pivexParamMaskPausePivexRsp, pivexParamMaskPausePivexNotify, pivexParamMaskNak},
    {pivexParamMaskGetPivexStateCmd, pivexParamMaskGetPivexStateRsp, pivexParamMaskGetPivexStateNotify, pivexParamMaskNak},
    {pivexParamMaskNotifyPivexStateCmd, pivexParamMaskNotifyPivexStateRsp, pivexParamMaskNotifyPivexStateNotify, pivexParamMaskNak},
    {pivexParamMaskGetPivexDepthCmd, pivexParamMaskGetPivexDepthRsp, pivexParamMaskGetPivexDepthNotify, pivexParamMaskNak},
    {pivexParamMaskNotifyPivexDepthCmd, pivexParamMaskNotifyPivexDepthRsp, pivexParamMaskNotifyPivexDepthNotify, pivexParamMaskNak},
    {pivexParamMaskSetPivexLedsCmd, pivexParamMaskSetPivexLedsRsp, pivexParamMaskSetPivexLedsNotify, pivexParamMaskNak},
    {pivexParamMaskGetPivexLedsCmd, pivexParamMaskGetPivexLedsRsp, pivexParamMaskGetPivexLedsNotify, pivexParamMaskNak},
    {pivexParamMaskNotifyPivexLedsCmd, pivexParamMaskNotifyPivexLedsRsp, pivexParamMaskNotifyPivexLedsNotify, pivexParamMaskNak},
    {pivexParamMaskCyclePivexLedsCmd, pivexParamMaskCyclePivexLedsRsp, pivexParamMaskCyclePivexLedsNotify, pivexParamMaskNak},
    {pivexParamMaskSetAccessoryPowerCmd, pivexParamMaskSetAccessoryPowerRsp, pivexParamMaskSetAccessoryPowerNotify, pivexParamMaskNak},
    {pivexParamMaskGetAccessoryPowerCmd, pivexParamMaskGetAccessoryPowerRsp, pivexParamMaskGetAccessoryPowerNotify, pivexParamMaskNak},
    {pivexParamMaskNotifyAccessoryPowerCmd, pivexParamMaskNotifyAccessoryPowerRsp, pivexParamMaskNotifyAccessoryPowerNotify, pivexParamMaskNak},
    {pivexParamMaskPairingEventCmd, pivexParamMaskPairingEventRsp, pivexParamMaskPairingEventNotify, pivexParamMaskNak},
    {pivexParamMaskSetPivexDesignationCmd, pivexParamMaskSetPivexDesignationRsp, pivexParamMaskSetPivexDesignationNotify, pivexParamMaskNak},
    {pivexParamMaskReversePivexDesignationCmd, pivexParamMaskReversePivexDesignationRsp, pivexParamMaskReversePivexDesignationNotify, pivexParamMaskNak},
    {pivexParamMaskSetManualModeCmd, pivexParamMaskSetManualModeRsp, pivexParamMaskSetManualModeNotify, pivexParamMaskNak},
    {pivexParamMaskForgetDeviceCmd, pivexParamMaskForgetDeviceRsp, pivexParamMaskForgetDeviceNotify, pivexParamMaskNak},
    {pivexParamMaskGetDeviceInfoCmd, pivexParamMaskGetDeviceInfoRsp, pivexParamMaskGetDeviceInfoNotify, pivexParamMaskNak},
    {pivexParamMaskStartSwUpdateCmd, pivexParamMaskStartSwUpdateRsp, pivexParamMaskStartSwUpdateNotify, pivexParamMaskNak},
    {pivexParamMaskQueryPortCmd, pivexParamMaskQueryPortRsp, pivexParamMaskQueryPortNotify, pivexParamMaskNak},
    {pivexParamMaskDisconnectPortCmd, pivexParamMaskDisconnectPortRsp, pivexParamMaskDisconnectPortNotify, pivexParamMaskNak},
    {pivexParamMaskAuthChallengeCmd, pivexParamMaskAuthChallengeRsp, pivexParamMaskAuthChallengeNotify, pivexParamMaskNak},
};

// The header members each message type must carry, exactly.
constexpr int s_aRequiredHeader[pivexMsgCount] = {pivexHeaderMaskCmd, pivexHeaderMaskRsp,
                                                  pivexHeaderMaskNotification, pivexHeaderMaskNak};

// The callback type through which each method's answers arrive.
constexpr pivexCallbackType s_aMethodCallbackType[pivexMethodCount] = {
    pivexCallbackTypeResult,         // setPivexMode
    pivexCallbackTypeMode,           // getPivexMode
    pivexCallbackTypeMode,           // notifyPivexMode
    pivexCallbackTypeResult,         // deployPivex
    pivexCallbackTypeResult,         // retractPivex
    pivexCallbackTypeResult,         // pausePivex
    pivexCallbackTypeState,          // getPivexState
    pivexCallbackTypeState,          // notifyPivexState
    pivexCallbackTypeDepth,          // getPivexDepth
    pivexCallbackTypeDepth,          // notifyPivexDepth
    pivexCallbackTypeResult,         // setPivexLeds
    pivexCallbackTypeLeds,           // getPivexLeds
    pivexCallbackTypeLeds,           // notifyPivexLeds
    pivexCallbackTypeResult,         // cyclePivexLeds
    pivexCallbackTypeResult,         // setAccessoryPower
    pivexCallbackTypeAccessoryPower, // getAccessoryPower
    pivexCallbackTypeAccessoryPower, // notifyAccessoryPower
    pivexCallbackTypeResult,         // pairingEvent
    pivexCallbackTypeResult,         // setPivexDesignation
    pivexCallbackTypeResult,         // reversePivexDesignation
    pivexCallbackTypeResult,         // setManualMode
    pivexCallbackTypeResult,         // forgetDevice
    pivexCallbackTypeDeviceInfo,     // getDeviceInfo
    pivexCallbackTypeSwUpdate,       // startSwUpdate
    pivexCallbackTypeDeviceInfo,     // queryPort
    pivexCallbackTypeDeviceInfo,     // disconnectPort
    pivexCallbackTypeAuthentication, // authChallenge
};

// ---- module state ----

U32 s_u32NextMsgId = PIVEX_FIRST_MSG_ID;
// What the unit reports about itself in answer to getDeviceInfo until
// U_BLUETOOTH_PIVEX_nSetDeviceInfo replaces it.
pivexDeviceInfo s_DeviceInfo = {{}, pivexPeerTypeTarno, "", "", 0, 0, TRUE, pivexDesignationPeripheral};
// The sink for outgoing messages. While it is null, s_nSend returns -1 and nothing leaves the
// module.
pivexControlMsgCallback s_pfPivexControlMsgCallback = nullptr;
// Handed back unchanged to the sink with each message.
void* s_pvPivexControlMsgParam = nullptr;
// A fixed table without a separate "used" flag: an entry is free exactly when its peer address and
// channel are all zero.
std::array<pivexCallbackEntry, PIVEX_CALLBACK_TABLE_SIZE> s_pivexCallbackTable{};

// ---- parameter fields ----

// The enumeration field of a named parameter.
void s_vSetNamed(pivexParams& p, int mask, int v) {
  // The parser passes numbers that came out of the matching name table, and s_vResetParams passes
  // -1. A mask that is not a named parameter is ignored.
  switch (mask) {
    case pivexParamMaskAccessoryPower: p.eAccessoryPower = static_cast<pivexPowerType>(v); break;
    case pivexParamMaskLeftAccessoryPower: p.eLeftAccessoryPower = static_cast<pivexPowerType>(v); break;
    case pivexParamMaskRightAccessoryPower: p.eRightAccessoryPower = static_cast<pivexPowerType>(v); break;
    case pivexParamMaskMode: p.eMode = static_cast<pivexModeType>(v); break;
    case pivexParamMaskTarget: p.eTarget = static_cast<pivexTargetType>(v); break;
    case pivexParamMaskDesignation: p.eDesignation = static_cast<pivexDesignationType>(v); break;
    case pivexParamMaskLeftState: p.eLeftState = static_cast<pivexStateType>(v); break;
    case pivexParamMaskRightState: p.eRightState = static_cast<pivexStateType>(v); break;
    case pivexParamMaskLedType: p.eLedType = static_cast<pivexLedType>(v); break;
    case pivexParamMaskLedIntensity: p.eLedIntensity = static_cast<pivexIntensityType>(v); break;
    case pivexParamMaskPanelIntensity: p.ePanelIntensity = static_cast<pivexIntensityType>(v); break;
    case pivexParamMaskPeerType: p.ePeerType = static_cast<pivexPeerType>(v); break;
    case pivexParamMaskPairingEvent: p.ePairingEvent = static_cast<pivexPairingEvent>(v); break;
    default: break;
  }
}

// The reverse of s_vSetNamed, with the same list of masks. A mask that is not a named parameter
// gives -1, which is the Unknown value.
int s_nGetNamed(const pivexParams& p, int mask) {
  switch (mask) {
    case pivexParamMaskAccessoryPower: return p.eAccessoryPower;
    case pivexParamMaskLeftAccessoryPower: return p.eLeftAccessoryPower;
    case pivexParamMaskRightAccessoryPower: return p.eRightAccessoryPower;
    case pivexParamMaskMode: return p.eMode;
    case pivexParamMaskTarget: return p.eTarget;
    case pivexParamMaskDesignation: return p.eDesignation;
    case pivexParamMaskLeftState: return p.eLeftState;
    case pivexParamMaskRightState: return p.eRightState;
    case pivexParamMaskLedType: return p.eLedType;
    case pivexParamMaskLedIntensity: return p.eLedIntensity;
    case pivexParamMaskPanelIntensity: return p.ePanelIntensity;
    case pivexParamMaskPeerType: return p.ePeerType;
    case pivexParamMaskPairingEvent: return p.ePairingEvent;
    default: return -1;
  }
}

// Returning the address lets one mapping serve both directions: s_bReadParam stores through it and
// s_bWriteParams reads through it. A mask without an integer field gives null.
int* s_pnIntField(pivexParams& p, int mask) {
  switch (mask) {
    case pivexParamMaskLeftDepth: return &p.nLeftDepth;
    case pivexParamMaskRightDepth: return &p.nRightDepth;
    case pivexParamMaskVersion: return &p.nVersion;
    case pivexParamMaskNumBytes: return &p.nNumBytes;
    case pivexParamMaskBattery: return &p.nBattery;
    case pivexParamMaskPort: return &p.nPort;
    case pivexParamMaskAuthenticationKey: return &p.nKey;
    default: return nullptr;
  }
}

// There are two flags, so anything other than the enable mask leads to bConnected. Call it for
// parameters of kind Bool only.
BOOLEAN* s_pbBoolField(pivexParams& p, int mask) { return mask == pivexParamMaskEnable ? &p.bEnable : &p.bConnected; }

// The text field of deviceName or serialNumber, and its size with the NUL.
char* s_pcTextField(pivexParams& p, int mask, size_t* pnSize) {
  // Works like the flag helper: a mask other than deviceName is taken as serialNumber, so it must
  // be called for Text parameters only.
  if (mask == pivexParamMaskDeviceName) {
    *pnSize = sizeof p.cDeviceName;
    return p.cDeviceName;
  }
  *pnSize = sizeof p.cSerialNumber;
  return p.cSerialNumber;
}

// Used when composing, where the masks come from s_aComposeOrder. Each mask in that list has an
// entry here, which is why the caller uses the result without a null test.
const ParamKey* s_pParamByMask(int mask) {
  for (const ParamKey& k : s_pivexParamTable) {
    if (k.mask == mask) return &k;
  }
  return nullptr;
}

// ---- parsing ----

int s_nHexValue(char c) {
  // Accepts both letter cases. The -1 for other characters, including the terminating NUL, is what
  // ends a digit group in s_bReadMac.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six groups of one or two hexadecimal digits, each followed by one separator character
// (the last by the end of the text); the first group is the most significant byte.
bool s_bReadMac(const char* pc, BD_ADDR_t* pAddr) {
  // Filled in text order, so b[0] is the most significant byte. The address is built from b[5]
  // back to b[0] once the whole text has been accepted, so a refused text leaves the caller's
  // address unchanged.
  U8 b[6] = {};
  for (int g = 0; g < 6; ++g) {
    int digits = 0, value = 0;
    // Stops after two digits or at the first character that is not a digit. A single digit counts
    // as the low half, so the group "A" is read as 0x0A.
    while (digits < 2 && s_nHexValue(*pc) >= 0) {
      value = value * 16 + s_nHexValue(*pc++);
      ++digits;
    }
    // An empty group, as in "00::11", is refused, and so is a text that begins with a separator.
    if (digits == 0) return false;
    b[g] = static_cast<U8>(value);
    if (g < 5) {
      // The separator may be a colon, a dash or another character, but not a hexadecimal digit and
      // not the end of the text. "001122334455" therefore fails at its third character, where a
      // separator is due.
      if (*pc == '\0' || s_nHexValue(*pc) >= 0) return false;
      ++pc;
    }
  }
  // Nothing may follow the sixth group: a trailing separator or a third digit in the last group
  // makes the text invalid.
  if (*pc != '\0') return false;
  *pAddr = BD_ADDR_t{b[5], b[4], b[3], b[2], b[1], b[0]};
  return true;
}

// Parameters before reading: none present, numbers 0, texts empty, address zero, flags
// FALSE, every enumeration unknown.
void s_vResetParams(pivexParams& p) {
  // Clearing alone is not enough, because 0 is a real value in the enumerations: an absent mode
  // would look like pivexModeStandard. The loop therefore sets each named parameter to -1.
  p = pivexParams{};
  for (const ParamKey& k : s_pivexParamTable) {
    if (k.kind == ParamKind::Named) s_vSetNamed(p, k.mask, -1);
  }
}

// The JSON type must match the kind exactly; nothing is converted, so a number sent as text is
// refused. When this returns false the field keeps its reset value and the whole message is given
// up.
bool s_bReadParam(const ParamKey& k, JSON_decoder node, pivexParams& p) {
  const JSON_type_t type = JSON_util_get_type(node);
  switch (k.kind) {
    case ParamKind::Bool:
      if (type != JSON_TYPE_BOOLEAN_TRUE && type != JSON_TYPE_BOOLEAN_FALSE) return false;
      *s_pbBoolField(p, k.mask) = type == JSON_TYPE_BOOLEAN_TRUE ? TRUE : FALSE;
      return true;
    case ParamKind::Int:
      // Whole numbers are stored as they arrive. There is no range check here, so users of depth,
      // battery, port or key index must apply their own limits.
      if (type != JSON_TYPE_INT) return false;
      *s_pnIntField(p, k.mask) = JSON_util_get_int(node);
      return true;
    case ParamKind::Int64:
      // The decoder's type is tested against JSON_TYPE_INT here too; the difference from the case
      // above is the wider getter. The value is kept as a 64-bit pattern in an unsigned field.
      if (type != JSON_TYPE_INT) return false;
      p.u64AuthData = static_cast<U64>(JSON_util_get_int64(node));
      return true;
    case ParamKind::Text: {
      const char* pc = type == JSON_TYPE_STRING ? JSON_util_get_string(node) : nullptr;
      size_t size = 0;
      char* field = s_pcTextField(p, k.mask, &size);
      if (pc == nullptr || std::strlen(pc) >= size) return false;  // must fit its field
      // The length test above leaves room for the terminating NUL, so this copy ends inside the
      // field. A text that is too long is refused rather than cut.
      std::strcpy(field, pc);
      return true;
    }
    case ParamKind::Named: {
      int v = -1;
      // v can become any table value other than Unknown, so a parsed named parameter is a known
      // enumeration value whenever its presence bit is set.
      if (type != JSON_TYPE_STRING || !s_bFromName(k.names, JSON_util_get_string(node), &v)) return false;
      s_vSetNamed(p, k.mask, v);
      return true;
    }
    case ParamKind::Mac: {
      const char* pc = type == JSON_TYPE_STRING ? JSON_util_get_string(node) : nullptr;
      return pc != nullptr && *pc != '\0' && s_bReadMac(pc, &p.tBdMacAddress);
    }
  }
  return false;
}

// Reads a parameter object into p and collects the presence bits. One unknown key or one bad value
// refuses the whole object, so a peer cannot add parameters that this table does not know.
bool s_bReadParams(JSON_decoder object, pivexParams& p) {
  s_vResetParams(p);
  for (int i = 0; i < JSON_util_get_child_count(object); ++i) {
    JSON_decoder member = JSON_util_get_child(object, i);
    const char* key = JSON_util_get_key(member);
    const ParamKey* found = nullptr;
    // The loop runs on after a match; since the keys in the table are distinct, at most one entry
    // can be found.
    for (const ParamKey& k : s_pivexParamTable) {
      if (key != nullptr && std::strcmp(k.key, key) == 0) found = &k;
    }
    if (found == nullptr || !s_bReadParam(*found, member, p)) return false;
    // The bit is set after the value has been stored, so the mask names just the parameters that
    // were really read. A key given twice sets the same bit again, and the later value stays.
    p.ePivexParamMask |= found->mask;
  }
  return true;
}

// One header member; the parameter object (or none for null) goes to *pParams.
bool s_bReadHeader(const HeaderKey& h, JSON_decoder node, pivexMessage* m, JSON_decoder* pParams) {
  // Stores one member in the record and leaves the cross-checks between members to s_bReadMessage,
  // because the members may arrive in any order.
  const JSON_type_t type = JSON_util_get_type(node);
  int v = -1;
  switch (h.mask) {
    case pivexHeaderMaskApiVer:
      // Version 1 is the single one accepted. The comparison is made on the 64-bit value, so
      // 4294967297 is not mistaken for 1 by losing its upper half.
      if (type != JSON_TYPE_INT || JSON_util_get_int64(node) != 1) return false;
      m->u32ApiVer = 1;
      return true;
    case pivexHeaderMaskMsgId:
      if (type != JSON_TYPE_INT) return false;
      // Identifiers go up to 4294967295, more than a signed 32-bit integer holds, hence the 64-bit
      // getter followed by the cast. The value must come out unchanged, because the pending
      // callback is found by it.
      m->u32MsgId = static_cast<U32>(JSON_util_get_int64(node));
      return true;
    case pivexHeaderMaskMsgType:
      if (type != JSON_TYPE_STRING || !s_bFromName(s_pivexMsgTable, JSON_util_get_string(node), &v)) return false;
      m->eMsgType = static_cast<pivexMsgType>(v);
      return true;
    case pivexHeaderMaskMethod:
      if (type != JSON_TYPE_STRING || !s_bFromName(s_pivexMethodTable, JSON_util_get_string(node), &v)) return false;
      m->ePivexMethod = static_cast<pivexMethod>(v);
      return true;
    case pivexHeaderMaskResult:
      if (type != JSON_TYPE_STRING || !s_bFromName(s_pivexResultCodeTable, JSON_util_get_string(node), &v)) {
        return false;
      }
      m->ePivexResult = static_cast<pivexResultCode>(v);
      return true;
    default:  // input, output, notify
      // The object is remembered and not read yet: checking its contents needs the method and the
      // message type, which may come later in the text. An explicit null means that the message
      // has no parameters.
      if (type == JSON_TYPE_OBJECT) {
        *pParams = node;
      } else if (type == JSON_TYPE_NULL) {
        *pParams = nullptr;
      } else {
        return false;
      }
      return true;
  }
}

// Reads the tree into the record; FALSE at the first fault.
bool s_bReadMessage(JSON_decoder root, pivexMessage* m) {
  // Fewer than four members cannot make a valid header, so such a text is turned away before the
  // record is touched.
  if (JSON_util_get_type(root) != JSON_TYPE_OBJECT || JSON_util_get_child_count(root) <= 3) return false;
  // The fields start from values that no valid member produces, so a member that is missing stays
  // recognisable after the loop.
  m->ePivexHeaderMask = pivexHeaderMaskUnknown;
  m->u32ApiVer = 0;
  m->u32MsgId = 0;
  m->eMsgType = pivexMsgUnknown;
  m->ePivexMethod = pivexMethodUnknown;
  // Stays in place unless a result member is read. A record that fails part way through thus
  // carries pivexResultInvalidHeader, unless a result was read before the fault.
  m->ePivexResult = pivexResultInvalidHeader;
  JSON_decoder params = nullptr;
  // Collects the members in whatever order the peer wrote them; the bits tell afterwards whether
  // the set was complete.
  for (int i = 0; i < JSON_util_get_child_count(root); ++i) {
    JSON_decoder member = JSON_util_get_child(root, i);
    const char* key = JSON_util_get_key(member);
    const HeaderKey* found = nullptr;
    for (const HeaderKey& h : s_pivexHeaderTable) {
      if (key != nullptr && std::strcmp(h.key, key) == 0) found = &h;
    }
    if (found == nullptr || !s_bReadHeader(*found, member, m, &params)) return false;
    m->ePivexHeaderMask |= found->mask;
  }
  // The type must be in range before it is used as an index, since it is still -1 when the member
  // was missing. The equality test rejects extra header members as well as missing ones.
  if (m->eMsgType < 0 || m->eMsgType >= pivexMsgCount ||
      m->ePivexHeaderMask != s_aRequiredHeader[m->eMsgType]) {
    return false;
  }
  if (params == nullptr) return true;  // no parameter object: nothing to compare
  // The parameters are read into the record before the method is checked, so a message refused
  // further down can still show in its mask what it carried.
  if (!s_bReadParams(params, m->sPivexParams)) return false;
  if (m->ePivexMethod < 0 || m->ePivexMethod >= pivexMethodCount) return false;
  // The row is the method and the column the message type, so the same method can require
  // different parameters in its command, response and notification.
  const int expected = s_pivexExpectedParamMask[m->ePivexMethod][m->eMsgType];
  // Both missing and surplus parameters fail, because the sets must be equal. The -1 marks a
  // combination that does not exist and is ruled out first.
  return expected != -1 && m->sPivexParams.ePivexParamMask == expected;
}

// ---- composing ----

// Writes the parameters present, in the fixed order; FALSE for a value without a name.
bool s_bWriteParams(JSON_encoder enc, FILE* fp, const pivexParams& p) {
  // The field helpers take a non-const reference because parsing stores through them. Working on a
  // copy lets composing reuse them while the caller's message stays constant.
  pivexParams copy = p;
  for (int mask : s_aComposeOrder) {
    // The order list drives the loop, so the output order does not depend on the bit positions.
    // Bits in the mask that are not in the list have no effect.
    if ((p.ePivexParamMask & mask) == 0) continue;
    const ParamKey& k = *s_pParamByMask(mask);
    switch (k.kind) {
      case ParamKind::Bool:
        JSON_encode(enc, *s_pbBoolField(copy, mask) ? JSON_TYPE_BOOLEAN_TRUE : JSON_TYPE_BOOLEAN_FALSE, k.key,
                    nullptr, fp);
        break;
      case ParamKind::Int: {
        // The encoder is given a pointer to the value, so the number is first put into a variable
        // of the 32-bit type used for JSON_TYPE_INT.
        const S32 v = *s_pnIntField(copy, mask);
        JSON_encode(enc, JSON_TYPE_INT, k.key, &v, fp);
        break;
      }
      case ParamKind::Int64:
        // Passed as a 64-bit value for the same reason as the message identifier: the field is
        // unsigned and may use its upper half.
        JSON_encode(enc, JSON_TYPE_INT64, k.key, &p.u64AuthData, fp);
        break;
      case ParamKind::Text: {
        size_t size = 0;
        const char* field = s_pcTextField(copy, mask, &size);
        // One buffer serves both text fields, so PIVEX_DEVICE_NAME_SIZE must not be smaller than
        // either of them. It starts zeroed and at most size - 1 bytes are copied, which leaves a
        // NUL at the end.
        char ac[PIVEX_DEVICE_NAME_SIZE] = {};
        std::memcpy(ac, field, size - 1);  // a field that is not NUL-terminated ends at its size
        JSON_encode(enc, JSON_TYPE_STRING, k.key, ac, fp);
        break;
      }
      case ParamKind::Named: {
        // A value of -1 still has a name and is written as the Unknown text, while a number
        // outside the table stops the composing.
        const char* name = s_pcName(k.names, s_nGetNamed(p, mask));
        if (name == nullptr) return false;
        JSON_encode(enc, JSON_TYPE_STRING, k.key, name, fp);
        break;
      }
      case ParamKind::Mac: {
        // Six pairs of digits and five colons take 17 characters and a NUL, so 20 bytes are
        // enough.
        char cMacAddress[20];
        const BD_ADDR_t& a = p.tBdMacAddress;
        // The most significant byte comes first, the same order in which s_bReadMac takes the
        // groups, so an address survives being written and read back.
        std::snprintf(cMacAddress, sizeof cMacAddress, "%02X:%02X:%02X:%02X:%02X:%02X", a.BD_ADDR5, a.BD_ADDR4,
                      a.BD_ADDR3, a.BD_ADDR2, a.BD_ADDR1, a.BD_ADDR0);
        JSON_encode(enc, JSON_TYPE_STRING, k.key, cMacAddress, fp);
        break;
      }
    }
  }
  return true;
}

bool s_bWriteMessage(JSON_encoder enc, FILE* fp, const pivexMessage* m) {
  // All three names are looked up before the first member is written, so an invalid type or method
  // is noticed before any member is output.
  const char* type = s_pcName(s_pivexMsgTable, m->eMsgType);
  const char* method = s_pcName(s_pivexMethodTable, m->ePivexMethod);
  const char* result = s_pcName(s_pivexResultCodeTable, m->ePivexResult);
  // The result matters when its header bit is set. Requests do not set it to anything, so an
  // unnamed value there must not make a command fail.
  const bool bResult = (m->ePivexHeaderMask & pivexHeaderMaskResult) != 0;
  if (type == nullptr || method == nullptr || (bResult && result == nullptr)) return false;
  const S32 apiver = static_cast<S32>(m->u32ApiVer);
  // The identifier is unsigned: written in full, never as a negative number.
  const U64 id = m->u32MsgId;
  JSON_encode(enc, JSON_TYPE_INT, "apiver", &apiver, fp);
  JSON_encode(enc, JSON_TYPE_INT64, "id", &id, fp);
  JSON_encode(enc, JSON_TYPE_STRING, "type", type, fp);
  JSON_encode(enc, JSON_TYPE_STRING, "method", method, fp);
  if (bResult) JSON_encode(enc, JSON_TYPE_STRING, "result", result, fp);
  const char* paramName = nullptr;
  // At most one parameter object is written. Should several of the three bits be set, input comes
  // before output and output before notify.
  if ((m->ePivexHeaderMask & pivexHeaderMaskInput) != 0) {
    paramName = "input";
  } else if ((m->ePivexHeaderMask & pivexHeaderMaskOutput) != 0) {
    paramName = "output";
  } else if ((m->ePivexHeaderMask & pivexHeaderMaskNotify) != 0) {
    paramName = "notify";
  }
  // Without any of the three bits the header is the whole message, and parameters present in the
  // record are not written.
  if (paramName == nullptr) return true;
  // An empty parameter set goes out as null instead of an empty object. The parser accepts the
  // same form and then has no parameters to read.
  if (m->sPivexParams.ePivexParamMask == 0) {
    JSON_encode(enc, JSON_TYPE_NULL, paramName, nullptr, fp);
    return true;
  }
  JSON_encode(enc, JSON_TYPE_OBJECT, paramName, nullptr, fp);
  // Leaving here keeps the inner object open. The caller, U_BLUETOOTH_PIVEX_nComposePivexMessage,
  // discards the text in that case.
  if (!s_bWriteParams(enc, fp, m->sPivexParams)) return false;
  // Closes the parameter object alone; the outer one, opened when the encoder was created, is
  // closed by the composer.
  JSON_encode(enc, JSON_TYPE_OBJECT_END, "", nullptr, fp);
  return true;
}

// ---- callback table ----

bool s_bSameAddress(const pivexAddress& a, const pivexAddress& b) {
  // The device address and the channel both count, so two channels of one device are separate
  // peers with separate callbacks. The members are compared one by one, which keeps padding in
  // pivexAddress out of the result.
  return std::memcmp(&a.addr, &b.addr, sizeof a.addr) == 0 && a.nChannel == b.nChannel;
}

// The all-zero address with channel 0 is reserved as the mark of a free entry.
// U_BLUETOOTH_PIVEX_nAddCallback refuses it as a peer for that reason.
bool s_bZeroAddress(const pivexAddress& a) { return s_bSameAddress(a, pivexAddress{}); }

bool s_bInUse(const pivexCallbackEntry& e) { return !s_bZeroAddress(e.sPivexAddress); }

// Zeroing the address is what frees the entry; the callback, its parameter and the time-out count
// are cleared along with it.
void s_vEmpty(pivexCallbackEntry& e) { e = pivexCallbackEntry{}; }

// The first entry in use for the peer, identifier and callback type.
pivexCallbackEntry* s_pFind(const pivexAddress& a, U32 u32MsgId, pivexCallbackType eType) {
  // The method is not compared here, although it is part of the match when registering. The
  // callback type stands in for it, and s_nRequest gives each command its own identifier.
  for (pivexCallbackEntry& e : s_pivexCallbackTable) {
    if (s_bInUse(e) && s_bSameAddress(e.sPivexAddress, a) && e.u32MsgId == u32MsgId && e.eCallbackType == eType) {
      return &e;
    }
  }
  return nullptr;
}

// Calls a callback with the argument list of its type.
int s_nCall(pivexCallbackType eType, pivexAnyCallback pf, const pivexAddress* pSource, U32 u32MsgId,
            pivexMsgType eMsgType, pivexMethod eMethod, pivexResultCode eResult, const pivexParams& v,
            const BD_ADDR_t* pMac, void* pParam) {
  // The generic pointer is cast back to the signature it was registered with before the call.
  // eType must therefore be the type stored with pf, since calling through another function type
  // is undefined behaviour. The arguments from v are picked by type; the rest of the record is not
  // passed on.
  switch (eType) {
    case pivexCallbackTypeResult:
      return reinterpret_cast<pivexResultCallback>(pf)(pSource, u32MsgId, eMsgType, eMethod, eResult, pParam);
    case pivexCallbackTypeMode:
      return reinterpret_cast<pivexModeCallback>(pf)(pSource, u32MsgId, eMsgType, eMethod, eResult, v.eMode, pParam);
    case pivexCallbackTypeState:
      return reinterpret_cast<pivexStateCallback>(pf)(pSource, u32MsgId, eMsgType, eMethod, eResult, v.eLeftState,
                                                       v.eRightState, pParam);
    case pivexCallbackTypeDepth:
      return reinterpret_cast<pivexDepthCallback>(pf)(pSource, u32MsgId, eMsgType, eMethod, eResult, v.nLeftDepth,
                                                       v.nRightDepth, pParam);
    case pivexCallbackTypeLeds:
      return reinterpret_cast<pivexLedsCallback>(pf)(pSource, u32MsgId, eMsgType, eMethod, eResult, v.eLedType,
                                                      v.eLedIntensity, v.ePanelIntensity, pParam);
    case pivexCallbackTypeAccessoryPower:
      return reinterpret_cast<pivexAccessoryPowerCallback>(pf)(pSource, u32MsgId, eMsgType, eMethod, eResult,
                                                                v.eLeftAccessoryPower, v.eRightAccessoryPower, pParam);
    case pivexCallbackTypeDeviceInfo:
      // The hardware address comes as a separate pointer rather than from v, so that a time-out
      // can pass null for "no device", which zero bytes in v could not express.
      return reinterpret_cast<pivexDeviceInfoCallback>(pf)(pSource, u32MsgId, eMsgType, eMethod, eResult, pMac,
                                                            v.ePeerType, v.cDeviceName, v.cSerialNumber, v.nVersion,
                                                            v.nBattery, v.bConnected, v.eDesignation, pParam);
    case pivexCallbackTypeSwUpdate:
      return reinterpret_cast<pivexSwUpdateCallback>(pf)(pSource, u32MsgId, eMsgType, eMethod, eResult, v.nNumBytes,
                                                          pParam);
    case pivexCallbackTypeAuthentication:
      return reinterpret_cast<pivexAuthenticationCallback>(pf)(pSource, u32MsgId, eMsgType, eMethod, eResult,
                                                                v.u64AuthData, pParam);
    default:
      // Covers pivexCallbackTypeUnknown, for which no signature exists.
      return -1;
  }
}

// The values a time-out reports: unknown enumerations, zero numbers, empty texts.
pivexParams s_timeoutValues() {
  pivexParams p{};
  // Uses the same starting state as the parser, so a callback sees the same "not received" values
  // after a time-out as in a fresh parameter record.
  s_vResetParams(p);
  p.bConnected = FALSE;
  return p;
}

// ---- building messages ----

pivexMessage s_newMessage(const pivexAddress& dst, pivexMsgType eType, int eHeader, U32 u32MsgId,
                          pivexMethod eMethod) {
  // Sets the address and the header fields that each message needs. The result, the parameters
  // with their mask and the callback are left to the caller, so eHeader must not promise members
  // that the caller does not fill.
  pivexMessage m{};
  m.sPivexAddress = dst;
  m.ePivexPeerType = pivexPeerTypePivex;
  m.ePivexHeaderMask = eHeader;
  m.u32ApiVer = 1;
  m.u32MsgId = u32MsgId;
  m.eMsgType = eType;
  m.ePivexMethod = eMethod;
  return m;
}

int s_nSend(pivexMessage* m) {
  // Without a sink the message is dropped and the caller sees -1. Otherwise the sink's own return
  // value is the result. Messages are passed by pointer to a local record of the caller, so the
  // sink must compose or copy it before it returns.
  if (s_pfPivexControlMsgCallback == nullptr) return -1;
  return s_pfPivexControlMsgCallback(m, s_pvPivexControlMsgParam);
}

// Builds a command with the next identifier, registers its callback (a full table does not stop
// it) and hands it to the sink.
int s_nRequest(const pivexAddress* pDst, pivexMethod eMethod, const pivexParams& params, pivexAnyCallback pf,
               void* pParam, bool bOneTime) {
  // Tested before an identifier is taken, so a call without a destination leaves no trace in the
  // module.
  if (pDst == nullptr) return -1;
  // The counter moves on with each command, also when sending fails later, so a late answer to one
  // request is not taken for the answer to the next. As an unsigned number it wraps to 0 after
  // 4294967295.
  pivexMessage m = s_newMessage(*pDst, pivexMsgCmd, pivexHeaderMaskCmd, s_u32NextMsgId++, eMethod);
  m.sPivexParams = params;
  // The record carries the callback as well, but answers are matched through the table and not
  // through this message.
  m.pfCallback = pf;
  m.pParam = pParam;
  // Registered before sending, because the sink could bring in the answer before it returns, and
  // that answer must find its entry. If sending fails the entry stays, and the time-out count goes
  // on running for it.
  U_BLUETOOTH_PIVEX_nAddCallback(pDst, m.u32MsgId, eMethod, s_aMethodCallbackType[eMethod], pf, pParam,
                                 bOneTime ? TRUE : FALSE);
  return s_nSend(&m);
}

pivexParams s_params(int mask) {
  // The mask says which parameters will be written, so the caller must fill a field for each bit
  // it passes. s_params(0) makes a request without parameters.
  pivexParams p{};
  p.ePivexParamMask = mask;
  return p;
}

template <typename F>
pivexAnyCallback s_any(F pf) {
  // Lets callbacks of different signatures share one table column. Casting a function pointer to
  // another function type and back restores it, and s_nCall does the second half.
  return reinterpret_cast<pivexAnyCallback>(pf);
}

// ---- answers ----

// A response or notification: the callback of the method's type under the message's
// identifier. bNotification reports pivexResultSuccess.
int s_nHandleAnswer(pivexMessage* m, bool bNotification = false) {
  // The method is used as an index just below, and an unknown one is -1.
  if (m == nullptr || m->ePivexMethod < 0 || m->ePivexMethod >= pivexMethodCount) return -1;
  // The same table supplied the type when the request was registered, so an answer looks for
  // exactly what s_nRequest stored.
  const pivexCallbackType eType = s_aMethodCallbackType[m->ePivexMethod];
  pivexAnyCallback pf = nullptr;
  void* pParam = nullptr;
  // The lookup hands out copies and also updates the entry: a one-time entry is already gone after
  // this line, and a lasting one has had its time-out restarted or stopped. An answer with an
  // unknown identifier or from another peer ends here with -1.
  if (U_BLUETOOTH_PIVEX_nLookupCallback(&m->sPivexAddress, m->u32MsgId, eType, &pf, &pParam) != 0) return -1;
  // The closing part of a multi-part answer ends the lasting entry.
  const bool bLastPart = !bNotification && ((m->ePivexMethod == pivexMethodGetDeviceInfo &&
                                             m->ePivexResult == pivexResultNoMoreDevices) ||
                                            (m->ePivexMethod == pivexMethodStartSwUpdate &&
                                             m->ePivexResult == pivexResultUpdateComplete));
  // getDeviceInfo and startSwUpdate are registered as lasting because several responses may come
  // under one identifier. Without this step their entries would stay in the table after the final
  // response.
  if (bLastPart) {
    pivexCallbackEntry* e = s_pFind(m->sPivexAddress, m->u32MsgId, eType);
    // Emptied before the callback runs, so a callback that sends a new request can already use the
    // slot.
    if (e != nullptr) s_vEmpty(*e);
  }
  // A request may be made without a callback. Its answer still settles the entry and counts as
  // handled.
  if (pf == nullptr) return 0;
  // A notification is reported as a success whatever ePivexResult holds; for a parsed message
  // without a result member that would be pivexResultInvalidHeader.
  const pivexResultCode eResult = bNotification ? pivexResultSuccess : m->ePivexResult;
  // Passes the message's own type on, so a callback registered for changes can tell the first
  // response from later notifications.
  return s_nCall(eType, pf, &m->sPivexAddress, m->u32MsgId, m->eMsgType, m->ePivexMethod, eResult, m->sPivexParams,
                 &m->sPivexParams.tBdMacAddress, pParam);
}

}  // namespace

// ---- framing, parsing, dispatch, composing ----

BOOLEAN U_BLUETOOTH_PIVEX_bCompletePivexMessage(const U8* pu8Data, int nDataSize, int* pnStartIndex,
                                                int* pnMessageSize) {
  // Looks for the first opening brace and counts nesting until it is closed again. For the ten
  // bytes xx{"a":{}} the start is 2 and the size 8: the depth goes 1, 2, 1, 0. Bytes after the
  // closing brace are not counted, so a second message in the buffer needs another call.
  int start = 0, size = 0;
  BOOLEAN bComplete = FALSE;
  // A null pointer, an empty buffer and a buffer without an opening brace give the same answer:
  // FALSE with start and size 0.
  const U8* pStart = pu8Data != nullptr && nDataSize > 0
                         ? static_cast<const U8*>(std::memchr(pu8Data, '{', static_cast<size_t>(nDataSize)))
                         : nullptr;
  if (pStart != nullptr) {
    // Reported even if the object is still incomplete; the size then stays 0, so the size alone
    // also tells the two cases apart.
    start = static_cast<int>(pStart - pu8Data);
    int depth = 0;
    for (int i = start; i < nDataSize; ++i) {
      if (pu8Data[i] == '{') {
        ++depth;
      } else if (pu8Data[i] == '}' && --depth == 0) {
        // i stands on the closing brace, which belongs to the message, hence the + 1.
        size = i - start + 1;
        bComplete = TRUE;
        break;
      }
    }
  }
  // Either output may be null when the caller does not need it.
  if (pnStartIndex != nullptr) *pnStartIndex = start;
  if (pnMessageSize != nullptr) *pnMessageSize = size;
  return bComplete;
}

// The length argument is not used: the decoder gets nothing but the pointer, so the text must end
// with a NUL. Bytes cut out with U_BLUETOOTH_PIVEX_bCompletePivexMessage need that terminator
// added first.
int U_BLUETOOTH_PIVEX_nParsePivexMessage(const pivexAddress* pSrcAddress, const char* pu8Data, int,
                                         pivexMessage* pPivexMsg) {
  if (pPivexMsg == nullptr) return -1;
  *pPivexMsg = pivexMessage{};
  // The sender and the peer type are filled in before the text is looked at, so a record from a
  // failed parse still tells where it came from.
  if (pSrcAddress != nullptr) pPivexMsg->sPivexAddress = *pSrcAddress;
  pPivexMsg->ePivexPeerType = pivexPeerTypePivex;
  if (pu8Data == nullptr) return -1;
  JSON_decoder root = new_JSON_decoder(pu8Data);
  if (root == nullptr) return -1;
  // The outcome is kept instead of returned at once, because the decoder tree must be released in
  // both cases.
  const bool bOk = s_bReadMessage(root, pPivexMsg);
  // The record holds copies of the texts and numbers it took, so nothing in it points into the
  // tree when the tree goes away.
  JSON_decoder_done(root);
  return bOk ? 0 : -1;
}

// Returns the length of the text without its NUL, or -1. The text is built in memory first, so a
// message that fails or does not fit leaves the caller's buffer unchanged.
int U_BLUETOOTH_PIVEX_nComposePivexMessage(const pivexMessage* pPivexMsg, U8* pu8Buffer, int nBufferSize) {
  if (pPivexMsg == nullptr || pu8Buffer == nullptr || nBufferSize <= 0) return -1;
  char* pcText = nullptr;
  size_t nText = 0;
  // The stream grows its own heap buffer while the encoder writes. pcText and nText are reliable
  // after the stream has been closed, and the buffer then has to be released with free.
  FILE* fp = open_memstream(&pcText, &nText);
  if (fp == nullptr) return -1;
  JSON_encoder enc = new_JSON_encoder(fp, JSON_TYPE_OBJECT);
  bool bOk = enc != nullptr && s_bWriteMessage(enc, fp, pPivexMsg);
  // Finishes the encoder even if writing failed, and does so while the stream is still open
  // because it is handed fp for its closing output.
  if (enc != nullptr) JSON_encoder_done(enc, fp, JSON_TYPE_OBJECT);
  // fclose stands first in the condition so that it runs even when bOk is already false. Its own
  // failure, for example for lack of memory, also counts as a failed message.
  bOk = std::fclose(fp) == 0 && bOk;
  int nResult = -1;
  // The strict comparison reserves one byte for the NUL: a text of 100 characters needs a buffer
  // of at least 101.
  if (bOk && pcText != nullptr && nText < static_cast<size_t>(nBufferSize)) {
    std::memcpy(pu8Buffer, pcText, nText + 1);  // with the NUL
    nResult = static_cast<int>(nText);
  }
  // Reached on success and failure alike once the stream has been opened; free accepts a null
  // pointer.
  std::free(pcText);
  return nResult;
}

// There is one sink for the whole module, so a second call replaces the first. Passing null
// disconnects it, after which requests return -1.
int U_BLUETOOTH_PIVEX_nSetPivexControlMsgCallback(pivexControlMsgCallback pfCallback, void* pParam) {
  s_pfPivexControlMsgCallback = pfCallback;
  s_pvPivexControlMsgParam = pParam;
  return 0;
}

int U_BLUETOOTH_PIVEX_nSetDeviceInfo(const BD_ADDR_t* pBdAddr, pivexPeerType ePeerType, const char* pcName,
                                     const char* pcSerialNumber, int nSoftwareVersionX1000) {
  // Starts from an empty record, so an argument that is null clears the former value instead of
  // keeping it.
  pivexDeviceInfo d{};
  if (pBdAddr != nullptr) d.tBdMacAddress = *pBdAddr;
  d.ePeerType = ePeerType;
  // snprintf cuts a name that is too long and still terminates it, so the field is valid text
  // whatever the length of the input.
  if (pcName != nullptr) std::snprintf(d.cDeviceName, sizeof d.cDeviceName, "%s", pcName);
  if (pcSerialNumber != nullptr) std::snprintf(d.cSerialNumber, sizeof d.cSerialNumber, "%s", pcSerialNumber);
  d.nSoftwareVersion = nSoftwareVersionX1000;
  d.nBattery = 0;
  d.bConnected = TRUE;
  d.eDesignation = pivexDesignationPeripheral;
  // Assigned in one go at the end; the answer to getDeviceInfo reads this record.
  s_DeviceInfo = d;
  return 0;
}

// ---- the callback table ----

int U_BLUETOOTH_PIVEX_nAddCallback(const pivexAddress* pAddress, U32 u32MsgId, pivexMethod ePivexMethod,
                                   pivexCallbackType eCallbackType, pivexAnyCallback pfCallback, void* pParam,
                                   BOOLEAN bOneTimeCallback) {
  // An entry with the zero address would look free: it could not be found again, and the next
  // registration could take its place.
  if (pAddress == nullptr || s_bZeroAddress(*pAddress)) return -1;
  pivexCallbackEntry* entry = nullptr;
  for (pivexCallbackEntry& e : s_pivexCallbackTable) {
    // Registering again with the same peer, identifier, method and type renews the existing entry.
    // Without this search a repeat would occupy a second slot, and the first one would go on being
    // found.
    if (s_bInUse(e) && s_bSameAddress(e.sPivexAddress, *pAddress) && e.u32MsgId == u32MsgId &&
        e.ePivexMethod == ePivexMethod && e.eCallbackType == eCallbackType) {
      entry = &e;
      break;
    }
  }
  // Runs when no matching entry was found and takes the first free slot; the condition on entry
  // ends the loop after that.
  for (size_t i = 0; entry == nullptr && i < s_pivexCallbackTable.size(); ++i) {
    if (!s_bInUse(s_pivexCallbackTable[i])) entry = &s_pivexCallbackTable[i];
  }
  // The table is full. s_nRequest ignores this result and still sends its command, but the answer
  // will then find no callback.
  if (entry == nullptr) return -1;
  entry->sPivexAddress = *pAddress;
  entry->u32MsgId = u32MsgId;
  entry->ePivexMethod = ePivexMethod;
  entry->eCallbackType = eCallbackType;
  entry->pfCallback = pfCallback;
  entry->pParam = pParam;
  entry->bOneTimeCallback = bOneTimeCallback;
  // The wait is counted in calls of U_BLUETOOTH_PIVEX_vTimerTick, so its real length depends on
  // how often that is called. A renewed entry starts from the full count again.
  entry->u32TimeoutTicks = PIVEX_TIMEOUT_TICKS;
  return 0;
}

int U_BLUETOOTH_PIVEX_nLookupCallback(const pivexAddress* pAddress, U32 u32MsgId, pivexCallbackType eCallbackType,
                                      pivexAnyCallback* ppfCallback, void** ppParam) {
  // More than a search: a successful lookup is treated as the arrival of an answer and changes the
  // entry. Do not call it just to see whether a callback exists.
  if (pAddress == nullptr) return -1;
  pivexCallbackEntry* e = s_pFind(*pAddress, u32MsgId, eCallbackType);
  if (e == nullptr) return -1;
  // Copied out before the entry may be emptied below. Both outputs are optional.
  if (ppfCallback != nullptr) *ppfCallback = e->pfCallback;
  if (ppParam != nullptr) *ppParam = e->pParam;
  if (e->bOneTimeCallback) {
    // The one expected answer has arrived, so the slot is free again and a second answer with the
    // same identifier is refused.
    s_vEmpty(*e);
  } else if (eCallbackType == pivexCallbackTypeDeviceInfo || eCallbackType == pivexCallbackTypeSwUpdate) {
    e->u32TimeoutTicks = PIVEX_TIMEOUT_TICKS;  // each part of the answer restarts the wait
  } else {
    // Zero stops the countdown while the entry stays registered. The notify requests depend on
    // this: after the first response, changes may arrive at any later time under the same
    // identifier.
    e->u32TimeoutTicks = 0;
  }
  return 0;
}

int U_BLUETOOTH_PIVEX_nClearAllCallbacks(const pivexAddress*) {
  // Entries of every peer are dropped, whichever address is passed. The callbacks are not called,
  // so requests still waiting for an answer get neither a result nor a time-out.
  for (pivexCallbackEntry& e : s_pivexCallbackTable) s_vEmpty(e);
  return 0;
}

void U_BLUETOOTH_PIVEX_vResetForTests() {
  // Puts the identifier counter, the device information, the sink and the callback table back to
  // their starting values, so a sequence of requests gets the same identifiers again. A new module
  // variable has to be reset here too.
  s_u32NextMsgId = PIVEX_FIRST_MSG_ID;
  s_DeviceInfo = {{}, pivexPeerTypeTarno, "", "", 0, 0, TRUE, pivexDesignationPeripheral};
  s_pfPivexControlMsgCallback = nullptr;
  s_pvPivexControlMsgParam = nullptr;
  for (pivexCallbackEntry& e : s_pivexCallbackTable) s_vEmpty(e);
}

void U_BLUETOOTH_PIVEX_vTimerTick() {
  for (pivexCallbackEntry& e : s_pivexCallbackTable) {
    // The order of the tests matters: a count of 0 means "no time-out" and must be ruled out
    // before the decrement, or it would wrap to a huge number. A count of 1 becomes 0 and goes on
    // to the report; larger counts just shrink.
    if (!s_bInUse(e) || e.u32TimeoutTicks == 0 || --e.u32TimeoutTicks != 0) continue;
    // Entries without a callback have nobody to tell. Types beyond pivexCallbackTypeDeviceInfo in
    // the enumeration are passed over too, so requests of those types get no time-out report.
    if (e.pfCallback == nullptr || e.eCallbackType < pivexCallbackTypeResult ||
        e.eCallbackType > pivexCallbackTypeDeviceInfo) {
      continue;
    }
    // A copy: the callback may change the table.
    const pivexCallbackEntry copy = e;
    // Reported as a response with pivexResultTimeout, placeholder values and no hardware address.
    // The table entry itself is not emptied here: its count stays 0, so the time-out is reported
    // once, and a late answer can still find the callback.
    s_nCall(copy.eCallbackType, copy.pfCallback, &copy.sPivexAddress, copy.u32MsgId, pivexMsgRsp, copy.ePivexMethod,
            pivexResultTimeout, s_timeoutValues(), nullptr, copy.pParam);
  }
}

// ---- requests ----

int U_BLUETOOTH_PIVEX_nSetPivexMode(const pivexAddress* pDst, pivexModeType eMode, pivexResultCallback pfCallback,
                                    void* pParam) {
  // The mask bit and the field belong together: a field without its bit is not written, and a bit
  // without its field sends whatever the zeroed record holds.
  pivexParams p = s_params(pivexParamMaskMode);
  p.eMode = eMode;
  // The last argument makes the entry one-time: a single response settles the request and frees
  // its slot.
  return s_nRequest(pDst, pivexMethodSetPivexMode, p, s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nGetPivexMode(const pivexAddress* pDst, pivexModeCallback pfCallback, void* pParam) {
  // The mode comes back in the response, so the command itself has no parameters and its parameter
  // object is written as null.
  return s_nRequest(pDst, pivexMethodGetPivexMode, s_params(0), s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nNotifyPivexMode(const pivexAddress* pDst, BOOLEAN bEnable, pivexModeCallback pfCallback,
                                       void* pParam) {
  pivexParams p = s_params(pivexParamMaskEnable);
  p.bEnable = bEnable;
  // Lasting, because the response and the later notifications arrive under the identifier of this
  // command. Calling with bEnable FALSE sends a new command with a new identifier and does not
  // remove the earlier entry.
  return s_nRequest(pDst, pivexMethodNotifyPivexMode, p, s_any(pfCallback), pParam, false);
}

namespace {
int s_nTargetRequest(const pivexAddress* pDst, pivexMethod eMethod, pivexTargetType eTarget,
                     pivexResultCallback pfCallback, void* pParam) {
  // Common body of deploy, retract and pause, which differ in the method alone: a target goes out
  // and one result comes back.
  pivexParams p = s_params(pivexParamMaskTarget);
  p.eTarget = eTarget;
  return s_nRequest(pDst, eMethod, p, s_any(pfCallback), pParam, true);
}
int s_nEnableRequest(const pivexAddress* pDst, pivexMethod eMethod, BOOLEAN bEnable, pivexAnyCallback pf,
                     void* pParam) {
  // Common body of the notify requests for state, depth, LEDs and accessory power. The entry is
  // lasting for the same reason as in U_BLUETOOTH_PIVEX_nNotifyPivexMode. The callback arrives
  // already converted because these requests have different signatures.
  pivexParams p = s_params(pivexParamMaskEnable);
  p.bEnable = bEnable;
  return s_nRequest(pDst, eMethod, p, pf, pParam, false);
}
int s_nPortRequest(const pivexAddress* pDst, pivexMethod eMethod, int nPort, pivexDeviceInfoCallback pfCallback,
                   void* pParam) {
  // Common body of the two port requests. They share the device-information callback with
  // getDeviceInfo but are one-time, so a single response ends them and no closing part is awaited.
  pivexParams p = s_params(pivexParamMaskPort);
  p.nPort = nPort;
  return s_nRequest(pDst, eMethod, p, s_any(pfCallback), pParam, true);
}
}  // namespace

int U_BLUETOOTH_PIVEX_nDeployPivex(const pivexAddress* pDst, pivexTargetType eTarget, pivexResultCallback pfCallback,
                                   void* pParam) {
  // The callback reports the peer's answer to the command. The movement itself is followed through
  // the state or depth requests.
  return s_nTargetRequest(pDst, pivexMethodDeployPivex, eTarget, pfCallback, pParam);
}

int U_BLUETOOTH_PIVEX_nRetractPivex(const pivexAddress* pDst, pivexTargetType eTarget,
                                    pivexResultCallback pfCallback, void* pParam) {
  return s_nTargetRequest(pDst, pivexMethodRetractPivex, eTarget, pfCallback, pParam);
}

int U_BLUETOOTH_PIVEX_nPausePivex(const pivexAddress* pDst, pivexTargetType eTarget, pivexResultCallback pfCallback,
                                  void* pParam) {
  return s_nTargetRequest(pDst, pivexMethodPausePivex, eTarget, pfCallback, pParam);
}

int U_BLUETOOTH_PIVEX_nGetPivexState(const pivexAddress* pDst, pivexStateCallback pfCallback, void* pParam) {
  return s_nRequest(pDst, pivexMethodGetPivexState, s_params(0), s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nNotifyPivexState(const pivexAddress* pDst, BOOLEAN bEnable, pivexStateCallback pfCallback,
                                        void* pParam) {
  return s_nEnableRequest(pDst, pivexMethodNotifyPivexState, bEnable, s_any(pfCallback), pParam);
}

int U_BLUETOOTH_PIVEX_nGetPivexDepth(const pivexAddress* pDst, pivexDepthCallback pfCallback, void* pParam) {
  return s_nRequest(pDst, pivexMethodGetPivexDepth, s_params(0), s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nNotifyPivexDepth(const pivexAddress* pDst, BOOLEAN bEnable, pivexDepthCallback pfCallback,
                                        void* pParam) {
  return s_nEnableRequest(pDst, pivexMethodNotifyPivexDepth, bEnable, s_any(pfCallback), pParam);
}

int U_BLUETOOTH_PIVEX_nSetPivexLeds(const pivexAddress* pDst, pivexLedType eLedType,
                                    pivexIntensityType eLedIntensity, pivexResultCallback pfCallback, void* pParam) {
  // Type and intensity are sent as a pair. The panel intensity is not part of this command,
  // although the LED callback reports it.
  pivexParams p = s_params(pivexParamMaskLedType | pivexParamMaskLedIntensity);
  p.eLedType = eLedType;
  p.eLedIntensity = eLedIntensity;
  return s_nRequest(pDst, pivexMethodSetPivexLeds, p, s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nGetPivexLeds(const pivexAddress* pDst, pivexLedsCallback pfCallback, void* pParam) {
  return s_nRequest(pDst, pivexMethodGetPivexLeds, s_params(0), s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nNotifyPivexLeds(const pivexAddress* pDst, BOOLEAN bEnable, pivexLedsCallback pfCallback,
                                       void* pParam) {
  return s_nEnableRequest(pDst, pivexMethodNotifyPivexLeds, bEnable, s_any(pfCallback), pParam);
}

int U_BLUETOOTH_PIVEX_nCyclePivexLeds(const pivexAddress* pDst, pivexResultCallback pfCallback, void* pParam) {
  return s_nRequest(pDst, pivexMethodCyclePivexLeds, s_params(0), s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nSetAccessoryPower(const pivexAddress* pDst, pivexTargetType eTarget,
                                         pivexPowerType eAccessoryPower, pivexResultCallback pfCallback,
                                         void* pParam) {
  // Uses the general power parameter together with a target. The separate left and right power
  // values belong to the callback of the get and notify requests.
  pivexParams p = s_params(pivexParamMaskTarget | pivexParamMaskAccessoryPower);
  p.eTarget = eTarget;
  p.eAccessoryPower = eAccessoryPower;
  return s_nRequest(pDst, pivexMethodSetAccessoryPower, p, s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nGetAccessoryPower(const pivexAddress* pDst, pivexAccessoryPowerCallback pfCallback,
                                         void* pParam) {
  return s_nRequest(pDst, pivexMethodGetAccessoryPower, s_params(0), s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nNotifyAccessoryPower(const pivexAddress* pDst, BOOLEAN bEnable,
                                            pivexAccessoryPowerCallback pfCallback, void* pParam) {
  return s_nEnableRequest(pDst, pivexMethodNotifyAccessoryPower, bEnable, s_any(pfCallback), pParam);
}

int U_BLUETOOTH_PIVEX_nPairingEvent(const pivexAddress* pDst, pivexPairingEvent ePairingEvent,
                                    pivexResultCallback pfCallback, void* pParam) {
  pivexParams p = s_params(pivexParamMaskPairingEvent);
  p.ePairingEvent = ePairingEvent;
  return s_nRequest(pDst, pivexMethodPairingEvent, p, s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nSetPivexDesignation(const pivexAddress* pDst, pivexDesignationType eDesignation,
                                           pivexResultCallback pfCallback, void* pParam) {
  pivexParams p = s_params(pivexParamMaskDesignation);
  p.eDesignation = eDesignation;
  return s_nRequest(pDst, pivexMethodSetPivexDesignation, p, s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nReversePivexDesignation(const pivexAddress* pDst, pivexResultCallback pfCallback,
                                               void* pParam) {
  return s_nRequest(pDst, pivexMethodReversePivexDesignation, s_params(0), s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nSetManualMode(const pivexAddress* pDst, pivexTargetType eTarget, BOOLEAN bEnable,
                                     pivexResultCallback pfCallback, void* pParam) {
  // Combines a target with the enable flag, yet is one-time, unlike the notify requests that also
  // send the flag: there is one result and no later messages.
  pivexParams p = s_params(pivexParamMaskTarget | pivexParamMaskEnable);
  p.eTarget = eTarget;
  p.bEnable = bEnable;
  return s_nRequest(pDst, pivexMethodSetManualMode, p, s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nForgetDevice(const pivexAddress* pDst, const BD_ADDR_t* pBdAddr,
                                    pivexResultCallback pfCallback, void* pParam) {
  // The address is copied into the message, so it has to exist; without it no identifier is used
  // and nothing is registered.
  if (pBdAddr == nullptr) return -1;
  pivexParams p = s_params(pivexParamMaskMacAddress);
  p.tBdMacAddress = *pBdAddr;
  return s_nRequest(pDst, pivexMethodForgetDevice, p, s_any(pfCallback), pParam, true);
}

int U_BLUETOOTH_PIVEX_nGetDeviceInfo(const pivexAddress* pDst, pivexDeviceInfoCallback pfCallback, void* pParam) {
  // Lasting, because the peer may describe several devices in separate responses. Each part
  // restarts the time-out, and the one with pivexResultNoMoreDevices closes the entry.
  return s_nRequest(pDst, pivexMethodGetDeviceInfo, s_params(0), s_any(pfCallback), pParam, false);
}

int U_BLUETOOTH_PIVEX_nStartSwUpdate(const pivexAddress* pDst, pivexSwUpdateCallback pfCallback, int numBytes,
                                     void* pParam) {
  // The callback stands before the byte count in this signature, unlike in the other requests,
  // where it follows the values.
  pivexParams p = s_params(pivexParamMaskNumBytes);
  p.nNumBytes = numBytes;
  // Lasting until a response with pivexResultUpdateComplete arrives; each response before that
  // restarts the time-out.
  return s_nRequest(pDst, pivexMethodStartSwUpdate, p, s_any(pfCallback), pParam, false);
}

int U_BLUETOOTH_PIVEX_nQueryPort(const pivexAddress* pDst, int nPort, pivexDeviceInfoCallback pfCallback,
                                 void* pParam) {
  return s_nPortRequest(pDst, pivexMethodQueryPort, nPort, pfCallback, pParam);
}

int U_BLUETOOTH_PIVEX_nDisconnectPort(const pivexAddress* pDst, int nPort, pivexDeviceInfoCallback pfCallback,
                                      void* pParam) {
  return s_nPortRequest(pDst, pivexMethodDisconnectPort, nPort, pfCallback, pParam);
}

int U_BLUETOOTH_PIVEX_nSendAuthenticationCommand(const pivexAddress* pDst, pivexAuthenticationCallback pfCallback,
                                                 int nKey, U64 u64Challenge, void* pParam) {
  // The key index tells the peer which pair to use and the data carries the challenge value. The
  // peer's answer reaches the callback as a 64-bit value to be compared there; nothing is verified
  // in this module.
  pivexParams p = s_params(pivexParamMaskAuthenticationKey | pivexParamMaskAuthenticationData);
  p.nKey = nKey;
  p.u64AuthData = u64Challenge;
  // Not one-time: after the first answer the entry stays registered with its countdown stopped.
  return s_nRequest(pDst, pivexMethodAuthChallenge, p, s_any(pfCallback), pParam, false);
}

int U_BLUETOOTH_PIVEX_nSendPivexModeNotification(const pivexAddress*) { return -1; }
int U_BLUETOOTH_PIVEX_nSendPivexStateNotification(const pivexAddress*) { return -1; }
int U_BLUETOOTH_PIVEX_nSendPivexDepthNotification(const pivexAddress*) { return -1; }
int U_BLUETOOTH_PIVEX_nSendPivexLedsNotification(const pivexAddress*) { return -1; }
int U_BLUETOOTH_PIVEX_nSendAccessoryPowerNotification(const pivexAddress*) { return -1; }

// ---- handlers ----

int U_BLUETOOTH_PIVEX_nHandleGetDeviceInfoCmd(pivexMessage* pPivexMsg) {
  if (pPivexMsg == nullptr) return -1;
  // The unit answers for itself only, in one part.
  pivexMessage r = s_newMessage(pPivexMsg->sPivexAddress, pivexMsgRsp, pivexHeaderMaskRsp, pPivexMsg->u32MsgId,
                                pivexMethodGetDeviceInfo);
  // This result marks the first part as the last one, so a requester built like this module closes
  // its entry straight away.
  r.ePivexResult = pivexResultNoMoreDevices;
  pivexParams& p = r.sPivexParams;
  // The set must name the fields filled below: a bit too many sends an empty value, and a bit too
  // few drops one. Since receivers of this protocol compare the set exactly, either would get the
  // response refused.
  p.ePivexParamMask = pivexParamMaskDeviceSet;
  p.tBdMacAddress = s_DeviceInfo.tBdMacAddress;
  p.ePeerType = s_DeviceInfo.ePeerType;
  // The whole arrays are copied by the size of the destination, so the text fields of
  // pivexDeviceInfo and pivexParams have to be equally long.
  std::memcpy(p.cDeviceName, s_DeviceInfo.cDeviceName, sizeof p.cDeviceName);
  std::memcpy(p.cSerialNumber, s_DeviceInfo.cSerialNumber, sizeof p.cSerialNumber);
  p.nVersion = s_DeviceInfo.nSoftwareVersion;
  p.nBattery = s_DeviceInfo.nBattery;
  p.bConnected = s_DeviceInfo.bConnected;
  p.eDesignation = s_DeviceInfo.eDesignation;
  // The outcome of sending is not passed on: the handler reports the command as handled once a
  // message was given.
  s_nSend(&r);
  return 0;
}

int U_BLUETOOTH_PIVEX_nHandleAuthChallengeCmd(pivexMessage* pPivexMsg) {
  // Answers a challenge from the peer under the same identifier, so that the peer can match it.
  // The response has one of two forms: success with the deciphered value, or failure without
  // parameters.
  if (pPivexMsg == nullptr) return -1;
  pivexMessage r = s_newMessage(pPivexMsg->sPivexAddress, pivexMsgRsp, pivexHeaderMaskRsp, pPivexMsg->u32MsgId,
                                pivexMethodAuthChallenge);
  const U64 challenge = pPivexMsg->sPivexParams.u64AuthData;
  // The key index comes straight from the peer; the conversion itself checks its range and returns
  // null for a bad one. The first use may read the key file, so this call can take longer than the
  // later ones. A single value is passed as an array of length 1.
  U64* answer = U_AUTHENTICATION_ullConvertToPlaintext(pPivexMsg->sPivexParams.nKey, 1, &challenge);
  if (answer != nullptr) {
    r.ePivexResult = pivexResultSuccess;
    r.sPivexParams.ePivexParamMask = pivexParamMaskAuthenticationData;
    r.sPivexParams.u64AuthData = answer[0];
    // The array comes from the C heap and belongs to this function. Its value has been copied into
    // the response by now.
    std::free(answer);
  } else {
    // No such key pair here: the peer learns that, instead of waiting for an answer.
    r.ePivexResult = pivexResultFailure;
  }
  // Unlike the device-information handler, this one returns what the sink reported, so the caller
  // learns when the answer could not be sent.
  const int nResult = s_nSend(&r);
  // Cleared after the sink has returned; doing it earlier would send 0 in place of the answer. A
  // sink that queues messages must therefore have made its own copy.
  r.sPivexParams.u64AuthData = 0;
  return nResult;
}

int U_BLUETOOTH_PIVEX_nHandleSetPivexModeRsp(pivexMessage* pPivexMsg) {
  // The response handlers from here to authChallenge all do the same. The method in the message
  // selects the callback type, not the handler that was called, so separate functions exist just
  // to fill the dispatch table.
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleGetPivexModeRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexModeRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleDeployPivexRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleRetractPivexRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandlePausePivexRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleGetPivexStateRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexStateRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleGetPivexDepthRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexDepthRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleSetPivexLedsRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleGetPivexLedsRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexLedsRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleCyclePivexLedsRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleSetAccessoryPowerRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleGetAccessoryPowerRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleNotifyAccessoryPowerRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandlePairingEventRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleSetPivexDesignationRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleReversePivexDesignationRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleSetManualModeRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleForgetDeviceRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleGetDeviceInfoRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleStartSwUpdateRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleQueryPortRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleDisconnectPortRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
int U_BLUETOOTH_PIVEX_nHandleAuthChallengeRsp(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg);
}
// Of the commands a peer may send, getDeviceInfo and authChallenge have handlers that answer. The
// remaining ones return -1 and send nothing back, so the peer gets no negative acknowledgement
// from here.
int U_BLUETOOTH_PIVEX_nHandleSetPivexModeCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleGetPivexModeCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexModeCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleDeployPivexCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleRetractPivexCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandlePausePivexCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleGetPivexStateCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexStateCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleGetPivexDepthCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexDepthCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleSetPivexLedsCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleGetPivexLedsCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexLedsCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleCyclePivexLedsCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleSetAccessoryPowerCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleGetAccessoryPowerCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleNotifyAccessoryPowerCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandlePairingEventCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleSetPivexDesignationCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleReversePivexDesignationCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleSetManualModeCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleForgetDeviceCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleStartSwUpdateCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleQueryPortCmd(pivexMessage*) { return -1; }
int U_BLUETOOTH_PIVEX_nHandleDisconnectPortCmd(pivexMessage*) { return -1; }
// The true argument reports success and also keeps the entry registered, since a notification is
// not the end of anything. It finds its callback by the identifier of the notify request that
// switched it on.
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexModeNotify(pivexMessage* pPivexMsg) { return s_nHandleAnswer(pPivexMsg, true); }
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexStateNotify(pivexMessage* pPivexMsg) { return s_nHandleAnswer(pPivexMsg, true); }
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexDepthNotify(pivexMessage* pPivexMsg) { return s_nHandleAnswer(pPivexMsg, true); }
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexLedsNotify(pivexMessage* pPivexMsg) { return s_nHandleAnswer(pPivexMsg, true); }
int U_BLUETOOTH_PIVEX_nHandleNotifyAccessoryPowerNotify(pivexMessage* pPivexMsg) {
  return s_nHandleAnswer(pPivexMsg, true);
}

int U_BLUETOOTH_PIVEX_nHandleError(pivexMessage* pPivexMsg) {
  // Stands in the dispatch table for notifications of methods that do not have any. The output is
  // limited to numbers and masks: no parameter values and no device names are printed.
  if (pPivexMsg == nullptr) return -1;
  std::printf("%s: msgid = %d, type = %d, method = %d, header = 0x%08x, param mask = 0x%08x\r\n",
              "U_BLUETOOTH_PIVEX_nHandleError", static_cast<int>(pPivexMsg->u32MsgId),
              static_cast<int>(pPivexMsg->eMsgType), static_cast<int>(pPivexMsg->ePivexMethod),
              static_cast<unsigned>(pPivexMsg->ePivexHeaderMask),
              static_cast<unsigned>(pPivexMsg->sPivexParams.ePivexParamMask));
  // Pushes the line out at once, which matters when stdout is a pipe or file and would otherwise
  // hold it back.
  std::fflush(stdout);
  return -1;
}

int U_BLUETOOTH_PIVEX_nHandleNak(pivexMessage* pPivexMsg) {
  if (pPivexMsg == nullptr) return 0;
  // authChallenge and unknown methods look up a type no request registers.
  const pivexMethod eMethod = pPivexMsg->ePivexMethod;
  // The upper limit depends on authChallenge being the last method in the enumeration. A method
  // added behind it would also be treated as unknown here.
  const pivexCallbackType eType = eMethod >= 0 && eMethod < pivexMethodAuthChallenge ? s_aMethodCallbackType[eMethod]
                                                                                     : pivexCallbackTypeUnknown;
  pivexAnyCallback pf = nullptr;
  void* pParam = nullptr;
  // The lookup comes first on purpose: it settles the entry even when there is no callback to
  // call, so a refused one-time request frees its slot. A refused lasting request stays
  // registered, with its time-out restarted or stopped as for a normal answer.
  if (U_BLUETOOTH_PIVEX_nLookupCallback(&pPivexMsg->sPivexAddress, pPivexMsg->u32MsgId, eType, &pf, &pParam) != 0 ||
      pf == nullptr || eType > pivexCallbackTypeDeviceInfo) {
    return 0;
  }
  // The callback gets the result sent by the peer and can tell a refusal from a response by the
  // message type. The message belongs to the caller, so its values are valid during the call.
  return s_nCall(eType, pf, &pPivexMsg->sPivexAddress, pPivexMsg->u32MsgId, pPivexMsg->eMsgType, eMethod,
                 pPivexMsg->ePivexResult, pPivexMsg->sPivexParams, &pPivexMsg->sPivexParams.tBdMacAddress, pParam);
}

// ---- dispatch ----

namespace {
// Rows follow the method numbers and columns the message types: command, response, notification,
// negative acknowledgement. The notification column has a real handler for the five notify
// methods, and the error handler elsewhere. A row in the wrong place would still compile, since
// the handlers share one signature.
constexpr pivexMethodFunc s_pivexExecuteMethod[pivexMethodCount][pivexMsgCount] = {
    {U_BLUETOOTH_PIVEX_nHandleSetPivexModeCmd, U_BLUETOOTH_PIVEX_nHandleSetPivexModeRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleGetPivexModeCmd, U_BLUETOOTH_PIVEX_nHandleGetPivexModeRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleNotifyPivexModeCmd, U_BLUETOOTH_PIVEX_nHandleNotifyPivexModeRsp, U_BLUETOOTH_PIVEX_nHandleNotifyPivexModeNotify, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleDeployPivexCmd, U_BLUETOOTH_PIVEX_nHandleDeployPivexRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleRetractPivexCmd, U_BLUETOOTH_PIVEX_nHandleRetractPivexRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandlePausePivexCmd, U_BLUETOOTH_PIVEX_nHandlePausePivexRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleGetPivexStateCmd, U_BLUETOOTH_PIVEX_nHandleGetPivexStateRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleNotifyPivexStateCmd, U_BLUETOOTH_PIVEX_nHandleNotifyPivexStateRsp, U_BLUETOOTH_PIVEX_nHandleNotifyPivexStateNotify, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleGetPivexDepthCmd, U_BLUETOOTH_PIVEX_nHandleGetPivexDepthRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleNotifyPivexDepthCmd, U_BLUETOOTH_PIVEX_nHandleNotifyPivexDepthRsp, U_BLUETOOTH_PIVEX_nHandleNotifyPivexDepthNotify, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleSetPivexLedsCmd, U_BLUETOOTH_PIVEX_nHandleSetPivexLedsRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleGetPivexLedsCmd, U_BLUETOOTH_PIVEX_nHandleGetPivexLedsRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleNotifyPivexLedsCmd, U_BLUETOOTH_PIVEX_nHandleNotifyPivexLedsRsp, U_BLUETOOTH_PIVEX_nHandleNotifyPivexLedsNotify, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleCyclePivexLedsCmd, U_BLUETOOTH_PIVEX_nHandleCyclePivexLedsRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleSetAccessoryPowerCmd, U_BLUETOOTH_PIVEX_nHandleSetAccessoryPowerRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleGetAccessoryPowerCmd, U_BLUETOOTH_PIVEX_nHandleGetAccessoryPowerRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleNotifyAccessoryPowerCmd, U_BLUETOOTH_PIVEX_nHandleNotifyAccessoryPowerRsp, U_BLUETOOTH_PIVEX_nHandleNotifyAccessoryPowerNotify, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandlePairingEventCmd, U_BLUETOOTH_PIVEX_nHandlePairingEventRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleSetPivexDesignationCmd, U_BLUETOOTH_PIVEX_nHandleSetPivexDesignationRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleReversePivexDesignationCmd, U_BLUETOOTH_PIVEX_nHandleReversePivexDesignationRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleSetManualModeCmd, U_BLUETOOTH_PIVEX_nHandleSetManualModeRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleForgetDeviceCmd, U_BLUETOOTH_PIVEX_nHandleForgetDeviceRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleGetDeviceInfoCmd, U_BLUETOOTH_PIVEX_nHandleGetDeviceInfoRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleStartSwUpdateCmd, U_BLUETOOTH_PIVEX_nHandleStartSwUpdateRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleQueryPortCmd, U_BLUETOOTH_PIVEX_nHandleQueryPortRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleDisconnectPortCmd, U_BLUETOOTH_PIVEX_nHandleDisconnectPortRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
    {U_BLUETOOTH_PIVEX_nHandleAuthChallengeCmd, U_BLUETOOTH_PIVEX_nHandleAuthChallengeRsp, U_BLUETOOTH_PIVEX_nHandleError, U_BLUETOOTH_PIVEX_nHandleNak},
};
}  // namespace

int U_BLUETOOTH_PIVEX_nExecutePivexMessage(pivexMessage* pPivexMsg) {
  // Both numbers index the table, and both are -1 when unknown, so the lower limit matters as much
  // as the upper one. The check is made here again because a record need not come from the parser.
  if (pPivexMsg == nullptr || pPivexMsg->ePivexMethod < 0 || pPivexMsg->ePivexMethod >= pivexMethodCount ||
      pPivexMsg->eMsgType < 0 || pPivexMsg->eMsgType >= pivexMsgCount) {
    return -1;
  }
  // The handler's result is passed through: -1 for a message that is not handled, otherwise
  // usually the value returned by the callback or the sink.
  return s_pivexExecuteMethod[pPivexMsg->ePivexMethod][pPivexMsg->eMsgType](pPivexMsg);
}
