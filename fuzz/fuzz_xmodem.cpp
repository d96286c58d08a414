// Fuzz target: the XMODEM-1K receiver. The input's first byte picks the buffer (its size, and
// a block function or not); the rest is what the sender says, followed by enough CANs to end
// any state of the receiver at once, so no run waits for the line's time limits. The
// receiver's count must fit its buffer, and a block function must see blocks of 128 or 1,024
// bytes and exactly one end.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_env.h"
#include "instruments/u_xmodem.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_tables.h"

namespace {

constexpr size_t kMaxInput = 60000;
constexpr size_t kCanTail = 1100;  // more than a block, its check and two CANs

struct Sink {
  int nEnds = 0;
};

void s_vBlock(U32 u32Count, U8* pu8Buffer, void* pParam) {
  auto* pSink = static_cast<Sink*>(pParam);
  if (u32Count == 0) {
    if (pu8Buffer != nullptr) std::abort();
    ++pSink->nEnds;
    return;
  }
  if (pSink->nEnds != 0 || (u32Count != 128 && u32Count != 1024)) std::abort();
}

void s_vFeed(U8 u8) {
  const U16 u16 = u8;
  if (L_QUEUE_Put(Q_RECEIVE_UART2, &u16) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FUZZ_vSetUp();
  // Deep queues: the whole input waits in the receive queue, every answer in the transmit one.
  L_QUEUE_Define(Q_RECEIVE_UART2, 2, kMaxInput + kCanTail + 16, nullptr, 0);
  L_QUEUE_Define(Q_TRANSMIT_UART2, 1, 1u << 20, nullptr, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  static const S32 s_as32Sizes[4] = {1024, 1536, 4096, 128};
  const U8 u8Choice = pData[0];
  const S32 s32Size = s_as32Sizes[u8Choice & 3];
  const bool bBlockFunction = (u8Choice & 4) != 0;
  L_QUEUE_Purge(Q_RECEIVE_UART2);
  L_QUEUE_Purge(Q_TRANSMIT_UART2);
  for (size_t i = 1; i < size; ++i) s_vFeed(pData[i]);
  for (size_t i = 0; i < kCanTail; ++i) s_vFeed(XMODEM_CAN);
  std::vector<U8> buffer(static_cast<size_t>(s32Size));
  S32 s32Count = s32Size;
  Sink sink;
  U_XMODEM_bReceive(2, buffer.data(), &s32Count, bBlockFunction ? s_vBlock : nullptr, &sink);
  if (s32Count < 0 || s32Count > s32Size) std::abort();
  if (bBlockFunction && sink.nEnds != 1) std::abort();
  return 0;
}
