// Fuzz target: the anchor-accessory protocol's framing, parsing and dispatch. The input is a
// received byte stream; every complete message framed from it is parsed, and a valid one is
// composed again (its text must parse back to the same header and parameters) and dispatched.
// The sink composes and re-parses every answer the unit builds. A few requests made before
// each input give the response, notification and negative-acknowledgement handlers entries to
// find, and the time-out tick runs between messages.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_env.h"
#include "instruments/accessory/u_bluetooth_pivex.h"

namespace {

const pivexAddress s_peer = {{1, 2, 3, 4, 5, 6}, 1};

// Composes a message and parses the text back; aborts when a valid message does not survive.
void s_vCheckRoundTrip(const pivexMessage& m, bool bTextsPlain) {
  static U8 buf[8192];
  const int n = U_BLUETOOTH_PIVEX_nComposePivexMessage(&m, buf, sizeof buf);
  if (n < 0) std::abort();  // every parsed or built message has names for all its values
  if (buf[n] != '\0') std::abort();
  // Escapes are kept as written by the decoder and escaped again by the encoder, so texts
  // holding a backslash need not come back the same.
  if (!bTextsPlain) return;
  pivexMessage back;
  if (U_BLUETOOTH_PIVEX_nParsePivexMessage(&m.sPivexAddress, reinterpret_cast<const char*>(buf), 0, &back) != 0) {
    std::abort();
  }
  if (back.ePivexHeaderMask != m.ePivexHeaderMask || back.u32MsgId != m.u32MsgId || back.eMsgType != m.eMsgType ||
      back.ePivexMethod != m.ePivexMethod || back.sPivexParams.ePivexParamMask != m.sPivexParams.ePivexParamMask) {
    std::abort();
  }
}

int s_nSink(pivexMessage* pMsg, void*) {
  s_vCheckRoundTrip(*pMsg, true);
  return 0;
}

int s_nAnyResult(const pivexAddress*, U32, pivexMsgType, pivexMethod, pivexResultCode, void*) { return 0; }
int s_nAnyDepth(const pivexAddress*, U32, pivexMsgType, pivexMethod, pivexResultCode, int, int, void*) { return 0; }
int s_nAnyDeviceInfo(const pivexAddress*, U32, pivexMsgType, pivexMethod, pivexResultCode, const BD_ADDR_t* pMac,
                     pivexPeerType, const char* pcName, const char* pcSerial, int, int, BOOLEAN, pivexDesignationType,
                     void*) {
  // The texts must be terminated within their fields.
  if (std::strlen(pcName) >= PIVEX_DEVICE_NAME_SIZE || std::strlen(pcSerial) >= PIVEX_SERIAL_NUMBER_SIZE) std::abort();
  if (pMac != nullptr) (void)pMac->BD_ADDR0;
  return 0;
}
int s_nAnySwUpdate(const pivexAddress*, U32, pivexMsgType, pivexMethod, pivexResultCode, int, void*) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  U_BLUETOOTH_PIVEX_nSetPivexControlMsgCallback(s_nSink, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size > 65536) return 0;
  U_BLUETOOTH_PIVEX_nClearAllCallbacks(nullptr);
  // Requests whose identifiers the input may answer (they grow by one per request made).
  U_BLUETOOTH_PIVEX_nDeployPivex(&s_peer, pivexTargetAll, s_nAnyResult, nullptr);
  U_BLUETOOTH_PIVEX_nNotifyPivexDepth(&s_peer, TRUE, s_nAnyDepth, nullptr);
  U_BLUETOOTH_PIVEX_nGetDeviceInfo(&s_peer, s_nAnyDeviceInfo, nullptr);
  U_BLUETOOTH_PIVEX_nStartSwUpdate(&s_peer, s_nAnySwUpdate, 100, nullptr);

  const int total = static_cast<int>(size);
  int offset = 0;
  while (offset < total) {
    int start = -1, length = -1;
    const BOOLEAN bComplete = U_BLUETOOTH_PIVEX_bCompletePivexMessage(pData + offset, total - offset, &start, &length);
    if (start < 0 || start > total - offset || length < 0 || length > total - offset - start) std::abort();
    if (!bComplete) break;
    if (length < 2 || pData[offset + start] != '{' || pData[offset + start + length - 1] != '}') std::abort();
    const std::string text(reinterpret_cast<const char*>(pData + offset + start), static_cast<size_t>(length));
    pivexMessage m;
    if (U_BLUETOOTH_PIVEX_nParsePivexMessage(&s_peer, text.c_str(), 0, &m) == 0) {
      s_vCheckRoundTrip(m, text.find('\\') == std::string::npos);
      U_BLUETOOTH_PIVEX_nExecutePivexMessage(&m);
    }
    U_BLUETOOTH_PIVEX_vTimerTick();
    offset += start + length;
  }
  return 0;
}
