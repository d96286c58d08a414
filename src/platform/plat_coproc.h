// Host sonar coprocessor: the stand-in for the character device "/dev/sonar0".
//
// A write of the 247-byte transmit command starts a command; each read then answers the
// command's next ping (in sequence order, round and round) with one return block of
// exactly 45 + 3 x (samples + noise samples) bytes of that ping, or the first bytes of it
// when the read asks for fewer: a 4-byte header (a running block count, little-endian),
// the 41-byte echo of the ping's sequence, then the noise frames and the sample frames of
// three receive channels. Until a water-column model is set the column is quiet: every
// frame holds the noise floor. A read with no command (or one of 0 pings) returns 0 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

constexpr size_t PLAT_COPROC_COMMAND_BYTES = 247;
constexpr size_t PLAT_COPROC_SEQUENCE_BYTES = 41;
constexpr size_t PLAT_COPROC_HEADER_BYTES = 4;
constexpr uint8_t PLAT_COPROC_NOISE_FLOOR = 2;

// Fills the frames of one return (3 bytes per frame, noise frames first) for the echoed
// sequence; called on the reader's thread.
using PLAT_COPROC_WATER_COLUMN = std::function<void(
    const uint8_t* pSequence, uint8_t* pFrames, uint16_t u16Noise, uint16_t u16Samples)>;

// Opener of "/dev/sonar0" (see plat_dev.h).
int PLAT_COPROC_iOpen(const char* pcPath, int flags);

// Sets the water-column model used by every later read; an empty one restores the quiet
// column.
void PLAT_COPROC_vSetWaterColumn(PLAT_COPROC_WATER_COLUMN model);

// Number of commands written to the device since start.
uint32_t PLAT_COPROC_u32CommandCount();
