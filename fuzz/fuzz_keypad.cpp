// Fuzz target: the keypad stand-in's record framing. The input is written ahead of four key
// changes as the FIFO's writers write them, in pieces of varying size. Every record handed
// out must be valid, and the four changes must come out last, whole and in order, whatever
// bytes went before them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <linux/input.h>

#include "platform/plat_keypad.h"

namespace {

// Key changes with fixed time stamps (no zero byte in the seconds, as in any year from 2004).
std::vector<uint8_t> s_KeyChanges() {
  const struct {
    uint16_t code;
    int32_t value;
    uint32_t sec, usec;
  } changes[] = {{50, 1, 1797000001, 4660}, {50, 0, 1797000001, 999999}, {105, 1, 1797000002, 0},
                 {105, 0, 1797000003, 65536}};
  std::vector<uint8_t> bytes;
  for (const auto& c : changes) {
    PLAT_INPUT_EVENT ev[2] = {{c.sec, c.usec, EV_KEY, c.code, c.value}, {c.sec, c.usec, EV_SYN, SYN_REPORT, 0}};
    const auto* p = reinterpret_cast<const uint8_t*>(ev);
    bytes.insert(bytes.end(), p, p + sizeof ev);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size) {
  static const std::vector<uint8_t> s_changes = s_KeyChanges();
  std::vector<uint8_t> stream(pData, pData + size);
  stream.insert(stream.end(), s_changes.begin(), s_changes.end());
  PlatKeypadFramer framer;
  std::vector<PLAT_INPUT_EVENT> keys;
  size_t at = 0, piece = 1;
  while (at < stream.size()) {
    const size_t n = std::min(piece, stream.size() - at);
    framer.vPush(stream.data() + at, n);
    at += n;
    piece = piece % 37 + 5;
    PLAT_INPUT_EVENT ev;
    while (framer.bNext(&ev)) {
      if (!PLAT_KEYPAD_bValidEvent(&ev)) std::abort();
      if (ev.u16Type == EV_KEY) keys.push_back(ev);
    }
  }
  if (keys.size() < 4) std::abort();
  const auto* pWant = reinterpret_cast<const PLAT_INPUT_EVENT*>(s_changes.data());
  for (size_t i = 0; i < 4; ++i) {
    if (std::memcmp(&keys[keys.size() - 4 + i], &pWant[2 * i], sizeof(PLAT_INPUT_EVENT)) != 0) std::abort();
  }
  return 0;
}
