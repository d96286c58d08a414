// A scripted XMODEM peer on port 2's task-layer queues: it reads what the unit puts into the
// transmit queue and feeds the receive queue, so the transfer code runs without a UART task.
// Blocks can be built whole or broken on purpose.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "instruments/u_xmodem.h"
#include "tasklayer/l_queue.h"
#include "tasklayer/l_tables.h"
#include "util/u_crc.h"

namespace xmodem_peer {

using Bytes = std::vector<U8>;

// The next byte the unit sent within the limit (ms), or nothing.
inline std::optional<U8> read(TICKS limit = 3000) {
  U8 u8 = 0;
  if (L_QUEUE_GetWaitTicks(Q_TRANSMIT_UART2, &u8, limit) != 0) return std::nullopt;
  return u8;
}

// Reads until the wanted byte arrives (skipping others) within the limit.
inline bool await(U8 u8Wanted, TICKS limit = 3000) {
  for (;;) {
    const auto b = read(limit);
    if (!b) return false;
    if (*b == u8Wanted) return true;
  }
}

// Feeds the bytes; gives up on the rest when the unit stops reading for 3 s (it ended the
// transfer), as a line would drop them.
inline void send(const Bytes& bytes) {
  for (U8 u8 : bytes) {
    const U16 u16 = u8;
    if (L_QUEUE_PutWaitTicks(Q_RECEIVE_UART2, &u16, 3000) != 0) return;
  }
}

inline U16 crc(const U8* p, size_t n) {
  U16 c = 0;
  for (size_t i = 0; i < n; ++i) c = U_CRC16_u16CrcByte(p[i], c);
  c = U_CRC16_u16CrcByte(0, c);
  return U_CRC16_u16CrcByte(0, c);
}

// One block on the wire: the data padded to the block size with 0x1A.
inline Bytes block(U8 u8Number, const Bytes& data, size_t nSize = 1024) {
  // Laid out in place: header, padded data, CRC.
  Bytes b(3 + nSize + 2, XMODEM_PAD);
  b[0] = nSize == 1024 ? XMODEM_STX : XMODEM_SOH;
  b[1] = u8Number;
  b[2] = static_cast<U8>(255 - u8Number);
  std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), nSize)), b.begin() + 3);
  const U16 c = crc(b.data() + 3, nSize);
  b[3 + nSize] = static_cast<U8>(c >> 8);
  b[4 + nSize] = static_cast<U8>(c & 0xFF);
  return b;
}

// Reads one block the unit sent (after its header byte): number and data, or nothing when it
// does not arrive whole or its check fails.
struct Received {
  U8 u8Number = 0;
  Bytes data;
};
inline std::optional<Received> readBlock(TICKS limit = 3000) {
  const auto h = read(limit);
  if (!h || *h != XMODEM_STX) return std::nullopt;
  Received r;
  const auto n = read(limit);
  const auto nc = read(limit);
  if (!n || !nc || *nc != static_cast<U8>(255 - *n)) return std::nullopt;
  r.u8Number = *n;
  for (int i = 0; i < 1024; ++i) {
    const auto b = read(limit);
    if (!b) return std::nullopt;
    r.data.push_back(*b);
  }
  const auto hi = read(limit);
  const auto lo = read(limit);
  if (!hi || !lo || crc(r.data.data(), r.data.size()) != ((*hi << 8) | *lo)) return std::nullopt;
  return r;
}

// Counts the CANs that follow within a short quiet spell.
inline int countCans(TICKS limit = 2000) {
  int n = 0;
  while (const auto b = read(limit)) {
    if (*b == XMODEM_CAN) ++n;
  }
  return n;
}

inline Bytes pattern(size_t n, U8 seed = 1) {
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<U8>(seed + i * 7 + i / 256);
  return v;
}

}  // namespace xmodem_peer
