// Anchor-accessory protocol: JSON messages between the unit and the maker's anchors (and other
// peers) over a Bluetooth link. The module is transport-free: the link owner registers an
// outgoing-message sink, frames received bytes, parses and dispatches them, composes the
// records it is handed into text, and calls the time-out tick periodically.
//
// One thread: the tables, the message identifier and the JSON decoder underneath have no
// lock; the link owner calls everything from its own task. No value of a message (in
// particular no challenge or response) is logged.
#pragma once

#include "instruments/accessory/pivextypes.h"

// Entries of the callback table, and the ticks a pending answer may take.
inline constexpr int PIVEX_CALLBACK_TABLE_SIZE = 32;
inline constexpr U32 PIVEX_TIMEOUT_TICKS = 20;
// The identifier of the first command the unit sends.
inline constexpr U32 PIVEX_FIRST_MSG_ID = 1001;

// ---- framing, parsing, dispatch, composing ----

// Finds the first complete message in received bytes: from the first "{" to the "}" that
// closes it (braces are counted wherever they stand, inside strings too). TRUE with its start
// index and size; FALSE with start index 0 when there is no "{", or with the start index set
// and size 0 when the data ends first.
BOOLEAN U_BLUETOOTH_PIVEX_bCompletePivexMessage(const U8* pu8Data, int nDataSize, int* pnStartIndex,
                                                int* pnMessageSize);

// Parses one NUL-terminated message text into *pPivexMsg (source address pSrcAddress, none for
// a zero address). 0 for a valid message; -1 otherwise, the record then holding what was read
// before the fault. nUnused is not used.
int U_BLUETOOTH_PIVEX_nParsePivexMessage(const pivexAddress* pSrcAddress, const char* pu8Data, int nUnused,
                                         pivexMessage* pPivexMsg);

// Runs the handler of the message's method and type; its result, or -1 for a method outside
// 0..26 or a type outside 0..3.
int U_BLUETOOTH_PIVEX_nExecutePivexMessage(pivexMessage* pPivexMsg);

// Writes the message's JSON text (one member per line, three blanks per level, a final line
// feed) and a terminating NUL into the buffer of nBufferSize bytes. Returns the text's length
// without the NUL; -1 when text and NUL do not fit (the buffer then holds nothing usable) or a
// value has no name on the wire (an enumeration outside its table).
int U_BLUETOOTH_PIVEX_nComposePivexMessage(const pivexMessage* pPivexMsg, U8* pu8Buffer, int nBufferSize);

// ---- set-up ----

// Registers the outgoing-message sink and its argument (none unregisters); 0.
int U_BLUETOOTH_PIVEX_nSetPivexControlMsgCallback(pivexControlMsgCallback pfCallback, void* pParam);

// Stores the unit's identity for device-information answers (battery 0, connected, designation
// peripheral); name and serial number are cut to 32 and 16 characters. 0.
int U_BLUETOOTH_PIVEX_nSetDeviceInfo(const BD_ADDR_t* pBdAddr, pivexPeerType ePeerType, const char* pcName,
                                     const char* pcSerialNumber, int nSoftwareVersionX1000);

// ---- the callback table ----

// Registers a callback for the peer, the command's identifier, method and callback type: the
// first entry with the same five is reused, else the first empty one. It waits 20 ticks for an
// answer. -1 when the table is full or the address is all zero (which marks empty entries).
int U_BLUETOOTH_PIVEX_nAddCallback(const pivexAddress* pAddress, U32 u32MsgId, pivexMethod ePivexMethod,
                                   pivexCallbackType eCallbackType, pivexAnyCallback pfCallback, void* pParam,
                                   BOOLEAN bOneTimeCallback);

// The first entry for the peer, identifier and callback type (method not compared): 0 with
// its callback and argument. A one-time entry is emptied; a lasting one waits again 20 ticks
// (device information, software update: each part of the answer) or no longer (other types).
// -1 when nothing matches.
int U_BLUETOOTH_PIVEX_nLookupCallback(const pivexAddress* pAddress, U32 u32MsgId, pivexCallbackType eCallbackType,
                                      pivexAnyCallback* ppfCallback, void** ppParam);

// Empties every entry (the address is not used); 0.
int U_BLUETOOTH_PIVEX_nClearAllCallbacks(const pivexAddress* pAddress);

// For tests: the module as at the program's start (message identifiers from 1001 again, no
// callbacks, no control-message callback, the unit's own device information as loaded).
void U_BLUETOOTH_PIVEX_vResetForTests();

// Advances the time-outs by one tick. An entry whose wait runs out is reported to its callback
// once with pivexResultTimeout and default values (not for software update and authentication)
// and stays registered without a time-out.
void U_BLUETOOTH_PIVEX_vTimerTick();

// ---- requests: build a command, register its callback, hand it to the sink ----
// Each returns the sink's result, or -1 when no sink is registered (the callback then stays
// registered and times out). One-time callbacks unless noted.

int U_BLUETOOTH_PIVEX_nSetPivexMode(const pivexAddress* pDst, pivexModeType eMode, pivexResultCallback pfCallback,
                                    void* pParam);
int U_BLUETOOTH_PIVEX_nGetPivexMode(const pivexAddress* pDst, pivexModeCallback pfCallback, void* pParam);
// Subscriptions: a lasting callback, called by the response and by every notification.
int U_BLUETOOTH_PIVEX_nNotifyPivexMode(const pivexAddress* pDst, BOOLEAN bEnable, pivexModeCallback pfCallback,
                                       void* pParam);
int U_BLUETOOTH_PIVEX_nDeployPivex(const pivexAddress* pDst, pivexTargetType eTarget, pivexResultCallback pfCallback,
                                   void* pParam);
int U_BLUETOOTH_PIVEX_nRetractPivex(const pivexAddress* pDst, pivexTargetType eTarget,
                                    pivexResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_PIVEX_nPausePivex(const pivexAddress* pDst, pivexTargetType eTarget, pivexResultCallback pfCallback,
                                  void* pParam);
int U_BLUETOOTH_PIVEX_nGetPivexState(const pivexAddress* pDst, pivexStateCallback pfCallback, void* pParam);
int U_BLUETOOTH_PIVEX_nNotifyPivexState(const pivexAddress* pDst, BOOLEAN bEnable, pivexStateCallback pfCallback,
                                        void* pParam);
int U_BLUETOOTH_PIVEX_nGetPivexDepth(const pivexAddress* pDst, pivexDepthCallback pfCallback, void* pParam);
int U_BLUETOOTH_PIVEX_nNotifyPivexDepth(const pivexAddress* pDst, BOOLEAN bEnable, pivexDepthCallback pfCallback,
                                        void* pParam);
int U_BLUETOOTH_PIVEX_nSetPivexLeds(const pivexAddress* pDst, pivexLedType eLedType,
                                    pivexIntensityType eLedIntensity, pivexResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_PIVEX_nGetPivexLeds(const pivexAddress* pDst, pivexLedsCallback pfCallback, void* pParam);
int U_BLUETOOTH_PIVEX_nNotifyPivexLeds(const pivexAddress* pDst, BOOLEAN bEnable, pivexLedsCallback pfCallback,
                                       void* pParam);
int U_BLUETOOTH_PIVEX_nCyclePivexLeds(const pivexAddress* pDst, pivexResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_PIVEX_nSetAccessoryPower(const pivexAddress* pDst, pivexTargetType eTarget,
                                         pivexPowerType eAccessoryPower, pivexResultCallback pfCallback,
                                         void* pParam);
int U_BLUETOOTH_PIVEX_nGetAccessoryPower(const pivexAddress* pDst, pivexAccessoryPowerCallback pfCallback,
                                         void* pParam);
int U_BLUETOOTH_PIVEX_nNotifyAccessoryPower(const pivexAddress* pDst, BOOLEAN bEnable,
                                            pivexAccessoryPowerCallback pfCallback, void* pParam);
int U_BLUETOOTH_PIVEX_nPairingEvent(const pivexAddress* pDst, pivexPairingEvent ePairingEvent,
                                    pivexResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_PIVEX_nSetPivexDesignation(const pivexAddress* pDst, pivexDesignationType eDesignation,
                                           pivexResultCallback pfCallback, void* pParam);
int U_BLUETOOTH_PIVEX_nReversePivexDesignation(const pivexAddress* pDst, pivexResultCallback pfCallback,
                                               void* pParam);
int U_BLUETOOTH_PIVEX_nSetManualMode(const pivexAddress* pDst, pivexTargetType eTarget, BOOLEAN bEnable,
                                     pivexResultCallback pfCallback, void* pParam);
// -1 and nothing sent for a missing address.
int U_BLUETOOTH_PIVEX_nForgetDevice(const pivexAddress* pDst, const BD_ADDR_t* pBdAddr,
                                    pivexResultCallback pfCallback, void* pParam);
// Lasting until the response with pivexResultNoMoreDevices; each part waits 20 ticks afresh.
int U_BLUETOOTH_PIVEX_nGetDeviceInfo(const pivexAddress* pDst, pivexDeviceInfoCallback pfCallback, void* pParam);
// Lasting until the response with pivexResultUpdateComplete; never called on a time-out.
int U_BLUETOOTH_PIVEX_nStartSwUpdate(const pivexAddress* pDst, pivexSwUpdateCallback pfCallback, int numBytes,
                                     void* pParam);
int U_BLUETOOTH_PIVEX_nQueryPort(const pivexAddress* pDst, int nPort, pivexDeviceInfoCallback pfCallback,
                                 void* pParam);
int U_BLUETOOTH_PIVEX_nDisconnectPort(const pivexAddress* pDst, int nPort, pivexDeviceInfoCallback pfCallback,
                                      void* pParam);
// A challenge enciphered with key pair nKey; lasting, never called on a time-out.
int U_BLUETOOTH_PIVEX_nSendAuthenticationCommand(const pivexAddress* pDst, pivexAuthenticationCallback pfCallback,
                                                 int nKey, U64 u64Challenge, void* pParam);

// The unit does not act as an anchor: each returns -1 and sends nothing.
int U_BLUETOOTH_PIVEX_nSendPivexModeNotification(const pivexAddress* pExclude);
int U_BLUETOOTH_PIVEX_nSendPivexStateNotification(const pivexAddress* pExclude);
int U_BLUETOOTH_PIVEX_nSendPivexDepthNotification(const pivexAddress* pExclude);
int U_BLUETOOTH_PIVEX_nSendPivexLedsNotification(const pivexAddress* pExclude);
int U_BLUETOOTH_PIVEX_nSendAccessoryPowerNotification(const pivexAddress* pExclude);

// ---- handlers, the cells of the dispatch table ----

// Commands of a peer. The unit serves two: device information (answered with its own identity
// in one response, result pivexResultNoMoreDevices; 0) and the authentication challenge
// (answered with the deciphered value, or with pivexResultFailure and no data when the key pair
// is not available; the sink's result, -1 without a sink). The others return -1, unanswered.
int U_BLUETOOTH_PIVEX_nHandleSetPivexModeCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetPivexModeCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexModeCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleDeployPivexCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleRetractPivexCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandlePausePivexCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetPivexStateCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexStateCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetPivexDepthCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexDepthCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleSetPivexLedsCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetPivexLedsCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexLedsCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleCyclePivexLedsCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleSetAccessoryPowerCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetAccessoryPowerCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyAccessoryPowerCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandlePairingEventCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleSetPivexDesignationCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleReversePivexDesignationCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleSetManualModeCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleForgetDeviceCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetDeviceInfoCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleStartSwUpdateCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleQueryPortCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleDisconnectPortCmd(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleAuthChallengeCmd(pivexMessage* pPivexMsg);

// Responses: the callback registered for the peer, identifier and the method's callback type is
// called with the message's result and values; its result, 0 for an entry without a function,
// -1 when none is registered. The closing parts of device information (pivexResultNoMoreDevices)
// and software update (pivexResultUpdateComplete) empty the lasting entry.
int U_BLUETOOTH_PIVEX_nHandleSetPivexModeRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetPivexModeRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexModeRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleDeployPivexRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleRetractPivexRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandlePausePivexRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetPivexStateRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexStateRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetPivexDepthRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexDepthRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleSetPivexLedsRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetPivexLedsRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexLedsRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleCyclePivexLedsRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleSetAccessoryPowerRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetAccessoryPowerRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyAccessoryPowerRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandlePairingEventRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleSetPivexDesignationRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleReversePivexDesignationRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleSetManualModeRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleForgetDeviceRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleGetDeviceInfoRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleStartSwUpdateRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleQueryPortRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleDisconnectPortRsp(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleAuthChallengeRsp(pivexMessage* pPivexMsg);

// Notifications of the five subscriptions: as responses, matched by the subscribing command's
// identifier and called with pivexResultSuccess.
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexModeNotify(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexStateNotify(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexDepthNotify(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyPivexLedsNotify(pivexMessage* pPivexMsg);
int U_BLUETOOTH_PIVEX_nHandleNotifyAccessoryPowerNotify(pivexMessage* pPivexMsg);

// A notification of a method that has none: prints the message's identifier, type, method and
// masks to standard output; -1.
int U_BLUETOOTH_PIVEX_nHandleError(pivexMessage* pPivexMsg);

// A negative acknowledgement: the pending callback (types result to device information) is
// called as for a response; software-update entries are found but not called. 0 when nothing
// is called.
int U_BLUETOOTH_PIVEX_nHandleNak(pivexMessage* pPivexMsg);
